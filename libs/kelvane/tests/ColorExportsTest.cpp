/*
 * Exercises the C exports for colour conversion, colour differences, harmonies and dominant image
 * colours. Colours travel as caller-owned arrays of three doubles, and much of the testing
 * concerns what happens to those arrays on bad input: outputs are filled with a marker value
 * beforehand, so that any write after a refusal shows. The conversions also serve as tools for the
 * later tests, which use them to build match targets and expected Lab values.
 */
#include <kelvane/KelvaneC.h>

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace {

using Triple = std::array<double, 3>;

// --- conversions ---------------------------------------------------------------

TEST(ConversionExports, LabLChAndsRGB)
{
    double lch[3] = {};
    const double lab[3] = { 50.0, 3.0, 4.0 };
    ASSERT_EQ(KVConvertLab2LCh(lab, lch), 1);
    // Chroma is the length of (3, 4), which is 5, and the hue is atan2(4, 3) in degrees, 53.13.
    EXPECT_NEAR(lch[0], 50.0, 1e-12);
    EXPECT_NEAR(lch[1], 5.0, 1e-12);
    EXPECT_NEAR(lch[2], 53.130102, 1e-6);
    double back[3] = {};
    ASSERT_EQ(KVConvertLCh2Lab(lch, back), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], lab[c], 1e-9);
    const double neutral[3] = { 50.0, 0.0, 0.0 };
    ASSERT_EQ(KVConvertLab2LCh(neutral, lch), 1);
    // A neutral colour has no hue; the contract is an exact 0, so callers get a stable value
    // instead of rounding noise.
    EXPECT_EQ(lch[1], 0.0);
    EXPECT_EQ(lch[2], 0.0);

    // The sRGB white against the default D50 white: no white is adapted.
    const double white[3] = { 255.0, 255.0, 255.0 };
    double whiteLab[3] = {};
    ASSERT_EQ(KVConvertsRGB2Lab(white, whiteLab), 1);
    // Channels run from 0 to 255. If a white adaptation were added, a* and b* would move to about
    // 0 and this test would fail.
    EXPECT_NEAR(whiteLab[0], 100.0, 0.01);
    EXPECT_NEAR(whiteLab[1], -2.38, 0.01);
    EXPECT_NEAR(whiteLab[2], -19.37, 0.01);
}

