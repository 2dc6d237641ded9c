#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>

#include <sys/types.h>

namespace ov::detail {

/// A file written beside its target under an unpredictable name (created
/// exclusively, like mkstemp) and renamed over the target by commit() once it
/// is completely written, flushed and closed. Without a successful commit
/// the temporary file is removed and an existing target stays as it was.
/// The new file gets the existing target's permissions, or those the umask
/// gives a new file.
class ReplacingFile {
public:
    /// Creates the temporary file; isOpen() tells whether that worked. A
    /// non-zero `bufferBytes` gives the stream a buffer of that size, for
    /// writers that hand over many small blocks (a full buffer is one system
    /// call); write failures then show when the buffer is written.
    explicit ReplacingFile(const std::filesystem::path& target, std::size_t bufferBytes = 0);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    bool isOpen() const { return m_file != nullptr; }
    /// The buffered output stream of the temporary file (null unless open).
    std::FILE* stream() { return m_file; }
    /// Appends `count` bytes; false on failure. Every few megabytes the
    /// system is asked to start writing what it holds to the disk, so the
    /// sync in commit() finds most of it done.
    bool write(const void* data, std::size_t count);
    /// True while no write has failed.
    bool good() const;
    /// Flushes, syncs and closes the file, moves it over the target and syncs
    /// the folder. Throws std::runtime_error naming the target when any of
    /// that but the folder's sync fails.
    void commit();

private:
    void startWriteBack();

    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    std::unique_ptr<char[]> m_buffer; // the stream's buffer: outlives it
    std::FILE* m_file = nullptr;
    /// Where the next range handed to write-back starts.
    off_t m_writeBackFrom = 0;
    /// Bytes written since write-back was last started.
    std::size_t m_writtenSinceWriteBack = 0;
};

} // namespace ov::detail
