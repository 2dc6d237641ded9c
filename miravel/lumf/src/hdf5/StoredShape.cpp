#include "StoredShape.h"

#include "ObjectHeaderMessages.h"
#include "StoredFile.h"

namespace lumf::hdf5 {

namespace {

constexpr unsigned lastDatatypeVersion = 3;
constexpr unsigned lastDatatypeClass = 10; // an array
constexpr std::size_t largestRank = 32;

// The kinds of a dataspace of version 2.
constexpr unsigned scalarSpace = 0;
constexpr unsigned simpleSpace = 1;
constexpr unsigned nullSpace = 2;

} // namespace

std::optional<std::uint64_t> storedElementSize(const HeaderMessage& datatype)
{
    // The class and version share the first byte; three bytes of bit
    // fields come before the size.
    constexpr std::size_t sizeAt = 4;
    if (datatype.size < sizeAt + 4)
        return std::nullopt;
    const unsigned typeClass = datatype.data[0] & 0x0f;
    const unsigned version = datatype.data[0] >> 4;
    if (version == 0 || version > lastDatatypeVersion || typeClass > lastDatatypeClass)
        return std::nullopt;
    return littleEndian(datatype.data + sizeAt, 4);
}

std::optional<std::uint64_t> storedElementCount(
    const HeaderMessage& dataspace, std::size_t lengthSize)
{
    if (dataspace.size < 4 || lengthSize == 0 || lengthSize > 8)
        return std::nullopt;
    const unsigned version = dataspace.data[0];
    const std::size_t rank = dataspace.data[1];
    std::size_t extentsAt = 0;
    unsigned kind = simpleSpace;
    if (version == 1) {
        // Version 1 has four reserved bytes more, and is scalar without
        // extents.
        extentsAt = 8;
        kind = rank == 0 ? scalarSpace : simpleSpace;
    } else if (version == 2) {
        extentsAt = 4;
        kind = dataspace.data[3];
    } else {
        return std::nullopt;
    }
    if (kind == nullSpace)
        return std::uint64_t(0);
    if (kind == scalarSpace)
        return std::uint64_t(1);
    if (kind != simpleSpace || rank == 0 || rank > largestRank
        || extentsAt + rank * lengthSize > dataspace.size)
        return std::nullopt;
    std::uint64_t count = 1;
    for (std::size_t axis = 0; axis < rank; ++axis) {
        const std::uint64_t extent
            = littleEndian(dataspace.data + extentsAt + axis * lengthSize, lengthSize);
        if (extent != 0 && count > ~std::uint64_t(0) / extent)
            return std::nullopt;
        count *= extent;
    }
    return count;
}

} // namespace lumf::hdf5
