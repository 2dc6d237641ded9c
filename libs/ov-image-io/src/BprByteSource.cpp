/*
 * Supplies the bytes of a raw image file from a descriptor or from memory behind one interface.
 * The checked helpers of the base class sit on the virtual read, remaining, position and seek, and
 * turn missing data into an ImageFileReadError that gives the bytes asked for and those available.
 * The file source serves a request from its window first and goes to the system for the rest,
 * which refills the window on the way. Its position is its own and not the descriptor's, so a seek
 * needs no system call.
 */
#include "BprByteSource.h"

#include "PathText.h"

#include <ov/imageio/ImageFileError.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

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
    // A plain read reports missing bytes by its count; here they are an error, and the buffer may
    // then be partly filled.
    const std::size_t delivered = read(buffer, count);
    if (delivered != count)
        throwShortRead(count, label, delivered);
}

std::uint32_t ImageReaderBPR::Reader::readUInt32(const std::string& label)
{
    std::uint8_t bytes[4];
    readExactly(bytes, sizeof bytes, label);
    // Each byte is widened to unsigned 32 bits before the shift, as a byte of 0x80 or more shifted
    // by 24 would not fit a signed int.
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
    // Must come before the seek, which would quietly stop at the end of the data; it also keeps
    // the sum from overflowing.
    requireAvailable(count, label);
    seek(position() + count);
}

namespace detail {

BprFileReader::BprFileReader(const std::filesystem::path& path)
    : m_descriptor(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
{
    struct stat status { };
    // Opening a directory read-only succeeds, so it has to be refused by its mode.
    if (m_descriptor < 0 || ::fstat(m_descriptor, &status) != 0 || S_ISDIR(status.st_mode)
        || status.st_size < 0) {
        // The destructor does not run when a constructor throws, so the descriptor is closed here.
        if (m_descriptor >= 0)
            ::close(m_descriptor);
        throw ImageFileReadError("Failed to open " + quotedPath(path) + " for reading");
    }
    m_size = static_cast<std::uint64_t>(status.st_size);
}

BprFileReader::~BprFileReader()
{
    ::close(m_descriptor);
}

std::size_t BprFileReader::takeFromWindow(std::uint8_t* out, std::size_t count)
{
    // Seeks leave the window as it is, so a position that falls back into it is served from
    // memory. An empty window never matches.
    if (m_position < m_windowStart || m_position >= m_windowStart + m_windowLength)
        return 0;
    const auto offset = static_cast<std::size_t>(m_position - m_windowStart);
    const std::size_t taken = std::min(count, m_windowLength - offset);
    std::memcpy(out, m_window + offset, taken);
    m_position += taken;
    return taken;
}

bool BprFileReader::readThrough(std::uint8_t* out, std::size_t count)
{
    // The parts are filled in order, the caller's first. Asking for 4 bytes at position 100 can
    // bring 4100, and the window then starts at 104 with 4096 bytes.
    iovec parts[2] = { { out, count }, { m_window, windowCapacity } };
    ssize_t got = 0;
    do
        got = ::preadv(m_descriptor, parts, 2, static_cast<off_t>(m_position));
    while (got < 0 && errno == EINTR);
    if (got <= 0)
        return false;
    const auto delivered = static_cast<std::size_t>(got);
    // With no bytes beyond the request the window was not touched, so its old range still holds.
    if (delivered > count) {
        m_windowStart = m_position + count;
        m_windowLength = delivered - count;
    }
    m_position += std::min(delivered, count);
    return true;
}

std::size_t BprFileReader::read(void* buffer, std::size_t count)
{
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t delivered = takeFromWindow(out, count);
    // One call may deliver less than asked, so it is repeated until the request is met, the size
    // found at opening is reached or a call brings nothing.
    while (delivered < count && m_position < m_size) {
        const std::uint64_t before = m_position;
        if (!readThrough(out + delivered, count - delivered))
            break;
        delivered += static_cast<std::size_t>(m_position - before);
    }
    return delivered;
}

std::uint64_t BprFileReader::remaining()
{
    // The position can pass the recorded size if the file grew after opening; the unsigned
    // difference would then wrap.
    return m_size > m_position ? m_size - m_position : 0;
}

std::uint64_t BprFileReader::position()
{
    return m_position;
}

void BprFileReader::seek(std::uint64_t position)
{
    m_position = std::min(position, m_size);
}

BprMemoryReader::BprMemoryReader(const std::uint8_t* data, std::size_t size)
    : m_data(data)
    , m_size(data ? size : 0)
{
}

std::size_t BprMemoryReader::read(void* buffer, std::size_t count)
{
    const std::size_t delivered = std::min(count, m_size - m_position);
    // memcpy must not be given a null pointer even for zero bytes, and the data may be null here.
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
    // Limited in 64 bits before the cast, so a large position is not cut to a small one where
    // size_t is narrower.
    m_position = static_cast<std::size_t>(std::min<std::uint64_t>(position, m_size));
}

} // namespace detail
} // namespace ov
