#include "StoredAttributeValues.h"

#include "AttributeMessage.h"
#include "DenseStorage.h"
#include "ObjectHeaderMessages.h"
#include "SharedMessage.h"
#include "StoredFile.h"
#include "StoredShape.h"

#include <algorithm>
#include <cstring>
#include <optional>

namespace lumf::hdf5 {

namespace {

constexpr unsigned fixedPointClass = 0;
constexpr unsigned variableLengthTypeClass = 9;

/// Whether the dataspace message `dataspace` holds one element as a scalar
/// or as the one extent of a single dimension: the shapes both HDF5's reads
/// of a single value here take.
bool holdsOneValue(const HeaderMessage& dataspace, std::size_t lengthSize)
{
    const std::optional<std::uint64_t> count = storedElementCount(dataspace, lengthSize);
    if (!count || *count != 1)
        return false;
    const unsigned version = dataspace.data[0];
    const unsigned rank = dataspace.data[1];
    // A scalar of version 2 has no rank; one of version 1 has rank 0.
    const bool scalar = version == 2 ? dataspace.data[3] == 0 : rank == 0;
    return scalar || rank == 1;
}

/// The character set of a variable-length string of one-byte characters
/// that the datatype message `datatype` holds (0 ASCII, 1 UTF-8); nothing
/// for any other type.
std::optional<unsigned> textCharacterSet(const HeaderMessage& datatype)
{
    // The class and version, three bytes of bit fields, the size; then the
    // base type, a datatype of its own with its size at the same place.
    constexpr std::size_t baseTypeAt = 8;
    if (!storedDatatypeLength(datatype.data, datatype.size)
        || (datatype.data[0] & 0x0f) != variableLengthTypeClass || datatype.size < baseTypeAt + 8)
        return std::nullopt;
    const std::uint64_t bitFields = littleEndian(datatype.data + 1, 3);
    constexpr unsigned stringKind = 1;
    const unsigned characterSet = (bitFields >> 8) & 0x0f;
    if ((bitFields & 0x0f) != stringKind || characterSet > 1
        || littleEndian(datatype.data + baseTypeAt + 4, 4) != 1)
        return std::nullopt;
    return characterSet;
}

/// Whether the datatype message `datatype` holds a signed 32-bit
/// little-endian integer with all its bits used.
bool isInt32(const HeaderMessage& datatype)
{
    constexpr unsigned bigEndian = 0x01;
    constexpr unsigned signedNumber = 0x08;
    if (!storedDatatypeLength(datatype.data, datatype.size)
        || (datatype.data[0] & 0x0f) != fixedPointClass || datatype.size < 12)
        return false;
    const unsigned bits = datatype.data[1];
    // After the size: the offset of the first bit used, and the precision.
    return (bits & bigEndian) == 0 && (bits & signedNumber) != 0
        && littleEndian(datatype.data + 4, 4) == 4 && littleEndian(datatype.data + 8, 2) == 0
        && littleEndian(datatype.data + 10, 2) == 32;
}

/// The attribute message `message` of `file`, stored in place, as far as it
/// is read here; nothing where its fields do not decode.
std::optional<StoredAttribute> storedAttribute(const StoredFile& file, const HeaderMessage& message)
{
    std::string fault;
    const std::optional<AttributeMessageFields> fields = attributeMessageFields(message, fault);
    if (!fields)
        return std::nullopt;
    StoredAttribute attribute;
    attribute.name = fields->name;
    // A datatype or dataspace kept elsewhere is HDF5's to follow.
    if ((fields->datatype.flags & sharedMessageFlag)
        || (fields->dataspace.flags & sharedMessageFlag)
        || !holdsOneValue(fields->dataspace, file.lengthSize))
        return attribute;
    const std::size_t referenceSize = 4 + file.addressSize + 4;
    if (const std::optional<unsigned> characterSet = textCharacterSet(fields->datatype)) {
        if (fields->dataSize >= referenceSize) {
            attribute.form = StoredAttribute::Form::text;
            attribute.text = decodeStoredReference(fields->data, file.addressSize);
            attribute.utf8 = *characterSet == 1;
        }
    } else if (isInt32(fields->datatype) && fields->dataSize >= 4) {
        attribute.form = StoredAttribute::Form::int32;
        attribute.number
            = static_cast<std::int32_t>(static_cast<std::uint32_t>(littleEndian(fields->data, 4)));
    }
    return attribute;
}

/// The first attribute named `name`, as HDF5 looks it up; null when there is
/// none.
const StoredAttribute* findAttribute(const HeaderAttributes& attributes, const char* name)
{
    for (const StoredAttribute& attribute : attributes.attributes) {
        if (attribute.name == name)
            return &attribute;
    }
    return nullptr;
}

/// The text `attribute` of `file` holds, as HDF5's checked read gives it;
/// nothing for no text, and for one HDF5 cannot read safely.
std::optional<std::string> textOf(const StoredFile& file, const StoredAttribute& attribute)
{
    // A text that declares more characters than the file holds is damaged,
    // as HDF5's checked read finds, however few bytes its entry keeps.
    if (attribute.form != StoredAttribute::Form::text || attribute.text.length > file.size)
        return std::nullopt;
    return storedHeapText(file, attribute.text);
}

} // namespace

void noteAttributes(
    const StoredFile& file, const HeaderMessage& message, HeaderAttributes& attributes)
{
    if (message.type == attributeInfoMessageType) {
        attributes.complete = attributes.complete && !namesDenseAttributes(file, message);
        return;
    }
    if (message.type != attributeMessageType)
        return;
    // A shared attribute keeps its name in the shared-message index.
    if (message.flags & sharedMessageFlag) {
        attributes.complete = false;
        return;
    }
    std::optional<StoredAttribute> attribute = storedAttribute(file, message);
    if (attribute)
        attributes.attributes.push_back(std::move(*attribute));
    else
        attributes.complete = false;
}

StoredAttributeRead readStoredText(const StoredFile& file, const HeaderAttributes& attributes,
    const char* name, std::string& text, bool& isUtf8)
{
    const StoredAttribute* attribute = findAttribute(attributes, name);
    if (!attribute)
        return attributes.complete ? StoredAttributeRead::notRead : StoredAttributeRead::askHdf5;
    if (attribute->form == StoredAttribute::Form::other)
        return StoredAttributeRead::askHdf5;
    std::optional<std::string> stored = textOf(file, *attribute);
    if (!stored)
        return StoredAttributeRead::notRead;
    text = std::move(*stored);
    isUtf8 = attribute->utf8;
    return StoredAttributeRead::read;
}

bool holdsOnlyPlainAttributes(const StoredFile& file, const HeaderAttributes& attributes)
{
    // Each attribute on its own: HDF5's lookup by name would find only the
    // first of two of one name.
    return attributes.complete
        && std::all_of(attributes.attributes.begin(), attributes.attributes.end(),
            [&](const StoredAttribute& attribute) {
                return attribute.form == StoredAttribute::Form::int32
                    || textOf(file, attribute).has_value();
            });
}

StoredAttributeRead readStoredInt32(
    const HeaderAttributes& attributes, const char* name, std::int32_t& number)
{
    const StoredAttribute* attribute = findAttribute(attributes, name);
    if (!attribute)
        return attributes.complete ? StoredAttributeRead::notRead : StoredAttributeRead::askHdf5;
    if (attribute->form == StoredAttribute::Form::other)
        return StoredAttributeRead::askHdf5;
    if (attribute->form != StoredAttribute::Form::int32)
        return StoredAttributeRead::notRead;
    number = attribute->number;
    return StoredAttributeRead::read;
}

} // namespace lumf::hdf5
