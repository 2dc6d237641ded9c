#pragma once

#include <cstdint>
#include <vector>

/// zlib and bzip2 count sizes in 32 bits; these run them over data of any
/// size by handing it over, and taking the output back, in pieces of at
/// most `pieceBytes` (below 4 GiB). The pieces do not show in the result:
/// the deflate output equals a one-call compression at the same level.
namespace MIRAVEL::mview::SceneFile::detail {

/// zlib at `level`; throws std::runtime_error "Deflate error: <code>".
std::vector<unsigned char> deflateInPieces(
    const void* data, std::uint64_t size, int level, std::uint64_t pieceBytes);
/// False unless the zlib stream fills exactly `size` bytes of `destination`.
bool inflateInPieces(const std::vector<unsigned char>& input, unsigned char* destination,
    std::uint64_t size, std::uint64_t pieceBytes);
/// The same for a bzip2 stream.
bool bunzipInPieces(const std::vector<unsigned char>& input, unsigned char* destination,
    std::uint64_t size, std::uint64_t pieceBytes);

} // namespace MIRAVEL::mview::SceneFile::detail
