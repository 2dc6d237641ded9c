#pragma once

#include <ext/stdio_filebuf.h>

#include <filesystem>
#include <memory>
#include <ostream>

namespace MIRAVEL::mview {

/// An output stream into a file beside `target` with an unpredictable
/// name, created exclusively (mkstemp), that replaces the target only when
/// `commit` finds everything written, flushed, synced and closed. Without
/// a commit the temporary file is removed and the target stays as it was.
class ReplacingFileStream {
public:
    /// Throws std::runtime_error "Cannot open <target>" when the temporary
    /// file cannot be created.
    explicit ReplacingFileStream(const std::filesystem::path& target);
    ~ReplacingFileStream();
    ReplacingFileStream(const ReplacingFileStream&) = delete;
    ReplacingFileStream& operator=(const ReplacingFileStream&) = delete;

    std::ostream& stream() { return *m_stream; }
    /// Throws "IO error" when a write, the flush, the sync, the close or
    /// the rename failed.
    void commit();

private:
    std::filesystem::path m_target;
    std::filesystem::path m_temporary;
    int m_descriptor = -1;
    std::unique_ptr<__gnu_cxx::stdio_filebuf<char>> m_buffer;
    std::unique_ptr<std::ostream> m_stream;
};

} // namespace MIRAVEL::mview
