#include "BprByteSource.h"

#include "PathText.h"

#include <ov/imageio/ImageFileError.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ov {

namespace {

[[noreturn]] void throwShortRead(
    std::uint64_t asked, const std::string& label, std::uint64_t delivered)
{
    throw ImageFileReadError("failed to read " + std::to_string(asked) + " bytes of " + label
        + " from stream. Actual: " + std::to_string(delivered) + " bytes");
}

} // namespace

void ImageReaderBPR::Reader::readExactly(void* buffer, std::size_t count, const std::string& label)
{
    const std::size_t delivered = read(buffer, count);
    if (delivered != count)
        throwShortRead(count, label, delivered);
}

std::uint32_t ImageReaderBPR::Reader::readUInt32(const std::string& label)
{
    std::uint8_t bytes[4];
    readExactly(bytes, sizeof bytes, label);
    return std::uint32_t { bytes[0] } | (std::uint32_t { bytes[1] } << 8)
        | (std::uint32_t { bytes[2] } << 16) | (std::uint32_t { bytes[3] } << 24);
}

void ImageReaderBPR::Reader::requireAvailable(std::uint64_t count, const std::string& label)
{
    const std::uint64_t available = remaining();
    if (count > available)
        throwShortRead(count, label, available);
}

void ImageReaderBPR::Reader::skip(std::uint64_t count, const std::string& label)
{
    requireAvailable(count, label);
    seek(position() + count);
}

namespace detail {

BprFileReader::BprFileReader(const std::filesystem::path& path)
    : m_stream(path, std::ios::binary | std::ios::in)
{
    if (!m_stream.is_open())
        throw ImageFileReadError("Failed to open " + quotedPath(path) + " for reading");
    m_stream.seekg(0, std::ios::end);
    const std::streamoff end = m_stream.tellg();
    m_stream.seekg(0, std::ios::beg);
    if (end < 0 || !m_stream)
        throw ImageFileReadError("Failed to open " + quotedPath(path) + " for reading");
    m_size = static_cast<std::uint64_t>(end);
}

std::size_t BprFileReader::read(void* buffer, std::size_t count)
{
    m_stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(count));
    const auto delivered = static_cast<std::size_t>(m_stream.gcount());
    m_position += delivered;
    return delivered;
}

std::uint64_t BprFileReader::remaining()
{
    return m_size > m_position ? m_size - m_position : 0;
}

std::uint64_t BprFileReader::position()
{
    return m_position;
}

void BprFileReader::seek(std::uint64_t position)
{
    m_stream.clear();
    m_position = std::min(position, m_size);
    m_stream.seekg(static_cast<std::streamoff>(m_position), std::ios::beg);
}

BprMemoryReader::BprMemoryReader(const std::uint8_t* data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
}

std::size_t BprMemoryReader::read(void* buffer, std::size_t count)
{
    const std::size_t delivered = std::min(count, m_size - m_position);
    if (delivered > 0)
        std::memcpy(buffer, m_data + m_position, delivered);
    m_position += delivered;
    return delivered;
}

std::uint64_t BprMemoryReader::remaining()
{
    return m_size - m_position;
}

std::uint64_t BprMemoryReader::position()
{
    return m_position;
}

void BprMemoryReader::seek(std::uint64_t position)
{
    m_position = static_cast<std::size_t>(std::min<std::uint64_t>(position, m_size));
}

} // namespace detail
} // namespace ov
