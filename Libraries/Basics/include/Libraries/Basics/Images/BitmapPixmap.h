#pragma once

#include <memory>

class QPixmap;

namespace Libraries::Basics::Images {

class Bitmap;

/// The bitmap as a pixmap for the widgets (alpha 255 where the bitmap has
/// none); an empty pixmap for an empty bitmap. Needs a QGuiApplication; GUI
/// thread only.
std::shared_ptr<QPixmap> bitmapToPixmap(const std::shared_ptr<Bitmap>& bitmap);

} // namespace Libraries::Basics::Images
