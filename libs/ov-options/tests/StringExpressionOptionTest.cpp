#include "TestOptions.h"

#include <ov/options/OptionError.h>
#include <ov/options/StringExpressionOption.h>

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <string>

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

// The evaluation rule in its plainest form: each variable of the text in
// order of first use, every occurrence in the current result replaced in
// place, the search going on after the inserted value.
std::wstring evaluatedByTheRule(const StringExpressionOption& option, const std::wstring& text,
    const StringExpressionOption::VariableValues& values)
{
    std::wstring result = text;
    for (const std::wstring& name : option.getUsedVariables(text)) {
        const auto entry = values.find(name);
        const std::wstring value = entry != values.end() ? entry->second : std::wstring();
        const std::wstring variable = option.getStringAsVariable(name);
        for (std::size_t pos = result.find(variable); pos != std::wstring::npos;
             pos = result.find(variable, pos + value.size()))
            result.replace(pos, variable.size(), value);
    }
    return result;
}

// Short texts and values over an alphabet rich in delimiters, so values form
// new variables with the text around them, name variables handled before or
// after, and hold the delimiters of their own name.
TEST(StringExpressionOption, EvaluationFollowsTheRuleOnRandomTexts)
{
    std::mt19937 random(20261214);
    const std::wstring alphabet = L"$$$ab{}";
    auto randomText = [&](std::size_t maxLength) {
        std::wstring text(std::uniform_int_distribution<std::size_t>(0, maxLength)(random), L' ');
        for (wchar_t& c : text)
            c = alphabet[std::uniform_int_distribution<std::size_t>(0, alphabet.size() - 1)(
                random)];
        return text;
    };
    for (int round = 0; round < 3000; ++round) {
        TestOption<StringExpressionOption> option(L"G", L"N");
        if (round % 3 == 1)
            option.setVariableDelimiter(L"{", L"}");
        if (round % 3 == 2)
            option.setVariableDelimiter(L"$$");
        const std::wstring text = randomText(16);
        StringExpressionOption::VariableValues values;
        for (const std::wstring& name : option.getUsedVariables(text))
            if (random() % 4 != 0)
                values[name] = randomText(8);
        EXPECT_EQ(option.evaluateWithVariableValues(text, values),
            evaluatedByTheRule(option, text, values))
            << text;
    }
}

// Each value names the next variable twice, so the result doubles with every
// variable: 2^16 - 1 letters from a 96-character text.
TEST(StringExpressionOption, ValuesThatDoubleWithEveryVariable)
{
    constexpr int count = 16;
    TestOption<StringExpressionOption> option(L"G", L"N");
    auto variable = [&](int i) { return option.getStringAsVariable(L"v" + std::to_wstring(i)); };
    std::wstring text;
    std::wstring expected;
    StringExpressionOption::VariableValues values;
    for (int i = 0; i < count; ++i) {
        text += variable(i) + L" ";
        expected += std::wstring(std::size_t { 1 } << (count - 1 - i), L'x') + L" ";
        values[L"v" + std::to_wstring(i)]
            = i + 1 < count ? variable(i + 1) + variable(i + 1) : L"x";
    }
    EXPECT_EQ(option.evaluateWithVariableValues(text, values), expected);
}

// 200 variables that each name the next twice would ask for 2^199 characters: the result is
// refused as soon as it outgrows the stated maximum, before more is allocated.
TEST(StringExpressionOption, ResultsBeyondTheMaximumLengthAreRefused)
{
    TestOption<StringExpressionOption> option(L"G", L"N");
    auto variable = [&](int i) { return option.getStringAsVariable(L"v" + std::to_wstring(i)); };
    for (const int count : { 30, 200 }) {
        std::wstring text;
        StringExpressionOption::VariableValues values;
        for (int i = 0; i < count; ++i) {
            text += variable(i);
            values[L"v" + std::to_wstring(i)]
                = i + 1 < count ? variable(i + 1) + variable(i + 1) : L"x";
        }
        try {
            option.evaluateWithVariableValues(text, values);
            ADD_FAILURE() << count << " doubling variables evaluated";
        } catch (const std::length_error& error) {
            EXPECT_STREQ(error.what(), "evaluated expression longer than 16777216 characters");
            EXPECT_NE(dynamic_cast<const OptionError*>(&error), nullptr);
        }
    }
    // Exactly the maximum is still evaluated.
    const std::wstring longest(StringExpressionOption::maxEvaluatedLength - 3, L'y');
    EXPECT_EQ(option.evaluateWithVariableValues(L"$a$", { { L"a", longest + L"abc" } }).size(),
        StringExpressionOption::maxEvaluatedLength);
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
