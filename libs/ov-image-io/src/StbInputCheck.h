#pragma once

#include <ov/imageio/ImageReaderStb.h>

#include <string>

namespace ov::detail {

/// Checks data that the stb decoders are known to mishandle, before any
/// decoder sees it: a Radiance HDR file whose pixel data ends early (the
/// decoder would wait forever for missing run lengths, or make up pixels),
/// a JPEG file with a Huffman table of more than 256 codes (written past
/// the decoder's tables), a Softimage PIC file whose packets or pixel data
/// the decoder fails on after it has chosen the channel count (it then
/// converts a null image), header fields the decoders overflow on, and
/// declared sizes the data cannot back (see checkDeclaredSize). Returns why
/// the data is refused, or an empty text. Reads from the start of the
/// source; the caller rewinds it afterwards.
std::string checkStbInput(ImageReaderStb::Reader& source);

} // namespace ov::detail
