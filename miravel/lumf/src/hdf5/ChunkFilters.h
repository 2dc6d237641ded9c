#pragma once

#include <hdf5.h>

#include <cstddef>
#include <optional>
#include <vector>

// The filters a chunk of a material file may pass through, undone here
// rather than by HDF5: HDF5 1.10 sizes what it copies out of an unfiltered
// chunk by the layout's declared chunk size, not by what the filters gave,
// so every size is checked before any byte leaves the chunk.

namespace lumf::hdf5 {

/// One step of a dataset's filter pipeline that we can undo.
struct ChunkFilter {
    enum class Kind { shuffle, deflate };
    Kind kind = Kind::deflate;
    /// The element size the shuffle filter was applied with; 0 when it has
    /// none, and so cannot have been applied to any chunk.
    std::size_t shuffleElementSize = 0;
};

/// The filter pipeline of the creation list `creation`, in the order the
/// writer applied it; nothing when it holds a filter we cannot undo (and so
/// cannot check), or a parameter that HDF5 itself would not accept.
std::optional<std::vector<ChunkFilter>> undoableFilters(hid_t creation);

/// Undoes `filters` on the stored bytes of one chunk, last filter first,
/// skipping each whose bit is set in `skippedMask` (the chunk's filter
/// mask). The result replaces `bytes`; `scratch` is working memory kept
/// between chunks. False, as soon as it shows, when the result would be
/// any other size than `expectedSize` or the stored bytes are damaged.
bool undoFilters(const std::vector<ChunkFilter>& filters, unsigned skippedMask,
    std::size_t expectedSize, std::vector<unsigned char>& bytes,
    std::vector<unsigned char>& scratch);

/// At most this many bytes can come out of one stored byte through deflate,
/// which gains at most about 1032:1; a chunk declaring more is damaged.
inline constexpr std::size_t maxDeflateExpansion = 1100;

} // namespace lumf::hdf5
