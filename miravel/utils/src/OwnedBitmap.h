#pragma once

#include <FreeImage.h>

#include <memory>

namespace MIRAVEL::utils {

/// Unloads a picture library bitmap when its owner lets it go.
struct BitmapDeleter {
    void operator()(FIBITMAP* bitmap) const { FreeImage_Unload(bitmap); }
};

/// A picture library bitmap with one owner.
using OwnedBitmap = std::unique_ptr<FIBITMAP, BitmapDeleter>;

} // namespace MIRAVEL::utils
