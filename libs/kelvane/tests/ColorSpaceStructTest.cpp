/*
 * Pins down the ColorSpaceStruct descriptor, the base type lookups of the compound codes and the
 * comparison in SpectralDefinition. Two helpers build descriptors through setType; the tests then
 * write public fields directly and read the effect back through getters and the comparison
 * methods. Tables of cases run in loops that stream the type code into the failure message.
 * Doubles are compared exactly, so a changed digit in a default or preset fails here.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// A refused code is reported but does not end the test, since the fatal ASSERT form cannot be used
// in a function that returns a value.
ColorSpaceStruct descriptorOfType(int type)
{
    ColorSpaceStruct descriptor;
    EXPECT_TRUE(descriptor.setType(type)) << type;
    return descriptor;
}

// Type 2 takes its element count from these three fields: 380 to 730 by 10 gives 350 / 10 + 1 =
// 36. They are written unchecked, so a test can also build reversed or stepless ranges.
ColorSpaceStruct spectral(double start, double end, double step)
{
    ColorSpaceStruct descriptor = descriptorOfType(2);
    descriptor.spectStart = start;
    descriptor.spectEnd = end;
    descriptor.spectStep = step;
    return descriptor;
}

TEST(ColorSpaceStruct, DefaultIsAnUnsetSpaceUnderD50)
{
    const ColorSpaceStruct descriptor;
    EXPECT_EQ(descriptor.getType(), 0);
    EXPECT_EQ(descriptor.getNumberOfDataElements(), 0);
    EXPECT_EQ(descriptor.m_whitePoint[0], 0.96422);
    EXPECT_EQ(descriptor.m_whitePoint[1], 1.0);
    EXPECT_EQ(descriptor.m_whitePoint[2], 0.82521);
    EXPECT_FALSE(descriptor.m_useIlluminant);
    EXPECT_EQ(descriptor.m_illuminant.m_kind, 0);
    EXPECT_EQ(descriptor.m_spectralMethod, 4);
    EXPECT_EQ(descriptor.m_brightnessCount, 6);
    EXPECT_FALSE(descriptor.m_emissive);
    EXPECT_TRUE(descriptor.hasDefaultRanges());

    ColorSpaceStruct preset0;
    // Spoiling the six values first means the match below can only come from preset 0 writing back
    // those that isEqual compares, m_la among them.
    preset0.m_yb = preset0.m_la = preset0.m_c = preset0.m_nc = preset0.m_fll = preset0.m_f = -1.0;
    preset0.setViewingConditions(0);
    EXPECT_TRUE(descriptor.isEqual(&preset0));
    EXPECT_EQ(descriptor.m_la, 300.0);
    EXPECT_EQ(descriptor.m_c, 0.69);
    EXPECT_TRUE(descriptor.isEqual(&descriptor));
    EXPECT_FALSE(descriptor.isEqual(nullptr));
}

TEST(ColorSpaceStruct, ElementCountsFollowTheTypeTable)
{
    struct Case {
        ColorSpaceStruct descriptor;
        int elements;
    };
    // Both ends of a spectral range are bands, so 400 to 400 counts 1. The reversed range must
    // give 0, where the bare formula would give -29.
    const Case cases[] = {
        { spectral(380, 730, 10), 36 },
        { spectral(360, 780, 10), 43 },
        { spectral(400, 400, 10), 1 },
        { spectral(400, 700, 0), 0 }, // no step: no bands, not a wild count
        { spectral(700, 400, 10), 0 },
        { descriptorOfType(1), 4 },
        { descriptorOfType(3), 3 },
        { descriptorOfType(11), 2 },
        { descriptorOfType(12), 0 },
        { descriptorOfType(32), 1 },
        { descriptorOfType(57), 1 },
        { descriptorOfType(60), 3 },
        { descriptorOfType(61), 4 },
        { descriptorOfType(73), 16 },
        { descriptorOfType(79), 4 },
        { descriptorOfType(82), 6 },
        { descriptorOfType(92), 16 },
        { descriptorOfType(93), 0 },
        { descriptorOfType(95), 1 },
        { descriptorOfType(99), 3 },
        { descriptorOfType(102), 0 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.descriptor.getNumberOfDataElements(), c.elements) << c.descriptor.m_type;
}

TEST(ColorSpaceStruct, DefaultRangesFollowTheTypeTable)
{
    struct Case {
        int type;
        int dim;
        double min;
        double max;
    };
    // Limits belong to single elements: type 34 has 0 to 100 on element 0 but -300 to 300 on
    // element 1. 181.01933598376 is 128 times the square root of 2, the chroma at a = b = 128. Row
    // { 3, 3 } asks past the three elements of type 3 and gets 0 to 255 rather than a failure.
    const Case cases[] = {
        { 3, 0, 0.0, 100.0 },
        { 3, 1, -128.0, 128.0 },
        { 3, 3, 0.0, 255.0 },
        { 4, 1, 0.0, 181.01933598376 },
        { 4, 2, 0.0, 360.0 },
        { 17, 2, -128.0, 128.0 },
        { 26, 1, 0.0, 181.01933598376 },
        { 29, 1, 0.0, 255.0 },
        { 30, 2, 0.0, 255.0 },
        { 33, 1, 0.0, 128.0 },
        { 34, 1, -300.0, 300.0 },
        { 34, 0, 0.0, 100.0 },
        { 8, 1, 0.0, 1.0 },
        { 56, 1, -128.0, 128.0 },
    };
    for (const Case& c : cases) {
        const ColorSpaceStruct descriptor = descriptorOfType(c.type);
        EXPECT_EQ(descriptor.getMin(c.dim), c.min) << c.type << " element " << c.dim;
        EXPECT_EQ(descriptor.getMax(c.dim), c.max) << c.type << " element " << c.dim;
    }
}

TEST(ColorSpaceStruct, SetMaxCreatesTheRangeFromTheDefaults)
{
    ColorSpaceStruct xyz = descriptorOfType(8);
    // The first setMax has to store limits for all elements, filled from the type's defaults,
    // before it changes one; otherwise elements 1 and 2 would not still read 1.0.
    xyz.setMax(0, 100.0);
    EXPECT_EQ(xyz.getMax(0), 100.0);
    EXPECT_EQ(xyz.getMax(1), 1.0);
    EXPECT_EQ(xyz.getMax(2), 1.0);
    EXPECT_EQ(xyz.getMax(3), 0.0); // outside the stored array
    EXPECT_FALSE(xyz.hasDefaultRanges());

    const ColorSpaceStruct copy(xyz);
    EXPECT_EQ(copy.getMax(0), 100.0);
    EXPECT_TRUE(copy.isEqual(&xyz));

    // Setting a type drops the stored limits, so element 0 falls from 100.0 back to its default of
    // 1.0.
    EXPECT_TRUE(xyz.setType(kSpaceXYZ));
    EXPECT_TRUE(xyz.hasDefaultRanges());
    EXPECT_EQ(xyz.getMax(0), 1.0);
}

TEST(ColorSpaceStruct, SetMaxOutsideTheElementsFailsItsCheck)
{
    ColorSpaceStruct lab = descriptorOfType(3);
    // The expected strings are the source text of the failed conditions, so rewording a check,
    // even its spacing, breaks this test. Both calls must stop before they create stored limits,
    // which the last expectation confirms.
    EXPECT_EQ(test::failedCheckOf([&] { lab.setMax(3, 1.0); }), "dimNum<getNumberOfDataElements()");
    EXPECT_EQ(test::failedCheckOf([&] { lab.setMax(-1, 1.0); }), "dimNum >= 0");
    EXPECT_TRUE(lab.hasDefaultRanges());
}

TEST(ColorSpaceStruct, PlainDescriptorsRefuseTheCompoundCodes)
{
    ColorSpaceStruct descriptor = descriptorOfType(3);
    // A refusal has to leave the old type in place, hence the second expectation. 34 and 55 below
    // are the neighbours of the refused codes on either side.
    for (const int code : { 35, 40, 43, 44, 50, 53, 54 }) {
        EXPECT_FALSE(descriptor.setType(code)) << code;
        EXPECT_EQ(descriptor.getType(), 3) << code;
    }
    for (const int code : { 34, 55, 93 })
        EXPECT_TRUE(descriptor.setType(code)) << code;
}

// Three degrees of comparison: m_emissive does not count in isEqual, limits count in isEqual but
// not in isSameDescription, and viewing values such as m_la count in both.
TEST(ColorSpaceStruct, EmissivenessTakesNoPartAndRangesOnlyInIsEqual)
{
    ColorSpaceStruct a = descriptorOfType(3);
    ColorSpaceStruct b = a;
    b.m_emissive = true;
    EXPECT_TRUE(a.isEqual(&b));

    b.m_emissive = false;
    b.setMax(0, 50.0);
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_TRUE(a.isSameDescription(b));

    b = a;
    b.m_la = 200.0;
    EXPECT_FALSE(a.isEqual(&b));
    EXPECT_FALSE(a.isSameDescription(b));
}

TEST(ColorSpaceStruct, TheIlluminantsWhiteDecidesWhenItIsUsed)
{
    ColorSpaceStruct a = descriptorOfType(3);
    a.m_useIlluminant = true;
    a.m_illuminant.m_kind = 1;
    a.m_illuminant.m_temperature = 5003.0;
    a.m_illuminant.m_whitePoint[0] = 0.9;
    ColorSpaceStruct b = a;
    b.m_whitePoint[0] = 0.5; // not used: the illuminant decides
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_TRUE(a.hasSameWhite(b));
    EXPECT_EQ(a.getWhitePoint()[0], 0.9);

    // The flag is now off in b only. Called on a, isEqual still holds, while isSameDescription
    // tells the two apart.
    b.m_useIlluminant = false;
    EXPECT_TRUE(a.isEqual(&b));
    EXPECT_FALSE(a.isSameDescription(b));

    b.m_useIlluminant = true;
    b.m_illuminant.m_temperature = 6504.0;
    EXPECT_FALSE(a.isEqual(&b));
}

TEST(ColorSpaceStruct, BrightnessTablesHoldAtMostEightEntries)
{
    ColorSpaceStruct wide = descriptorOfType(55);
    // The count is a public field and can exceed the table's 8 entries; copying clamps 12 to 8.
    wide.m_brightnessCount = 12;
    const ColorSpaceStruct copy(wide);
    EXPECT_EQ(copy.m_brightnessCount, 8);

    // Equal counts above 8 compare the 8 entries there are.
    ColorSpaceStruct other = wide;
    // The copy above was clamped to 8, so 12 is written again to give both sides the same count.
    other.m_brightnessCount = 12;
    EXPECT_TRUE(wide.isEqual(&other));
    // Index 7 is the last entry, so this shows that the comparison reaches the end of the table.
    other.m_brightnessFactor[7] = 0.5;
    EXPECT_FALSE(wide.isEqual(&other));
}

TEST(ColorSpaceStruct, ViewingPresetsSetTheSixValues)
{
    ColorSpaceStruct descriptor;
    // The presets are applied in turn to one descriptor, so each must overwrite what the last one
    // left: m_c goes from 0.59 to 0.525.
    descriptor.setViewingConditions(4);
    EXPECT_EQ(descriptor.m_yb, 20.0);
    EXPECT_EQ(descriptor.m_la, 18.0);
    EXPECT_EQ(descriptor.m_c, 0.59);
    EXPECT_EQ(descriptor.m_nc, 0.95);
    EXPECT_EQ(descriptor.m_fll, 1.0);
    EXPECT_EQ(descriptor.m_f, 0.9);
    descriptor.setViewingConditions(5);
    EXPECT_EQ(descriptor.m_yb, 0.01);
    EXPECT_EQ(descriptor.m_c, 0.525);
    descriptor.setViewingConditions(7);
    EXPECT_EQ(descriptor.m_yb, 0.01);
}

TEST(ColorSpaceStruct, CloneAndBaseSpaceCopyTheWholeDescriptor)
{
    ColorSpaceStruct lch = descriptorOfType(4);
    lch.m_observer = 1;
    lch.setMax(1, 150.0);
    const auto clone = lch.clone();
    // Fatal, because the next line dereferences the clone; a null clone also fails the cast and
    // stops here.
    ASSERT_NE(dynamic_cast<const ColorSpaceStruct*>(clone.get()), nullptr);
    EXPECT_TRUE(clone->isEqual(&lch));

    ColorSpaceStruct base;
    EXPECT_TRUE(lch.getBaseSpace(base, 1).isEqual(&lch));
    const ColorSpaceStruct defaults;
    EXPECT_TRUE(lch.getSpectralSpace(base).isEqual(&defaults));
    // A plain descriptor shares no model, not even with itself.
    EXPECT_FALSE(lch.sharesModelWith(lch));
    EXPECT_EQ(lch.getNumberOfIlluminants(), 1);
}

TEST(ColorSpaceStruct, BaseTypesOfTheCompoundCodes)
{
    struct Case {
        int code;
        int base;
        int second;
    };
    // 0 means that there is no such base: 52 has only a second one, and the plain code 3 has
    // neither.
    const Case cases[] = {
        { 35, 3, 0 },
        { 40, 14, 0 },
        { 43, 29, 0 },
        { 44, 3, 3 },
        { 49, 14, 3 },
        { 52, 0, 27 },
        { 53, 29, 3 },
        { 3, 0, 0 },
    };
    for (const Case& c : cases) {
        EXPECT_EQ(getBaseType(c.code), c.base) << c.code;
        EXPECT_EQ(getSecondBaseType(c.code), c.second) << c.code;
    }
}

TEST(SpectralDefinition, EqualsComparesEverythingButTheWhite)
{
    SpectralDefinition a;
    EXPECT_EQ(a.m_whitePoint[1], 1.0);
    EXPECT_EQ(a.m_observerAge, 32.0);
    a.m_kind = 19;
    a.m_start = 380;
    a.m_end = 400;
    a.m_step = 10;
    a.m_count = 3;
    a.m_values = { 1, 2, 3 };
    SpectralDefinition b = a;
    b.m_whitePoint[0] = 0.5;
    EXPECT_TRUE(a.equals(b));

    b.m_values[2] = 4;
    EXPECT_FALSE(a.equals(b));
    // m_count stays 3 here, so a comparison that relied on it alone would read past the emptied
    // vector.
    b.m_values.clear(); // one without values compares by its fields only
    EXPECT_TRUE(a.equals(b));
    b.m_observer = 1;
    EXPECT_FALSE(a.equals(b));
}

} // namespace
} // namespace kelvane