TEST(ConversionExports, NullPointersAndRepeatability)
{
    // The 7s are markers: a refused call must leave them in place.
    double out[3] = { 7.0, 7.0, 7.0 };
    EXPECT_EQ(KVConvertsXYZ2Yxy(nullptr, out), 0);
    EXPECT_EQ(out[0], 7.0);
    const double xyz[3] = { 41.24, 21.26, 1.93 };
    EXPECT_EQ(KVConvertsXYZ2Yxy(xyz, nullptr), 0);
    double first[3] = {};
    double second[3] = {};
    ASSERT_EQ(KVConvertsXYZ2Yxy(xyz, first), 1);
    ASSERT_EQ(KVConvertsXYZ2Yxy(xyz, second), 1);
    // Compares bytes, which is stricter than ==: it would even tell 0.0 from -0.0. The same input
    // has to give the same bits on each call.
    EXPECT_EQ(std::memcmp(first, second, sizeof first), 0);
    const double sum = xyz[0] + xyz[1] + xyz[2];
    // The output order is Y, x, y. Here the sum is 64.43, so x = 41.24 / 64.43 = 0.6401 and y =
    // 21.26 / 64.43 = 0.3300.
    EXPECT_NEAR(first[0], 21.26, 1e-9);
    EXPECT_NEAR(first[1], xyz[0] / sum, 1e-9);
    EXPECT_NEAR(first[2], xyz[1] / sum, 1e-9);
    double again[3] = {};
    ASSERT_EQ(KVConvertsYxy2XYZ(first, again), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(again[c], xyz[c], 1e-9);
}

TEST(ConversionExports, Spectra)
{
    // The perfect reflector under D50 is the white of Lab D50.
    const std::vector<double> ones36(36, 1.0);
    double lab[3] = {};
    ASSERT_EQ(KVConvert36BandSpectral2LabD502(ones36.data(), lab), 1);
    EXPECT_NEAR(lab[0], 100.0, 0.05);
    EXPECT_NEAR(lab[1], 0.0, 0.05);
    EXPECT_NEAR(lab[2], 0.0, 0.05);
    // An equal-energy emission has the chromaticity (1/3, 1/3).
    double xyz[3] = {};
    ASSERT_EQ(KVConvert36BandEmissiveSpectral2XYZ(ones36.data(), xyz), 1);
    // Dividing by the sum removes the scale, so the check doesn't depend on how the emissive XYZ
    // is normalised.
    const double sum = xyz[0] + xyz[1] + xyz[2];
    EXPECT_NEAR(xyz[0] / sum, 1.0 / 3.0, 2e-3);
    EXPECT_NEAR(xyz[1] / sum, 1.0 / 3.0, 2e-3);
    // Reads exactly 43 values.
    const std::vector<double> ones43(43, 1.0);
    double rgb[3] = {};
    EXPECT_EQ(KVConvert43Band0To1RangeSpectral2sRGB(ones43.data(), rgb), 1);
    double adobe[3] = {};
    EXPECT_EQ(KVConvert36BandSpectral2AdobeRGB(ones36.data(), adobe), 1);
}

// A conversion that would answer NaN or infinity reports failure and writes
// nothing, whether the input is not finite or its result overflows.
TEST(ConversionExports, NotFiniteInputsAndResultsAreRefused)
{
    using Conversion = int (*)(const double*, double*);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // The input is a vector so that triples and spectra of 36 or 43 bands fit one table. The
    // exports receive no length, so each entry must hold as many values as its function reads.
    struct Case {
        Conversion convert;
        std::vector<double> input;
    };
    const std::vector<double> spectrum36(36, 0.5);
    std::vector<double> nanSpectrum = spectrum36;
    // A single bad band in the middle of the spectrum must be enough for a refusal.
    nanSpectrum[17] = nan;
    std::vector<double> hugeSpectrum = spectrum36;
    // 1e308 is itself finite, so a test of the inputs alone would let it through; it is the result
    // that has to be checked.
    hugeSpectrum[17] = 1e308;
    std::vector<double> infSpectrum43(43, 0.5);
    infSpectrum43[0] = inf;
    // The Yxy entry consists of finite numbers too, but Y / y = 1e308 / 1e-300 is far beyond the
    // largest double, about 1.8e308.
    const Case cases[] = {
        { KVConvertsXYZ2Lab, { nan, 1.0, 1.0 } },
        { KVConvertsXYZ2Yxy, { 1.0, inf, 1.0 } },
        { KVConvertsYxy2XYZ, { 1e308, 0.3, 1e-300 } },
        { KVConvertsXYZ2RGB, { 1.0, 1.0, nan } },
        { KVConvertsRGB2Lab, { nan, 0.0, 0.0 } },
        { KVConvertsRGB2LCh, { 0.0, -inf, 0.0 } },
        { KVConvertLab2sRGB, { 1e308, 0.0, 0.0 } },
        { KVConvertLab2LCh, { 50.0, 1e308, 1e308 } },
        { KVConvertLCh2Lab, { 50.0, nan, 10.0 } },
        { KVConvert36BandSpectral2LabD502, nanSpectrum },
        { KVConvert36BandSpectral2AdobeRGB, hugeSpectrum },
        { KVConvert36BandEmissiveSpectral2LabD502, nanSpectrum },
        { KVConvert36BandEmissiveSpectral2XYZ, hugeSpectrum },
        { KVConvert43Band0To1RangeSpectral2sRGB, infSpectrum43 },
    };
    for (size_t k = 0; k < std::size(cases); ++k) {
        double out[3] = { -7.0, -7.0, -7.0 };
        EXPECT_EQ(cases[k].convert(cases[k].input.data(), out), 0) << "case " << k;
        // A refusal must also leave a reason behind, which the successful call at the end of the
        // test clears again.
        EXPECT_STRNE(KVGetLastErrorText(), "") << "case " << k;
        for (const double v : out)
            EXPECT_EQ(v, -7.0) << "case " << k;
    }
    // A finite colour converts again, and the reason is gone.
    const double lab[3] = { 50.0, 10.0, 10.0 };
    double lch[3] = {};
    EXPECT_EQ(KVConvertLab2LCh(lab, lch), 1);
    EXPECT_STREQ(KVGetLastErrorText(), "");
}

// --- colour differences ----------------------------------------------------------

TEST(DifferenceExports, FormulasAndNullPointers)
{
    const double a[3] = { 50.0, 10.0, 10.0 };
    const double b[3] = { 50.0, 13.0, 14.0 };
    // The colours differ by (0, 3, 4): distance 5, squared 25.
    EXPECT_DOUBLE_EQ(KVCalculateDeltaE(a, b), 5.0);
    EXPECT_DOUBLE_EQ(KVCalculateDistanceSquared(a, b), 25.0);
    // Sharma, Wu and Dalal (2005), pair 31.
    const double s1[3] = { 2.0776, 0.0795, -1.1350 };
    const double s2[3] = { 0.9033, -0.0636, -0.5514 };
    // 5e-5 is half a unit in the fourth decimal, the precision of the published value.
    EXPECT_NEAR(KVCalculateDeltaE2000(s1, s2, 1.0, 1.0, 1.0), 0.9082, 5e-5);
    // CMC and CIE94 weight by the reference.
    const double c[3] = { 60.0, 40.0, 5.0 };
    // The chromas are about 14.1 and 40.3, far enough apart that swapping the reference visibly
    // changes the weights.
    EXPECT_NE(KVCalculateDeltaECMC(a, c, 2.0, 1.0), KVCalculateDeltaECMC(c, a, 2.0, 1.0));
    EXPECT_NE(KVCalculateDeltaE94(a, c, 1.0, 1.0, 1.0), KVCalculateDeltaE94(c, a, 1.0, 1.0, 1.0));
    for (const auto& pair : { std::array<const double*, 2> { nullptr, b },
             std::array<const double*, 2> { a, nullptr } }) {
        // A difference can't be negative, so -1 is unambiguous as the answer for a null on either
        // side.
        EXPECT_EQ(KVCalculateDeltaE(pair[0], pair[1]), -1.0);
        EXPECT_EQ(KVCalculateDeltaECMC(pair[0], pair[1], 2.0, 1.0), -1.0);
        EXPECT_EQ(KVCalculateDeltaE94(pair[0], pair[1], 1.0, 1.0, 1.0), -1.0);
        EXPECT_EQ(KVCalculateDeltaE2000(pair[0], pair[1], 1.0, 1.0, 1.0), -1.0);
        EXPECT_EQ(KVCalculateDistanceSquared(pair[0], pair[1]), -1.0);
    }
}

// Builds a 36-band spectrum that runs in a straight line from low to high, both ends included:
// ramp(0.1, 0.8) rises by 0.7 / 35 = 0.02 per band.
std::vector<double> ramp(double low, double high)
{
    std::vector<double> spectrum(36);
    for (int i = 0; i < 36; ++i)
        spectrum[static_cast<size_t>(i)] = low + (high - low) * i / 35.0;
    return spectrum;
}

// Supplies two candidate spectra, stored one after the other in a flat array of 72 values, and two
// Lab targets with one illuminant and one observer code each. Candidate 0 is bluish and candidate
// 1 reddish; the targets are computed from the reddish one, so the right answer is known to be 1.
class BestMatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::vector<double> reddish = ramp(0.1, 0.8);
        const std::vector<double> bluish = ramp(0.7, 0.2);
        candidates = bluish;
        candidates.insert(candidates.end(), reddish.begin(), reddish.end());
        // Both targets are candidate 1 under D50 for the 2 degree observer.
        double lab[3];
        // A fatal failure in SetUp keeps the test body from running, so no test works with unset
        // targets.
        ASSERT_EQ(KVConvert36BandSpectral2LabD502(reddish.data(), lab), 1);
        targets = { lab[0], lab[1], lab[2], lab[0], lab[1], lab[2] };
    }
    std::vector<double> candidates;
    std::vector<double> targets;
    const int illuminants[2] = { 0, 0 };
    const int observers[2] = { 0, 0 };
};

