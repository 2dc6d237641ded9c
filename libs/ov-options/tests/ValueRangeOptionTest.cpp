/*
 * Checks how an option holding an optional number within a range parses, prints, clears and
 * compares. The cases build concrete options through TestOption, since the library's classes are
 * abstract, and change them by number or by text. After each change they look at the stored
 * number, the exact value text or the shorter display text.
 */
#include "TestOptions.h"

#include <ov/options/ValueRangeOption.h>

#include <gtest/gtest.h>

#include <limits>

namespace ov::options {
namespace {

using testing::TestOption;
constexpr float largestFloat = std::numeric_limits<float>::max();
using ScaleOption = TestOption<ValueRangeOption<float>>;

TEST(ValueRangeOption, NumberTextsWithinTheRange)
{
    // The upper bound itself is accepted: 3.4028235e38 parses to the largest float. As -0.0f ==
    // 0.0f, the "-0" case does not check the sign.
    const std::pair<const wchar_t*, float> accepted[] = {
        { L"0", 0.0f },
        { L"-0", -0.0f },
        { L"3.4028235e38", largestFloat },
        { L"0.25", 0.25f },
        { L" +1.5e2", 150.0f },
    };
    for (const auto& [text, expected] : accepted) {
        ScaleOption option(L"G", L"N", 0.0f, largestFloat);
        EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getRangeValue(), std::optional<float>(expected)) << text;
    }
    for (const wchar_t* text :
        { L"-1", L"1e39", L"inf", L"nan", L"-nan", L"1,5", L"1.5 ", L"0x1p3", L"abc", L"++1" }) {
        ScaleOption option(L"G", L"N", 0.0f, largestFloat);
        // A value set beforehand shows that refused text leaves the option untouched; 1e39, for
        // example, exceeds the largest float, about 3.4e38.
        option.setRangeValue(2.0f);
        EXPECT_FALSE(option.tryAssign(OptionNameValue { L"G/N", text })) << text;
        EXPECT_EQ(option.getRangeValue(), std::optional<float>(2.0f)) << text;
    }
}

TEST(ValueRangeOption, ValueTextIsExactDisplayTextIsShort)
{
    ScaleOption option(L"G", L"N", 0.0f, largestFloat);
    option.setRangeValue(0.25f);
    EXPECT_EQ(option.getNameValue().value, L"0.25");
    EXPECT_EQ(option.getValue().untranslated(), L"0.25");
    option.setRangeValue(1234567.0f);
    EXPECT_EQ(option.getNameValue().value, L"1234567");
    // Six significant digits turn 1234567 into 1.23457e+06, while the value text above keeps all
    // seven.
    EXPECT_EQ(option.getValue().untranslated(), L"1.23457e+06");
}

class MillimetreOption : public ValueRangeOption<double> {
public:
    MillimetreOption()
        : ValueRangeOption<double>(-10.0, 10.0)
    {
    }
    LocalizableString getUnit() const override { return LocalizableString("Units", " mm"); }
};

TEST(ValueRangeOption, DisplayTextCarriesTheUnit)
{
    TestOption<MillimetreOption> option(L"G", L"N");
    option.setRangeValue(-2.5);
    EXPECT_EQ(option.getValue().untranslated(), L"-2.5 mm");
    // The context marker stands only before the unit, so the number is joined on without being
    // translated.
    EXPECT_EQ(testing::translatedWithContext(option.getValue()), L"-2.5[Units] mm");
}

TEST(ValueRangeOption, NoValue)
{
    ScaleOption option(L"G", L"N", 0.0f, 1.0f);
    EXPECT_EQ(option.getNameValue().value, L"");
    EXPECT_EQ(option.getValue().untranslated(), L"");
    option.setRangeValue(0.5f);
    option.setRangeValue(2.0f); // out of range: removes the value
    EXPECT_FALSE(option.getRangeValue());
    option.setRangeValue(0.5f);
    // Empty text is a successful assignment that clears the 0.5 set just before, unlike the
    // malformed texts, which are refused.
    EXPECT_TRUE(option.tryAssign(OptionNameValue { L"G/N", L"" }));
    EXPECT_FALSE(option.hasValidValue());
}

TEST(ValueRangeOption, RangesArePartOfTheOption)
{
    ScaleOption a(L"G", L"N", 0.0f, 1.0f);
    const ScaleOption otherMaximum(L"G", L"N", 0.0f, 2.0f);
    const ScaleOption otherMinimum(L"G", L"N", -1.0f, 1.0f);
    ScaleOption same(L"G", L"N", 0.0f, 1.0f);
    EXPECT_FALSE(a.isSameOption(otherMaximum));
    EXPECT_FALSE(a.isSameOption(otherMinimum));
    EXPECT_TRUE(a.isSameOption(same));

    EXPECT_TRUE(a.isSameValue(same)); // neither holds a number
    same.setRangeValue(0.5f);
    EXPECT_FALSE(a.isSameValue(same));
    EXPECT_TRUE(a.tryAssign(same));
    EXPECT_TRUE(a.isSameValue(same));
    // Refused because the maxima differ, 1 against 2, which makes them different options despite
    // the equal group and name.
    EXPECT_FALSE(a.tryAssign(otherMaximum));
}

} // namespace
} // namespace ov::options
