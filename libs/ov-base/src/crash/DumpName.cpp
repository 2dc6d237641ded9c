/*
 * Turns a crash time into a dump file name and back, so the name alone tells the age of a dump.
 * The writing and the parsing side share the prefix, the suffix and the field widths; change both
 * together, or names written here no longer parse.
 */
#include "crash/DumpName.h"

#include <cstdlib>
#include <cstring>
#include <ctime>
#include <initializer_list>

namespace ov::crash {

namespace {

constexpr const char* Prefix = "ovdump-";
constexpr const char* Suffix = ".dmp";

bool readDigits(const char*& text, int count, int& value)
{
    value = 0;
    for (int i = 0; i < count; ++i, ++text) {
        // The terminator is no digit, so a name that ends early fails here and is not read past
        // its end.
        if (*text < '0' || *text > '9')
            return false;
        value = value * 10 + (*text - '0');
    }
    return true;
}

bool expect(const char*& text, const char* literal)
{
    const std::size_t length = std::strlen(literal);
    if (std::strncmp(text, literal, length) != 0)
        return false;
    text += length;
    return true;
}

} // namespace

std::int64_t DumpTime::sortKey() const
{
    // Months and days start at 1, so the factors 13 and 32 leave room for 12 and 31: 31 January
    // adds 1 * 32 + 31 = 63 days, 1 February 2 * 32 + 1 = 65. The key orders times but its
    // differences are not real seconds.
    return ((((static_cast<std::int64_t>(year) * 13 + month) * 32 + day) * 24 + hour) * 60 + minute)
        * 60
        + second;
}

DumpTime currentDumpTime()
{
    const std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return { local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        local.tm_sec };
}

void appendDumpFileName(Appender& text, const DumpTime& time)
{
    text.append(Prefix);
    appendDecimalPadded(text, static_cast<std::uint64_t>(time.year), 4);
    for (int field : { time.month, time.day, time.hour, time.minute, time.second }) {
        text.append('-');
        appendDecimalPadded(text, static_cast<std::uint64_t>(field), 2);
    }
    text.append(Suffix);
}

// Fields are stored as they are read, so after a false answer `time` may be partly filled.
bool parseDumpFileName(const char* name, DumpTime& time)
{
    const char* text = name;
    return expect(text, Prefix) && readDigits(text, 4, time.year) && expect(text, "-")
        && readDigits(text, 2, time.month) && expect(text, "-") && readDigits(text, 2, time.day)
        && expect(text, "-") && readDigits(text, 2, time.hour) && expect(text, "-")
        && readDigits(text, 2, time.minute) && expect(text, "-") && readDigits(text, 2, time.second)
        && expect(text, Suffix) && *text == '\0';
}

const char* temporaryFolder()
{
    const char* folder = std::getenv("TMPDIR");
    return folder != nullptr && folder[0] != '\0' ? folder : "/tmp";
}

void makeDumpPath(Appender& path)
{
    const char* folder = temporaryFolder();
    path.append(folder);
    // temporaryFolder() never answers an empty text, so the index cannot wrap below zero.
    if (folder[std::strlen(folder) - 1] != '/')
        path.append('/');
    appendDumpFileName(path, currentDumpTime());
}

} // namespace ov::crash