TEST_F(BestMatch, FindsTheEqualCandidate)
{
    double sorted[2] = {};
    int order[2] = {};
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, observers, 2,
                  candidates.data(), 1.0, 1.0, 1.0, sorted, order),
        1);
    // The distances come back in ascending order, and order holds the candidate number for each of
    // them. The winner is candidate 1, so order reads 1, 0.
    EXPECT_NEAR(sorted[0], 0.0, 1e-3);
    EXPECT_GT(sorted[1], 1.0);
    EXPECT_EQ(order[0], 1);
    EXPECT_EQ(order[1], 0);
    // Both output arrays are optional; the return value alone names the best candidate.
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, observers, 2,
                  candidates.data(), 1.0, 1.0, 1.0, nullptr, nullptr),
        1);
    // Observer 7 on the first target means the 2 degree observer.
    const int unknown[2] = { 7, 0 };
    double sortedUnknown[2] = {};
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, unknown, 2,
                  candidates.data(), 1.0, 1.0, 1.0, sortedUnknown, nullptr),
        1);
    // Exact equality holds only if the unknown code leads to the very same calculation. The losing
    // candidate is compared because its distance is well above 0, where another observer would
    // show.
    EXPECT_EQ(sortedUnknown[1], sorted[1]);
}

TEST_F(BestMatch, OneCandidateAndNothingToMatch)
{
    double sorted[1] = { -5.0 };
    int order[1] = { -5 };
    // Only the bluish candidate is offered. It is a poor match but still wins: no distance limit
    // turns the best candidate into no match.
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, observers, 1,
                  candidates.data(), 1.0, 1.0, 1.0, sorted, order),
        0);
    EXPECT_EQ(order[0], 0);
    EXPECT_GT(sorted[0], 1.0);

    // The calls below break one argument at a time: no targets, a negative number of them, no
    // candidates, null targets, null candidates. Each must answer -1, which is no candidate
    // number, and leave the markers alone.
    int untouched[2] = { -5, -5 };
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 0, illuminants, observers, 2,
                  candidates.data(), 1.0, 1.0, 1.0, nullptr, untouched),
        -1);
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), -1, illuminants, observers, 2,
                  candidates.data(), 1.0, 1.0, 1.0, nullptr, untouched),
        -1);
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, observers, 0,
                  candidates.data(), 1.0, 1.0, 1.0, nullptr, untouched),
        -1);
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(nullptr, 2, illuminants, observers, 2,
                  candidates.data(), 1.0, 1.0, 1.0, nullptr, untouched),
        -1);
    EXPECT_EQ(KVComputeBestMatchUsingDeltaE94(targets.data(), 2, illuminants, observers, 2, nullptr,
                  1.0, 1.0, 1.0, nullptr, untouched),
        -1);
    EXPECT_EQ(untouched[0], -5);
    EXPECT_EQ(untouched[1], -5);
}

