#pragma once

#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>

namespace MIRAVEL::utils {

/// Dots per metre, horizontally then vertically.
using Resolution = std::pair<std::uint32_t, std::uint32_t>;

/// @name Picture files in the common formats (through FreeImage)
/// Texture row 0 is the top row of the picture; textures have depth 1 after
/// loading. Loading returns false (never throws) for unknown or unreadable
/// files and pixel layouts the texture kind cannot hold, and leaves the
/// texture empty then. So does a picture whose header declares more than
/// 2^28 pixels, or more than its file's bytes can encode, before anything
/// is decoded. OpenEXR pictures, whatever their names, are refused too:
/// readImageWithHeader reads them. `resolution`, when given, receives the
/// picture's dots per metre (EXIF resolution in preference, when it is
/// sound).
/// @{
bool loadTextureWithFreeImage(const std::filesystem::path& path, Texture<unsigned char>& texture,
    Resolution* resolution = nullptr);
bool loadTextureWithFreeImage(const std::filesystem::path& path, Texture<float>& texture,
    bool dropAlpha, Resolution* resolution = nullptr);
bool loadTextureWithFreeImage(const std::filesystem::path& path, Texture<Imath::half>& texture,
    bool dropAlpha, Resolution* resolution = nullptr);
/// @}

/// @name Saving (format from the file name's extension)
/// Layers are stacked vertically, layer 0 on top. The file is written to a
/// temporary file beside the target and renamed over it once complete, so a
/// failed save leaves an existing file as it was. False for an unknown
/// extension, a format that cannot take the pixels, or a failed write.
/// Throws std::runtime_error "unsupported channel count for FreeImage" for
/// a channel count other than 1, 3 or 4, before any file is touched.
/// @{
bool saveTextureWithFreeImage(
    const std::filesystem::path& path, const Texture<unsigned char>& texture);
bool saveTextureWithFreeImage(const std::filesystem::path& path, const unsigned char* data,
    std::size_t width, std::size_t height, std::size_t depth, std::size_t channels);
/// Float pixels as float, 16-bit or 8-bit (in this preference, 8-bit first
/// with `force8Bit`) as the format allows; integer forms clamp to [0, 1].
bool saveFloatTextureWithFreeImage(const std::filesystem::path& path, const Texture<float>& texture,
    bool force8Bit = false, bool pnmAscii = false, const Resolution* resolution = nullptr,
    bool uncompressedTiff = false);
bool saveFloatTextureWithFreeImage(const std::filesystem::path& path, const float* data,
    std::size_t width, std::size_t height, std::size_t depth, std::size_t channels,
    bool force8Bit = false, bool pnmAscii = false, const Resolution* resolution = nullptr,
    bool uncompressedTiff = false);
/// @}

/// Why the last load or save above on this thread returned false, as "what:
/// value found (limit)" where a limit refused it; empty after one that
/// succeeded. The functions keep their results; this only tells the cause.
std::string getLastTextureFileFailure();

} // namespace MIRAVEL::utils
