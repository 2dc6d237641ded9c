/*
 * Adapts a memory block, a byte vector and a replaceable file to the stream interfaces through
 * which OpenEXR reads and writes. The memory streams keep their own position, while the file
 * stream relies on that of the underlying C stream. Failures leave as exceptions, and the file
 * stream also records them in a flag.
 */
#include "ExrStreams.h"

#include "ReplacingFile.h"

#include <ov/imageio/ImageFileError.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace ov::detail {

namespace {

[[noreturn]] void throwEndOfData()
{
    throw ImageFileReadError("unexpected end of data");
}

} // namespace

// A null pointer counts as an empty block, whatever size is given.
MemoryImfIStream::MemoryImfIStream(const std::uint8_t* data, std::size_t size)
    : Imf::IStream("")
    , m_data(data)
    , m_size(data ? size : 0)
{
}

bool MemoryImfIStream::read(char c[], int n)
{
    // The position never exceeds the size, so the subtraction cannot wrap: at position 8 of 10
    // bytes, n = 3 exceeds the 2 left and throws before anything is copied.
    if (n < 0 || static_cast<std::size_t>(n) > m_size - m_position)
        throwEndOfData();
    if (n > 0)
        std::memcpy(c, m_data + m_position, static_cast<std::size_t>(n));
    m_position += static_cast<std::size_t>(n);
    return m_position < m_size;
}

std::uint64_t MemoryImfIStream::tellg()
{
    return m_position;
}

void MemoryImfIStream::seekg(std::uint64_t position)
{
    // Seeking exactly to the end is allowed; only a later read of at least one byte throws.
    if (position > m_size)
        throwEndOfData();
    m_position = static_cast<std::size_t>(position);
}

MemoryImfOStream::MemoryImfOStream(std::vector<std::uint8_t>& bytes)
    : Imf::OStream("")
    , m_bytes(bytes)
{
}

void MemoryImfOStream::write(const char c[], int n)
{
    if (n <= 0)
        return;
    const std::size_t end = m_position + static_cast<std::size_t>(n);
    // The vector grows but never shrinks, so after seeking back, 4 bytes written at position 2 of
    // 10 replace bytes 2 to 5 and keep the rest.
    if (m_bytes.size() < end)
        m_bytes.resize(end);
    std::memcpy(m_bytes.data() + m_position, c, static_cast<std::size_t>(n));
    m_position = end;
}

std::uint64_t MemoryImfOStream::tellp()
{
    return m_position;
}

void MemoryImfOStream::seekp(std::uint64_t position)
{
    if (m_bytes.size() < position)
        m_bytes.resize(static_cast<std::size_t>(position));
    m_position = static_cast<std::size_t>(position);
}

FileImfOStream::FileImfOStream(ReplacingFile& file, const std::string& name)
    : Imf::OStream(name.c_str())
    , m_file(file)
{
}

void FileImfOStream::fail()
{
    m_failed = true;
    throw std::runtime_error(
        std::string("Failed to write ") + fileName() + ": " + std::strerror(errno));
}

void FileImfOStream::write(const char c[], int n)
{
    if (n > 0 && !m_file.write(c, static_cast<std::size_t>(n)))
        fail();
}

std::uint64_t FileImfOStream::tellp()
{
    const off_t position = ::ftello(m_file.stream());
    if (position < 0)
        fail();
    return static_cast<std::uint64_t>(position);
}

void FileImfOStream::seekp(std::uint64_t position)
{
    if (::fseeko(m_file.stream(), static_cast<off_t>(position), SEEK_SET) != 0)
        fail();
}

} // namespace ov::detail
