#pragma once

#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumf {

/// A node of an open material file: named datasets of its HDF5 group.
///
/// Borrows the group handle, which must stay open while the node is used.
/// Reading tolerates missing or mismatched datasets (answers false or 0);
/// on a read-only file every change is refused (answers false, and
/// removeData logs "File is read-only. No data written or removed." to the
/// standard error stream). One thread at a time, like the HDF5 library.
class LumfBaseNode {
public:
    /// `compressionLevel`: deflate level of chunked datasets, 0 for none.
    LumfBaseNode(hid_t group, bool readOnly, int compressionLevel = 0) noexcept
        : m_group(group)
        , m_readOnly(readOnly)
        , m_compressionLevel(compressionLevel)
    {
    }

    /// True only when the dataset exists, holds exactly `count` elements and
    /// the read with `memoryType` succeeds; reads nothing otherwise.
    bool readData(
        const std::string& name, void* buffer, std::uint64_t count, hid_t memoryType) const;
    /// Number of dimensions; a scalar counts 1, an absent dataset 0.
    int getDataRank(const std::string& name) const;
    /// Number of elements, 0 when absent.
    std::uint64_t getDataSize(const std::string& name) const;
    /// As readData for 32-bit floats; 16-bit half floats are widened.
    bool readFloatData(const std::string& name, float* buffer, std::uint64_t count) const;
    /// For a rank-1 dataset: `values` takes its element count and its values
    /// as 32-bit integers (halves converted) and the read's result is
    /// answered. Absent or other rank: false, `values` unchanged.
    bool readIntVector(const std::string& name, std::vector<std::int32_t>& values) const;

    /// Creates or replaces the dataset (rank 0: scalar; others chunked).
    bool writeData(const std::string& name, const void* data, hid_t memoryType,
        std::size_t elementSize, int rank, const std::uint64_t* dims);
    /// Removes the attributes "lumf.datatype" and "lumf.boolean".
    bool clearDataType(const std::string& name);
    /// Writes the 32-bit attribute "lumf.flags".
    bool setDataFlags(const std::string& name, std::int32_t flags);
    bool removeData(const std::string& name);

    bool isReadOnly() const noexcept { return m_readOnly; }

private:
    hid_t m_group;
    bool m_readOnly;
    int m_compressionLevel;
};

} // namespace lumf
