/*
 * Parses the start of a BTF file in stored order: signature, header block, view list with a light
 * list per view, texel size and, for signatures ending in 'R', a record list. The stream position
 * carries the state from one step to the next, so the reads cannot be reordered. Announced lengths
 * are checked against the bytes left before memory is allocated for them, and a failed check
 * throws, leaving the header partly filled.
 */
#include <miravel/legacy/BtfHeader.h>

#include <miravel/legacy/BinaryInput.h>
#include <miravel/utils/Paths.h>

#include <ov/base/Error.h>

#include <cmath>
#include <istream>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {

namespace {

/// A measured direction: its angles must be numbers, since the direction
/// tables triangulate them and a NaN or an infinity breaks the hull.
BtfHeader::Direction readDirection(std::istream& stream, const char* list, std::size_t index)
{
    BtfHeader::Direction direction;
    direction.first = readValue<float>(stream, "direction theta");
    direction.second = readValue<float>(stream, "direction phi");
    if (!std::isfinite(direction.first) || !std::isfinite(direction.second))
        throw ov::ErrorOf<std::runtime_error>(
            std::string("Non-finite ") + list + " direction " + std::to_string(index));
    return direction;
}

// An entry is two 4-byte floats, hence 8 bytes. The error label is fixed to "light" because
// readDirections uses this for light lists and reads the views itself.
std::vector<BtfHeader::Direction> readDirectionList(std::istream& stream, std::uint32_t count)
{
    requireBytes(stream, count, 8, "direction list");
    std::vector<BtfHeader::Direction> directions(count);
    for (std::size_t i = 0; i < directions.size(); ++i)
        directions[i] = readDirection(stream, "light", i);
    return directions;
}

} // namespace

void BtfHeader::readSignatureAndHeader(std::istream& stream, const std::string& signature)
{
    if (!utils::readSignature(stream, signature))
        throw std::runtime_error("Signature check failed: not a BTF file");
    readHeaderBlock(stream);
    readDirections(stream);
    width = readValue<std::uint32_t>(stream, "texel width");
    height = readValue<std::uint32_t>(stream, "texel height");
    records.clear();
    if (!signature.empty() && signature.back() == 'R') {
        const auto count = readValue<std::uint32_t>(stream, "record count");
        if (count > 0) {
            requireBytes(stream, count, 12, "record list");
            records.resize(count);
            // The file bytes go straight into the records, so the record type must stay a plain
            // 12-byte layout.
            readBytes(stream, records.data(), std::uint64_t(count) * 12, "record list");
        }
    }
}

void BtfHeader::readHeaderBlock(std::istream& stream)
{
    // Taken before the size field is read, so headerSize counts its own four bytes as well.
    const std::streamoff start = stream.tellg();
    headerSize = readValue<std::uint32_t>(stream, "header size");
    version = readValue<std::uint32_t>(stream, "header version");
    readBytes(stream, text1.data(), 80, "header text");
    readBytes(stream, text2.data(), 80, "header text");
    readBytes(stream, text3.data(), 80, "header text");
    texelsPerMM = readValue<float>(stream, "texels per millimetre");
    readBytes(stream, factors.data(), 12, "header factors");
    reservedWord = version < 2 ? 0 : readValue<std::uint32_t>(stream, "reserved word");
    if (version > 2) {
        const auto length = readValue<std::uint32_t>(stream, "XML length");
        requireBytes(stream, length, 1, "XML text");
        xml.assign(length, '\0');
        readBytes(stream, xml.data(), length, "XML text");
    }
    // Signed arithmetic keeps a headerSize smaller than the fields already read negative instead
    // of huge; nothing is then skipped. A version 1 header has 264 bytes of fields, so a
    // headerSize of 300 leaves 36 extra bytes.
    const std::streamoff remaining = start + static_cast<std::streamoff>(headerSize)
        - static_cast<std::streamoff>(stream.tellg());
    if (remaining > 0) {
        requireBytes(stream, static_cast<std::uint64_t>(remaining), 1, "header extra bytes");
        extra.resize(static_cast<std::size_t>(remaining));
        readBytes(stream, extra.data(), extra.size(), "header extra bytes");
    }
}

void BtfHeader::readDirections(std::istream& stream)
{
    views.clear();
    lights.clear();
    const auto viewCount = readValue<std::uint32_t>(stream, "view count");
    // Each view takes at least 12 bytes.
    requireBytes(stream, viewCount, 12, "view list");
    views.reserve(viewCount);
    for (std::uint32_t i = 0; i < viewCount; ++i) {
        views.push_back(readDirection(stream, "view", i));
        const auto lightCount = readValue<std::uint32_t>(stream, "light count");
        std::vector<Direction> list = readDirectionList(stream, lightCount);
        // The first non-empty list serves for all views. Later lists must still be read to reach
        // the next view, and a non-finite angle in them still throws.
        if (lights.empty())
            lights = std::move(list);
    }
}

} // namespace MIRAVEL::legacy::common
