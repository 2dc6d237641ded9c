#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace Libraries::Control::Messages {

struct LogMessage;

/// Appends user messages to a UTF-8 text file with a byte-order mark, one
/// line per message ending in CR LF: "YYYY-MM-DD hh:mm:ss", two blanks, the
/// type padded to 9 characters, the text; a separator is 80 minus signs.
/// The file is created (truncated) at the first message; in numbered mode
/// its name gets "_NNNN" before the extension, one above the highest number
/// beside it. Lines of concurrent writers stay whole. Any thread.
class LogFileWriter {
public:
    /// `numbered` 1: numbered file names; anything else: `path` itself.
    LogFileWriter(std::filesystem::path path, std::int32_t numbered);

    /// Throws FilesystemException code 10 (folder not created), 4 (write
    /// protected) or 6 (not writable) when the file cannot be created.
    void writeMessage(const LogMessage& message);
    /// The file written; the numbered name once the file is open.
    std::filesystem::path path();

    /// `path`'s folder joined with "<stem>_NNNN<extension>", NNNN (at least
    /// four digits) one above the highest number of the regular files
    /// there whose names are "<stem>_<digits><extension>", compared without
    /// regard to case; 0001 when there is none.
    static std::filesystem::path nextNumberedPath(const std::filesystem::path& path);
    /// Creates the folder with its missing parents. Throws FilesystemException
    /// code 10 carrying the system's error.
    static void createDirectories(const std::filesystem::path& folder);

private:
    void open();

    std::filesystem::path m_path;
    std::int32_t m_numbered;
    std::mutex m_writerMutex;
    std::ofstream m_stream;
};

} // namespace Libraries::Control::Messages