// --- harmonies ---------------------------------------------------------------------

TEST(HarmonyExports, MonochromaticLadder)
{
    // The rows follow steps of 33 with results held between 10 and 90. 20 goes up to 53 and 86, 50
    // goes both ways to 17 and 83, and 80 goes down to 14 and 47. 30 would reach 96 and stops at
    // 90; 70 would reach 4 and stops at 10. 33 already goes both ways, and its lower result of 0
    // becomes 10. The darker colour comes first.
    const struct {
        double L, first, second;
    } ladder[] = { { 20, 53, 86 }, { 50, 17, 83 }, { 80, 14, 47 }, { 30, 63, 90 }, { 70, 10, 37 },
        { 33, 10, 66 } };
    for (const auto& step : ladder) {
        const double lab[3] = { step.L, 20.0, -10.0 };
        double first[3] = {};
        double second[3] = {};
        KVHarmonyGetMonochromaticLCh(lab, first, second);
        EXPECT_NEAR(first[0], step.first, 1e-9) << step.L;
        EXPECT_NEAR(second[0], step.second, 1e-9) << step.L;
        // Only lightness changes: the chroma stays at about 22.36 and both results share one hue.
        EXPECT_NEAR(first[1], std::hypot(20.0, 10.0), 1e-9);
        EXPECT_EQ(first[2], second[2]);
        double labFirst[3] = {};
        double labSecond[3] = {};
        EXPECT_EQ(KVHarmonyGetMonochromatic(lab, labFirst, labSecond), 1);
        EXPECT_NEAR(labFirst[0], step.first, 1e-9);
        // Since chroma and hue are kept, the Lab variant must return the original a* and b*.
        EXPECT_NEAR(labSecond[1], 20.0, 1e-9);
        EXPECT_NEAR(labSecond[2], -10.0, 1e-9);
    }
}

