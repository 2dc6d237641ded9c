/*
 * Checks the CIE colour spaces, the direct converters between Lab and LCh, and the descending
 * comparison for qsort. Most tests send XYZ through a step and compare with known values, or
 * return it and compare with the start. The two conversion helpers fill their output with a marker
 * first, so a component that a step fails to write is noticed. White, black, neutral and negative
 * values get tests of their own because divisions, hue angles and clamping behave differently
 * there.
 */
#include <kelvane/Core/Common/ColorTransform/CIEColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/ColorTransform/LabLchConverters.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>

namespace kelvane {
namespace {

using Triple = std::array<double, 3>;

const ColorSpaceStruct d50Space; // the default descriptor's white is D50, 2 degree
// Has to equal the white of d50Space, since the tests expect exactly this colour to reach
// lightness 100.
const Triple d50White = { 0.96422, 1.0, 0.82521 };

Triple fromXYZShowingUnwritten(const cColorSpace& space, const Triple& xyz)
{
    // With -7 in place, a component left unwritten cannot pass for a correct 0.
    Triple out { -7, -7, -7 };
    space.fromXYZ(xyz.data(), out.data());
    return out;
}

Triple toXYZShowingUnwritten(const cColorSpace& space, const Triple& values)
{
    Triple out { -7, -7, -7 };
    space.toXYZ(values.data(), out.data());
    return out;
}

void expectTripleNear(
    const Triple& actual, const Triple& expected, double tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << what << " component " << i;
}

// The allowance shrinks with the expected value: 1e-12 on a component of 0.001 permits only 1e-15.
// An expected 0 has to be met exactly.
void expectRelativelyNear(
    const Triple& actual, const Triple& expected, double tolerance, const char* what)
{
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance * std::fabs(expected[i]))
            << what << " component " << i;
}

TEST(CIEColorSpaces, TheWhiteIsLightnessOneHundredWithoutChroma)
{
    expectTripleNear(
        fromXYZShowingUnwritten(cColorSpaceLab(d50Space), d50White), { 100, 0, 0 }, 1e-12, "Lab");
    expectTripleNear(
        fromXYZShowingUnwritten(cColorSpaceLuv(d50Space), d50White), { 100, 0, 0 }, 1e-12, "Luv");
    const Triple lch = fromXYZShowingUnwritten(cColorSpaceLch(d50Space), d50White);
    EXPECT_NEAR(lch[0], 100, 1e-12);
    EXPECT_NEAR(lch[1], 0, 1e-12);
    // Only the lightness is compared, because the u' and v' of a white are chromaticity
    // coordinates and not 0.
    EXPECT_NEAR(fromXYZShowingUnwritten(cColorSpaceLupvp(d50Space), d50White)[0], 100, 1e-12);
}

// All three ratios to the white lie above the knee. The smallest is Z, 0.0193 / 0.82521 = 0.0234,
// so this covers the cube root branch alone.
TEST(CIEColorSpaces, LabOfAKnownColourUnderD50)
{
    // Little CMS's cmsXYZ2Lab gives the same above the 0.008856 knee.
    expectTripleNear(fromXYZShowingUnwritten(cColorSpaceLab(d50Space), { 0.4124, 0.2126, 0.0193 }),
        { 53.2329, 78.3014, 62.1717 }, 1e-4, "Lab");
}

TEST(CIEColorSpaces, BlackIsLightnessZeroAndBack)
{
    const cColorSpaceLab lab(d50Space);
    const Triple black = fromXYZShowingUnwritten(lab, { 0, 0, 0 });
    // Black falls on the linear branch below the knee, whose offset must cancel exactly to give 0.
    EXPECT_EQ(black[0], 0.0);
    const Triple xyz = toXYZShowingUnwritten(lab, { 0, 0, 0 });
    EXPECT_EQ(xyz, (Triple { 0, 0, 0 }));
}

TEST(CIEColorSpaces, LchClampsNegativeXyzAndLabKeepsIt)
{
    // Lightness 10 with a strong blue-yellow component takes Z below 0.
    const Triple labValues = { 10, 0, 100 };
    // Lightness 10 gives fy = 26 / 116 = 0.224, and b = 100 takes 0.5 off it for Z. The result of
    // -0.276 becomes a negative Z.
    const Triple fromLab = toXYZShowingUnwritten(cColorSpaceLab(d50Space), labValues);
    EXPECT_LT(fromLab[2], 0.0);

    Triple lchValues;
    // Expresses the same colour as LCh, so the two steps differ only in how they treat the
    // negative Z.
    labToLch(labValues.data(), lchValues.data());
    const Triple fromLch = toXYZShowingUnwritten(cColorSpaceLch(d50Space), lchValues);
    EXPECT_EQ(fromLch[2], 0.0);
    // Y is positive, and clamping Z must not disturb it.
    EXPECT_NEAR(fromLch[1], fromLab[1], 1e-12);
}

TEST(CIEColorSpaces, HueConventionsOfTheTripleOperations)
{
    Triple lch;
    const Triple down = { 50, 0, -1 };
    labToLch(down.data(), lch.data());
    // Hue is counted upwards from 0, so a colour straight down the b axis is at 270 and not at
    // -90.
    EXPECT_EQ(lch[2], 270.0);

    struct Case {
        double hue;
        Triple lab;
    };
    // Chroma 10 at 200 degrees is about a = -9.397 and b = -3.420. The hues -160 and 560 are the
    // same direction, one full turn away on either side, just as 450 is the same as 90.
    const double c200 = std::cos(200.0 * M_PI / 180.0) * 10.0;
    const double s200 = std::sin(200.0 * M_PI / 180.0) * 10.0;
    const Case cases[] = {
        { 90.0, { 50, 0, 10 } },
        { 270.0, { 50, 0, -10 } },
        { 0.0, { 50, 10, 0 } },
        { 450.0, { 50, 0, 10 } },
        { 200.0, { 50, c200, s200 } },
        { -160.0, { 50, c200, s200 } },
        { 560.0, { 50, c200, s200 } },
    };
    for (const Case& c : cases) {
        const Triple in = { 50, 10, c.hue };
        Triple lab;
        lchToLab(in.data(), lab.data());
        expectTripleNear(lab, c.lab, 1e-12, "lchToLab");
        // In floating point the cosine of 90 degrees is about 6e-17, which would leave a tiny a.
        // The exact check requires lchToLab to give a true zero at these two hues.
        if (c.hue == 90.0 || c.hue == 270.0) {
            EXPECT_EQ(lab[1], 0.0);
        }
    }
}

TEST(CIEColorSpaces, StepsReturnWhatTheyWereGiven)
{
    // The tolerance is relative and belongs to the step, since one of them uses a less precise
    // constant.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<cColorSpace>()> make;
        double tolerance;
    };
    const Case cases[] = {
        { "Lab", [] { return std::make_unique<cColorSpaceLab>(d50Space); }, 1e-12 },
        { "LCh", [] { return std::make_unique<cColorSpaceLch>(d50Space); }, 1e-12 },
        // the rotation by 16 degrees is held to 11 digits
        { "DIN99", [] { return std::make_unique<cColorSpaceLab99>(d50Space); }, 1e-10 },
        { "Luv", [] { return std::make_unique<cColorSpaceLuv>(d50Space); }, 1e-12 },
        { "Yu'v'", [] { return std::make_unique<cColorSpaceYupvp>(); }, 1e-12 },
        { "Lu'v'", [] { return std::make_unique<cColorSpaceLupvp>(d50Space); }, 1e-12 },
    };
    const Triple colours[] = {
        { 0.4124, 0.2126, 0.0193 }, { 0.2, 0.3, 0.6 }, { 0.001, 0.002, 0.003 }, // below the knee
        { 0.48211, 0.5, 0.412605 }, // a neutral grey
    };
    for (const Case& c : cases) {
        const auto space = c.make();
        for (const Triple& xyz : colours) {
            const Triple values = fromXYZShowingUnwritten(*space, xyz);
            // The round trip is checked against the original XYZ, so an error in either direction
            // shows.
            expectRelativelyNear(toXYZShowingUnwritten(*space, values), xyz, c.tolerance, c.name);
            // A chain may convert in place.
            Triple inPlace = xyz;
            // Using one array for input and output works only if a step has read what it needs
            // before overwriting it. Exact equality with the result from separate arrays proves
            // that.
            space->fromXYZ(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, values) << c.name;
            space->toXYZ(inPlace.data(), inPlace.data());
            EXPECT_EQ(inPlace, toXYZShowingUnwritten(*space, values)) << c.name;
        }
    }
}

