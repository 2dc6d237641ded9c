/*
 * Fixes how one alternative of LumfPropertyValue is converted into another. The single functions
 * such as toInt and toVec3f return a fixed type, while convertValue takes the wanted type from
 * what the target already holds. Lossy conversions still give a result and mostly log a warning,
 * so the tables for the single functions compare both the result and the exact texts. Pairings
 * that have no conversion throw and leave the target alone.
 */
#include <lumf/metadata/PropertyValueConversion.h>

#include "../LogCapture.h"
#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using lumf::LumfPropertyValue;
using Vec3f = ov::MatrixT<float, 3, 1>;
using Severity = base::logging::Severity;

namespace {

// Passed to every conversion here; the warnings quote it in their closing brackets.
const std::wstring entryName = L"entry.value";

/// The warnings a call logs.
template <typename Call> std::vector<std::wstring> warningsOf(Call call)
{
    // The capture must be in place before the call and read before it goes out of scope. Messages
    // of other severities are left out, so they cannot fail a test.
    lumf::test::LogCapture log;
    call();
    return log.texts(Severity::warning);
}

// Completes a prefix that ends in an open bracket: floatToInt becomes "Convert float to int:
// possible loss of information (entry.value)". The result is a list of one, so a second warning
// would fail the comparison.
std::vector<std::wstring> warning(const std::wstring& text)
{
    return { text + entryName + L")" };
}

const std::vector<std::wstring> none;

const std::wstring floatToInt = L"Convert float to int: possible loss of information (";
const std::wstring arrayToSingle = L"Convert array to single value: loss of information (";

} // namespace

TEST(PropertyValueConversion, ToIntTruncatesClampsAndWarns)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Floats are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. A plain cast is undefined for
    // NaN and for floats beyond the int range, hence the fixed results 0, maximum and minimum. For
    // arrays only dropped elements are reported: { -1.5, 4 } gives -1 with the array warning
    // alone, and a single 1e20 is clamped silently. Text must be a number to its end, so "12abc"
    // gives 0.
    const struct {
        const char* title;
        LumfPropertyValue source;
        std::int32_t result;
        std::vector<std::wstring> warnings;
    } cases[] = {
        { "bool", true, 1, none },
        { "int", std::int32_t(-5), -5, none },
        { "positive float", 2.9f, 2, warning(floatToInt) },
        { "negative float", -2.9f, -2, warning(floatToInt) },
        { "float above the range", 3e9f, std::numeric_limits<std::int32_t>::max(),
            warning(floatToInt) },
        { "float below the range", -3e9f, std::numeric_limits<std::int32_t>::min(),
            warning(floatToInt) },
        { "NaN", nan, 0, warning(floatToInt) },
        { "one int", std::vector<std::int32_t> { 7 }, 7, none },
        { "no ints", std::vector<std::int32_t> {}, 0, none },
        { "two floats", std::vector<float> { -1.5f, 4.0f }, -1, warning(arrayToSingle) },
        { "huge float element", std::vector<float> { 1e20f },
            std::numeric_limits<std::int32_t>::max(), none },
        { "number text", std::wstring(L" +12"), 12, none },
        { "other text", std::wstring(L"12abc"), 0,
            warning(L"Conversion of string to int failed: possible loss of information (") },
    };
    for (const auto& c : cases) {
        // No row expects -99, so a result that was never assigned shows up.
        std::int32_t result = -99;
        // The conversion runs inside this comparison, so the result may only be looked at
        // afterwards.
        EXPECT_EQ(warningsOf([&] { result = lumf::toInt(c.source, entryName); }), c.warnings)
            << c.title;
        EXPECT_EQ(result, c.result) << c.title;
    }
}

