#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// A fractal heap as stored: the objects of dense link and attribute storage
// and of the shared-message index lie in one. HDF5 1.10 finds an object by
// the offset and length its heap ID gives, through the heap's doubling
// table of blocks, trusting the sizes and offsets the heap's blocks declare.

namespace lumf::hdf5 {

struct StoredFile;
class FractalHeapReader;

/// One fractal heap of a file, read object by object: its header once, and
/// each of its blocks once however many objects lie in it. The file must
/// stay as it is while the heap is read.
class FractalHeap {
public:
    /// The heap whose header lies at `header` in `file`.
    FractalHeap(const StoredFile& file, std::uint64_t header);
    ~FractalHeap();
    FractalHeap(const FractalHeap&) = delete;
    FractalHeap& operator=(const FractalHeap&) = delete;

    /// The bytes of the object whose heap ID is the `idSize` bytes at `id`;
    /// nothing, with the reason as a short text in `fault`, when the heap
    /// or the object is damaged or does not lie wholly below the file's end
    /// of addresses: a header, block or ID HDF5 would not read as this
    /// reads it, an object outside its block, one of length 0. Heaps whose
    /// blocks are filtered are not read (no dense storage HDF5 writes
    /// has them).
    std::optional<std::vector<unsigned char>> object(
        const unsigned char* id, std::size_t idSize, std::string& fault);

private:
    std::unique_ptr<FractalHeapReader> m_reader;
};

/// The bytes of the object whose heap ID is the `idSize` bytes at `id`, in
/// the fractal heap whose header lies at `header` in `file`; nothing, with
/// the reason as a short text in `fault`, when the heap or the object is
/// damaged or does not lie wholly below the file's end of addresses
/// (FractalHeap::object, for one object).
std::optional<std::vector<unsigned char>> fractalHeapObject(const StoredFile& file,
    std::uint64_t header, const unsigned char* id, std::size_t idSize, std::string& fault);

} // namespace lumf::hdf5
