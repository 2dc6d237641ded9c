/*
 * Checks the text written for an exception record and the filter that decides which exceptions are
 * handled. record() builds the input and exceptionText() renders it through GetExceptionText into
 * a local buffer, so most tests compare whole strings, line order and line breaks included. The
 * last test passes records to FilterAndHandleSEHException and compares its text with that of
 * exceptionText().
 */
#include <ov/base/crash/ExceptionText.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <string>

namespace {

using ov::ExceptionRecord;

// Returns a copy of the text, as the buffer ends with this call.
std::string exceptionText(const ExceptionRecord& record)
{
    char buffer[8192];
    ov::detail::TextAppender<char> text(buffer, sizeof buffer);
    ov::GetExceptionText(&record, nullptr, text);
    return text.text();
}

// Builds a record with the given parameters in order, and counts them as it stores them. It does
// not check the count against the room in the record, so keep the lists short.
ExceptionRecord record(std::uint32_t code, std::initializer_list<std::uint64_t> parameters = {})
{
    ExceptionRecord result;
    result.code = code;
    // With this address the text has no "Exception module" line, so the expected strings do not
    // depend on where libraries are loaded.
    result.address = 0x1234; // in no module
    for (std::uint64_t parameter : parameters)
        result.parameters[result.parameterCount++] = parameter;
    return result;
}

TEST(ExceptionText, NamesCodeAndExplainsTheException)
{
    // The records below hold the addresses of these two objects as plain integers, so both must
    // live until the loop has finished.
    const ov::DelayLoadInfo namedModule { "render.so" };
    const ov::DelayLoadInfo unnamedModule { nullptr };
    struct Case {
        ExceptionRecord record;
        std::string codeLine;
        std::string information;
    };
    // For an access violation the first parameter selects the wording, 1 for write and 0 for read,
    // and the second is the address, padded to 16 digits. Elsewhere, no parameters give "None",
    // while parameters without an explanation give "Unknown Information". A delay-load record
    // whose parameter is 0 has no module info to follow and also falls into that last group.
    const Case cases[] = {
        { record(0xC0000005, { 1, 0x10 }), "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)",
            "Attempt to write to address 0x0000000000000010!\n" },
        { record(0xC0000005, { 0, 0xDEADBEEF }), "0xC0000005 (EXCEPTION_ACCESS_VIOLATION)",
            "Attempt to read from address 0x00000000DEADBEEF!\n" },
        { record(0xC06D007E, { reinterpret_cast<std::uint64_t>(&namedModule) }),
            "0xC06D007E (DLL_DELAYLOAD_FAILURE)", "Failed to load render.so." },
        { record(0xC06D007E, { reinterpret_cast<std::uint64_t>(&unnamedModule) }),
            "0xC06D007E (DLL_DELAYLOAD_FAILURE)", "Failed to load unspecified module." },
        { record(0xC06D007E, { 0 }), "0xC06D007E (DLL_DELAYLOAD_FAILURE)",
            "Unknown Information\n" },
        { record(0xC06D007F), "0xC06D007F (Unknown Code)", "None\n" },
        { record(0xE06D7363, { 1, 2, 3 }), "0xE06D7363 (Unknown Code)", "Unknown Information\n" },
        { record(0xC00000FD, { 1, 0x7FFF0000 }), "0xC00000FD (EXCEPTION_STACK_OVERFLOW)",
            "Unknown Information\n" },
        { record(0xC0000094), "0xC0000094 (EXCEPTION_INT_DIVIDE_BY_ZERO)", "None\n" },
        { record(0xC000008E), "0xC000008E (EXCEPTION_FLT_DIVIDE_BY_ZERO)", "None\n" },
        { record(0x80000003), "0x80000003 (EXCEPTION_BREAKPOINT)", "None\n" },
        { record(0xC000001D), "0xC000001D (EXCEPTION_ILLEGAL_INSTRUCTION)", "None\n" },
    };
    for (const Case& c : cases) {
        // Some information texts end in a line break and the two about a failed load do not, so
        // the break belongs to each case and is not added here.
        EXPECT_EQ(exceptionText(c.record),
            "Exception code: " + c.codeLine
                + "\nException address: 0x0000000000001234\n"
                  "Additional Information: "
                + c.information);
    }
}

TEST(ExceptionText, NamesTheModuleHoldingTheAddress)
{
    // An address in a shared library this test surely loads (the C++ library;
    // the crash handling code itself is linked into the test statically).
    ExceptionRecord inLibrary = record(0xC0000094);
    inLibrary.address = reinterpret_cast<std::uint64_t>(&std::terminate);
    // The pattern leaves open the library's version suffix and its base address, which vary
    // between systems and runs. The base must still have exactly 16 upper-case hex digits.
    EXPECT_THAT(exceptionText(inLibrary),
        ::testing::ContainsRegex(
            "\nException module: libstdc\\+\\+\\.so\\.6[.0-9]* \\(base: 0x[0-9A-F]{16}\\)\n"
            "Additional Information: None\n$"));
}

TEST(ExceptionText, AppendsNestedExceptions)
{
    const ExceptionRecord inner = record(0xC0000094);
    ExceptionRecord outer = record(0xC0000005, { 0, 0 });
    // The outer record keeps only a pointer, so the inner one must outlive the call that renders
    // the text.
    outer.nested = &inner;
    // The outer exception comes first, then an empty line and the heading, then the inner one in
    // the same form.
    EXPECT_EQ(exceptionText(outer),
        "Exception code: 0xC0000005 (EXCEPTION_ACCESS_VIOLATION)\n"
        "Exception address: 0x0000000000001234\n"
        "Additional Information: Attempt to read from address 0x0000000000000000!\n"
        "\nNested Exception:\n"
        "Exception code: 0xC0000094 (EXCEPTION_INT_DIVIDE_BY_ZERO)\n"
        "Exception address: 0x0000000000001234\n"
        "Additional Information: None\n");
}

TEST(ExceptionText, FilterLetsThrownExceptionsPass)
{
    char buffer[1024];
    ov::detail::TextAppender<char> text(buffer, sizeof buffer);
    // This code marks a thrown exception: the filter must answer "continue search" and leave it to
    // the catch blocks.
    const ExceptionRecord thrown = record(0xE06D7363, { 1, 2, 3 });
    const ov::ExceptionPointers thrownPointers { &thrown, nullptr };
    EXPECT_EQ(ov::FilterAndHandleSEHException(&thrownPointers, text), ov::ExceptionContinueSearch);
    // Nothing may be written for an exception that passes. The same appender serves the crash
    // below, so any leftover text would also spoil the last comparison.
    EXPECT_EQ(text.length(), 0u);

    const ExceptionRecord crash = record(0xC0000005, { 1, 0x10 });
    const ov::ExceptionPointers crashPointers { &crash, nullptr };
    EXPECT_EQ(ov::FilterAndHandleSEHException(&crashPointers, text), ov::ExceptionExecuteHandler);
    // For a crash, the filter writes the same text as a direct call of GetExceptionText.
    EXPECT_EQ(std::string(text.text()), exceptionText(crash));
}

} // namespace
