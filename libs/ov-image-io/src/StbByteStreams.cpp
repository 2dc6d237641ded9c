#include "StbByteStreams.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace ov::detail {

StbFileReader::StbFileReader(const std::filesystem::path& path)
    : m_stream(path, std::ios::binary | std::ios::in)
{
    m_stream.seekg(0, std::ios::end);
    const std::streamoff end = m_stream.tellg();
    m_size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    rewind();
}

int StbFileReader::read(char* buffer, int count)
{
    m_stream.read(buffer, std::max(count, 0));
    return static_cast<int>(m_stream.gcount());
}

void StbFileReader::rewind()
{
    m_stream.clear();
    m_stream.seekg(0, std::ios::beg);
}

void StbFileReader::skip(int count)
{
    m_stream.seekg(count, std::ios::cur);
    if (m_stream.fail() && !m_stream.eof())
        throw std::runtime_error("unexpected end of file");
}

bool StbFileReader::eof()
{
    return m_stream.eof();
}

StbMemoryReader::StbMemoryReader(const std::uint8_t* data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
}

int StbMemoryReader::read(char* buffer, int count)
{
    const std::size_t delivered
        = std::min(static_cast<std::size_t>(std::max(count, 0)), m_size - m_position);
    if (delivered > 0)
        std::memcpy(buffer, m_data + m_position, delivered);
    m_position += delivered;
    return static_cast<int>(delivered);
}

void StbMemoryReader::rewind()
{
    m_position = 0;
}

void StbMemoryReader::skip(int count)
{
    if (count < 0 || static_cast<std::size_t>(count) > m_size - m_position)
        throw std::runtime_error("unexpected end of data");
    m_position += static_cast<std::size_t>(count);
}

bool StbMemoryReader::eof()
{
    return m_position == m_size;
}

void StbBufferWriter::write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void StbFileWriter::write(const void* data, std::size_t count)
{
    m_file.write(data, count);
}

} // namespace ov::detail
