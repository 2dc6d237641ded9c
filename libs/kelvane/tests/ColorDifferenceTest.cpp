/*
 * Checks the CIE 1976, CIE 1994, CMC and CIEDE2000 colour differences against published or
 * hand-derived numbers, first on single Lab triples and then on whole collections. The collection
 * tests rely on the pairwise results: they check how items are matched up, how means are formed
 * and what comes back when a colour space is absent or the item counts don't fit. Argument order
 * matters throughout, since CIE 1994 in mode 0 and CMC take their weights from the first colour.
 */
#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Core/Common/ColorDifference/DeltaE.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvane {
namespace {

// One row of test data: two Lab colours and their difference, rounded to four decimals and valid
// for unit weights.
struct PublishedPair {
    double lab1[3];
    double lab2[3];
    double deltaE;
};

// The CIEDE2000 test data of Sharma, Wu and Dalal (2005), table 1.
const PublishedPair sharmaPairs[] = {
    { { 50.0000, 2.6772, -79.7751 }, { 50.0000, 0.0000, -82.7485 }, 2.0425 },
    { { 50.0000, 3.1571, -77.2803 }, { 50.0000, 0.0000, -82.7485 }, 2.8615 },
    { { 50.0000, 2.8361, -74.0200 }, { 50.0000, 0.0000, -82.7485 }, 3.4412 },
    { { 50.0000, -1.3802, -84.2814 }, { 50.0000, 0.0000, -82.7485 }, 1.0000 },
    { { 50.0000, -1.1848, -84.8006 }, { 50.0000, 0.0000, -82.7485 }, 1.0000 },
    { { 50.0000, -0.9009, -85.5211 }, { 50.0000, 0.0000, -82.7485 }, 1.0000 },
    { { 50.0000, 0.0000, 0.0000 }, { 50.0000, -1.0000, 2.0000 }, 2.3669 },
    { { 50.0000, -1.0000, 2.0000 }, { 50.0000, 0.0000, 0.0000 }, 2.3669 },
    { { 50.0000, 2.4900, -0.0010 }, { 50.0000, -2.4900, 0.0009 }, 7.1792 },
    { { 50.0000, 2.4900, -0.0010 }, { 50.0000, -2.4900, 0.0010 }, 7.1792 },
    { { 50.0000, 2.4900, -0.0010 }, { 50.0000, -2.4900, 0.0011 }, 7.2195 },
    { { 50.0000, 2.4900, -0.0010 }, { 50.0000, -2.4900, 0.0012 }, 7.2195 },
    { { 50.0000, -0.0010, 2.4900 }, { 50.0000, 0.0009, -2.4900 }, 4.8045 },
    { { 50.0000, -0.0010, 2.4900 }, { 50.0000, 0.0010, -2.4900 }, 4.8045 },
    { { 50.0000, -0.0010, 2.4900 }, { 50.0000, 0.0011, -2.4900 }, 4.7461 },
    { { 50.0000, 2.5000, 0.0000 }, { 50.0000, 0.0000, -2.5000 }, 4.3065 },
    { { 50.0000, 2.5000, 0.0000 }, { 73.0000, 25.0000, -18.0000 }, 27.1492 },
    { { 50.0000, 2.5000, 0.0000 }, { 61.0000, -5.0000, 29.0000 }, 22.8977 },
    { { 50.0000, 2.5000, 0.0000 }, { 56.0000, -27.0000, -3.0000 }, 31.9030 },
    { { 50.0000, 2.5000, 0.0000 }, { 58.0000, 24.0000, 15.0000 }, 19.4535 },
    { { 50.0000, 2.5000, 0.0000 }, { 50.0000, 3.1736, 0.5854 }, 1.0000 },
    { { 50.0000, 2.5000, 0.0000 }, { 50.0000, 3.2972, 0.0000 }, 1.0000 },
    { { 50.0000, 2.5000, 0.0000 }, { 50.0000, 1.8634, 0.5757 }, 1.0000 },
    { { 50.0000, 2.5000, 0.0000 }, { 50.0000, 3.2592, 0.3350 }, 1.0000 },
    { { 60.2574, -34.0099, 36.2677 }, { 60.4626, -34.1751, 39.4387 }, 1.2644 },
    { { 63.0109, -31.0961, -5.8663 }, { 62.8187, -29.7946, -4.0864 }, 1.2630 },
    { { 61.2901, 3.7196, -5.3901 }, { 61.4292, 2.2480, -4.9620 }, 1.8731 },
    { { 35.0831, -44.1164, 3.7933 }, { 35.0232, -40.0716, 1.5901 }, 1.8645 },
    { { 22.7233, 20.0904, -46.6940 }, { 23.0331, 14.9730, -42.5619 }, 2.0373 },
    { { 36.4612, 47.8580, 18.3852 }, { 36.2715, 50.5065, 21.2231 }, 1.4146 },
    { { 90.8027, -2.0831, 1.4410 }, { 91.1528, -1.6435, 0.0447 }, 1.4441 },
    { { 90.9257, -0.5406, -0.9208 }, { 88.6381, -0.8985, -0.7239 }, 1.5381 },
    { { 6.7747, -0.2908, -2.4247 }, { 5.8714, -0.0985, -2.2286 }, 0.6377 },
    { { 2.0776, 0.0795, -1.1350 }, { 0.9033, -0.0636, -0.5514 }, 0.9082 },
};

TEST(ColorDifference, CIEDE2000ReproducesThePublishedPairs)
{
    const cCIEDE2000 formula(1.0, 1.0, 1.0);
    // Counts from 1 so that a failure names the row as the table numbers it.
    int index = 1;
    for (const PublishedPair& pair : sharmaPairs) {
        EXPECT_NEAR(formula.colorDifference(pair.lab1, pair.lab2), pair.deltaE, 1e-4)
            << "pair " << index;
        // CIEDE2000 is symmetric, so the swapped pair must give the same number. This catches a
        // hue difference or mean hue that handles the 360 degree wrap in one direction only.
        EXPECT_NEAR(formula.colorDifference(pair.lab2, pair.lab1), pair.deltaE, 1e-4)
            << "pair " << index;
        ++index;
    }
}

TEST(ColorDifference, CIE1994DependsOnTheReferenceInModeZeroOnly)
{
    const double lab1[3] = { 50.0, 2.5, 0.0 };
    const double lab2[3] = { 73.0, 25.0, -18.0 };
    const cCIE1994ColorDifference graphicArts(
        1.0, 1.0, 1.0, cCIE1994ColorDifference::kReferenceChromaGraphicArts);
    // The first colour's chroma sets the weights. With C1 = 2.5, SC = 1 + 0.045 * 2.5 = 1.1125 and
    // SH = 1 + 0.015 * 2.5 = 1.0375, which gives 34.6892. Swapped, the chroma is 30.81, so SC =
    // 2.386 and SH = 1.462 shrink the result to 26.1398.
    EXPECT_NEAR(graphicArts.colorDifference(lab1, lab2), 34.6892, 1e-4);
    EXPECT_NEAR(graphicArts.colorDifference(lab2, lab1), 26.1398, 1e-4);
    const cCIE1994ColorDifference symmetric(
        1.0, 1.0, 1.0, cCIE1994ColorDifference::kMeanChromaGraphicArts);
    EXPECT_DOUBLE_EQ(symmetric.colorDifference(lab1, lab2), symmetric.colorDifference(lab2, lab1));
}

TEST(ColorDifference, AchromaticPairsDifferOnlyInWeightedLightness)
{
    const double dark[3] = { 40.0, 0.0, 0.0 };
    const double light[3] = { 46.0, 0.0, 0.0 };
    // Without chroma the chroma and hue terms vanish, leaving the lightness difference over its
    // weight: 6 / (2 * 1) = 3.
    EXPECT_NEAR(
        cCIE1994ColorDifference(2.0, 1.0, 1.0, cCIE1994ColorDifference::kReferenceChromaGraphicArts)
            .colorDifference(dark, light),
        3.0, 1e-12);
    // CMC: SL at L1 = 40 is 0.040975 * 40 / (1 + 0.01765 * 40).
    const double sL = 0.040975 * 40.0 / (1.0 + 0.01765 * 40.0);
    // sL = 1.639 / 1.706 = 0.9607, so the expected value is 6 / 1.9215, about 3.123.
    EXPECT_NEAR(
        cCMCColorDifference(2.0, 1.0).colorDifference(dark, light), 6.0 / (2.0 * sL), 1e-12);
    // CIEDE2000: mean L 43, so (L - 50)^2 = 49.
    const double sL2000 = 1.0 + 0.015 * 49.0 / std::sqrt(20.0 + 49.0);
    // sL2000 is about 1.0885, which gives about 5.512.
    EXPECT_NEAR(cCIEDE2000(1.0, 1.0, 1.0).colorDifference(dark, light), 6.0 / sL2000, 1e-12);
    const cCIE1976ColorDifference euclid;
    EXPECT_EQ(euclid.colorDifference(dark, dark), 0.0);
    // Greys have no defined hue angle. An exact comparison with 0 also fails on NaN, so it shows
    // that the hue terms stay finite here.
    EXPECT_EQ(cCIEDE2000().colorDifference(light, light), 0.0);
}

TEST(ColorDifference, CMCHueWeightSwitchesAtTheSectorBounds)
{
    // Identical hue differences seen from references at the sector bounds:
    // the hue weight T (and with it SH) changes between 163.9/164 and
    // 345/345.1 degrees, which shows in the hue-only difference.
    const cCMCColorDifference cmc(1.0, 1.0);
    // Both colours share lightness and chroma 30 and differ by 0.02 radians of hue, so only the
    // hue term is left. The divisor is 180 / pi.
    auto hueOnly = [&](double hueDegrees, double lightness) {
        const double h = hueDegrees / 57.29577951308232;
        // 0.02 radians are about 1.15 degrees, so the second colour for 163.9 lies at about
        // 165.05, already inside the sector. The outer weight is still expected there, because T
        // is taken at the hue of the first colour.
        const double h2 = h + 0.02;
        const double lab1[3] = { lightness, 30.0 * std::cos(h), 30.0 * std::sin(h) };
        const double lab2[3] = { lightness, 30.0 * std::cos(h2), 30.0 * std::sin(h2) };
        return cmc.colorDifference(lab1, lab2);
    };
    auto expected = [](double hueDegrees, bool inner) {
        const double c1 = 30.0;
        const double sC = 0.0638 * c1 / (1.0 + 0.0131 * c1) + 0.638;
        const double f = std::sqrt(std::pow(c1, 4) / (std::pow(c1, 4) + 1900.0));
        // The two branches nearly meet at the bounds: at 164 degrees the inner one gives 0.7366
        // and the outer one 0.7382. The tolerance of 1e-9 is tight enough to tell which was used.
        const double t = inner
            ? 0.56 + std::fabs(0.2 * std::cos((hueDegrees + 168.0) / 57.29577951308232))
            : 0.36 + std::fabs(0.4 * std::cos((hueDegrees + 35.0) / 57.29577951308232));
        const double sH = sC * (f * t + 1.0 - f);
        // The numerator is the chord between two points on a circle of radius 30 that are 0.02
        // radians apart, about 0.6.
        return 2.0 * 30.0 * std::sin(0.01) / sH;
    };
    // Both bounds, 164 and 345, belong to the inner sector.
    EXPECT_NEAR(hueOnly(164.0, 50.0), expected(164.0, true), 1e-9);
    EXPECT_NEAR(hueOnly(345.0, 50.0), expected(345.0, true), 1e-9);
    EXPECT_NEAR(hueOnly(163.9, 50.0), expected(163.9, false), 1e-9);
    EXPECT_NEAR(hueOnly(345.1, 50.0), expected(345.1, false), 1e-9);

    // Below L = 16 the CMC lightness weight is the constant 0.511. The second colour is above 16,
    // so this also shows that the first one alone picks the branch.
    const double below16[3] = { 15.99, 0.0, 0.0 };
    const double lighter[3] = { 16.99, 0.0, 0.0 };
    EXPECT_NEAR(cmc.colorDifference(below16, lighter), 1.0 / 0.511, 1e-12);
}

// Takes a flat list of Lab values, three to an item; an incomplete last triple is dropped by the
// integer division. A null space builds a collection without a colour space.
cDataCollection labCollection(const std::vector<double>& values, const ColorSpaceStruct* space)
{
    cDataCollection collection(static_cast<int>(values.size() / 3), 3, values.data());
    collection.setDescription(space);
    return collection;
}

TEST(ColorDifference, ComputeDifferencesComparesOneAgainstMany)
{
    ColorSpaceStruct lab;
    initLabDescriptor(lab);
    // The default weights have to equal 1, 1, 1, since the expected values below are published for
    // those.
    const cCIEDE2000 formula;
    const cDataCollection one = labCollection({ 50.0, 2.5, 0.0 }, &lab);
    // These are the second colours of pairs 17 to 20 in sharmaPairs; the single item above is the
    // first colour they share.
    const cDataCollection four = labCollection(
        { 73.0, 25.0, -18.0, 61.0, -5.0, 29.0, 56.0, -27.0, -3.0, 58.0, 24.0, 15.0 }, &lab);
    const cDataCollection three = labCollection({ 1, 0, 0, 2, 0, 0, 3, 0, 0 }, &lab);

    const cMatrixDC manyFromOne = formula.computeDifferences(one, four);
    ASSERT_EQ(manyFromOne.getNumItems(), 4);
    ASSERT_EQ(manyFromOne.getItemSize(), 1);
    const double published[4] = { 27.1492, 22.8977, 31.9030, 19.4535 };
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(manyFromOne.getItem(k)[0], published[k], 1e-4) << k;

    // lab1 always comes from the first collection: the many-to-one result is
    // the reverse-order formula, which CIEDE2000 makes symmetric here.
    const cMatrixDC oneFromMany = formula.computeDifferences(four, one);
    ASSERT_EQ(oneFromMany.getNumItems(), 4);
    EXPECT_NEAR(oneFromMany.getItem(0)[0], 27.1492, 1e-4);

    // Neither side has exactly one item, so there is no one-to-many reading and the result is
    // empty, even though the counts match.
    EXPECT_EQ(formula.computeDifferences(three, three).getNumItems(), 0);
    EXPECT_EQ(formula.computeDifferences(one, one).getNumItems(), 1);

    // A first collection without a colour space gives nothing to translate from.
    const cDataCollection bare = labCollection({ 50.0, 2.5, 0.0 }, nullptr);
    EXPECT_EQ(formula.computeDifferences(bare, four).getNumItems(), 0);
}

TEST(ColorDifference, CollectionDifferencesAndMeans)
{
    const cCIE1994ColorDifference cie94(1.0, 1.0, 1.0, 0);
    const cCIE1976ColorDifference cie76;
    // The first pair differs by (3, 4, 0), a distance of 5, and the second pair is identical. The
    // mean is therefore 5 / 2 = 2.5, and for CIE 1994 half of the first difference.
    const cDataCollection first = labCollection({ 50, 0, 0, 60, 10, 10 }, nullptr);
    const cDataCollection second = labCollection({ 53, 4, 0, 60, 10, 10 }, nullptr);
    const cMatrixDC d94 = cie94.differences(first, second);
    const cMatrixDC d76 = cie76.differences(first, second);
    ASSERT_EQ(d94.getNumItems(), 2);
    ASSERT_EQ(d76.getNumItems(), 2);
    EXPECT_NEAR(d76.getItem(0)[0], 5.0, 1e-12);
    EXPECT_EQ(d76.getItem(1)[0], 0.0);
    EXPECT_NEAR(cie76.meanDifference(first, second), 2.5, 1e-12);
    EXPECT_NEAR(cie94.meanDifference(first, second), d94.getItem(0)[0] / 2.0, 1e-12);
    // The mean of no items is NaN rather than 0, so callers can't take an empty collection for a
    // perfect match.
    EXPECT_TRUE(std::isnan(cie94.meanDifference(labCollection({}, nullptr), second)));

    // The CIE 1976 Lab variants need a colour space on the first collection.
    EXPECT_EQ(cie76.differencesLab(first, second).getNumItems(), 1);
    // The refusal here is one item of size 0, not an empty result as in computeDifferences. Code
    // that looks only at getNumItems would go on to read a value that isn't there.
    EXPECT_EQ(cie76.differencesLab(first, second).getItemSize(), 0);
    EXPECT_EQ(cie76.meanDifferenceLab(first, second), 0.0);
}

TEST(ColorDifference, DifferencesLabTranslatesEachFromItsOwnWhite)
{
    ColorSpaceStruct xyzD50;
    initXYZDescriptor(xyzD50);
    // Copying the descriptor leaves the white point as the only difference between the two spaces.
    ColorSpaceStruct xyzD65 = xyzD50;
    xyzD65.m_whitePoint[0] = 0.95047;
    xyzD65.m_whitePoint[1] = 1.0;
    xyzD65.m_whitePoint[2] = 1.08883;
    // Each white seen in its own space is Lab (100, 0, 0) in D50 Lab only
    // when it is translated from its own descriptor.
    cDataCollection first(1, 3, xyzD50.m_whitePoint);
    first.setDescription(&xyzD50);
    cDataCollection second(1, 3, xyzD65.m_whitePoint);
    second.setDescription(&xyzD65);
    const cCIEDE2000 formula;
    const cMatrixDC d = formula.differencesLab(first, second);
    ASSERT_EQ(d.getNumItems(), 1);
    EXPECT_GT(d.getItem(0)[0], 1.0); // no adaptation: the D65 white is bluish in D50 Lab
    // Compared with itself, a collection goes through the same translation twice, so nothing but
    // rounding could remain.
    EXPECT_NEAR(formula.meanDifferenceLab(first, first), 0.0, 1e-9);
}

TEST(ColorDifference, CloneKeepsTheWeights)
{
    const cCIE1994ColorDifference textile(2.0, 1.0, 1.0, 2);
    const double lab1[3] = { 40.0, 20.0, 10.0 };
    const double lab2[3] = { 42.0, 15.0, 14.0 };
    // Exact equality is fair: a clone with the same weights and mode performs the same arithmetic.
    // A clone that fell back to other weights would differ, as these colours differ in lightness,
    // chroma and hue.
    EXPECT_EQ(textile.clone()->colorDifference(lab1, lab2), textile.colorDifference(lab1, lab2));
    const cCMCColorDifference cmc(1.0, 1.0);
    EXPECT_EQ(cmc.clone()->colorDifference(lab1, lab2), cmc.colorDifference(lab1, lab2));
}

} // namespace
} // namespace kelvane
