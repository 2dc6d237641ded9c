/*
 * Checks the log file byte for byte and the choice of numbered file names. Each test works in a
 * scratch folder, and those that write messages first install a fixed clock, because the time is
 * part of the expected bytes. The writer's second argument selects the mode: with 0 the given path
 * is used as it is, with 1 the next free numbered name beside it.
 */
#include <Libraries/Control/Messages/LogFileWriter.h>
#include <Libraries/Control/Messages/LogMessage.h>
#include <Libraries/Control/Messages/LoggingHandler.h>

#include <TestTools.h>

#include <boost/date_time/posix_time/posix_time_types.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace Libraries::Control::Messages;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

// Single-digit month, hour, minute and second show the zero padding, and the 123456 microseconds
// must not appear in the log line.
boost::posix_time::ptime fixedTime()
{
    return boost::posix_time::ptime(
        boost::gregorian::date(2024, 1, 31), boost::posix_time::time_duration(9, 5, 7, 123456));
}

/// Messages made in a test carry the fixed time.
class FixedClock {
public:
    FixedClock() { LogMessage::setClock(&fixedTime); }
    // The clock is set through a static function and would outlast the test, so the destructor
    // takes it back even when an assertion ends the test early.
    ~FixedClock() { LogMessage::setClock(nullptr); }
};

std::string contentOf(const std::filesystem::path& path)
{
    // Binary mode keeps the line ends and the byte order mark as they are on disk.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

void touch(const std::filesystem::path& path, const std::string& content = "")
{
    std::ofstream(path, std::ios::binary) << content;
}

} // namespace

TEST(LogFileWriter, WritesAMarkedUtf8FileWithOneCrLfLinePerMessage)
{
    const FixedClock clock;
    const ScratchFolder scratch;
    // The folder "sub" does not exist yet; the writer has to create it.
    const auto path = scratch / "sub/log.txt";
    touch(scratch / "old.txt");
    LogFileWriter writer(path, 0);
    writer.writeMessage(LogMessage(LogMessage::Warning, L"disk almost full"));
    writer.writeMessage(LogMessage(LogMessage::Separator, L"ignored"));
    writer.writeMessage(LogMessage(LogMessage::Info, L"caf\u00e9"));
    writer.writeMessage(LogMessage(LogMessage::Error, L"e"));
    // The mark EF BB BF comes once, at the start. Type names are padded to the seven letters of
    // "Warning" plus two spaces, so "Info" is followed by five. The separator drops its text and
    // time for 80 dashes, and U+00E9 becomes the bytes C3 A9.
    EXPECT_EQ(contentOf(path),
        "\xEF\xBB\xBF"
        "2024-01-31 09:05:07  Warning  disk almost full\r\n"
            + std::string(80, '-')
            + "\r\n"
              "2024-01-31 09:05:07  Info     caf\xC3\xA9\r\n"
              "2024-01-31 09:05:07  Error    e\r\n");
    EXPECT_EQ(writer.path(), path);
}

TEST(LogFileWriter, NumberedNamesGoOneAboveTheHighestWhateverTheStemHolds)
{
    // The result is the highest existing number plus one, padded to at least four digits: 0041 and
    // 0007 give 0042, 12345 gives 12346. Used as a pattern, the stem "a+b" would match
    // "aab_0009.txt" and give 0010 instead of 0004.
    const struct {
        const char* title;
        std::vector<std::string> existing;
        std::string path;
        std::string expected;
    } cases[] = {
        { "empty folder", {}, "log.txt", "log_0001.txt" },
        { "case is ignored", { "LOG_0041.TXT", "log_0007.txt" }, "log.txt", "log_0042.txt" },
        { "stem with a regular-expression character", { "a+b_0003.txt", "aab_0009.txt" }, "a+b.txt",
            "a+b_0004.txt" },
        { "stem with an unbalanced parenthesis", { "x(1_0002.log" }, "x(1.log", "x(1_0003.log" },
        { "other names do not count",
            { "log_12a.txt", "log_.txt", "log_0005.txt.bak", "log-0009.txt", "xlog_0008.txt" },
            "log.txt", "log_0001.txt" },
        { "more than four digits", { "log_12345.txt" }, "log.txt", "log_12346.txt" },
    };
    for (const auto& c : cases) {
        const ScratchFolder scratch;
        for (const std::string& name : c.existing)
            touch(scratch / name);
        EXPECT_EQ(LogFileWriter::nextNumberedPath(scratch / c.path), scratch / c.expected)
            << c.title;
    }
    const ScratchFolder scratch;
    // A directory with a fitting name is passed over, so the numbering starts at 0001, not 0051.
    std::filesystem::create_directory(scratch / "log_0050.txt");
    EXPECT_EQ(LogFileWriter::nextNumberedPath(scratch / "log.txt"), scratch / "log_0001.txt")
        << "folders do not count";
}

TEST(LogFileWriter, NumberedModeNeverTruncatesAnEarlierLog)
{
    const FixedClock clock;
    const ScratchFolder scratch;
    touch(scratch / "a+b_0003.txt", "earlier log");
    LogFileWriter writer(scratch / "a+b.txt", 1);
    writer.writeMessage(LogMessage(LogMessage::Info, L"new"));
    // The path reported is the numbered one actually written, not the one passed in.
    EXPECT_EQ(writer.path(), scratch / "a+b_0004.txt");
    EXPECT_EQ(contentOf(scratch / "a+b_0003.txt"), "earlier log");
    EXPECT_EQ(contentOf(scratch / "a+b_0004.txt"),
        "\xEF\xBB\xBF"
        "2024-01-31 09:05:07  Info     new\r\n");
}
