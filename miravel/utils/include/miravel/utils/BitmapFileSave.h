#pragma once

#include <FreeImage.h>

#include <filesystem>

namespace MIRAVEL::utils {

/// Initialises the picture library once per process (thread-safe); every
/// user calls it before its first picture-library call.
void initialiseFreeImage();

/// Saves the bitmap to a temporary file beside `path` and renames it over
/// `path` only once the file is completely written: every write of the
/// encoder succeeded, the file is flushed, synced and closed, has the size
/// written, and its header reads back with the bitmap's size and format.
/// False, with an existing file left as it was, when any of that fails.
bool saveBitmapReplacing(
    FREE_IMAGE_FORMAT format, FIBITMAP* bitmap, const std::filesystem::path& path, int flags);

} // namespace MIRAVEL::utils
