#pragma once

#include <ImfForward.h>

#include <cstdint>

namespace ov::detail {

/// Walks the header(s) at the start of an OpenEXR stream of `streamSize`
/// bytes before the library reads them, and refuses with
/// ImageFileReadError what the bytes cannot back: an attribute larger than
/// the rest of the stream, more chunks than the offset tables after the
/// headers can hold, more pixel data than the file's compression can
/// expand the remaining bytes to, tiles whose buffers exceed that too, and
/// (for single-part files of one level) fewer stored chunks than the data
/// window needs. Nothing is allocated for any size the header states. Data
/// that is not OpenEXR, or malformed beyond sizes, is left to the library
/// to refuse. The stream is left at position 0.
void checkExrInputSizes(Imf::IStream& stream, std::uint64_t streamSize);

} // namespace ov::detail
