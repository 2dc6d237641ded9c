#pragma once

#include <ov/imageio/ImageReaderStb.h>

#include <string>
#include <string_view>

namespace ov::detail {

/// Holds the image size a header declares to what the file can encode,
/// before the decoder allocates for it, and refuses header fields the
/// decoders overflow on (a BMP height of -2^31, PNM numbers of ten or more
/// digits). Uncompressed formats (BMP, binary PNM, raw TGA and PSD) need
/// every declared pixel present in the file; compressed ones are held to
/// their format's largest expansion (PNG: deflate's 1032 to 1; GIF: one
/// 4096-pixel LZW string per byte; JPEG: one 8 x 8 block per bit; run
/// lengths of TGA, PSD and Softimage PIC by their longest run). `start`
/// holds the first bytes of the source, which is read from its start.
/// Returns why the data is refused, or an empty text, also for data whose
/// header the decoder refuses anyway.
std::string checkDeclaredSize(ImageReaderStb::Reader& source, std::string_view start);

} // namespace ov::detail
