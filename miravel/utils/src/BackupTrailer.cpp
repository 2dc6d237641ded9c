/*
 * Turns a trailer into its fixed byte layout and back, and keeps the running checksum stored in
 * it; both directions shift bytes explicitly, so the host's byte order does not matter.
 */
#include "BackupTrailer.h"

#include <cstring>

namespace MIRAVEL::utils {

namespace {

constexpr char mark[] = "MRVBKUP1";
// Leaves out the literal's terminating zero, which would shift every field by one byte.
constexpr std::size_t markLength = 8;

void putNumber(std::string& bytes, std::uint64_t value)
{
    for (int byte = 0; byte < 8; ++byte)
        bytes += static_cast<char>((value >> (8 * byte)) & 0xff);
}

std::uint64_t numberAt(const char* bytes) noexcept
{
    std::uint64_t value = 0;
    // Starts at the highest byte: 01 02 followed by six zeros gives 0x0201, or 513. Without the
    // unsigned cast, a negative char would set all higher bits.
    for (int byte = 7; byte >= 0; --byte)
        value = (value << 8) | static_cast<unsigned char>(bytes[byte]);
    return value;
}

} // namespace

BackupTrailer BackupTrailer::of(const struct stat& status, std::uint64_t checksum) noexcept
{
    return { std::uint64_t(status.st_dev), std::uint64_t(status.st_ino),
        std::uint64_t(status.st_size), checksum };
}

std::string BackupTrailer::bytes() const
{
    std::string bytes(mark, markLength);
    // This order must match the offsets in read().
    putNumber(bytes, device);
    putNumber(bytes, inode);
    putNumber(bytes, size);
    putNumber(bytes, checksum);
    return bytes;
}

std::optional<BackupTrailer> BackupTrailer::read(const char* bytes) noexcept
{
    if (std::memcmp(bytes, mark, markLength) != 0)
        return std::nullopt;
    return BackupTrailer { numberAt(bytes + 8), numberAt(bytes + 16), numberAt(bytes + 24),
        numberAt(bytes + 32) };
}

bool BackupTrailer::names(const struct stat& status) const noexcept
{
    return device == std::uint64_t(status.st_dev) && inode == std::uint64_t(status.st_ino);
}

void BackupChecksum::add(const char* bytes, std::size_t count) noexcept
{
    for (std::size_t index = 0; index < count; ++index) {
        // The state carries over between calls, so how the bytes are split into pieces does not
        // change the result.
        m_value ^= static_cast<unsigned char>(bytes[index]);
        m_value *= 0x100000001b3u;
    }
}

} // namespace MIRAVEL::utils
