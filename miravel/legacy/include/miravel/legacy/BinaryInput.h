#pragma once

#include <cstdint>
#include <cstring>
#include <istream>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {

/// Checked little-endian reads of the legacy files: a file that ends early
/// is an error at the read that misses its bytes, never a run of zeros.

/// Throws std::runtime_error "Unexpected end of file while reading <what>"
/// unless the stream is still good.
inline void checkRead(const std::istream& stream, const char* what)
{
    if (!stream)
        throw std::runtime_error(std::string("Unexpected end of file while reading ") + what);
}

inline void readBytes(std::istream& stream, void* target, std::uint64_t count, const char* what)
{
    stream.read(static_cast<char*>(target), static_cast<std::streamsize>(count));
    checkRead(stream, what);
}

template <typename T> T readValue(std::istream& stream, const char* what)
{
    T value {};
    readBytes(stream, &value, sizeof(T), what);
    return value;
}

inline void skipBytes(std::istream& stream, std::uint64_t count, const char* what)
{
    stream.seekg(static_cast<std::streamoff>(count), std::ios::cur);
    checkRead(stream, what);
}

/// Bytes from the read position to the end; restores the position.
std::uint64_t remainingBytes(std::istream& stream);

/// Throws std::runtime_error "<what>: <count> items of <itemSize> bytes
/// exceed the <remaining> bytes left in the file" when the stream cannot hold
/// that much, so that no size read from a file allocates more than it has.
void requireBytes(
    std::istream& stream, std::uint64_t count, std::uint64_t itemSize, const char* what);

} // namespace MIRAVEL::legacy::common
