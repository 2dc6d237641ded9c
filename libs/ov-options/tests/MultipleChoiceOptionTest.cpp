/*
 * Exercises an option that holds at most one selected index into a list of distinct choices. A
 * small subclass supplies fruits as choices together with their display names, and a wrapper adds
 * the group and name given first to each constructor. The tests set the selection through text, an
 * index, a choice value or another option, and read it back as an index or as text. Every test
 * builds its own options, so no selection carries over between them.
 */
#include "TestOptions.h"

#include <ov/options/MultipleChoiceOption.h>

#include <gtest/gtest.h>

namespace ov::options {
namespace {

using testing::TestOption;

// Date is left out of the default choices below, which gives the tests a value of the right type
// that is no choice.
enum class Fruit { Apple, Banana, Cherry, Date };

class FruitChoiceBase : public MultipleChoiceOption<Fruit> {
public:
    explicit FruitChoiceBase(
        const std::vector<Fruit>& choices = { Fruit::Apple, Fruit::Banana, Fruit::Cherry })
    {
        setChoices(choices);
    }

protected:
    LocalizableString getValueString(const Fruit& fruit) const override
    {
        // Indexed by the enumerator's number, so the names must keep the order of Fruit and cover
        // all of it, even Date, which is no default choice.
        static const char* const names[] = { "Apple", "Banana", "Cherry", "Date" };
        return LocalizableString("FruitChoice", names[static_cast<int>(fruit)]);
    }
};
using FruitChoice = TestOption<FruitChoiceBase>;

TEST(MultipleChoiceOption, IndexTexts)
{
    const std::pair<const wchar_t*, std::optional<std::size_t>> accepted[] = {
        { L"2", 2 },
        { L"0", 0 },
        { L" +1", 1 },
        { L"\t1", 1 },
        { L"", std::nullopt },
    };
    for (const auto& [text, expected] : accepted) {
        FruitChoice option(L"G", L"N");
        // Starting with a selection shows that empty text succeeds by clearing it: index 0 becomes
        // no index.
        option.setSelectedIndex(0);
        EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getSelectedIndex(), expected) << text;
    }
    // With three choices the valid indices are 0 to 2, so 3 is the first refused.
    // 18446744073709551616 is 2^64, which must fail rather than wrap to 0 in a 64-bit size. The
    // last text is a digit outside ASCII. Trailing space is refused although leading space is
    // accepted.
    for (const wchar_t* text : { L"3", L"-1", L"1.0", L"0x1", L"1 ", L"one", L"++1",
             L"18446744073709551616", L"\u0661" }) {
        FruitChoice option(L"G", L"N");
        option.setSelectedIndex(1);
        EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getSelectedIndex(), std::optional<std::size_t>(1)) << text;
    }
}

TEST(MultipleChoiceOption, ValueAndDisplayTexts)
{
    FruitChoice option(L"G", L"N");
    EXPECT_EQ(option.getNameValue().value, L"");
    EXPECT_EQ(option.getValue().untranslated(), L"");
    EXPECT_FALSE(option.hasValidValue());

    option.setValue(Fruit::Cherry);
    // Cherry is the third choice, so its value text is index 2, while the display text is its name
    // with the translation context.
    EXPECT_EQ(option.getNameValue().value, L"2");
    EXPECT_EQ(testing::translatedWithContext(option.getValue()), L"[FruitChoice]Cherry");
    option.setValue(Fruit::Date); // not a choice
    EXPECT_FALSE(option.getSelectedIndex());
}

TEST(MultipleChoiceOption, SelectingAnIndexOutOfRangeRemovesTheSelection)
{
    FruitChoice option(L"G", L"N");
    option.setSelectedIndex(1);
    // The count is 3, one past the last index 2, so the earlier selection of 1 is cleared instead
    // of kept.
    option.setSelectedIndex(option.getNumChoices());
    EXPECT_FALSE(option.getSelectedIndex());
    option.setSelectedIndex(1);
    option.setInvalidIndex();
    EXPECT_FALSE(option.getSelectedIndex());
}

TEST(MultipleChoiceOption, RepeatedChoicesAreDropped)
{
    const FruitChoice option(L"G", L"N",
        std::vector { Fruit::Apple, Fruit::Banana, Fruit::Apple, Fruit::Cherry, Fruit::Banana });
    // The first occurrence of each choice keeps its place, so Cherry moves from position 3 in the
    // input to index 2.
    EXPECT_EQ(option.getChoices(), (std::vector { Fruit::Apple, Fruit::Banana, Fruit::Cherry }));
    EXPECT_EQ(option.getChoiceText(2).untranslated(), L"Cherry");
    EXPECT_EQ(option.getChoiceText(7).untranslated(), L"Apple"); // past the end: the first

    const FruitChoice none(L"G", L"N", std::vector<Fruit> {});
    // With no choices there is no first one to fall back on, so the text is empty.
    EXPECT_EQ(none.getChoiceText(0).untranslated(), L"");
}

TEST(MultipleChoiceOption, ChoicesAndTheirOrderArePartOfTheOption)
{
    FruitChoice option(L"G", L"N");
    const FruitChoice reordered(
        L"G", L"N", std::vector { Fruit::Banana, Fruit::Apple, Fruit::Cherry });
    const FruitChoice same(L"G", L"N");
    EXPECT_TRUE(option.isSameOption(same));
    EXPECT_FALSE(option.isSameOption(reordered));
    // Neither option has a selection, yet the values still differ, because index 0 would mean
    // Apple in one list and Banana in the other.
    EXPECT_FALSE(option.isSameValue(reordered));
    EXPECT_FALSE(option.tryAssign(reordered));
}

TEST(MultipleChoiceOption, ComparingAndCopyingSelections)
{
    FruitChoice a(L"G", L"N");
    FruitChoice b(L"G", L"N");
    EXPECT_TRUE(a.isSameValue(b)); // neither selects
    a.setValue(Fruit::Banana);
    EXPECT_FALSE(a.isSameValue(b));
    EXPECT_FALSE(a.tryAssign(b)); // b has no selection
    EXPECT_TRUE(b.tryAssign(a));
    // Index 1 also shows that the refused assignment from b left Banana selected in a.
    EXPECT_EQ(b.getSelectedIndex(), std::optional<std::size_t>(1));
    EXPECT_TRUE(a.isSameValue(b));
}

// A subclass decides what counts as the same choice.
class AnyFruitIsApple : public FruitChoiceBase {
public:
    bool isSameChoice(const Fruit& left, const Fruit&) const override
    {
        return left == Fruit::Apple;
    }
};

TEST(MultipleChoiceOption, SetValueUsesTheVirtualChoiceComparison)
{
    TestOption<AnyFruitIsApple> option(L"G", L"N");
    option.setValue(Fruit::Cherry);
    // Cherry's own index is 2. Index 0 results because the comparison looks only at its left
    // argument, which must be the choice: Apple matches at once. With the arguments swapped,
    // nothing would match.
    EXPECT_EQ(option.getSelectedIndex(), std::optional<std::size_t>(0));
}

} // namespace
} // namespace ov::options
