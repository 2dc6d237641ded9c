#pragma once

#include <ov/imageio/ImageReaderStb.h>

namespace ov::detail {

// Checks of data that the stb decoders are known to mishandle. Each reads
// the source from its current position; the caller rewinds it afterwards.

/// False for a Radiance HDR file whose pixel data ends early: the decoder
/// would wait forever for missing run lengths, or make up missing pixels.
bool hdrPixelDataIsComplete(ImageReaderStb::Reader& source);

/// False for a JPEG file with a Huffman table of more than 256 codes: the
/// decoder would write the surplus past its tables. True for other data.
bool jpegHuffmanTablesFit(ImageReaderStb::Reader& source);

} // namespace ov::detail
