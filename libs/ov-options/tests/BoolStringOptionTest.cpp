/*
 * Checks how options for truth values and for texts read, write, show and compare their values.
 * For truth values, the display words can be translated and overridden while the exchange words
 * stay fixed. For texts, the rule on empty text and the exact class both belong to the option's
 * identity, so values do not pass between options that differ in either.
 */
#include "TestOptions.h"

#include <ov/options/BoolOption.h>
#include <ov/options/StringExpressionOption.h>
#include <ov/options/StringOption.h>

#include <gtest/gtest.h>

namespace ov::options {
namespace {

using testing::TestOption;
using testing::translatedWithContext;

TEST(BoolOption, ReadsTheWordsForTrueAndFalseInAnyCase)
{
    const std::pair<const wchar_t*, bool> accepted[] = {
        { L"yes", true },
        { L"TRUE", true },
        { L"Yes", true },
        { L"1", true },
        { L"tRuE", true },
        { L"no", false },
        { L"FALSE", false },
        { L"No", false },
        { L"0", false },
    };
    for (const auto& [text, expected] : accepted) {
        // Starting from both values proves that the text was really applied: an option that
        // ignored "yes" would still pass if it started as true.
        for (const bool initial : { false, true }) {
            TestOption<BoolOption> option(L"G", L"N", initial);
            EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
            EXPECT_EQ(option.isTrue(), expected) << text;
        }
    }

    // Whole words are required: abbreviations, surrounding spaces, extra letters, other numbers
    // and empty text are refused, and the earlier value has to survive.
    for (const wchar_t* text : { L"y", L"on", L" true", L"true ", L"", L"2", L"yess" }) {
        for (const bool initial : { false, true }) {
            TestOption<BoolOption> option(L"G", L"N", initial);
            EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
            EXPECT_EQ(option.isTrue(), initial) << text;
        }
    }
}

TEST(BoolOption, ValueTextsAndTranslatableDisplayTexts)
{
    TestOption<BoolOption> option(L"G", L"N", false);
    EXPECT_EQ(option.getNameValue().value, L"No");
    EXPECT_EQ(option.getValue().untranslated(), L"No");
    // The helper puts the translation context in brackets before the text, so this checks that the
    // display word can be looked up under the class name.
    EXPECT_EQ(translatedWithContext(option.getValue()), L"[ov::options::BoolOption]No");
    option.setValue(true);
    EXPECT_EQ(option.getNameValue().value, L"Yes");
    EXPECT_EQ(translatedWithContext(option.getValue()), L"[ov::options::BoolOption]Yes");
}

// A subclass may change the display words; the exchange text stays.
class OnOffOption : public BoolOption {
public:
    OnOffOption()
        : BoolOption(true)
    {
    }
    LocalizableString getName() const override { return LocalizableString(L"N"); }
    LocalizableString getGroup() const override { return LocalizableString(L"G"); }
    OptionPtr clone() const override { return OptionPtr(std::make_shared<OnOffOption>(*this)); }
    // getValue() takes its words from this function, whereas getNameValue() does not, so stored
    // values stay readable when a subclass renames them.
    LocalizableString getText(bool value) const override
    {
        return LocalizableString(value ? L"On" : L"Off");
    }
};

TEST(BoolOption, DisplayWordsOfASubclassDoNotChangeTheValueText)
{
    const OnOffOption option;
    EXPECT_EQ(option.getValue().untranslated(), L"On");
    EXPECT_EQ(option.getNameValue().value, L"Yes");
}

TEST(StringOption, EmptyTextIsStoredButValidOnlyWhenAllowed)
{
    TestOption<StringOption> strict(L"G", L"N", false);
    TestOption<StringOption> lenient(L"G", L"N", true);
    for (auto* option :
        { static_cast<StringOption*>(&strict), static_cast<StringOption*>(&lenient) }) {
        option->setValue(L"text");
        // Both options accept the empty text and replace "text" with it; the rule makes a
        // difference only in hasValidValue() below.
        EXPECT_TRUE(option->tryAssign(OptionNameValue { L"G/N", L"" }));
        EXPECT_EQ(option->getStringValue(), L"");
    }
    EXPECT_FALSE(strict.hasValidValue());
    EXPECT_TRUE(lenient.hasValidValue());
}

TEST(StringOption, DifferentEmptyRulesMakeDifferentOptions)
{
    // Class, group and name are equal here, so the empty rule is the only thing that can tell the
    // two options apart.
    TestOption<StringOption> strict(L"G", L"N", false);
    TestOption<StringOption> lenient(L"G", L"N", true);
    strict.setValue(L"same");
    lenient.setValue(L"same");
    EXPECT_FALSE(strict.isSameOption(lenient));
    EXPECT_FALSE(strict.isSameValue(lenient));
    lenient.setValue(L"other");
    // The source text is valid, so the refusal comes from the differing identity, and the target
    // must keep "other".
    EXPECT_FALSE(lenient.tryAssign(strict));
    EXPECT_EQ(lenient.getStringValue(), L"other");
}

TEST(StringOption, TextIsNeverTranslated)
{
    TestOption<StringOption> option(L"G", L"N", true);
    option.setValue(L"Yes");
    // There is no context in brackets, unlike the "Yes" of a BoolOption: text entered by a user
    // must appear as it is, even when it equals a translatable word.
    EXPECT_EQ(translatedWithContext(option.getValue()), L"Yes");
}

TEST(StringOption, ADerivedClassIsAnotherOptionEvenThoughTheCastSucceeds)
{
    TestOption<StringOption> plain(L"G", L"N", false);
    // StringExpressionOption passes false for the empty rule, as the plain option does, so both
    // agree in rule, group and name. The cast to StringOption succeeds in both directions, which
    // leaves the comparison of the exact classes as the only reason for refusal.
    TestOption<StringExpressionOption> expression(L"G", L"N");
    plain.setValue(L"x");
    expression.setValue(L"x");
    EXPECT_FALSE(plain.isSameOption(expression));
    EXPECT_FALSE(expression.isSameOption(plain));
    EXPECT_FALSE(plain.tryAssign(expression));
}

TEST(StringOption, TakesTheTextOfTheSameOptionWithAValidValue)
{
    TestOption<StringOption> target(L"G", L"N", false);
    TestOption<StringOption> source(L"G", L"N", false);
    EXPECT_FALSE(target.tryAssign(source)); // the source's empty text is not valid
    source.setValue(L"abc");
    EXPECT_TRUE(target.tryAssign(source));
    EXPECT_EQ(target.getStringValue(), L"abc");
}

} // namespace
} // namespace ov::options