TEST(PropertyValueConversion, ToBoolAndToFloatTakeTheFirstElementAndParseText)
{
    // The two conversions warn by different rules. A vector holding just 7 is reported by toBool
    // but not by toFloat, which complains only when elements are dropped. Even a zero float is
    // reported on its way to bool. As text, only a 0 or 1 counts as a bool, so "2.5" gives false
    // with a warning but converts to the float 2.5. Empty vectors give false and 0 without a word.
    const struct {
        const char* title;
        LumfPropertyValue source;
        bool flag;
        std::vector<std::wstring> flagWarnings;
        float number;
        std::vector<std::wstring> numberWarnings;
    } cases[] = {
        { "int", std::int32_t(3), true,
            warning(L"Convert int to bool value: possible loss of information ("), 3.0f, none },
        { "zero float", 0.0f, false, warning(L"Convert float to bool value: loss of information ("),
            0.0f, none },
        { "one int element", std::vector<std::int32_t> { 7 }, true,
            warning(L"Convert int array to single bool value: loss of information ("), 7.0f, none },
        { "float elements", std::vector<float> { 0.0f, 2.0f }, false,
            warning(L"Convert float array to single bool value: loss of information ("), 0.0f,
            warning(arrayToSingle) },
        { "no float elements", std::vector<float> {}, false, none, 0.0f, none },
        { "text 1", std::wstring(L"1"), true, none, 1.0f, none },
        { "text 2.5", std::wstring(L"2.5"), false,
            warning(L"Conversion of string '2.5' to bool failed: possible loss of information ("),
            2.5f, none },
        { "text x", std::wstring(L"x"), false,
            warning(L"Conversion of string 'x' to bool failed: possible loss of information ("),
            0.0f,
            warning(L"Conversion of string 'x' to float failed: possible loss of information (") },
    };
    for (const auto& c : cases) {
        // Starts as the opposite of the expected flag, so an assignment that does not happen is
        // noticed.
        bool flag = !c.flag;
        EXPECT_EQ(warningsOf([&] { flag = lumf::toBool(c.source, entryName); }), c.flagWarnings)
            << c.title;
        EXPECT_EQ(flag, c.flag) << c.title;
        float number = -99.0f;
        EXPECT_EQ(
            warningsOf([&] { number = lumf::toFloat(c.source, entryName); }), c.numberWarnings)
            << c.title;
        EXPECT_EQ(number, c.number) << c.title;
    }
    // NaN is not zero.
    EXPECT_TRUE(lumf::toBool(std::numeric_limits<float>::quiet_NaN(), entryName));
}

TEST(PropertyValueConversion, ToVec3fFillsOrDropsElements)
{
    const std::wstring more
        = L"Convert array with more than 3 elements to Vec3f: loss of information (";
    const std::wstring less = L"Convert array with less than 3 elements to Vec3f: missing "
                              L"values are set to 0 (";
    // Arrays are cut or padded with zeros to three elements, with a warning each way; an empty one
    // gives all zeros. A single number is not padded but repeated, so 2.5 fills all three places,
    // and nothing is logged.
    const struct {
        const char* title;
        LumfPropertyValue source;
        Vec3f result;
        std::vector<std::wstring> warnings;
    } cases[] = {
        { "two", std::vector<float> { 1, 2 }, Vec3f { 1.0f, 2.0f, 0.0f }, warning(less) },
        { "four", std::vector<std::int32_t> { 1, 2, 3, 4 }, Vec3f { 1.0f, 2.0f, 3.0f },
            warning(more) },
        { "three", std::vector<float> { 1, 2, 3 }, Vec3f { 1.0f, 2.0f, 3.0f }, none },
        { "none", std::vector<float> {}, Vec3f {}, warning(less) },
        { "float", 2.5f, Vec3f { 2.5f, 2.5f, 2.5f }, none },
        { "int", std::int32_t(4), Vec3f { 4.0f, 4.0f, 4.0f }, none },
        { "itself", Vec3f { 7.0f, 8.0f, 9.0f }, Vec3f { 7.0f, 8.0f, 9.0f }, none },
    };
    for (const auto& c : cases) {
        Vec3f result;
        EXPECT_EQ(warningsOf([&] { result = lumf::toVec3f(c.source, entryName); }), c.warnings)
            << c.title;
        EXPECT_EQ(result, c.result) << c.title;
    }
}

TEST(PropertyValueConversion, ToFloatVectorWarnsForEachTextThatIsNoNumber)
{
    std::vector<float> result;
    // The text that is no number becomes 0 in its own place, so the elements after it keep their
    // positions. Only that one is reported.
    EXPECT_EQ(warningsOf([&] {
        result = lumf::toFloatVector(std::vector<std::wstring> { L"1", L"x", L"3" }, entryName);
    }),
        warning(L"Conversion of string 'x' to float failed: possible loss of information ("));
    EXPECT_EQ(result, (std::vector<float> { 1.0f, 0.0f, 3.0f }));

    // A lone text that is no number gives no elements at all, unlike a bad text inside a list,
    // which leaves a 0.
    EXPECT_TRUE(lumf::toFloatVector(std::wstring(L"x"), entryName).empty());
    EXPECT_EQ(lumf::toFloatVector(std::wstring(L"1e3"), entryName), std::vector<float> { 1000.0f });
    EXPECT_EQ(lumf::toFloatVector(ov::MatrixT<std::int32_t, 2, 1> { 3, 4 }, entryName),
        (std::vector<float> { 3.0f, 4.0f }));
    EXPECT_EQ(lumf::toFloatVector(std::vector<std::int32_t> { -1, 2 }, entryName),
        (std::vector<float> { -1.0f, 2.0f }));
}

