/*
 * Checks the behaviour that the option classes share: identifier, name-value text, validity,
 * cloning and comparison. A table pairs a factory for each kind of option with two sample texts,
 * and several tests loop over it, building fresh options for every check. Values travel from text
 * into an option, back out as text, and across to a second option or a clone, with comparisons
 * along the way. A minimal subclass at the end shows what the Option base class provides without
 * help.
 */
#include "TestOptions.h"

#include <ov/options/BinaryDataOption.h>
#include <ov/options/BoolOption.h>
#include <ov/options/DateTimeOption.h>
#include <ov/options/DirectoryPathOption.h>
#include <ov/options/FilePathOption.h>
#include <ov/options/MultipleChoiceOption.h>
#include <ov/options/PathOption.h>
#include <ov/options/StringExpressionOption.h>
#include <ov/options/StringOption.h>
#include <ov/options/ValueRangeOption.h>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <memory>
#include <typeinfo>

namespace ov::options {
namespace {

using testing::TestOption;

enum class Mode { Off, Low, High };

class ModeChoice : public MultipleChoiceOption<Mode> {
public:
    // The choices follow the enumerator order, so each index equals the enumerator's number and
    // the value text "2" selects High.
    ModeChoice() { setChoices({ Mode::Off, Mode::Low, Mode::High }); }

protected:
    LocalizableString getValueString(const Mode& mode) const override
    {
        return LocalizableString(std::to_wstring(static_cast<int>(mode)));
    }
};

// One option of every class, with two value texts in its canonical form.
struct OptionKind {
    const char* title;
    // Returns a new option on each call, so a test can change one without touching another of the
    // same kind.
    std::function<OptionPtr()> make;
    // Must be exactly the text the option writes back, since the round trip compares whole
    // strings. An equivalent spelling would be accepted on input but fail that comparison.
    const wchar_t* valueText;
    // Must stand for a different value than valueText, because tests assign it and then expect the
    // two options to differ.
    const wchar_t* otherValueText;
    // True for an option that holds a valid value before anything is assigned. The two string
    // kinds differ here through their constructor argument alone.
    bool validWhenNew;
};

template <typename Base, typename... Args> std::function<OptionPtr()> maker(Args... args)
{
    // Captures the arguments by copy, so the factory still works after maker has returned. All
    // options get group G and name N, so the identifier can't tell two kinds apart and the
    // comparison tests depend on class and settings.
    return [=] { return OptionPtr(std::make_shared<TestOption<Base>>(L"G", L"N", args...)); };
}

std::vector<OptionKind> allKinds()
{
    const FilePathOption::ExtensionSet png { ".png" };
    // No two rows may describe the same option, because a later test compares every pair. The path
    // rows name entries that need not exist. Some texts sit at a limit: 3.4028235e+38 is the
    // largest float and the upper end of its range, -1 is the lower end of the double range, and
    // the second date-time lies 100 nanoseconds before the start of 1970.
    return {
        { "bool", maker<BoolOption>(true), L"No", L"Yes", true },
        { "string", maker<StringOption>(true), L"free text", L"", true },
        { "string, no empty", maker<StringOption>(false), L"x", L"y", false },
        { "string expression", maker<StringExpressionOption>(), L"$a$.png", L"b", false },
        { "path", maker<PathOption>(), L"/nonexistent/a b.txt", L"/nonexistent/c", false },
        { "file path", maker<FilePathOption>(png), L"/nonexistent/x.png", L"/nonexistent/y.png",
            false },
        { "directory path", maker<DirectoryPathOption>(), L"/nonexistent/dir", L"/nonexistent/d2",
            false },
        { "binary data", maker<BinaryDataOption>(), L"data:application/octet-stream;base64,YWJj",
            L"data:application/octet-stream;base64,", false },
        { "date-time", maker<DateTimeOption>(), L"2021-07-04T09:05:03.2500000Z",
            L"1969-12-31T23:59:59.9999999Z", false },
        { "multiple choice", maker<ModeChoice>(), L"2", L"0", false },
        { "float range", maker<ValueRangeOption<float>>(0.0f, std::numeric_limits<float>::max()),
            L"0.25", L"3.4028235e+38", false },
        { "double range", maker<ValueRangeOption<double>>(-1.0, 1e30), L"1e+20", L"-1", false },
    };
}

TEST(OptionBase, IdentifierIsGroupSlashNameWithoutEscaping)
{
    const TestOption<StringOption> option(L"Correction", L"Correction Mode", true);
    EXPECT_EQ(option.getNameValue().name, L"Correction/Correction Mode");
    // Slashes inside the parts stay as they are, so an identifier can't be split back reliably:
    // group "a" with name "b/c/" would give the same text.
    const TestOption<StringOption> slashes(L"a/b", L"c/", true);
    EXPECT_EQ(slashes.getNameValue().name, L"a/b/c/");
}

TEST(OptionBase, NameValuePairsCompareBothTextsExactly)
{
    const OptionNameValue pair { L"G/N", L"v" };
    EXPECT_TRUE(pair == (OptionNameValue { L"G/N", L"v" }));
    EXPECT_FALSE(pair != (OptionNameValue { L"G/N", L"v" }));
    // The pairs differ from the first in a single letter of one text, two of them only by case.
    for (const OptionNameValue& other : { OptionNameValue { L"G/N", L"w" },
             OptionNameValue { L"G/n", L"v" }, OptionNameValue { L"G/N", L"V" } }) {
        EXPECT_FALSE(pair == other);
        EXPECT_TRUE(pair != other);
    }
}

TEST(OptionBase, NewOptionsAreValidOnlyWhereTheirClassHasADefault)
{
    for (const auto& kind : allKinds())
        EXPECT_EQ(kind.make()->hasValidValue(), kind.validWhenNew) << kind.title;
}

TEST(OptionBase, ValueTextRoundTripsThroughNameValuePairs)
{
    for (const auto& kind : allKinds()) {
        SCOPED_TRACE(kind.title);
        const OptionPtr source = kind.make();
        // Stops the test if the text is refused, since the checks below need a source that holds a
        // value.
        ASSERT_TRUE(source->tryAssign(OptionNameValue { L"G/N", kind.valueText }));
        EXPECT_EQ(source->getNameValue(), (OptionNameValue { L"G/N", kind.valueText }));
        EXPECT_TRUE(source->hasValidValue());

        const OptionPtr target = kind.make();
        EXPECT_TRUE(target->tryAssign(*source));
        // Compared in both directions, because each call runs the comparison of the option on its
        // left.
        EXPECT_TRUE(target->isSameValue(*source));
        EXPECT_TRUE(source->isSameValue(*target));
        EXPECT_EQ(target->getNameValue(), source->getNameValue());

        // Changes the target alone, so the comparison that follows must notice that the two values
        // have parted.
        ASSERT_TRUE(target->tryAssign(OptionNameValue { L"G/N", kind.otherValueText }));
        EXPECT_FALSE(target->isSameValue(*source));
    }
}

TEST(OptionBase, NameMustMatchTheIdentifierExactly)
{
    for (const auto& kind : allKinds()) {
        SCOPED_TRACE(kind.title);
        const OptionPtr option = kind.make();
        // Taken before the refused calls, to show that none of them changes the value.
        const OptionNameValue before = option->getNameValue();
        // The value text is one this kind accepts, so only the name can cause the refusal. The
        // names vary in case, a trailing space, a lacking group and emptiness.
        for (const wchar_t* name : { L"g/N", L"G/n", L"G/N ", L"N", L"" })
            EXPECT_FALSE(option->tryAssign(OptionNameValue { name, kind.valueText })) << name;
        EXPECT_EQ(option->getNameValue(), before);
    }
}

TEST(OptionBase, CloneIsAnIndependentCopyOfTheSameClass)
{
    for (const auto& kind : allKinds()) {
        SCOPED_TRACE(kind.title);
        const OptionPtr original = kind.make();
        ASSERT_TRUE(original->tryAssign(OptionNameValue { L"G/N", kind.valueText }));
        const OptionPtr copy = original->clone();
        EXPECT_NE(copy.get(), original.get());
        // typeid on a dereferenced pointer gives the dynamic class, so a clone cut down to a base
        // class would fail here.
        EXPECT_EQ(typeid(*copy), typeid(*original));
        EXPECT_TRUE(copy->isSameOption(*original));
        EXPECT_TRUE(copy->isSameValue(*original));

        // Changing the copy must leave the original's text alone, which would fail if the two
        // shared their value.
        ASSERT_TRUE(copy->tryAssign(OptionNameValue { L"G/N", kind.otherValueText }));
        EXPECT_EQ(original->getNameValue().value, kind.valueText);
    }
}

TEST(OptionBase, OptionsOfDifferentClassesOrSettingsAreNeverTheSame)
{
    // Kinds differ in class, or in configuration within one class.
    const auto kinds = allKinds();
    // Walks all ordered pairs, so each two kinds are compared from both sides.
    for (const auto& left : kinds) {
        for (const auto& right : kinds) {
            const OptionPtr a = left.make();
            const OptionPtr b = right.make();
            // Tests whether both loops stand on the same table row. This relies on iterating by
            // reference over one vector; with copies the addresses would never be equal.
            const bool sameKind = &left == &right;
            EXPECT_EQ(a->isSameOption(*b), sameKind) << left.title << " / " << right.title;
            if (!sameKind) {
                // Gives b a valid value first, so that the refusal below comes from the mismatch
                // and not from an empty source.
                ASSERT_TRUE(b->tryAssign(OptionNameValue { L"G/N", right.valueText }));
                EXPECT_FALSE(a->tryAssign(*b)) << left.title << " <- " << right.title;
                EXPECT_FALSE(a->isSameValue(*b)) << left.title << " / " << right.title;
            }
        }
    }
}

TEST(OptionBase, OtherNamesOrGroupsAreOtherOptions)
{
    const TestOption<BoolOption> option(L"G", L"N", true);
    // The last argument differs, yet the options are the same: for this class it is no part of the
    // identity, unlike the string option's argument.
    EXPECT_TRUE(option.isSameOption(TestOption<BoolOption>(L"G", L"N", false)));
    EXPECT_FALSE(option.isSameOption(TestOption<BoolOption>(L"G", L"M", true)));
    EXPECT_FALSE(option.isSameOption(TestOption<BoolOption>(L"H", L"N", true)));
}

// An option that relies on the base class for everything it can.
class PlainOption : public Option {
public:
    explicit PlainOption(int value)
        : m_value(value)
    {
    }
    LocalizableString getName() const override { return LocalizableString(L"N"); }
    LocalizableString getGroup() const override { return LocalizableString(L"G"); }
    LocalizableString getValue() const override
    {
        // The number is filled into the placeholder, so 12 reads "12 units" untranslated.
        return LocalizableString("ov::options::PlainOption", "%1% units") % m_value;
    }
    bool tryAssign(const OptionNameValue&) override { return false; }
    bool tryAssign(const Option&) override { return false; }
    bool hasValidValue() const override { return true; }
    OptionPtr clone() const override { return OptionPtr(std::make_shared<PlainOption>(*this)); }

private:
    int m_value;
};

TEST(OptionBase, BaseImplementationsUseTheUntranslatedDisplayValue)
{
    const PlainOption option(12);
    // The base class joins group and name into the identifier and takes the value from getValue,
    // as the subclass supplies no value text of its own.
    EXPECT_EQ(option.getNameValue(), (OptionNameValue { L"G/N", L"12 units" }));
    EXPECT_TRUE(option.isSameValue(PlainOption(12)));
    EXPECT_FALSE(option.isSameValue(PlainOption(13)));
    EXPECT_FALSE(option.containsSensitiveData());
}

} // namespace
} // namespace ov::options
