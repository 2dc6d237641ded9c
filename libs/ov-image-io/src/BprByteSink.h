#pragma once

#include <ov/imageio/ImageWriterBPR.h>

#include "ReplacingFile.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov {

/// Where a write puts its bytes. Every helper asks good() after writing and
/// throws std::runtime_error "failed to write N bytes of LABEL to stream."
/// when a write failed.
class ImageWriterBPR::Writer {
public:
    virtual ~Writer() = default;

    virtual void write(const void* data, std::size_t count) = 0;
    virtual bool good() const = 0;

    void writeChecked(const void* data, std::size_t count, const std::string& label);
    void writeUInt32(std::uint32_t value, const std::string& label);
    /// Writes one packed row: its depth, labelled "scanline <row> bpp",
    /// then its `count` bytes, labelled "scanline <row>". The labels are
    /// only made for a failure.
    void writeRow(
        std::uint64_t row, std::uint32_t depth, const std::uint8_t* packed, std::size_t count);
    void writeHeader(std::uint64_t width, std::uint64_t height, std::uint64_t channels,
        std::uint64_t bitsPerPixel);
    void writeChannelNames(const std::vector<std::string>& names);
    void writeMetadata(const ImageWriterBPR::Metadata& entries);
    /// Writes the text's bytes; an empty label names the text itself.
    void writeString(const std::string& text, const std::string& label);
};

namespace detail {

/// Appends to the caller's vector; never fails.
class BprBufferWriter final : public ImageWriterBPR::Writer {
public:
    explicit BprBufferWriter(std::vector<std::uint8_t>& bytes)
        : m_bytes(bytes)
    {
    }

    void write(const void* data, std::size_t count) override;
    bool good() const override { return true; }

private:
    std::vector<std::uint8_t>& m_bytes;
};

/// Writes a replacement of the file at the path (see ReplacingFile).
class BprFileWriter final : public ImageWriterBPR::Writer {
public:
    /// Throws std::runtime_error "Failed to open ... for writing".
    explicit BprFileWriter(const std::filesystem::path& path);

    void write(const void* data, std::size_t count) override;
    bool good() const override;
    /// Puts the completed file in place; throws when that fails.
    void commit() { m_file.commit(); }

private:
    ReplacingFile m_file;
};

} // namespace detail
} // namespace ov