TEST(PropertyValueConversion, ConvertKeepsTheTargetsAlternative)
{
    // The target's content matters only through its type: false with the source 2 becomes true,
    // and the text "old" is replaced entirely. A vector takes the length of its source, so { 1 }
    // becomes { 5, 6 }. Matrices and int pairs can become text, with matrix rows on separate
    // lines.
    const struct {
        const char* title;
        LumfPropertyValue target;
        LumfPropertyValue source;
        LumfPropertyValue result;
    } cases[] = {
        { "int into bool", false, std::int32_t(2), true },
        { "text into int", std::int32_t(0), std::wstring(L"-3"), std::int32_t(-3) },
        { "bool into float", 0.5f, true, 1.0f },
        { "texts into floats", std::vector<float> {}, std::vector<std::wstring> { L"2" },
            std::vector<float> { 2.0f } },
        { "floats into Vec3f", Vec3f {}, std::vector<float> { 1, 2, 3 },
            Vec3f { 1.0f, 2.0f, 3.0f } },
        { "2 ints into text", std::wstring(), ov::MatrixT<std::int32_t, 2, 1> { 3, 4 },
            std::wstring(L"(3, 4)") },
        { "matrix into text", std::wstring(L"old"),
            ov::MatrixT<float, 3, 3>::fromRows({ 1, 2, 3, 4, 5, 6, 7, 8, 9 }),
            std::wstring(L"1 2 3\n4 5 6\n7 8 9") },
        { "texts into text", std::wstring(), std::vector<std::wstring> { L"a", L"b" },
            std::wstring(L"[a b]") },
        { "ints copied", std::vector<std::int32_t> { 1 }, std::vector<std::int32_t> { 5, 6 },
            std::vector<std::int32_t> { 5, 6 } },
        { "matrix copied", ov::MatrixT<float, 3, 3> {}, ov::MatrixT<float, 3, 3>::identity(),
            ov::MatrixT<float, 3, 3>::identity() },
    };
    for (const auto& c : cases) {
        // convertValue writes into its first argument, and the table is const, so each row works
        // on a copy.
        LumfPropertyValue target = c.target;
        lumf::convertValue(target, c.source, entryName);
        EXPECT_EQ(target, c.result) << c.title;
    }
}

TEST(PropertyValueConversion, UnsupportedPairingsThrowAndLeaveTheTarget)
{
    // A single number is not widened into a vector target, and a Vec3f or a list of texts is not
    // narrowed to a scalar. The int pair has no way into a Vec3f either, although it can become a
    // float vector or text.
    const struct {
        const char* title;
        LumfPropertyValue target;
        LumfPropertyValue source;
    } cases[] = {
        { "text into matrix", ov::MatrixT<float, 3, 3>::identity(), std::wstring(L"1") },
        { "float into ints", std::vector<std::int32_t> { 1 }, 2.0f },
        { "bool into floats", std::vector<float> { 1.0f }, true },
        { "bool into Vec3f", Vec3f { 1.0f, 2.0f, 3.0f }, true },
        { "Vec3f into int", std::int32_t(4), Vec3f {} },
        { "texts into bool", true, std::vector<std::wstring> { L"1" } },
        { "2 ints into Vec3f", Vec3f {}, ov::MatrixT<std::int32_t, 2, 1> { 1, 2 } },
    };
    for (const auto& c : cases) {
        LumfPropertyValue target = c.target;
        try {
            lumf::convertValue(target, c.source, entryName);
            // Reached only when the conversion did not throw.
            ADD_FAILURE() << c.title << ": no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "type not supported for conversion") << c.title;
        }
        // Holding the old value proves that the pairing is refused before the target is written.
        EXPECT_EQ(target, c.target) << c.title;
    }

    LumfPropertyValue valueless = lumf::test::valuelessValue();
    // Guards the checks below, which mean nothing if the helper returned a value that still holds
    // an alternative.
    ASSERT_TRUE(valueless.valueless_by_exception());
    LumfPropertyValue target = std::wstring(L"kept");
    // A variant without an alternative throws on either side, and with a different exception from
    // the unsupported pairings above.
    EXPECT_THROW(lumf::convertValue(target, valueless, entryName), std::bad_variant_access);
    EXPECT_THROW(lumf::convertValue(valueless, target, entryName), std::bad_variant_access);
    EXPECT_EQ(target, LumfPropertyValue(std::wstring(L"kept")));
}
