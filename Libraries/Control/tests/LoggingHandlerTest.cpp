/*
 * Checks how log messages get their text from exceptions and how the handler passes them to
 * listeners and to a log file. Most tests connect a recorder to the handler's signal, log a few
 * messages and compare type, text and details in order. The exception table builds messages
 * directly, without a handler.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Control/Messages/LogFileWriter.h>
#include <Libraries/Control/Messages/LoggingHandler.h>

#include <TestTools.h>

#include <boost/filesystem/exception.hpp>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <vector>

using namespace Libraries::Control::Messages;
namespace Exceptions = Libraries::Basics::Exceptions;

namespace {

struct Received {
    LogMessage::Type type;
    std::wstring text;
    std::wstring details;
};

// The slot keeps a reference to `into`, so the vector must stay alive for as long as the handler
// logs.
std::vector<Received>& record(LoggingHandler& handler, std::vector<Received>& into)
{
    handler.messageLogged().connect([&into](LogMessagePtr message) {
        into.push_back({ message->type, message->text, message->details });
    });
    return into;
}

} // namespace

TEST(LoggingHandler, MessagesTakeTheirTextFromEachKindOfException)
{
    const boost::filesystem::filesystem_error boostError("stat", boost::filesystem::path("/x"),
        boost::system::error_code(ENOENT, boost::system::generic_category()));
    const std::filesystem::filesystem_error stdError(
        "stat", "/y", std::make_error_code(std::errc::no_such_file_or_directory));
    // File-system cases build their expected text from the same error, so the system's own wording
    // does not matter. The lone byte E9 is not valid UTF-8 and is taken as U+00E9, giving the same
    // text as the valid pair C3 A9. A thrown int gets a fixed text, a null pointer an empty one.
    const struct {
        const char* title;
        std::exception_ptr error;
        std::wstring expected;
    } cases[] = {
        { "program exception", std::make_exception_ptr(Exceptions::InternalException(L"\u0141")),
            L"Internal error: \u0141" },
        { "boost file-system error", std::make_exception_ptr(boostError),
            Exceptions::FilesystemException(Exceptions::SystemErrorOnly, &boostError).message() },
        { "standard file-system error", std::make_exception_ptr(stdError),
            Exceptions::FilesystemException(Exceptions::SystemErrorOnly, &stdError).message() },
        { "UTF-8 text", std::make_exception_ptr(std::runtime_error("caf\xC3\xA9")), L"caf\u00e9" },
        { "bytes that are not UTF-8", std::make_exception_ptr(std::runtime_error("caf\xE9")),
            L"caf\u00e9" },
        { "anything else", std::make_exception_ptr(7), L"Unhandled Exception" },
        { "no exception", std::exception_ptr(), L"" },
    };
    for (const auto& c : cases) {
        const LogMessage message(LogMessage::Error, c.error);
        EXPECT_EQ(message.text, c.expected) << c.title;
        // Exception pointers are equal only when they refer to the same exception object, so the
        // message must keep the one it was given, or null.
        EXPECT_EQ(message.exception, c.error) << c.title;
    }
    // The table compares the boost text with the output of the same exception class, which would
    // hide a lost path; this looks for the quoted path itself.
    EXPECT_NE(
        LogMessage(LogMessage::Error, std::make_exception_ptr(boostError)).text.find(L": \"/x\""),
        std::wstring::npos);
}

TEST(LoggingHandler, InfoAndErrorCarryTheirDetails)
{
    LoggingHandler handler;
    std::vector<Received> received;
    record(handler, received);
    handler.logInfo(L"i");
    handler.logError(L"e", L"more");
    // Logged as an error, with the exception's own text as the message text.
    handler.logException(std::make_exception_ptr(std::runtime_error("x")));
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].type, LogMessage::Info);
    EXPECT_TRUE(received[0].details.empty());
    EXPECT_EQ(received[1].type, LogMessage::Error);
    EXPECT_EQ(received[1].details, L"more");
    EXPECT_EQ(received[2].type, LogMessage::Error);
    EXPECT_EQ(received[2].text, L"x");
}

TEST(LoggingHandler, AnUnwritableLogFileIsReportedBeforeTheMessageAndThenDropped)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    // A regular file takes the place of a parent folder, so creating "file/logs" below it must
    // fail.
    std::ofstream(scratch / "file") << "a file where the log folder should be";
    LoggingHandler handler;
    std::vector<Received> received;
    record(handler, received);
    // Attaching the writer reports nothing yet; the failure shows with the first message.
    handler.setLogFileWriter(std::make_shared<LogFileWriter>(scratch / "file/logs/log.txt", 0));
    handler.logInfo(L"first");
    handler.logInfo(L"second");
    // One error and two messages: the writer is dropped after its failure, so "second" brings no
    // further error, and neither message is lost to the listeners.
    ASSERT_EQ(received.size(), 3u);
    EXPECT_EQ(received[0].type, LogMessage::Error);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix
    // and leaves the system's reason after it open.
    EXPECT_EQ(received[0].text.rfind(L"The folder \"" + (scratch / "file/logs").generic_wstring()
                      + L"\" could not be created. ",
                  0),
        0u)
        << received[0].text;
    EXPECT_EQ(received[1].text, L"first");
    EXPECT_EQ(received[2].text, L"second");
}
