// Finds an icon drawn pixel for pixel on the X screen ($DISPLAY):
//
//   screen_icon ICON.png [SHOT.png]
//
// grabs the whole screen, saves it to SHOT.png when given, and prints "X Y"
// for every place on the screen where ICON.png stands unscaled, drawn over
// the colour around it exactly as a program draws it, one a line. Ends with
// 1 when it stands nowhere: a smaller picture blown up never matches, nor does
// a blurred one. The icon needs one fully transparent pixel, which shows that
// colour, and one fully opaque one, which must differ from it (a black icon
// on black would match anywhere).
#include <QGuiApplication>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

#include <cstdio>
#include <optional>

namespace {

std::optional<QPoint> FirstPixelOfAlpha(const QImage& icon, int alpha)
{
    for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x)
            if (qAlpha(icon.pixel(x, y)) == alpha)
                return QPoint(x, y);
    return std::nullopt;
}

// The icon over a plain background, as the raster engine draws it.
QImage Over(const QImage& icon, QRgb background)
{
    QImage image(icon.size(), QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.drawImage(0, 0, icon);
    return image;
}

bool BlockIs(const QImage& screen, int left, int top, const QImage& expected)
{
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if ((screen.pixel(left + x, top + y) & 0xffffff) != (expected.pixel(x, y) & 0xffffff))
                return false;
    return true;
}

}  // namespace

int main(int argc, char* argv[])
{
    QGuiApplication application(argc, argv);
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: screen_icon ICON.png [SHOT.png]\n");
        return 2;
    }
    QImage icon = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    icon.setDevicePixelRatio(1);  // a name ending "@2x" reads as ratio 2: drawn here at its own size
    const std::optional<QPoint> clear = FirstPixelOfAlpha(icon, 0);
    const std::optional<QPoint> solid = FirstPixelOfAlpha(icon, 255);
    if (icon.isNull() || !clear || !solid) {
        std::fprintf(stderr, "screen_icon: %s is no icon with clear and solid pixels\n", argv[1]);
        return 2;
    }
    const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage().convertToFormat(QImage::Format_RGB32);
    if (argc == 3 && !screen.save(QString::fromLocal8Bit(argv[2]))) {
        std::fprintf(stderr, "screen_icon: cannot save %s\n", argv[2]);
        return 2;
    }
    const QRgb solidColour = icon.pixel(*solid) & 0xffffff;
    QHash<QRgb, QImage> drawn;
    int found = 0;
    for (int top = 0; top + icon.height() <= screen.height(); ++top)
        for (int left = 0; left + icon.width() <= screen.width(); ++left) {
            if ((screen.pixel(left + solid->x(), top + solid->y()) & 0xffffff) != solidColour)
                continue;
            const QRgb background = screen.pixel(left + clear->x(), top + clear->y());
            if ((background & 0xffffff) == solidColour)
                continue;
            auto it = drawn.find(background);
            if (it == drawn.end())
                it = drawn.insert(background, Over(icon, background));
            if (BlockIs(screen, left, top, *it)) {
                std::printf("%d %d\n", left, top);
                ++found;
            }
        }
    return found > 0 ? 0 : 1;
}
