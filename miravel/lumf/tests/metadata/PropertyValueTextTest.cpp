/*
 * Fixes the text that writeValueText produces for the alternatives of LumfPropertyValue, and how
 * the array alternatives behave when they are assigned or resized. The comparisons are exact, down
 * to spaces and brackets. The assignment tests reuse the text form, because it shows the extents
 * and the elements of an array at once.
 */
#include <lumf/metadata/LumfPropertyValue.h>
#include <lumf/metadata/PropertyValueText.h>

#include "ValueTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iomanip>
#include <limits>
#include <sstream>

using lumf::FloatArray2D;
using lumf::FloatArray3D;
using lumf::LumfPropertyValue;
using lumf::ShapedFloatArray;

namespace {

std::wstring textOf(const LumfPropertyValue& value)
{
    std::wostringstream out;
    lumf::writeValueText(out, value);
    return out.str();
}

// Counts from 1 in storage order, so array2D(2, 2) has the rows 1 2 and 3 4.
FloatArray2D array2D(std::size_t rows, std::size_t columns)
{
    FloatArray2D array(boost::extents[rows][columns]);
    for (std::size_t i = 0; i < array.num_elements(); ++i)
        array.data()[i] = float(i + 1);
    return array;
}

// The last index runs fastest: in a 2x2x2 array the second slice starts at 5.
FloatArray3D array3D(std::size_t slices, std::size_t rows, std::size_t columns)
{
    FloatArray3D array(boost::extents[slices][rows][columns]);
    for (std::size_t i = 0; i < array.num_elements(); ++i)
        array.data()[i] = float(i + 1);
    return array;
}

} // namespace

TEST(PropertyValueText, EveryAlternativeHasItsForm)
{
    const float counting[] = { 1, 2 };
    // Floats show six significant digits, so 123456 is written in full and 1234567 becomes
    // 1.23457e+06. Rows follow each other directly, while slices are separated by a space inside
    // an outer pair of brackets. Two slices without rows therefore leave "[ ]", and no slices
    // leave nothing. Texts are not quoted, so the list of "a" and "b c" reads like three elements.
    const struct {
        const char* title;
        LumfPropertyValue value;
        std::wstring text;
    } cases[] = {
        { "true", true, L"1" },
        { "false", false, L"0" },
        { "int", std::int32_t(-12), L"-12" },
        { "half", 0.5f, L"0.5" },
        { "small", 1e-5f, L"1e-05" },
        { "large", 1234567.0f, L"1.23457e+06" },
        { "below exponent form", 123456.0f, L"123456" },
        { "infinity", std::numeric_limits<float>::infinity(), L"inf" },
        { "empty ints", std::vector<std::int32_t> {}, L"" },
        { "ints", std::vector<std::int32_t> { 3, -4 }, L"[3 -4]" },
        { "floats", std::vector<float> { 0.5f, 2.0f }, L"[0.5 2]" },
        { "2-D", array2D(2, 2), L"[1 2][3 4]" },
        { "2-D without columns", array2D(3, 0), L"" },
        { "3-D", array3D(2, 2, 2), L"[[1 2][3 4] [5 6][7 8]]" },
        { "3-D without slices", array3D(0, 2, 2), L"" },
        { "3-D of empty slices", array3D(2, 0, 2), L"[ ]" },
        { "shaped", ShapedFloatArray({ 1, 2, 1, 1 }, counting), L"[1 2]" },
        { "shaped without shape", ShapedFloatArray(), L"" },
        { "shaped with an empty extent", ShapedFloatArray({ 2, 0, 1, 1 }, nullptr), L"" },
        { "text", std::wstring(L"Gr\u00fc\u00dfe"), L"Gr\u00fc\u00dfe" },
        { "texts", std::vector<std::wstring> { L"a", L"b c" }, L"[a b c]" },
        { "no texts", std::vector<std::wstring> {}, L"" },
        { "matrix", ov::MatrixT<float, 3, 3>::fromRows({ 1, 2, 3, 4, 5, 6, 7, 8, 9.5f }),
            L"1 2 3\n4 5 6\n7 8 9.5" },
        { "Vec3f", ov::MatrixT<float, 3, 1> { 1.0f, 0.25f, -3.0f }, L"1 0.25 -3" },
        { "2 ints", ov::MatrixT<std::int32_t, 2, 1> { 3, 4 }, L"(3, 4)" },
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOf(c.value), c.text) << c.title;
}

