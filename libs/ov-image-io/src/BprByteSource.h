#pragma once

#include <ov/imageio/ImageReaderBPR.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace ov {

/// Where a read takes its bytes from. Besides reading, a source knows how
/// many bytes remain and can go back to an earlier position, so that sizes
/// in a header are checked against the data before anything is allocated.
class ImageReaderBPR::Reader {
public:
    virtual ~Reader() = default;

    /// Copies up to `count` bytes; fewer only at the end of the data.
    virtual std::size_t read(void* buffer, std::size_t count) = 0;
    /// Bytes from the current position to the end of the data.
    virtual std::uint64_t remaining() = 0;
    virtual std::uint64_t position() = 0;
    /// Moves to `position`, at most the end of the data.
    virtual void seek(std::uint64_t position) = 0;

    /// Reads exactly `count` bytes or throws, naming `label`.
    void readExactly(void* buffer, std::size_t count, const std::string& label);
    /// Reads a little-endian 32-bit value or throws, naming `label`.
    std::uint32_t readUInt32(const std::string& label);
    /// Throws the short-read error of `label` unless `count` more bytes
    /// remain; allocates nothing.
    void requireAvailable(std::uint64_t count, const std::string& label);
    /// Moves `count` bytes on, after requireAvailable.
    void skip(std::uint64_t count, const std::string& label);
};

namespace detail {

/// Reads a file by position. Small reads (a row's depth, a header field) go
/// through a small window; the rest of a large request goes straight into
/// the caller's buffer, with the next window's bytes in the same call, so a
/// row costs one system call and no extra copy. Seeking only moves the
/// position.
class BprFileReader final : public ImageReaderBPR::Reader {
public:
    /// Throws std::runtime_error "Failed to open ... for reading".
    explicit BprFileReader(const std::filesystem::path& path);
    ~BprFileReader() override;
    BprFileReader(const BprFileReader&) = delete;
    BprFileReader& operator=(const BprFileReader&) = delete;

    std::size_t read(void* buffer, std::size_t count) override;
    std::uint64_t remaining() override;
    std::uint64_t position() override;
    void seek(std::uint64_t position) override;

private:
    static constexpr std::size_t windowCapacity = 4096;

    /// Copies what the window holds at the position; returns the count.
    std::size_t takeFromWindow(std::uint8_t* out, std::size_t count);
    /// Reads `count` bytes at the position into `out` and the bytes after
    /// them into the window; false at the end of the file or on an error.
    bool readThrough(std::uint8_t* out, std::size_t count);

    int m_descriptor = -1;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    std::uint8_t m_window[windowCapacity];
    std::uint64_t m_windowStart = 0;
    std::size_t m_windowLength = 0;
};

class BprMemoryReader final : public ImageReaderBPR::Reader {
public:
    BprMemoryReader(const std::uint8_t* data, std::size_t size);

    std::size_t read(void* buffer, std::size_t count) override;
    std::uint64_t remaining() override;
    std::uint64_t position() override;
    void seek(std::uint64_t position) override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

} // namespace detail
} // namespace ov
