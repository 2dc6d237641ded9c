/*
 * Renders icons and SVG files to pixmaps sized in device pixels, so that they stay sharp on dense
 * screens. The SVG function only finds the natural height and leaves the rendering to
 * createIconPixmap.
 */
#include <Libraries/View/Helpers/IconPixmaps.h>

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSvgRenderer>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace Libraries::View::Helpers {

QPixmap createIconPixmap(const QIcon& icon, int logicalHeight, const QWidget* widget)
{
    const qreal ratio
        = widget ? static_cast<qreal>(widget->devicePixelRatio()) : qApp->devicePixelRatio();
    // Width and height grow separately to the largest listed size, so the requested height is a
    // minimum for the box: 24 with icons of 16x16 and 32x32 gives 32x32.
    QSize size(0, logicalHeight);
    for (const QSize& available : icon.availableSizes(QIcon::Normal, QIcon::Off))
        size = size.expandedTo(available);
    // Scalable icons list no sizes: a wide box lets the height decide.
    if (size.isEmpty())
        size = QSize(4096, logicalHeight);
    const QSize actual = icon.actualSize(size, QIcon::Normal, QIcon::Off);
    // At a ratio of 1.5 an icon of 24x24 is requested as 36x36 pixels; the ratio set on the pixmap
    // below brings its layout size back to 24x24.
    const QSize pixels(static_cast<int>(std::lround(actual.width() * ratio)),
        static_cast<int>(std::lround(actual.height() * ratio)));
    QPixmap pixmap = icon.pixmap(pixels);
    pixmap.setDevicePixelRatio(ratio);
    return pixmap;
}

QPixmap createSvgPixmap(const QString& fileName, const QWidget* widget, int defaultHeight)
{
    QSvgRenderer renderer(fileName);
    const QSizeF viewBox = renderer.viewBoxF().size();
    if (renderer.isValid() && !viewBox.isEmpty())
        return createIconPixmap(
            QIcon(fileName), static_cast<int>(std::lround(viewBox.height())), widget);
    return createIconPixmap(QIcon(fileName), defaultHeight, widget);
}

QSize getScaledIconSize(const QIcon& icon, const QSize& box)
{
    // actualSize does not enlarge a small pixmap icon, but scaled does: 16x16 in a box of 48x32
    // gives 32x32.
    return icon.actualSize(box, QIcon::Normal, QIcon::Off).scaled(box, Qt::KeepAspectRatio);
}

} // namespace Libraries::View::Helpers
