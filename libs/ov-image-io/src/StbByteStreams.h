#pragma once

#include <ov/imageio/ImageReaderStb.h>
#include <ov/imageio/ImageWriterStb.h>

#include "ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ov {

/// Where stb_image takes its bytes from. Its operations are called from
/// stb's C code and never throw: a skip past the end stops at the end and
/// is remembered, and the reader reports it once stb has failed.
class ImageReaderStb::Reader {
public:
    virtual ~Reader() = default;

    /// Copies up to `count` bytes; fewer only at the end of the data.
    virtual int read(char* buffer, int count) = 0;
    /// Goes back to the first byte and forgets an earlier overrun.
    virtual void rewind() = 0;
    /// Moves `count` bytes on; past the end, or for a negative count, it
    /// stops at the end and overran() becomes true.
    virtual void skip(int count) = 0;
    virtual bool eof() = 0;
    /// Bytes from the first byte to the end of the data.
    virtual std::uint64_t size() = 0;
    /// The text of the failure an overrun stands for ("unexpected end of
    /// file" or "unexpected end of data"), empty while none happened.
    virtual std::string overrunText() const = 0;
};

/// Where stb_image_write puts its bytes.
class ImageWriterStb::Writer {
public:
    virtual ~Writer() = default;

    virtual void write(const void* data, std::size_t count) = 0;
    /// True while every write succeeded.
    virtual bool good() const = 0;
};

namespace detail {

class StbFileReader final : public ImageReaderStb::Reader {
public:
    /// isOpen() tells whether the file opened.
    explicit StbFileReader(const std::filesystem::path& path);
    bool isOpen() const { return m_stream.is_open(); }

    int read(char* buffer, int count) override;
    void rewind() override;
    void skip(int count) override;
    bool eof() override;
    std::uint64_t size() override { return m_size; }
    std::string overrunText() const override;

private:
    std::ifstream m_stream;
    std::uint64_t m_size = 0;
    std::uint64_t m_position = 0;
    bool m_overran = false;
};

class StbMemoryReader final : public ImageReaderStb::Reader {
public:
    StbMemoryReader(const std::uint8_t* data, std::size_t size);

    int read(char* buffer, int count) override;
    void rewind() override;
    void skip(int count) override;
    bool eof() override;
    std::uint64_t size() override { return m_size; }
    std::string overrunText() const override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
    bool m_overran = false;
};

/// Appends to the caller's vector; content it held stays in front.
class StbBufferWriter final : public ImageWriterStb::Writer {
public:
    explicit StbBufferWriter(std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }

    void write(const void* data, std::size_t count) override;
    bool good() const override { return true; }

private:
    std::vector<std::uint8_t>& m_bytes;
};

/// Writes the temporary file of a ReplacingFile.
class StbFileWriter final : public ImageWriterStb::Writer {
public:
    explicit StbFileWriter(ReplacingFile& file)
        : m_file(file)
    {
    }

    void write(const void* data, std::size_t count) override;
    bool good() const override { return m_file.good(); }

private:
    ReplacingFile& m_file;
};

} // namespace detail
} // namespace ov