TEST(CIEColorSpaces, NeutralAndBlackColoursGiveNoNaN)
{
    // Exactly half of the D50 white in each component, and therefore neutral.
    const Triple grey = { 0.48211, 0.5, 0.412605 };
    const Triple din99Grey = fromXYZShowingUnwritten(cColorSpaceLab99(d50Space), grey);
    // Zero chroma has no direction, so scaling by a ratio of chromas would be 0 / 0; both
    // components must come out as exact zeros.
    EXPECT_EQ(din99Grey[1], 0.0);
    EXPECT_EQ(din99Grey[2], 0.0);
    EXPECT_NEAR(toXYZShowingUnwritten(cColorSpaceLab99(d50Space), din99Grey)[1], 0.5, 1e-12);

    const Triple black = { 0, 0, 0 };
    const cColorSpaceLuv luv(d50Space);
    const cColorSpaceYupvp yupvp;
    const cColorSpaceLupvp lupvp(d50Space);
    // The casts give the list one element type, which cannot be deduced from three different
    // pointer types.
    for (const cColorSpace* space : { static_cast<const cColorSpace*>(&luv),
             static_cast<const cColorSpace*>(&yupvp), static_cast<const cColorSpace*>(&lupvp) }) {
        // For black the u' and v' formulas divide 0 by 0. NaN is unequal to everything, so the
        // exact comparison would fail if one got through.
        EXPECT_EQ(fromXYZShowingUnwritten(*space, black), black);
        EXPECT_EQ(toXYZShowingUnwritten(*space, black), black);
    }
}

