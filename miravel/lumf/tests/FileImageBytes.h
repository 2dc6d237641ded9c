#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

// Damage made by hand in a file's bytes, read whole into a string: the
// fixtures of the checks of stored texts change single fields of a written
// file to what a damaged one holds.

namespace lumf::test {

/// Puts `value`, in this machine's (little-endian) byte order, at `offset`
/// of `bytes`.
template <typename T> void overwriteBytes(std::string& bytes, std::size_t offset, T value)
{
    ASSERT_LE(offset + sizeof value, bytes.size());
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

/// Writes `bytes` into `path` with the field of `width` bytes (4 or 8) at
/// `offset` set to `value`: one damaged copy of a written file, whose bytes
/// it gives.
inline std::string writeWithField(std::string bytes, std::size_t offset, std::uint64_t value,
    int width, const std::filesystem::path& path)
{
    if (width == 4)
        overwriteBytes(bytes, offset, static_cast<std::uint32_t>(value));
    if (width == 8)
        overwriteBytes(bytes, offset, value);
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    return bytes;
}

/// The offset in `bytes` of the stored form (length, then the address of
/// the collection) of the variable-length text of `length` bytes kept in
/// the global heap collection at `collection`; npos where there is none.
inline std::size_t storedTextForm(
    const std::string& bytes, std::uint32_t length, std::uint64_t collection)
{
    std::string form(12, '\0');
    std::memcpy(form.data(), &length, 4);
    std::memcpy(form.data() + 4, &collection, 8);
    return bytes.find(form);
}

} // namespace lumf::test
