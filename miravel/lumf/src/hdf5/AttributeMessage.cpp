#include "AttributeMessage.h"

#include "ObjectHeaderMessages.h"
#include "SharedMessage.h"
#include "StoredFile.h"
#include "StoredShape.h"

#include <cstring>
#include <optional>
#include <vector>

namespace lumf::hdf5 {

namespace {

constexpr unsigned firstAttributeVersion = 1;
/// The version that stores the name's character set after the sizes.
constexpr unsigned attributeVersionWithCharacterSet = 3;

// The flags of versions 2 and 3: the datatype, the dataspace is shared.
constexpr unsigned sharedAttributeDatatype = 0x01;
constexpr unsigned sharedAttributeDataspace = 0x02;

constexpr unsigned utf8AttributeName = 1;

/// Version 1 pads the name, datatype and dataspace to multiples of 8.
std::uint64_t paddedFieldSize(unsigned version, std::uint64_t size)
{
    return version == firstAttributeVersion ? (size + 7) / 8 * 8 : size;
}

/// The datatype or dataspace field of an attribute as a message of
/// `type`; flagged shared, it names where that message lies.
HeaderMessage fieldMessage(unsigned type, bool shared, const unsigned char* data, std::size_t size)
{
    return HeaderMessage { type, shared ? sharedMessageFlag : 0u, data, size };
}

/// What the field `field` holds: itself, or the message it names when
/// shared; nothing with the reason in `fault` when that cannot be found.
std::optional<std::vector<unsigned char>> fieldData(
    const StoredFile& file, const HeaderMessage& field, std::string& fault)
{
    if (!(field.flags & sharedMessageFlag))
        return std::vector<unsigned char>(field.data, field.data + field.size);
    return sharedMessageData(file, field, fault);
}

/// Why HDF5 cannot decode the attribute message `attribute`, which is
/// stored in place.
std::string storedAttributeFault(const StoredFile& file, const HeaderMessage& attribute)
{
    std::string fault;
    const std::optional<AttributeMessageFields> fields = attributeMessageFields(attribute, fault);
    if (!fields)
        return fault;
    const std::optional<std::vector<unsigned char>> datatype
        = fieldData(file, fields->datatype, fault);
    if (!datatype)
        return fault;
    const std::optional<std::vector<unsigned char>> dataspace
        = fieldData(file, fields->dataspace, fault);
    if (!dataspace)
        return fault;
    const std::optional<std::uint64_t> elementSize = storedElementSize(
        fieldMessage(datatypeMessageType, false, datatype->data(), datatype->size()));
    if (!elementSize)
        return "an attribute of an undecodable datatype";
    const std::optional<std::uint64_t> elementCount = storedElementCount(
        fieldMessage(dataspaceMessageType, false, dataspace->data(), dataspace->size()),
        file.lengthSize);
    if (!elementCount)
        return "an attribute of an undecodable dataspace";
    // HDF5 copies this many bytes of data from after the dataspace.
    if (*elementCount != 0 && *elementSize > fields->dataSize / *elementCount)
        return "an attribute whose data runs past its message";
    return {};
}

} // namespace

std::optional<AttributeMessageFields> attributeMessageFields(
    const HeaderMessage& attribute, std::string& fault)
{
    constexpr const char* runsPast = "an attribute message that runs past its size";
    // Version, flags (a reserved byte in version 1) and the sizes of the
    // name, the datatype and the dataspace; the name's character set then
    // in version 3.
    if (attribute.size < 8) {
        fault = runsPast;
        return std::nullopt;
    }
    const unsigned char* bytes = attribute.data;
    const unsigned version = bytes[0];
    if (version < firstAttributeVersion || version > attributeVersionWithCharacterSet) {
        fault = "an attribute message of unknown version " + std::to_string(version);
        return std::nullopt;
    }
    const unsigned flags = version == firstAttributeVersion ? 0 : bytes[1];
    if (flags & ~(sharedAttributeDatatype | sharedAttributeDataspace)) {
        fault = "an attribute message with unknown flags";
        return std::nullopt;
    }
    const std::uint64_t nameSize = littleEndian(bytes + 2, 2);
    const std::uint64_t datatypeSize = littleEndian(bytes + 4, 2);
    const std::uint64_t dataspaceSize = littleEndian(bytes + 6, 2);
    std::uint64_t at = 8;
    if (version == attributeVersionWithCharacterSet) {
        if (attribute.size <= at) {
            fault = runsPast;
            return std::nullopt;
        }
        if (bytes[at] > utf8AttributeName) {
            fault = "an attribute name of unknown character set " + std::to_string(bytes[at]);
            return std::nullopt;
        }
        ++at;
    }
    // The sizes are 16-bit numbers each, so that these sums cannot overflow.
    const std::uint64_t datatypeAt = at + paddedFieldSize(version, nameSize);
    const std::uint64_t dataspaceAt = datatypeAt + paddedFieldSize(version, datatypeSize);
    const std::uint64_t dataAt = dataspaceAt + paddedFieldSize(version, dataspaceSize);
    if (dataAt > attribute.size) {
        fault = runsPast;
        return std::nullopt;
    }
    // HDF5 copies the name up to its NUL.
    const void* nameEnd = std::memchr(bytes + at, 0, nameSize);
    if (nameSize == 0 || bytes[at] == 0 || !nameEnd) {
        fault = "an attribute name that is not a text of its size";
        return std::nullopt;
    }
    AttributeMessageFields fields;
    fields.name.assign(reinterpret_cast<const char*>(bytes + at),
        static_cast<const unsigned char*>(nameEnd) - (bytes + at));
    fields.datatype = fieldMessage(
        datatypeMessageType, flags & sharedAttributeDatatype, bytes + datatypeAt, datatypeSize);
    fields.dataspace = fieldMessage(
        dataspaceMessageType, flags & sharedAttributeDataspace, bytes + dataspaceAt, dataspaceSize);
    fields.data = bytes + dataAt;
    fields.dataSize = attribute.size - dataAt;
    return fields;
}

std::string attributeMessageFault(const StoredFile& file, const HeaderMessage& attribute)
{
    // An attribute kept in the file's shared-message index is named here.
    if (!(attribute.flags & sharedMessageFlag))
        return storedAttributeFault(file, attribute);
    std::string fault;
    const std::optional<std::vector<unsigned char>> stored
        = sharedMessageData(file, attribute, fault);
    if (!stored)
        return fault;
    return storedAttributeFault(
        file, HeaderMessage { attribute.type, 0, stored->data(), stored->size() });
}

} // namespace lumf::hdf5
