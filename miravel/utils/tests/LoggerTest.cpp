#include <miravel/utils/Logger.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace MIRAVEL::utils;

namespace {

/// Counts how often a statement formats it.
struct Probe {
    std::atomic<int>* formatted;
};

std::wostream& operator<<(std::wostream& out, const Probe& probe)
{
    ++*probe.formatted;
    return out << L"probe";
}

} // namespace

TEST(Logger, StatementsFromSeveralThreadsPrintAndFormatNothing)
{
    std::atomic<int> formatted { 0 };
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&formatted] {
            for (int i = 0; i < 1000; ++i)
                MIRAVEL_LOG(getGlobalLogger(), base::logging::Severity::value_type(i % 6))
                    << L"statement " << Probe { &formatted }
                    << quotedPathForLog("/data/paint.lumf");
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(formatted.load(), 0);
    EXPECT_FALSE(base::logging::getCore()->get_logging_enabled());
}

TEST(Logger, TheGlobalLoggerHasNoChannel)
{
    EXPECT_FALSE(getGlobalLogger().channel().isSet());
    EXPECT_EQ(&getGlobalLogger(), &getGlobalLogger());
}

TEST(Logger, QuotedPaths)
{
    EXPECT_EQ(quotedPathForLog("/data/paint.lumf"), L" \"paint.lumf\"");
    EXPECT_EQ(quotedPathForLog("/data/paint.lumf", true), L" \"/data/paint.lumf\"");
    EXPECT_EQ(quotedPathForLog("paint.lumf", true), L" \"paint.lumf\"");
    EXPECT_EQ(quotedPathForLog("paint.lumf", false), L" \"paint.lumf\"");
    EXPECT_EQ(quotedPathForLog(""), L" \"\"");
}

TEST(Logger, QuotedPathsTakeUtf8NamesWhateverTheLocale)
{
    // The process keeps the "C" locale, in which a locale-dependent
    // conversion refuses every byte above 0x7F.
    EXPECT_EQ(quotedPathForLog("/d/Gr\xC3\xB6\xC3\x9F"
                               "e.lumf"),
        L" \"Gr\u00F6\u00DFe.lumf\"");
    EXPECT_EQ(quotedPathForLog("/d\xC3\xA9/x.lumf", true), L" \"/d\u00E9/x.lumf\"");
    // A name that is not UTF-8 is still shown, each such byte as U+FFFD:
    // read as Latin-1, it would show as its UTF-8 twin "\u00E9.lumf".
    EXPECT_EQ(quotedPathForLog("/d/\xE9.lumf"), L" \"\uFFFD.lumf\"");
    EXPECT_EQ(quotedPathForLog("/d/Caf\xC3", true), L" \"/d/Caf\uFFFD\"");
}
