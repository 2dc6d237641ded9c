#include "LinkMessage.h"

#include "ObjectHeaderMessages.h"
#include "StoredFile.h"

#include <algorithm>
#include <cstdint>

namespace lumf::hdf5 {

namespace {

// The flags of a link message.
constexpr unsigned nameLengthWidthBits = 0x03;
constexpr unsigned storesCreationOrder = 0x04;
constexpr unsigned storesLinkType = 0x08;
constexpr unsigned storesCharacterSet = 0x10;
constexpr unsigned knownFlags = 0x1f;

constexpr unsigned knownVersion = 1;
constexpr unsigned hardLink = 0;
constexpr unsigned softLink = 1;
/// Types from here on are user-defined (an external link among them);
/// those between a soft link and these are none.
constexpr unsigned firstUserDefinedLink = 64;
constexpr unsigned externalLink = 64;
constexpr unsigned utf8 = 1;

/// Reads the fields of one message in turn, never past its end.
class FieldReader {
public:
    explicit FieldReader(const HeaderMessage& message)
        : m_message(message)
    {
    }

    /// The unsigned little-endian number of the next `width` (at most 8)
    /// bytes; false when the message ends before them.
    bool take(std::size_t width, std::uint64_t& value)
    {
        if (width > m_message.size - m_at)
            return false;
        value = littleEndian(m_message.data + m_at, width);
        m_at += width;
        return true;
    }

    /// Passes over the next `count` bytes; false when the message ends
    /// before them.
    bool skip(std::uint64_t count)
    {
        if (count > m_message.size - m_at)
            return false;
        m_at += static_cast<std::size_t>(count);
        return true;
    }

    /// Where the next field starts.
    const unsigned char* position() const { return m_message.data + m_at; }

private:
    const HeaderMessage& m_message;
    std::size_t m_at = 0;
};

/// Why HDF5 cannot read the `length` bytes of an external link's
/// information at `value`: a byte of version and flags, then the file's
/// name and the object's path, each ended by a NUL, which HDF5 looks for
/// without a bound. Empty when it can.
std::string externalLinkFault(const unsigned char* value, std::uint64_t length)
{
    if (length == 0)
        return "an external link without information";
    if (value[0] != 0)
        return "an external link of unknown version or flags";
    const unsigned char* end = value + length;
    const unsigned char* fileNameEnd = std::find(value + 1, end, 0);
    if (fileNameEnd == end || std::find(fileNameEnd + 1, end, 0) == end)
        return "an external link whose file name or object path runs past it";
    return {};
}

/// Why HDF5 cannot decode the link message `message` (linkMessageFault);
/// where it can, what it decodes goes into `link`.
std::string decodeLink(const HeaderMessage& message, std::size_t addressSize, StoredLink& link)
{
    constexpr const char* runsPast = "a link message that runs past its size";
    FieldReader fields(message);
    std::uint64_t version = 0;
    std::uint64_t flags = 0;
    if (!fields.take(1, version) || !fields.take(1, flags))
        return runsPast;
    if (version != knownVersion)
        return "a link message of unknown version " + std::to_string(version);
    if (flags & ~std::uint64_t(knownFlags))
        return "a link message with unknown flags";
    std::uint64_t type = hardLink;
    if ((flags & storesLinkType) && !fields.take(1, type))
        return runsPast;
    if (type > softLink && type < firstUserDefinedLink)
        return "a link of unknown type " + std::to_string(type);
    std::uint64_t ignored = 0;
    if ((flags & storesCreationOrder) && !fields.take(8, ignored))
        return runsPast;
    std::uint64_t characterSet = 0;
    if ((flags & storesCharacterSet) && !fields.take(1, characterSet))
        return runsPast;
    if (characterSet > utf8)
        return "a link name of unknown character set " + std::to_string(characterSet);
    std::uint64_t nameLength = 0;
    if (!fields.take(std::size_t(1) << (flags & nameLengthWidthBits), nameLength))
        return runsPast;
    if (nameLength == 0)
        return "a link name of length 0";
    const unsigned char* name = fields.position();
    if (!fields.skip(nameLength))
        return runsPast;
    // HDF5 hands the name on as a C string.
    link.name.assign(
        reinterpret_cast<const char*>(name), std::find(name, name + nameLength, 0) - name);
    link.hard = type == hardLink;
    if (type == hardLink)
        return fields.take(addressSize, link.address) ? std::string() : runsPast;
    // A soft link's path, or a user-defined link's data, with its length.
    std::uint64_t valueLength = 0;
    if (!fields.take(2, valueLength))
        return runsPast;
    const unsigned char* value = fields.position();
    if (!fields.skip(valueLength))
        return runsPast;
    if (type == softLink)
        return valueLength == 0 ? "a soft link to an empty path" : std::string();
    // HDF5 knows no other user-defined link than the external link, and
    // refuses to follow or describe one of another type.
    return type == externalLink ? externalLinkFault(value, valueLength) : std::string();
}

} // namespace

std::string linkMessageFault(const HeaderMessage& message, std::size_t addressSize)
{
    StoredLink ignored;
    return decodeLink(message, addressSize, ignored);
}

std::optional<StoredLink> storedLink(const HeaderMessage& message, std::size_t addressSize)
{
    StoredLink link;
    if (!decodeLink(message, addressSize, link).empty())
        return std::nullopt;
    return link;
}

} // namespace lumf::hdf5
