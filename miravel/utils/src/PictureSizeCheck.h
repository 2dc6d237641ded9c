#pragma once

#include <FreeImage.h>

#include <cstdint>
#include <filesystem>

namespace MIRAVEL::utils {

/// The most pixels a picture may declare: 16384 x 16384, four times the
/// largest textures the decoders make.
inline constexpr std::uint64_t largestPicturePixelCount = std::uint64_t { 1 } << 28;

/// Reads only the header of the picture (FreeImage's header-only load) and
/// tells whether decoding it is safe: its pixel count is within
/// largestPicturePixelCount and, for the formats whose largest expansion is
/// known, within what the file's bytes can encode. False too for a format
/// whose header cannot be read alone, since its load would decode blindly.
bool isDeclaredPictureSizeSafe(FREE_IMAGE_FORMAT format, const std::filesystem::path& path);

} // namespace MIRAVEL::utils
