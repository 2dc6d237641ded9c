#include "StoredShape.h"

#include "MessageFields.h"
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

// The classes of a datatype whose properties are more than fixed fields.
constexpr unsigned opaqueClass = 5;
constexpr unsigned compoundClass = 6;
constexpr unsigned enumerationClass = 8;
constexpr unsigned variableLengthClass = 9;
constexpr unsigned arrayClass = 10;
/// The bytes of the fixed properties of each class: fixed-point numbers,
/// floating-point numbers, times, strings, bit fields; then those of the
/// classes above, whose fields are walked.
constexpr std::size_t fixedPropertySizes[] = { 4, 12, 2, 0, 4, 0, 0, 0, 0, 0, 0 };

/// Types nested deeper than this (members, base types) are refused: no
/// writer nests so deep, and each level costs the walk a call.
constexpr unsigned deepestNesting = 64;

std::optional<std::size_t> datatypeLength(
    const unsigned char* data, std::size_t size, unsigned depth);

/// Moves `fields` past a name of a datatype of `version`, padded to eight
/// bytes before version 3.
bool skipName(MessageFields& fields, unsigned version)
{
    return fields.skipText(version < 3 ? 8 : 1);
}

/// Moves `fields` past a datatype nested `depth` types deep, whose element
/// size goes into `elementSize`.
bool skipDatatype(MessageFields& fields, unsigned depth, std::uint64_t& elementSize)
{
    const std::optional<std::size_t> length = datatypeLength(fields.next(), fields.left(), depth);
    if (!length)
        return false;
    elementSize = littleEndian(fields.next() + 4, 4);
    return fields.skip(*length);
}

/// storedDatatypeLength for a type nested `depth` types deep.
std::optional<std::size_t> datatypeLength(
    const unsigned char* data, std::size_t size, unsigned depth)
{
    // The class and version share the first byte; three bytes of bit
    // fields and four of the element size come before the properties.
    constexpr std::size_t headerSize = 8;
    if (size < headerSize || depth > deepestNesting)
        return std::nullopt;
    const unsigned typeClass = data[0] & 0x0f;
    const unsigned version = data[0] >> 4;
    if (version == 0 || version > lastDatatypeVersion || typeClass > lastDatatypeClass)
        return std::nullopt;
    const std::uint64_t bitFields = littleEndian(data + 1, 3);
    const std::uint64_t elementSize = littleEndian(data + 4, 4);
    MessageFields fields(data, size);
    bool sound = fields.skip(headerSize) && fields.skip(fixedPropertySizes[typeClass]);
    std::uint64_t nestedSize = 0;
    if (typeClass == opaqueClass) {
        // The length of its tag, padded.
        sound = sound && fields.skip(bitFields & 0xff);
    } else if (typeClass == compoundClass) {
        // Each member's name, offset (in version 3 as wide as the size
        // needs), in version 1 a rank and extents of its own, its type.
        unsigned offsetWidth = 1;
        while (offsetWidth < 4 && elementSize >> (8 * offsetWidth) != 0)
            ++offsetWidth;
        for (std::uint64_t member = 0; sound && member < (bitFields & 0xffff); ++member)
            sound = skipName(fields, version) && fields.skip(version < 3 ? 4 : offsetWidth)
                && (version != 1 || fields.skip(28)) && skipDatatype(fields, depth + 1, nestedSize);
    } else if (typeClass == enumerationClass) {
        // Its base type, then the names of its members and their values.
        const std::uint64_t members = bitFields & 0xffff;
        sound = sound && skipDatatype(fields, depth + 1, nestedSize);
        for (std::uint64_t member = 0; sound && member < members; ++member)
            sound = skipName(fields, version);
        sound = sound && fields.skip(members * nestedSize);
    } else if (typeClass == variableLengthClass) {
        sound = sound && skipDatatype(fields, depth + 1, nestedSize);
    } else if (typeClass == arrayClass) {
        // Its rank, in versions before 3 three reserved bytes and after
        // the extents a permutation, its base type.
        const std::optional<std::uint64_t> rank = sound ? fields.number(1) : std::nullopt;
        sound = rank && *rank <= largestRank && fields.skip(version < 3 ? 3 : 0)
            && fields.skip(*rank * 4 * (version < 3 ? 2 : 1))
            && skipDatatype(fields, depth + 1, nestedSize);
    }
    return sound ? std::optional(fields.at()) : std::nullopt;
}

} // namespace

std::optional<std::size_t> storedDatatypeLength(const unsigned char* data, std::size_t size)
{
    return datatypeLength(data, size, 0);
}

std::optional<std::uint64_t> storedElementSize(const HeaderMessage& datatype)
{
    if (!storedDatatypeLength(datatype.data, datatype.size))
        return std::nullopt;
    // Three bytes of bit fields come after the class and version.
    return littleEndian(datatype.data + 4, 4);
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
    // HDF5 decodes the extents, and the largest extents where the flags say
    // they are stored, of every dataspace of a rank, whatever its kind.
    constexpr unsigned storesLargestExtents = 0x01;
    const std::size_t extentLists = (dataspace.data[2] & storesLargestExtents) != 0 ? 2 : 1;
    if (rank > largestRank || extentsAt + extentLists * rank * lengthSize > dataspace.size)
        return std::nullopt;
    if (kind == nullSpace)
        return std::uint64_t(0);
    if (kind == scalarSpace)
        return std::uint64_t(1);
    if (kind != simpleSpace || rank == 0)
        return std::nullopt;
    // HDF5 writes extents whose product overflows: such a count stands for
    // more elements than any file holds.
    constexpr std::uint64_t beyondAnyFile = ~std::uint64_t(0);
    std::uint64_t count = 1;
    for (std::size_t axis = 0; axis < rank; ++axis) {
        const std::uint64_t extent
            = littleEndian(dataspace.data + extentsAt + axis * lengthSize, lengthSize);
        if (extent == 0)
            return std::uint64_t(0);
        count = count > beyondAnyFile / extent ? beyondAnyFile : count * extent;
    }
    return count;
}

} // namespace lumf::hdf5
