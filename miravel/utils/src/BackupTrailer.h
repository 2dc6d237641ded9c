#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace MIRAVEL::utils {

/// Where the bytes of a backup copy (FileBackup.h) came from, kept after
/// them at the end of the backup so that an opening after a crash can tell
/// the backup of this very file from any other file of that name:
///
///     offset  size  field (unsigned, little-endian)
///          0     8  the mark "MRVBKUP1"
///          8     8  device of the backed-up file (st_dev) when it was copied
///         16     8  its inode (st_ino)
///         24     8  its size: the number of backed-up bytes before the trailer
///         32     8  BackupChecksum of those bytes
///
/// The backup is `size` + 40 bytes long. The trailer comes after the bytes,
/// not before them, so that the bytes are copied in one pass and a backup
/// cut short anywhere has none. The device and inode stay while a file is
/// changed in place; the checksum finds a backup whose bytes changed or were
/// lost after it was made.
struct BackupTrailer {
    static constexpr std::size_t length = 40;

    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t checksum = 0;

    /// The trailer of a backup of the file of `status`.
    static BackupTrailer of(const struct stat& status, std::uint64_t checksum) noexcept;
    /// The trailer's bytes, `length` of them.
    std::string bytes() const;
    /// The trailer in the `length` bytes at `bytes`; none without the mark.
    static std::optional<BackupTrailer> read(const char* bytes) noexcept;
    /// Whether it names the file of `status`: the same device and inode.
    bool names(const struct stat& status) const noexcept;
};

/// A 64-bit checksum (FNV-1a) of bytes given in pieces. It finds damaged or
/// missing bytes, nothing made on purpose: who may make a backup is decided
/// by its owner and mode (UnfinishedSave.h).
class BackupChecksum {
public:
    void add(const char* bytes, std::size_t count) noexcept;
    std::uint64_t value() const noexcept { return m_value; }

private:
    std::uint64_t m_value = 0xcbf29ce484222325u;
};

} // namespace MIRAVEL::utils
