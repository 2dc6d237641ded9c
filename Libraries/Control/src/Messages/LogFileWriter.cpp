/*
 * Writes log messages to a file that is opened on demand. The first writeMessage picks the final
 * name when numbering is on, creates the folder and the file, and leaves the stream open for later
 * calls, which only append. The writer's own mutex guards the stream and the path; a second,
 * process-wide one covers choosing a number together with creating the file. Failures to create
 * the folder or the file reach the caller of writeMessage as FilesystemException.
 */
#include <Libraries/Control/Messages/LogFileWriter.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Control/Messages/LogMessage.h>

#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cwctype>
#include <limits>
#include <optional>
#include <system_error>

namespace Libraries::Control::Messages {

namespace Exceptions = Basics::Exceptions;

namespace {

/// Keeps two writers of the process from choosing the same number.
std::mutex& namingMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::wstring upper(const std::wstring& text)
{
    // Characters are replaced one for one, so the length stays the same; numberIn relies on this
    // when it applies offsets taken from the name to its upper-cased copy.
    std::wstring result = text;
    for (wchar_t& c : result)
        c = static_cast<wchar_t>(std::towupper(static_cast<std::wint_t>(c)));
    return result;
}

/// The number of "<stem>_<digits><extension>" (compared upper-cased), if
/// `name` is such a name and its number fits. Plain text comparison: stems
/// and extensions may hold any character.
std::optional<std::uint64_t> numberIn(
    const std::wstring& name, const std::wstring& stem, const std::wstring& extension)
{
    const std::wstring prefix = stem + L"_";
    // A name must be longer than prefix and extension together, which demands at least one
    // character for the number and keeps the two from overlapping. With stem LOG and extension
    // .TXT they take 8 characters: log_.txt is refused, while log_0007.txt leaves 0007, read as 7.
    if (name.size() <= prefix.size() + extension.size())
        return std::nullopt;
    const std::wstring upperName = upper(name);
    if (upperName.compare(0, prefix.size(), prefix) != 0
        || upperName.compare(name.size() - extension.size(), extension.size(), extension) != 0)
        return std::nullopt;
    const std::wstring digits
        = name.substr(prefix.size(), name.size() - prefix.size() - extension.size());
    std::uint64_t number = 0;
    for (const wchar_t c : digits) {
        if (c < L'0' || c > L'9')
            return std::nullopt;
        // Up to this bound, ten times the number plus 9 still fits in 64 bits; beyond it the name
        // counts as not numbered.
        if (number > (std::numeric_limits<std::uint64_t>::max() - 9) / 10)
            return std::nullopt;
        number = number * 10 + static_cast<std::uint64_t>(c - L'0');
    }
    return number;
}

const char* typeLabel(LogMessage::Type type)
{
    switch (type) {
    case LogMessage::Info:
        return "Info     ";
    case LogMessage::Warning:
        return "Warning  ";
    case LogMessage::Error:
        return "Error    ";
    default:
        return "";
    }
}

std::string timeText(const boost::posix_time::ptime& time)
{
    // A special value such as not-a-date-time has no calendar fields to print; blanks keep the
    // columns aligned.
    if (time.is_special())
        return "                   ";
    const auto date = time.date();
    const auto clock = time.time_of_day();
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", static_cast<int>(date.year()),
        static_cast<int>(date.month()), static_cast<int>(date.day()),
        static_cast<int>(clock.hours()), static_cast<int>(clock.minutes()),
        static_cast<int>(clock.seconds()));
    return text;
}

/// UTF-8 of the text; characters UTF-8 cannot hold (lone surrogates) become
/// "?" rather than losing the line.
std::string utf8(const std::wstring& text)
{
    try {
        return ov::wstring_to_utf8(text);
    } catch (const std::range_error&) {
        // Only text that failed to convert is copied and cleaned: a lone 0xD800 between a and b
        // gives a?b.
        std::wstring cleaned = text;
        std::replace_if(
            cleaned.begin(), cleaned.end(),
            [](wchar_t c) {
                const auto value = static_cast<std::uint32_t>(c);
                return (value >= 0xD800 && value <= 0xDFFF) || value > 0x10FFFF;
            },
            L'?');
        return ov::wstring_to_utf8(cleaned);
    }
}

} // namespace

