/*
 * Keeps a list of images at one size, each entry holding an icon with all its renditions and a
 * pixmap at the list's size. AddNumbered and Add both go through AddEntry, which makes that pixmap
 * once; Icon, Image and Draw look an index up through At, which turns an index outside the list
 * into nothing.
 */
#include "platform/ImageList.h"

#include <QFile>
#include <QPaintDevice>
#include <QPainter>

namespace platform {

int ImageList::AddNumbered(const QString& prefix)
{
    int added = 0;
    for (;;) {
        // Numbered from Count(), so names continue after the images already in the list: with
        // three present the next is prefix + "03"; past 99 the number has three digits.
        const QString name = prefix + QStringLiteral("%1").arg(Count(), 2, 10, QLatin1Char('0'));
        const QString small = name + QStringLiteral(".png");
        if (!QFile::exists(small))
            return added;
        // Added as pixmaps: QIcon::addFile adds an "@2x" file by itself, but
        // only while the program's screen is scaled, and then twice.
        QIcon renditions;
        renditions.addPixmap(QPixmap(small));
        const QString twice = name + QStringLiteral("@2x.png");
        if (QFile::exists(twice))
            renditions.addPixmap(QPixmap(twice));
        AddEntry(renditions);
        ++added;
    }
}

void ImageList::Add(const QPixmap& image)
{
    // An image of another size is fitted inside the list's size keeping its shape: 32x16 becomes
    // 16x8.
    AddEntry(QIcon(image.size() == size_ ? image
                                         : image.scaled(size_, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

void ImageList::AddEntry(const QIcon& renditions)
{
    // The rendition for pixel ratio 1, cached so that Draw need not render it again.
    images_.push_back({renditions, renditions.pixmap(size_, 1.0)});
}

const ImageList::Entry* ImageList::At(int index) const
{
    return index >= 0 && index < Count() ? &images_[static_cast<size_t>(index)] : nullptr;
}

QIcon ImageList::Icon(int index) const
{
    const Entry* entry = At(index);
    return entry ? entry->renditions : QIcon();
}

QPixmap ImageList::Image(int index) const
{
    const Entry* entry = At(index);
    return entry ? entry->image : QPixmap();
}

void ImageList::Draw(QPainter& painter, int x, int y, int index, bool enabled) const
{
    const Entry* entry = At(index);
    if (!entry)
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
    // The cached pixmap serves only enabled drawing at ratio 1; otherwise the icon renders the
    // rendition for the device's ratio, grayed in Disabled mode.
    if (enabled && ratio == 1.0)
        painter.drawPixmap(x, y, entry->image);
    else
        painter.drawPixmap(x, y, entry->renditions.pixmap(size_, ratio, enabled ? QIcon::Normal : QIcon::Disabled));
}

}  // namespace platform
