#include "ErrorFamilyTestSupport.h"

#include <ov/base/NotNull.h>
#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>
#include <ov/base/TextError.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <stdexcept>
#include <string>
#include <system_error>

namespace {

using ov::testing::isA;

/// Malformed text fails as a text error that is also the standard exception
/// the function documents; mistakes of the calling code stay plain logic
/// errors, outside the family, so a caller catching ov::Error for bad input
/// never swallows a bug.
TEST(ErrorTest, MalformedTextIsOfTheFamilyAndBugsAreNot)
{
    ov::testing::expectFamilyMembership<ov::TextError>({
        { "malformed UTF-8", [] { ov::utf8_to_wstring("bad \xC3"); }, isA<std::range_error>, true,
            "bad conversion" },
        { "lone high surrogate", [] { ov::to_u16string(std::wstring(1, wchar_t(0xD800))); },
            isA<std::range_error>, true, "bad conversion" },
        { "no number", [] { ov::throwNumberParseError<int>(0, L"x"); }, isA<std::invalid_argument>,
            true, "failed to interpret \"x\" as a number of type int" },
        { "number out of range", [] { ov::throwNumberParseError<int>(ERANGE, L"1e99"); },
            isA<std::out_of_range>, true },
        { "other reading error", [] { ov::throwNumberParseError<int>(EIO, L"1"); },
            isA<std::system_error>, true },
        { "format string", [] { ov::formatText(L"%y", 1.0); }, isA<std::invalid_argument>, false },
        { "empty not_null", [] { ov::not_null<std::shared_ptr<int>>(std::shared_ptr<int>()); },
            isA<std::invalid_argument>, false, "not_null constructed from an empty pointer" },
    });
}

} // namespace
