/*
 * Turns the parts of a raw image file (header, channel names, metadata, packed rows) into bytes
 * and hands them to a sink. The helpers of the base class build little-endian fields, pass them to
 * the virtual write and then ask good(), so a sink reports failure by its state and the helper
 * turns that into an exception. Nothing here seeks back: the order of the caller's calls is the
 * order in the file. One sink appends to a vector, the other fills a replacement file that takes
 * its place at commit.
 */
#include "BprByteSink.h"

#include "BprPacking.h"
#include "PathText.h"

#include <stdexcept>

namespace ov {

namespace {

void appendUInt32(std::vector<std::uint8_t>& bytes, std::uint64_t value)
{
    // Lowest byte first on any host: 258 is stored as 02 01 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

} // namespace

void ImageWriterBPR::Writer::writeChecked(
    const void* data, std::size_t count, const std::string& label)
{
    write(data, count);
    if (!good())
        throw std::runtime_error(
            "failed to write " + std::to_string(count) + " bytes of " + label + " to stream.");
}

void ImageWriterBPR::Writer::writeUInt32(std::uint32_t value, const std::string& label)
{
    const std::uint8_t bytes[4]
        = { static_cast<std::uint8_t>(value), static_cast<std::uint8_t>(value >> 8),
              static_cast<std::uint8_t>(value >> 16), static_cast<std::uint8_t>(value >> 24) };
    writeChecked(bytes, sizeof bytes, label);
}

void ImageWriterBPR::Writer::writeRow(
    std::uint64_t row, std::uint32_t depth, const std::uint8_t* packed, std::size_t count)
{
    // Built apart from writeChecked, whose label argument would have to be put together for each
    // row before the outcome is known.
    const auto fail = [row](std::size_t bytes, const char* suffix) {
        throw std::runtime_error("failed to write " + std::to_string(bytes) + " bytes of scanline "
            + std::to_string(row) + suffix + " to stream.");
    };
    const std::uint8_t depthBytes[4]
        = { static_cast<std::uint8_t>(depth), static_cast<std::uint8_t>(depth >> 8),
              static_cast<std::uint8_t>(depth >> 16), static_cast<std::uint8_t>(depth >> 24) };
    write(depthBytes, sizeof depthBytes);
    // Asked between the two writes so that the error tells a lost depth field from lost sample
    // bytes.
    if (!good())
        fail(sizeof depthBytes, " bpp");
    write(packed, count);
    if (!good())
        fail(count, "");
}

void ImageWriterBPR::Writer::writeHeader(
    std::uint64_t width, std::uint64_t height, std::uint64_t channels, std::uint64_t bitsPerPixel)
{
    std::vector<std::uint8_t> header;
    // Six fields of four bytes, so the header is 24 bytes in a single write.
    for (const std::uint64_t field : { std::uint64_t { bpr::magicVersion3 }, width, height,
             channels, bitsPerPixel, std::uint64_t { bpr::writtenFileFormatVersion } })
        appendUInt32(header, field); // the low 32 bits of each
    writeChecked(header.data(), header.size(), "header");
}

void ImageWriterBPR::Writer::writeChannelNames(const std::vector<std::string>& names)
{
    // The lengths of all names come first, then the texts with no separator: "R", "G", "B" give 12
    // bytes of lengths and then "RGB". The number of names is not stored here.
    std::vector<std::uint8_t> lengths;
    for (const std::string& name : names)
        appendUInt32(lengths, name.size());
    writeChecked(lengths.data(), lengths.size(), "channel name lengths");
    for (const std::string& name : names)
        writeString(name, "channel name");
}

void ImageWriterBPR::Writer::writeMetadata(const ImageWriterBPR::Metadata& entries)
{
    writeUInt32(static_cast<std::uint32_t>(entries.size()), "number metadata entries");
    // Unlike the channel names, each entry has its two lengths directly before its texts: key "a"
    // with value "xyz" takes 8 + 4 = 12 bytes.
    for (const auto& [key, value] : entries) {
        std::vector<std::uint8_t> lengths;
        appendUInt32(lengths, key.size());
        appendUInt32(lengths, value.size());
        writeChecked(lengths.data(), lengths.size(), "string lengths");
        writeString(key, {});
        writeString(value, {});
    }
}

void ImageWriterBPR::Writer::writeString(const std::string& text, const std::string& label)
{
    // The caller has already stored the length 0, which is all an empty text needs.
    if (text.empty())
        return;
    writeChecked(text.data(), text.size(), label.empty() ? "string \"" + text + "\"" : label);
}

namespace detail {

void BprBufferWriter::write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

BprFileWriter::BprFileWriter(const std::filesystem::path& path)
    : m_file(path, std::size_t { 1 } << 20) // rows are written one by one
{
    // Checked here so that a path that cannot be written fails before the first byte is produced.
    if (!m_file.isOpen())
        throw std::runtime_error("Failed to open " + quotedPath(path) + " for writing");
}

void BprFileWriter::write(const void* data, std::size_t count)
{
    m_file.write(data, count);
}

bool BprFileWriter::good() const
{
    return m_file.good();
}

} // namespace detail
} // namespace ov
