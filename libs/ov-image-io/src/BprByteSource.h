#pragma once

#include <ov/imageio/ImageReaderBPR.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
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

class BprFileReader final : public ImageReaderBPR::Reader {
public:
    /// Throws std::runtime_error "Failed to open ... for reading".
    explicit BprFileReader(const std::filesystem::path& path);

    std::size_t read(void* buffer, std::size_t count) override;
    std::uint64_t remaining() override;
    std::uint64_t position() override;
    void seek(std::uint64_t position) override;

private:
    std::ifstream m_stream;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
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
