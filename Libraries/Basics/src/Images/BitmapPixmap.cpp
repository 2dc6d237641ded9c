/*
 * Copies a Bitmap pixel by pixel into a Qt pixmap by way of a QImage. A missing or empty bitmap
 * gives an empty pixmap, not a null pointer.
 */
#include <Libraries/Basics/Images/BitmapPixmap.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <QImage>
#include <QPixmap>

namespace Libraries::Basics::Images {

std::shared_ptr<QPixmap> bitmapToPixmap(const std::shared_ptr<Bitmap>& bitmap)
{
    if (!bitmap || bitmap->getWidth() == 0 || bitmap->getHeight() == 0)
        return std::make_shared<QPixmap>();
    const int width = static_cast<int>(bitmap->getWidth());
    const int height = static_cast<int>(bitmap->getHeight());
    const bool withAlpha = bitmap->hasAlpha();
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const Color c = bitmap->getPixel(static_cast<unsigned>(x), static_cast<unsigned>(y));
            // Without an alpha channel c.a may be 0, which would make the pixel transparent, so
            // 255 replaces it.
            line[x] = qRgba(c.r, c.g, c.b, withAlpha ? c.a : 255);
        }
    }
    return std::make_shared<QPixmap>(QPixmap::fromImage(image));
}

} // namespace Libraries::Basics::Images