TEST(PropertyValueText, TheCallersStreamSettingsChangeNothing)
{
    std::wostringstream out;
    // Each setting would show if it were used: the float would read 0.00, the bool true and the
    // int +7.
    out << std::fixed << std::setprecision(2) << std::boolalpha << std::showpos;
    lumf::writeValueText(out, 1e-5f);
    out << L'|';
    lumf::writeValueText(out, true);
    out << L'|';
    lumf::writeValueText(out, std::int32_t(7));
    EXPECT_EQ(out.str(), L"1e-05|1|7");
}

TEST(PropertyValueText, ValueWithoutAlternativeThrows)
{
    const LumfPropertyValue value = lumf::test::valuelessValue();
    // Makes sure that the exception below comes from the missing alternative and not from an
    // ordinary value.
    ASSERT_TRUE(value.valueless_by_exception());
    EXPECT_THROW(textOf(value), std::bad_variant_access);
}

TEST(PropertyValue, ArraysAssignAcrossExtents)
{
    // Values of one alternative assign in place; arrays of other extents must
    // take the new extents rather than copy into the old storage.
    LumfPropertyValue small = array2D(1, 2);
    const LumfPropertyValue large = array2D(3, 3);
    small = large;
    EXPECT_EQ(textOf(small), L"[1 2 3][4 5 6][7 8 9]");
    EXPECT_EQ(small, large);

    LumfPropertyValue cube = array3D(2, 2, 2);
    // Assigns from a temporary, which covers moving as well as the copy above, and shrinks from
    // eight elements to three.
    cube = LumfPropertyValue(array3D(1, 1, 3));
    EXPECT_EQ(textOf(cube), L"[[1 2 3]]");
}

TEST(PropertyValue, ShapedArrayKeepsOrReplacesItsElements)
{
    const float four[] = { 1, 2, 3, 4 };
    ShapedFloatArray array({ 2, 2, 1, 1 }, four);
    // Remembered so that the next step can show that a change of shape alone does not reallocate.
    const float* storage = array.data();

    // Same count: the elements stay where they are, and null data keeps them.
    array.setData({ 1, 4, 1, 1 }, nullptr);
    EXPECT_EQ(array.data(), storage);
    EXPECT_EQ(array.shape(), (std::vector<std::size_t> { 1, 4, 1, 1 }));
    EXPECT_EQ(textOf(array), L"[1 2 3 4]");

    // A new count copies from data that may be the array's own.
    array.setData({ 1, 1, 1, 2 }, array.data() + 2);
    // 3 and 4 were read from offset 2 of the array's own elements, so they have to be copied
    // before the old storage is released.
    EXPECT_EQ(textOf(array), L"[3 4]");

    const ShapedFloatArray copy = array;
    EXPECT_EQ(copy, array);
    // A copy has storage of its own, so changing one array cannot alter the other.
    EXPECT_NE(copy.data(), array.data());

    // The product of the extents is 2 to the power of 80, which a 64-bit size would wrap to 0. The
    // overflow has to be noticed and reported as a failed allocation.
    EXPECT_THROW(
        array.setData({ std::size_t(1) << 40, std::size_t(1) << 40 }, nullptr), std::bad_alloc);
    // The failed call must leave both the shape and the elements as they were.
    EXPECT_EQ(textOf(array), L"[3 4]");
}
