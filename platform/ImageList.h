// An indexed list of equally sized images, as the window's menus, toolbar
// and owner-drawn lists use them. An image may come in larger renditions
// too, which screens scaled by 2 or more draw instead of the small one
// blown up.
#pragma once

#include <vector>

#include <QIcon>
#include <QPixmap>
#include <QSize>

class QPainter;

namespace platform {

class ImageList {
public:
    explicit ImageList(QSize size = QSize(16, 16)) : size_(size) {}

    // Adds the images "<prefix>00.png", "<prefix>01.png" ... up to the first
    // missing one (prefix for instance ":/imagelist1/"), each with its
    // rendition at twice the size, "<prefix>00@2x.png", where there is one;
    // answers how many images it added.
    int AddNumbered(const QString& prefix);
    // One rendition only, scaled to the list's size.
    void Add(const QPixmap& image);

    int Count() const { return static_cast<int>(images_.size()); }
    int Width() const { return size_.width(); }
    int Height() const { return size_.height(); }

    // An index outside the list gives a null icon and draws nothing. The icon
    // holds every rendition, so a menu, a button or the toolbar picks the one
    // that fits its screen; Image is the one of the list's size.
    QIcon Icon(int index) const;
    QPixmap Image(int index) const;
    // Draws the image at the list's size in the painter's coordinates, from
    // the rendition that fits the device's pixel ratio.
    void Draw(QPainter& painter, int x, int y, int index, bool enabled = true) const;

private:
    struct Entry {
        QIcon renditions;
        QPixmap image;  // at the list's size, for unscaled screens
    };
    void AddEntry(const QIcon& renditions);
    const Entry* At(int index) const;

    QSize size_;
    std::vector<Entry> images_;
};

}  // namespace platform
