/*
 * Supplies the byte-level tools of the tests: a builder that assembles file content field by
 * field, functions that move whole files to and from memory, and a folder that exists as long as
 * its object. Builder calls are chained, each appending to one vector, and build ends the chain
 * with a copy of it.
 */
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

namespace ov::test {

using Bytes = std::vector<std::uint8_t>;

/// Builds byte sequences for hand-made files: little- and big-endian
/// fields, raw bytes and texts, in the order they are added.
class ByteBuilder {
public:
    // Low byte first: 0x1234 is added as 34 12. Bits above the lowest 16 are dropped.
    ByteBuilder& u16(std::uint32_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        return *this;
    }
    ByteBuilder& be16(std::uint32_t value)
    {
        m_bytes.push_back(static_cast<std::uint8_t>(value >> 8));
        m_bytes.push_back(static_cast<std::uint8_t>(value));
        return *this;
    }
    // High byte first: 100000, or 0x000186A0, is added as 00 01 86 A0.
    ByteBuilder& be32(std::uint32_t value)
    {
        for (int shift = 24; shift >= 0; shift -= 8)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    ByteBuilder& repeat(std::size_t count, std::uint8_t value)
    {
        m_bytes.insert(m_bytes.end(), count, value);
        return *this;
    }
    ByteBuilder& u32(std::uint32_t value)
    {
        for (int shift = 0; shift < 32; shift += 8)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
        return *this;
    }
    ByteBuilder& bytes(std::initializer_list<std::uint8_t> values)
    {
        m_bytes.insert(m_bytes.end(), values);
        return *this;
    }
    // Adds the characters only, without a terminating zero.
    ByteBuilder& text(const std::string& value)
    {
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
        return *this;
    }
    ByteBuilder& append(const Bytes& values)
    {
        m_bytes.insert(m_bytes.end(), values.begin(), values.end());
        return *this;
    }
    // Returns a copy, so the result outlives a builder that was only a temporary in the chain.
    Bytes build() const { return m_bytes; }

private:
    Bytes m_bytes;
};

inline Bytes readFileBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    // Stream buffer iterators take each byte as it is, whitespace included. A file that cannot be
    // opened gives an empty result, just as an empty file does.
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

inline void writeFileBytes(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(
        reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

/// A fresh folder under the system's temporary folder, removed with its
/// content when the object goes.
class TemporaryFolder {
public:
    TemporaryFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ov-image-io-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, which is why it needs a writable string
        // and not a constant one.
        m_path = ::mkdtemp(pattern.data());
    }
    ~TemporaryFolder()
    {
        // The overload with an error code does not report a failed removal by throwing, which in a
        // destructor would end the program.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    // A copy would remove the same folder a second time, possibly while the other object is still
    // in use.
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    // Only forms the path; nothing is created on disk.
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

} // namespace ov::test