LogFileWriter::LogFileWriter(std::filesystem::path path, std::int32_t numbered)
    : m_path(std::move(path))
    , m_numbered(numbered)
{
}

std::filesystem::path LogFileWriter::path()
{
    const std::lock_guard lock(m_writerMutex);
    return m_path;
}

void LogFileWriter::writeMessage(const LogMessage& message)
{
    const std::lock_guard lock(m_writerMutex);
    if (!m_stream.is_open() && m_stream.good()) {
        if (m_numbered == 1) {
            // Held until open has created the file, so that another writer's directory listing
            // already finds this number taken.
            const std::lock_guard naming(namingMutex());
            m_path = nextNumberedPath(m_path);
            open();
        } else {
            open();
        }
    }
    if (message.type == LogMessage::Separator)
        m_stream << std::string(80, '-');
    else
        m_stream << timeText(message.time) << "  " << typeLabel(message.type) << utf8(message.text);
    // The file's lines end in CR LF whatever the platform writes.
    m_stream << "\r\n";
    // Hands each line to the system at once, so that it does not sit in the stream's buffer if the
    // process crashes.
    m_stream.flush();
}

void LogFileWriter::open()
{
    const std::filesystem::path folder = m_path.parent_path();
    if (!folder.empty())
        createDirectories(folder);
    // Cleared first so that a value left by an earlier call is not taken for the reason of this
    // failure.
    errno = 0;
    m_stream.open(m_path, std::ios::binary | std::ios::out | std::ios::trunc);
    if (!m_stream.is_open()) {
        const int error = errno;
        // Nothing was opened: clear the state so that a later message may
        // try again if the handler keeps this writer.
        m_stream.clear();
        throw Exceptions::FilesystemException(error == EACCES || error == EPERM
                ? Exceptions::FileWriteProtected
                : Exceptions::FileNotWritable,
            m_path);
    }
    m_stream << "\xEF\xBB\xBF";
}

std::filesystem::path LogFileWriter::nextNumberedPath(const std::filesystem::path& path)
{
    const std::filesystem::path folder = path.parent_path();
    const std::wstring stem = ov::path_to_wstring(path.stem());
    const std::wstring extension = ov::path_to_wstring(path.extension());
    const std::wstring upperStem = upper(stem);
    const std::wstring upperExtension = upper(extension);
    // Stays 0 when nothing matches or the folder cannot be listed, which yields _0001. With
    // log_0007.txt and log_12.txt present it ends at 12 and the new name gets _0013; 12345 would
    // give _12346, since four digits are only the minimum width.
    std::uint64_t largest = 0;
    std::error_code error;
    const std::filesystem::path listed = folder.empty() ? std::filesystem::path(".") : folder;
    for (std::filesystem::directory_iterator entry(listed, error), end; !error && entry != end;
         entry.increment(error)) {
        std::error_code typeError;
        if (!entry->is_regular_file(typeError))
            continue;
        const std::optional<std::uint64_t> number
            = numberIn(ov::path_to_wstring(entry->path().filename()), upperStem, upperExtension);
        if (number)
            largest = std::max(largest, *number);
    }
    char digits[32];
    std::snprintf(digits, sizeof digits, "_%04llu",
        static_cast<unsigned long long>(
            largest < std::numeric_limits<std::uint64_t>::max() ? largest + 1 : largest));
    return folder / (path.stem().string() + digits + path.extension().string());
}

void LogFileWriter::createDirectories(const std::filesystem::path& folder)
{
    // A folder that already exists makes create_directories return false without an error, so the
    // error code decides, not the return value.
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        const std::filesystem::filesystem_error systemError("create_directories", folder, error);
        throw Exceptions::FilesystemException(Exceptions::FolderNotCreated, folder, &systemError);
    }
}

} // namespace Libraries::Control::Messages
