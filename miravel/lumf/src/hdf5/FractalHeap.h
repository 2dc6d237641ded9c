#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A fractal heap as stored: the objects of dense link and attribute storage
// and of the shared-message index lie in one.

namespace lumf::hdf5 {

struct StoredFile;

/// The bytes of the object whose heap ID is the `idSize` bytes at `id`, in
/// the fractal heap whose header lies at `header` in `file`; nothing, with
/// the reason as a short text in `fault`, when the heap or the object is
/// damaged or does not lie wholly below the file's end of addresses.
std::optional<std::vector<unsigned char>> fractalHeapObject(const StoredFile& file,
    std::uint64_t header, const unsigned char* id, std::size_t idSize, std::string& fault);

} // namespace lumf::hdf5
