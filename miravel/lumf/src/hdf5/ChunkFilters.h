#pragma once

#include <hdf5.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The filters a chunk of a material file may pass through, undone here
// rather than by HDF5: HDF5 1.10 sizes what it copies out of an unfiltered
// chunk by the layout's declared chunk size, not by what the filters gave,
// so every size is checked before any byte leaves the chunk.

namespace lumf::hdf5 {

/// One step of a dataset's filter pipeline that we can undo.
struct ChunkFilter {
    enum class Kind { shuffle, deflate, fletcher32 };
    Kind kind = Kind::deflate;
    /// The element size the shuffle filter was applied with; 0 when it has
    /// none, and so cannot have been applied to any chunk.
    std::size_t shuffleElementSize = 0;
};

/// The filter pipeline of the creation list `creation`, in the order the
/// writer applied it; nothing when it holds a filter we cannot undo (and so
/// cannot check), or a parameter that HDF5 itself would not accept, with
/// the reason in `refusal`, such as `Dataset uses the filter "scaleoffset",
/// which cannot be read`.
std::optional<std::vector<ChunkFilter>> undoableFilters(hid_t creation, std::string& refusal);

/// Undoes `filters` on the stored bytes of one chunk, last filter first,
/// skipping each whose bit is set in `skippedMask` (the chunk's filter
/// mask). The result replaces `bytes`; `scratch` is working memory kept
/// between chunks. False, as soon as it shows, when the result would be
/// any other size than `expectedSize` or the stored bytes are damaged, with
/// the reason in `refusal` ("Chunk fails its Fletcher-32 checksum", ...).
bool undoFilters(const std::vector<ChunkFilter>& filters, unsigned skippedMask,
    std::size_t expectedSize, std::vector<unsigned char>& bytes,
    std::vector<unsigned char>& scratch, std::string& refusal);

/// HDF5's Fletcher-32 checksum of `count` bytes: 16-bit words, the first
/// byte of each the high one, an odd last byte taken as a word's high byte.
std::uint32_t fletcher32(const unsigned char* bytes, std::size_t count);

/// At most this many bytes can come out of one stored byte through deflate,
/// which gains at most about 1032:1; a chunk declaring more is damaged.
inline constexpr std::size_t maxDeflateExpansion = 1100;

} // namespace lumf::hdf5
