#pragma once

#include "StoredFile.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

// HDF5 1.10 decodes many messages field by field without comparing the
// fields with the message's size. These walks read them the same way, and
// stop where a field would run past the message.

namespace lumf::hdf5 {

/// Reads the fields of the `size` bytes at `data` one after another, never
/// past their end. The bytes stay where they are while it reads them.
class MessageFields {
public:
    MessageFields(const unsigned char* data, std::size_t size)
        : m_data(data)
        , m_size(size)
    {
    }

    /// The unsigned little-endian number of the next `width` (at most 8)
    /// bytes; nothing when the bytes end before them.
    std::optional<std::uint64_t> number(std::size_t width)
    {
        if (!skip(width))
            return std::nullopt;
        return littleEndian(m_data + m_at - width, width);
    }

    /// Moves past the next `count` bytes; false when the bytes end before
    /// them.
    bool skip(std::uint64_t count)
    {
        if (count > left())
            return false;
        m_at += static_cast<std::size_t>(count);
        return true;
    }

    /// Moves past a text that ends at its first zero byte, that byte
    /// included, padded to a multiple of `padding` bytes; false when no
    /// zero byte ends it, which HDF5 would read on for.
    bool skipText(std::size_t padding)
    {
        const void* end = std::memchr(next(), 0, left());
        if (!end)
            return false;
        const std::size_t length = static_cast<const unsigned char*>(end) - next() + 1;
        return skip((length + padding - 1) / padding * padding);
    }

    /// The bytes after those read.
    std::size_t left() const { return m_size - m_at; }
    /// Where the next field starts.
    const unsigned char* next() const { return m_data + m_at; }
    /// How many bytes were read.
    std::size_t at() const { return m_at; }

private:
    const unsigned char* m_data;
    std::size_t m_size;
    std::size_t m_at = 0;
};

} // namespace lumf::hdf5
