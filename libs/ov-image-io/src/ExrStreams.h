#pragma once

#include <ImfIO.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ov::detail {

class ReplacingFile;

/// OpenEXR input from a block of memory that stays valid while it is read.
/// Reading or seeking past the end throws std::runtime_error
/// "unexpected end of data".
class MemoryImfIStream final : public Imf::IStream {
public:
    MemoryImfIStream(const std::uint8_t* data, std::size_t size);

    /// True while data remains after the bytes read.
    bool read(char c[], int n) override;
    std::uint64_t tellg() override;
    void seekg(std::uint64_t position) override;

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_position = 0;
};

/// OpenEXR output into a byte vector, growing it as it is written; bytes
/// seeked over are zero until written.
class MemoryImfOStream final : public Imf::OStream {
public:
    explicit MemoryImfOStream(std::vector<std::uint8_t>& bytes);

    void write(const char c[], int n) override;
    std::uint64_t tellp() override;
    void seekp(std::uint64_t position) override;

private:
    std::vector<std::uint8_t>& m_bytes;
    std::size_t m_position = 0;
};

/// OpenEXR output into the temporary file of a ReplacingFile. A failed
/// write or seek throws std::runtime_error and marks the stream failed:
/// the library swallows errors while it closes a file, so the writer asks
/// failed() before it puts the file in place.
class FileImfOStream final : public Imf::OStream {
public:
    FileImfOStream(ReplacingFile& file, const std::string& name);

    void write(const char c[], int n) override;
    std::uint64_t tellp() override;
    void seekp(std::uint64_t position) override;
    bool failed() const { return m_failed; }

private:
    [[noreturn]] void fail();

    ReplacingFile& m_file;
    bool m_failed = false;
};

} // namespace ov::detail
