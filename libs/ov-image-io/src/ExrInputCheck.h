#pragma once

#include <ImfForward.h>

#include <cstdint>

namespace ov::detail {

/// Where the chunks of a single-part flat file of one level start, and how many its data
/// window needs; `chunks` 0 when the layout is not one the count applies to.
struct ExrChunkLayout {
    std::uint64_t tableOffset = 0;
    std::uint64_t chunks = 0;
    bool tiled = false;
};

/// Walks the header(s) at the start of an OpenEXR stream of `streamSize`
/// bytes before the library reads them, and refuses with
/// ImageFileReadError what the bytes cannot back: an attribute larger than
/// the rest of the stream, more chunks than the offset tables after the
/// headers can hold, more pixel data than the file's compression can
/// expand the remaining bytes to, and tiles whose buffers exceed that too.
/// Nothing is allocated for any size the header states. Data that is not
/// OpenEXR, or malformed beyond sizes, is left to the library to refuse. The
/// stream is left at position 0. Returns what checkExrChunksStored needs.
ExrChunkLayout checkExrInputSizes(Imf::IStream& stream, std::uint64_t streamSize);

/// Refuses with ImageFileReadError a single-part file of one level that
/// stores fewer chunks than its data window needs, before its image is
/// allocated. Run once the header has been taken, so a file cut in its
/// pixels still replaces the header's facts. The stream's position is kept.
void checkExrChunksStored(
    Imf::IStream& stream, std::uint64_t streamSize, const ExrChunkLayout& layout);

} // namespace ov::detail
