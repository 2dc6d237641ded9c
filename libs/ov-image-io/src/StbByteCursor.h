#pragma once

#include "StbByteStreams.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace ov::detail {

/// Buffered byte-by-byte reading of an stb byte source for the input
/// checks, with the decoder's view of the end: a byte read past it is 0.
/// Reads from the source's current position; the caller rewinds it.
class StbByteCursor {
public:
    explicit StbByteCursor(ImageReaderStb::Reader& source)
        : m_source(source)
        , m_buffer(65536)
    {
    }

    bool atEnd()
    {
        fill();
        return m_position >= m_end;
    }

    /// The next byte, or -1 at the end.
    int next()
    {
        fill();
        if (m_position >= m_end)
            return -1;
        ++m_consumed;
        return static_cast<unsigned char>(m_buffer[m_position++]);
    }

    /// The next byte as the decoder reads it: 0 at the end.
    int byte() { return std::max(next(), 0); }

    // Each byte is read in its own statement: the operands of | have no
    // order of evaluation.
    std::uint32_t bigEndian16()
    {
        const auto high = static_cast<std::uint32_t>(byte());
        return (high << 8) | static_cast<std::uint32_t>(byte());
    }
    std::uint32_t bigEndian32()
    {
        const std::uint32_t high = bigEndian16();
        return (high << 16) | bigEndian16();
    }
    std::uint32_t littleEndian16()
    {
        const auto low = static_cast<std::uint32_t>(byte());
        return low | (static_cast<std::uint32_t>(byte()) << 8);
    }
    std::uint32_t littleEndian32()
    {
        const std::uint32_t low = littleEndian16();
        return low | (littleEndian16() << 16);
    }

    void skip(std::uint64_t count)
    {
        while (count > 0 && !atEnd()) {
            const std::size_t step
                = static_cast<std::size_t>(std::min<std::uint64_t>(count, m_end - m_position));
            m_position += step;
            m_consumed += step;
            count -= step;
        }
    }

    /// Bytes taken from the source so far (read or skipped).
    std::uint64_t consumed() const { return m_consumed; }

private:
    void fill()
    {
        if (m_position < m_end || m_finished)
            return;
        const int count = m_source.read(m_buffer.data(), static_cast<int>(m_buffer.size()));
        m_position = 0;
        m_end = count > 0 ? static_cast<std::size_t>(count) : 0;
        m_finished = m_end == 0;
    }

    ImageReaderStb::Reader& m_source;
    std::vector<char> m_buffer;
    std::size_t m_position = 0;
    std::size_t m_end = 0;
    std::uint64_t m_consumed = 0;
    bool m_finished = false;
};

} // namespace ov::detail