TEST(CIEColorSpaces, IptOfAD65LikeWhiteIsNeutral)
{
    const cColorSpaceIPT ipt;
    const Triple white = fromXYZShowingUnwritten(ipt, { 0.9505, 1.0, 1.089 });
    // The white used here has only four digits, so neutrality is tested to within half a unit.
    EXPECT_NEAR(white[0], 100.0, 0.5);
    EXPECT_NEAR(white[1], 0.0, 0.5);
    EXPECT_NEAR(white[2], 0.0, 0.5);
    // Pins the sign convention of the second component, which a round trip alone would not reveal.
    EXPECT_LT(fromXYZShowingUnwritten(ipt, { 0.4124, 0.2126, 0.0193 })[1],
        0.0); // reddish: stored P negative
}

TEST(CIEColorSpaces, LuxCarriesTheLuminanceAlone)
{
    const cColorSpaceLux lux;
    Triple xyz;
    // The lux side of this step is a single double: toXYZ reads just one and copies it to X, Y and
    // Z, and fromXYZ writes just one, the Y of its input.
    const double half = 0.5;
    lux.toXYZ(&half, xyz.data());
    EXPECT_EQ(xyz, (Triple { 0.5, 0.5, 0.5 }));
    const Triple colour = { 0.3, 0.7, 0.2 };
    double luminance = 0;
    lux.fromXYZ(colour.data(), &luminance);
    EXPECT_EQ(luminance, 0.7);
}

TEST(CIEColorSpaces, DirectConvertersAndTheEmptyOperation)
{
    const Triple lab = { 50, 3, 4 };
    Triple lch { 0, 0, 0 };
    cColorSpaceLabtoLch().convert(lab.data(), lch.data());
    // a = 3 and b = 4 give a chroma of 5.
    EXPECT_NEAR(lch[1], 5.0, 1e-12);
    Triple back { 0, 0, 0 };
    cColorSpaceLchtoLab().convert(lch.data(), back.data());
    expectTripleNear(back, lab, 1e-12, "Lch to Lab");
    // The hue-linear converters are expected to do the same arithmetic, so they are held to the
    // results of the plain pair.
    cColorSpaceLHLabtoLHLch().convert(lab.data(), back.data());
    expectTripleNear(back, lch, 1e-12, "hue-linear Lab to LCh");
    cColorSpaceLHLchtoLHLab().convert(lch.data(), back.data());
    expectTripleNear(back, lab, 1e-12, "hue-linear LCh to Lab");

    Triple untouched { -7, -7, -7 };
    // A colour space has no direct conversion and a direct converter has no path to XYZ. Both
    // calls must do nothing, so the markers survive.
    cColorSpaceLab(d50Space).convert(lab.data(), untouched.data());
    cColorSpaceLabtoLch().toXYZ(lab.data(), untouched.data());
    EXPECT_EQ(untouched, (Triple { -7, -7, -7 }));
}

TEST(CIEColorSpaces, CompareDescendingSortsLargestFirst)
{
    double values[] = { 2.0, -1.0, 7.5, 2.0, 0.0 };
    // qsort puts first the element for which the comparison is negative, so the function has to
    // return a negative number when its first argument is larger.
    std::qsort(values, 5, sizeof(double), compareDescending);
    EXPECT_EQ(values[0], 7.5);
    EXPECT_EQ(values[4], -1.0);
    const double one = 1.0;
    const double nan = NAN;
    EXPECT_EQ(compareDescending(&one, &one), 0);
    EXPECT_EQ(compareDescending(&one, &nan), -1);
    EXPECT_EQ(compareDescending(&nan, &one), -1);
}

} // namespace
} // namespace kelvane