TEST(HarmonyExports, HueTurns)
{
    const double lab[3] = { 60.0, 25.0, 30.0 };
    double complement[3] = {};
    double back[3] = {};
    ASSERT_EQ(KVHarmonyGetComplement(lab, complement), 1);
    // Half a turn twice in the hue-linear space is the colour itself, up to
    // the polynomial fits of the hue linearisation and its inverse.
    ASSERT_EQ(KVHarmonyGetComplement(complement, back), 1);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(back[c], lab[c], 0.05);
    // A negative dot product means the a*b* directions are more than 90 degrees apart. Exactly 180
    // can't be asked for, because the half turn is made in the hue-linear space and not in Lab.
    EXPECT_LT(complement[1] * lab[1] + complement[2] * lab[2], 0.0);

    using Harmony = void (*)(const double*, double*, double*);
    // The three harmonies share a signature and the same rules: lightness and chroma are kept, and
    // only the hue turns, by different amounts for the two results.
    for (const Harmony harmony :
        { KVHarmonyGetNearNeighborLCh, KVHarmonyGetFarNeighborLCh, KVHarmonyGetTriadicLCh }) {
        double first[3] = {};
        double second[3] = {};
        harmony(lab, first, second);
        EXPECT_NEAR(first[0], 60.0, 1e-9);
        EXPECT_NEAR(second[1], std::hypot(25.0, 30.0), 1e-9);
        for (const double hue : { first[2], second[2] }) {
            // Hues have to be wrapped after the turn; 360 itself is excluded, so each hue has a
            // single value.
            EXPECT_GE(hue, 0.0);
            EXPECT_LT(hue, 360.0);
        }
        EXPECT_NE(first[2], second[2]);
    }
    // A neutral colour keeps its lightness and no chroma.
    const double grey[3] = { 40.0, 0.0, 0.0 };
    double first[3] = {};
    double second[3] = {};
    KVHarmonyGetTriadicLCh(grey, first, second);
    EXPECT_EQ(first[0], 40.0);
    EXPECT_EQ(first[1], 0.0);
    EXPECT_EQ(second[1], 0.0);
}

TEST(HarmonyExports, NullPointersWriteNothing)
{
    double first[3] = { 7, 7, 7 };
    double second[3] = { 7, 7, 7 };
    const double lab[3] = { 50.0, 10.0, 10.0 };
    EXPECT_EQ(KVHarmonyGetNearNeighbor(nullptr, first, second), 0);
    EXPECT_EQ(KVHarmonyGetMonochromatic(nullptr, first, second), 0);
    EXPECT_EQ(KVHarmonyGetComplement(nullptr, first), 0);
    // The LCh variants return nothing, so the markers are the only evidence that they did not
    // write.
    KVHarmonyGetTriadicLCh(nullptr, first, second);
    KVHarmonyGetComplementLCh(nullptr, first);
    KVHarmonyGetMonochromaticLCh(nullptr, first, second);
    EXPECT_EQ(first[0], 7.0);
    EXPECT_EQ(second[0], 7.0);
    // One null output cancels the whole call: the valid array isn't filled either, so callers
    // never see half a harmony.
    KVHarmonyGetFarNeighborLCh(lab, first, nullptr);
    KVHarmonyGetMonochromaticLCh(lab, nullptr, second);
    EXPECT_EQ(first[0], 7.0);
    EXPECT_EQ(second[0], 7.0);
    EXPECT_EQ(KVHarmonyGetTriadic(lab, first, nullptr), 0);
    EXPECT_EQ(KVHarmonyGetComplement(lab, nullptr), 0);
}

// --- dominant colours of an image ----------------------------------------------

std::vector<unsigned char> argb(const std::vector<Triple>& colours)
{
    // Four bytes per pixel, with an alpha of 255 in front. Channels must lie between 0 and 255,
    // since the cast to a byte can't represent more.
    std::vector<unsigned char> bytes;
    for (const Triple& c : colours)
        bytes.insert(bytes.end(),
            { 255, static_cast<unsigned char>(c[0]), static_cast<unsigned char>(c[1]),
                static_cast<unsigned char>(c[2]) });
    return bytes;
}

// Expected values come from the exported conversion itself, so the image tests judge which colours
// are picked and in what order, not the conversion.
Triple labOf(const Triple& rgb)
{
    Triple lab {};
    KVConvertsRGB2Lab(rgb.data(), lab.data());
    return lab;
}

TEST(ImageExports, SmallAndUniformImages)
{
    const Triple orange { 230, 120, 20 };
    const Triple lab = labOf(orange);
    std::vector<double> out(9, -1.0);
    int count = -1;
    // One pixel can't supply three different colours; the result is filled up by repeating the one
    // found, and the count says 3.
    KVImageExtractLab(argb({ orange }).data(), 1, 1, 3, out.data(), &count);
    EXPECT_EQ(count, 3);
    for (int k = 0; k < 3; ++k)
        for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(out[3 * k + c], lab[c], 1e-9);

    const std::vector<unsigned char> uniform = argb(std::vector<Triple>(35, orange));
    // A request of 0 or less means 10 colours, so the output array needs room for 30 doubles even
    // then.
    for (const int asked : { 0, -5 }) {
        std::vector<double> ten(30, -1.0);
        KVImageExtractLab(uniform.data(), 7, 5, asked, ten.data(), &count);
        EXPECT_EQ(count, 10);
        for (int k = 0; k < 10; ++k)
            EXPECT_NEAR(ten[3 * k], lab[0], 1e-9);
    }
}

