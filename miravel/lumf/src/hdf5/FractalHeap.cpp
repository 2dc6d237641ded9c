#include "FractalHeap.h"

namespace lumf::hdf5 {

std::optional<std::vector<unsigned char>> fractalHeapObject(
    const StoredFile&, std::uint64_t, const unsigned char*, std::size_t, std::string& fault)
{
    fault = "a fractal heap that is not read";
    return std::nullopt;
}

} // namespace lumf::hdf5
