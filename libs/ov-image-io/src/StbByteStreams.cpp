/*
 * Implements the byte sources and sinks that stb's callbacks work on. The two readers keep a
 * position and an overrun flag, so a skip past the end stops there and can be reported later;
 * rewind() resets both. The writers forward blocks to a vector or a ReplacingFile.
 */
#include "StbByteStreams.h"

#include <algorithm>
#include <cstring>

namespace ov::detail {

StbFileReader::StbFileReader(const std::filesystem::path& path)
    : m_stream(path, std::ios::binary | std::ios::in)
{
    m_stream.seekg(0, std::ios::end);
    // tellg() gives -1 for a file that did not open, which then counts as empty.
    const std::streamoff end = m_stream.tellg();
    m_size = end < 0 ? 0 : static_cast<std::uint64_t>(end);
    rewind();
}

int StbFileReader::read(char* buffer, int count)
{
    m_stream.read(buffer, std::max(count, 0));
    const auto delivered = static_cast<int>(m_stream.gcount());
    m_position += static_cast<std::uint64_t>(delivered);
    return delivered;
}

void StbFileReader::rewind()
{
    // A read that hit the end leaves failbit set, and seekg() does nothing until it is cleared.
    m_stream.clear();
    m_stream.seekg(0, std::ios::beg);
    m_position = 0;
    m_overran = false;
}

void StbFileReader::skip(int count)
{
    // Seeking past the end of a file succeeds, so the end is checked here,
    // as the memory reader does.
    if (count < 0 || static_cast<std::uint64_t>(count) > m_size - m_position) {
        // For example, at position 8 of 10 a skip of 5 exceeds the 2 bytes left and ends at 10.
        m_overran = true;
        m_position = m_size;
    } else {
        m_position += static_cast<std::uint64_t>(count);
    }
    m_stream.clear();
    m_stream.seekg(static_cast<std::streamoff>(m_position), std::ios::beg);
}

bool StbFileReader::eof()
{
    return m_position >= m_size;
}

std::string StbFileReader::overrunText() const
{
    return m_overran ? "unexpected end of file" : "";
}

StbMemoryReader::StbMemoryReader(const std::uint8_t* data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
}

int StbMemoryReader::read(char* buffer, int count)
{
    // The position never exceeds the size, so the subtraction cannot wrap. Null data has size 0
    // and is never dereferenced.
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
    m_overran = false;
}

void StbMemoryReader::skip(int count)
{
    if (count < 0 || static_cast<std::size_t>(count) > m_size - m_position) {
        m_overran = true;
        m_position = m_size;
        return;
    }
    m_position += static_cast<std::size_t>(count);
}

bool StbMemoryReader::eof()
{
    return m_position == m_size;
}

std::string StbMemoryReader::overrunText() const
{
    return m_overran ? "unexpected end of data" : "";
}

void StbBufferWriter::write(const void* data, std::size_t count)
{
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    m_bytes.insert(m_bytes.end(), bytes, bytes + count);
}

void StbFileWriter::write(const void* data, std::size_t count)
{
    // The result can be dropped: a failed write leaves the stream's error flag set, which good()
    // reports.
    m_file.write(data, count);
}

} // namespace ov::detail