TEST(ImageExports, FirstToReachTheMostSamplesComesFirst)
{
    // Columns 3 and 1 are sampled, from the right: blue reaches one sample first.
    const Triple red { 200, 30, 30 };
    const Triple blue { 30, 40, 200 };
    std::vector<double> out(6, 0.0);
    // Each colour has one sample, so the order of arrival decides. The null count pointer shows
    // that the count is optional.
    KVImageExtractLab(argb({ red, red, blue, blue }).data(), 4, 1, 2, out.data(), nullptr);
    EXPECT_NEAR(out[0], labOf(blue)[0], 1e-9);
    EXPECT_NEAR(out[3], labOf(red)[0], 1e-9);
}

TEST(ImageExports, ByteOrdersAgree)
{
    std::vector<unsigned char> argbPixels;
    std::vector<unsigned char> bgraPixels;
    for (int i = 0; i < 24 * 16; ++i) {
        // The casts wrap modulo 256, which spreads the colours: i = 7 gives a red of 259 - 256 =
        // 3, and i = 52 a blue of -5 + 256 = 251.
        const unsigned char r = static_cast<unsigned char>(i * 37);
        const unsigned char g = static_cast<unsigned char>(i * 11 + 50);
        const unsigned char b = static_cast<unsigned char>(255 - i * 5);
        // Alpha is 0 in both layouts, yet five colours are expected, so transparent pixels must
        // not be skipped.
        argbPixels.insert(argbPixels.end(), { 0, r, g, b });
        bgraPixels.insert(bgraPixels.end(), { b, g, r, 0 });
    }
    std::vector<double> fromArgb(15), fromBgra(15);
    int argbCount = 0;
    int bgraCount = 0;
    KVImageExtractLab(argbPixels.data(), 24, 16, 5, fromArgb.data(), &argbCount);
    KVImageExtractLabFromBGRA(bgraPixels.data(), 24, 16, 5, fromBgra.data(), &bgraCount);
    EXPECT_EQ(argbCount, 5);
    EXPECT_EQ(bgraCount, 5);
    // The comparison is exact, covering both values and order: the byte layout may affect only how
    // a pixel is read.
    EXPECT_EQ(fromArgb, fromBgra);
}

TEST(ImageExports, EmptyAndNullInputs)
{
    // An image without pixels has no colour: a count of 0 and nothing
    // written, also for sizes whose loop bounds would overflow.
    const std::vector<unsigned char> one(4, 200);
    const int shapes[][2] = { { 0, 0 }, { 0, 4 }, { 4, 0 }, { -3, -3 }, { INT_MIN, 1 },
        { 1, INT_MIN }, { INT_MIN, INT_MIN } };
    for (const auto& shape : shapes) {
        // The buffer holds a single pixel, so a wrong size must be refused before any pixel is
        // read. A null image has to give the same reason, which means the size is judged before
        // the pointer.
        for (const unsigned char* image :
            { static_cast<const unsigned char*>(nullptr), one.data() }) {
            std::vector<double> out(9, -1.0);
            int count = -1;
            KVImageExtractLab(image, shape[0], shape[1], 3, out.data(), &count);
            EXPECT_EQ(count, 0) << shape[0] << " x " << shape[1];
            EXPECT_STREQ(KVGetLastErrorText(), "the image has no pixels");
            for (const double v : out)
                EXPECT_EQ(v, -1.0);
        }
    }

    int count = -1;
    std::vector<double> untouched(6, -1.0);
    // Here the size is valid and the image is null: the count becomes 0 and the output keeps its
    // markers.
    KVImageExtractLab(nullptr, 4, 4, 2, untouched.data(), &count);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(untouched[0], -1.0);
    const std::vector<unsigned char> pixels(64, 100);
    // With nowhere to write colours, the count is 0 and not the number that could have been found.
    KVImageExtractLabFromBGRA(pixels.data(), 4, 4, 2, nullptr, &count);
    EXPECT_EQ(count, 0);
    // With both outputs null there is nothing to compare; the test passes if the call returns.
    KVImageExtractLab(pixels.data(), 4, 4, 2, nullptr, nullptr);
}

} // namespace
