#include "TestOptions.h"

#include <ov/options/StringExpressionOption.h>

#include <gtest/gtest.h>

namespace ov::options {
namespace {

using testing::TestOption;
using Names = std::vector<std::wstring>;

struct DelimiterCase {
    const wchar_t* opening;
    const wchar_t* closing;
    const wchar_t* text;
    Names used;
};

TEST(StringExpressionOption, FindsVariablesBetweenTheDelimiters)
{
    const DelimiterCase cases[] = {
        { L"$", L"$", L"$a$/$b$_$a$", { L"a", L"b" } },
        { L"$", L"$", L"$a$b$", { L"a" } }, // "b$" after it is plain text
        { L"$", L"$", L"price: 5$", {} },
        { L"$", L"$", L"$$", { L"" } },
        { L"$", L"$", L"$a b$", { L"a b" } },
        { L"{", L"}", L"{n}.png", { L"n" } },
        { L"{", L"}", L"{a{b}", { L"a{b" } },
        { L"{", L"}", L"n}.png{", {} },
        { L"${", L"}", L"${n}", { L"n" } },
        { L"${", L"}", L"${a}${b}", { L"a", L"b" } },
        { L"${", L"}", L"{x}", {} },
    };
    for (const auto& c : cases) {
        TestOption<StringExpressionOption> option(L"G", L"N");
        option.setVariableDelimiter(c.opening, c.closing);
        EXPECT_EQ(option.getUsedVariables(c.text), c.used) << c.text;
        EXPECT_EQ(option.containsVariables(c.text), !c.used.empty()) << c.text;
        option.setValue(c.text);
        EXPECT_EQ(option.getUsedVariables(), c.used) << c.text;
    }
}

TEST(StringExpressionOption, EvaluatesVariablesInOrderOfFirstUse)
{
    using Values = StringExpressionOption::VariableValues;
    const std::tuple<const wchar_t*, Values, const wchar_t*> cases[] = {
        { L"x$y$z", {}, L"xz" },
        { L"$$", {}, L"" },
        { L"$a$-$a$", { { L"a", L"1" } }, L"1-1" },
        { L"$a$ $b$", { { L"a", L"$b$" }, { L"b", L"B" } }, L"B B" }, // replaced later again
        { L"$a$ $b$", { { L"a", L"A" }, { L"b", L"$a$" } }, L"A $a$" }, // handled earlier: stays
        { L"$a$", { { L"a", L"$a$$a$" } }, L"$a$$a$" }, // inserted values not searched
        { L"no variables", { { L"a", L"1" } }, L"no variables" },
    };
    for (const auto& [text, values, expected] : cases) {
        TestOption<StringExpressionOption> option(L"G", L"N");
        EXPECT_EQ(option.evaluateWithVariableValues(text, values), expected) << text;
        option.setValue(text);
        EXPECT_EQ(option.evaluateWithVariableValues(values), expected) << text;
    }
}

TEST(StringExpressionOption, Delimiters)
{
    TestOption<StringExpressionOption> option(L"G", L"N");
    EXPECT_EQ(
        option.getVariableDelimiter(), std::make_pair(std::wstring(L"$"), std::wstring(L"$")));
    EXPECT_EQ(option.getStringAsVariable(L"n"), L"$n$");
    option.setVariableDelimiter(L"{", L"}");
    EXPECT_EQ(option.getStringAsVariable(L"n"), L"{n}");
    option.setVariableDelimiter(L"%");
    EXPECT_EQ(option.getStringAsVariable(L"n"), L"%n%");
    EXPECT_THROW(option.setVariableDelimiter(L""), std::invalid_argument);
    EXPECT_THROW(option.setVariableDelimiter(L"{", L""), std::invalid_argument);
    EXPECT_EQ(option.getStringAsVariable(L"n"), L"%n%");
}

TEST(StringExpressionOption, AssignmentFromAnotherTakesTextAndDelimiters)
{
    TestOption<StringExpressionOption> source(L"G", L"N");
    TestOption<StringExpressionOption> target(L"G", L"N");
    source.setVariableDelimiter(L"{", L"}");
    EXPECT_FALSE(target.tryAssign(source)); // empty text is not valid here
    source.setValue(L"{n}.png");
    ASSERT_TRUE(target.tryAssign(source));
    EXPECT_EQ(target.getStringValue(), L"{n}.png");
    EXPECT_EQ(target.getVariableDelimiter(), source.getVariableDelimiter());
    EXPECT_EQ(target.getUsedVariables(), Names { L"n" });

    // The delimiters are no part of the value.
    target.setVariableDelimiter(L"$");
    EXPECT_TRUE(target.isSameValue(source));
    EXPECT_EQ(target.getNameValue(), source.getNameValue());
}

} // namespace
} // namespace ov::options
