#pragma once

#include <cstddef>

namespace ov::detail {

/// Appends zero-terminated texts to a caller's fixed buffer without ever
/// allocating, so crash reports can be built on a damaged heap.
///
/// The buffer always stays zero-terminated; texts that no longer fit are cut.
/// The appender does not own the buffer.
template <typename CharT> class TextAppender {
public:
    /// `capacity` counts characters, the terminator included; it must be > 0.
    TextAppender(CharT* buffer, std::size_t capacity) noexcept
        : m_buffer(buffer)
        , m_capacity(capacity)
        , m_length(0)
    {
        m_buffer[0] = CharT();
    }

    /// Copies as much of `text` as still fits; a null pointer does nothing.
    TextAppender& append(const CharT* text) noexcept
    {
        if (text == nullptr)
            return *this;
        while (*text != CharT() && m_length + 1 < m_capacity)
            m_buffer[m_length++] = *text++;
        m_buffer[m_length] = CharT();
        return *this;
    }

    /// Appends one character if it still fits.
    TextAppender& append(CharT character) noexcept
    {
        const CharT text[2] = { character, CharT() };
        return append(text);
    }

    const CharT* text() const noexcept { return m_buffer; }
    std::size_t length() const noexcept { return m_length; }
    std::size_t capacity() const noexcept { return m_capacity; }

private:
    CharT* m_buffer;
    std::size_t m_capacity;
    std::size_t m_length;
};

} // namespace ov::detail
