/*
 * Checks colour-space descriptors that join two sets of values in one colour, and the converters
 * built from such descriptors or from a pair of matrices. A test fills in the public fields, then
 * asks the descriptor for its element count, copies or base spaces, or hands it to a converter and
 * compares the numbers that come back. The inputs are small or regular enough for the expected
 * values to be worked out by hand. The UV tests share one helper for the descriptor, which some of
 * them adapt before they build the converter.
 */
#include "CheckCapture.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/CompoundDescriptors.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/ReducedSpectrumSpaces.h>
#include <kelvane/Core/Common/ColorTransform/UVOnOff.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace kelvane {
namespace {

TEST(CompoundDescriptors, TypesCountsAndCopies)
{
    ColorSpaceStructLabPQR pqr;
    EXPECT_TRUE(pqr.setType(40));
    // A refused type must leave the earlier one in place, so the type is still 40 afterwards.
    EXPECT_FALSE(pqr.setType(kSpaceLab));
    EXPECT_EQ(pqr.m_type, 40);
    pqr.m_spectralToPQR.resizeAndFill(36, 4, 0.5);
    // Three Lab values plus one for each of the matrix's four columns give 7, so element 6 below
    // is the last one.
    EXPECT_EQ(pqr.getNumberOfDataElements(), 7);
    pqr.setMax(6, 2.0);
    pqr.m_modelTag = 9;
    const auto copy = pqr.clone();
    EXPECT_TRUE(copy->isEqual(&pqr));
    const auto& typed = dynamic_cast<const ColorSpaceStructLabPQR&>(*copy);
    EXPECT_EQ(typed.getMax(6), 2.0);
    // The matrix holds 36 * 4 = 144 values; reading position 143 through the copy shows that the
    // matrix came along to its very end.
    EXPECT_EQ(typed.getSpectralToPQR().valueAt(143), 0.5);
    ColorSpaceStruct base;
    pqr.getBaseSpace(base, 0);
    EXPECT_EQ(base.m_type, 14);
    EXPECT_FALSE(base.m_max);

    ColorSpaceStructLabLab labLab;
    EXPECT_FALSE(labLab.setType(40));
    EXPECT_TRUE(labLab.setType(52));
    // Two triples side by side, 2 * 3 = 6 values, with one illuminant for each triple.
    EXPECT_EQ(labLab.getNumberOfDataElements(), 6);
    EXPECT_EQ(labLab.getNumberOfIlluminants(), 2);
    labLab.m_secondIlluminant.setIlluminant(2, 3000.0);
    // Index 1 picks the second triple and brings its illuminant along. The same base object is
    // used again for index 0, so the call has to overwrite the type left by the previous one.
    labLab.getBaseSpace(base, 1);
    EXPECT_EQ(base.m_type, 27);
    EXPECT_TRUE(base.m_useIlluminant);
    EXPECT_EQ(base.m_illuminant.m_kind, 2);
    labLab.getBaseSpace(base, 0);
    EXPECT_EQ(base.m_type, 0);
    ColorSpaceStructLabLab other(labLab);
    EXPECT_TRUE(labLab.sharesModelWith(other));
    // A different second illuminant alone must be enough to tell the models apart, since the copy
    // matched until here.
    other.m_secondIlluminant.setIlluminant(6, 0.0);
    EXPECT_FALSE(labLab.sharesModelWith(other));
}

TEST(ReducedSpectrumSpaces, LabPQRRoundTripsASpectrumInItsSpan)
{
    const int n = 5, k = 2;
    ColorSpaceStructLabPQR d;
    d.setType(35);
    // An orthonormal basis of five samples: the first three columns carry
    // L, a, b, the last two the residual.
    const double basis[5][5] = { { 1, 0, 0, 0, 0 }, { 0, 1, 0, 0, 0 }, { 0, 0, 1, 0, 0 },
        { 0, 0, 0, 1, 0 }, { 0, 0, 0, 0, 1 } };
    // The two PQR matrices have the samples on the opposite side from the two Lab matrices:
    // samples are rows in the spectrum-to-PQR matrix and columns in the spectrum-to-Lab matrix.
    // Because the basis is orthonormal, each way back is just the transpose, and 0.1, 0.4, 0.3
    // travel as Lab while 0.8, 0.6 travel as the residual.
    d.m_labToSpectral.resize(n, 3);
    d.m_spectralToLab.resize(3, n);
    d.m_spectralToPQR.resize(n, k);
    d.m_pqrToSpectral.resize(k, n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < 3; ++j) {
            d.m_labToSpectral.setElement(i, j, basis[i][j]);
            d.m_spectralToLab.setElement(j, i, basis[i][j]);
        }
        for (int j = 0; j < k; ++j) {
            d.m_spectralToPQR.setElement(i, j, basis[i][3 + j]);
            d.m_pqrToSpectral.setElement(j, i, basis[i][3 + j]);
        }
    }
    const cColorSpaceLabPQR space(d);
    const double spectrum[5] = { 0.1, 0.4, 0.3, 0.8, 0.6 };
    double values[5], back[5];
    space.fromSpectrum(spectrum, values);
    space.toSpectrum(values, back);
    for (int i = 0; i < n; ++i)
        EXPECT_NEAR(back[i], spectrum[i], 1e-15);
}

TEST(ReducedSpectrumSpaces, PCAWithAnInverseReconstructionReproduces)
{
    cMatrixDC p, r;
    const double projection[4] = { 2, 1, 1, 1 };
    p.resizeAndCopy(2, 2, projection);
    // The matrix is square with determinant 1, so its pseudo-inverse is the true inverse, 1, -1,
    // -1, 2. As plain products, (0.3, -0.7) becomes (-0.1, -0.4) and returns to (0.3, -0.7).
    r = p.pseudoInverse();
    const cColorSpacePCA pca(p, r);
    const double in[2] = { 0.3, -0.7 };
    double components[2], back[2];
    pca.toComponents(in, components);
    pca.fromComponents(components, back);
    EXPECT_NEAR(back[0], in[0], 1e-12);
    EXPECT_NEAR(back[1], in[1], 1e-12);
}

// Builds a descriptor whose first sampling is fixed at 380 to 730 in steps of 10, which is 36
// bands, while the caller chooses the range of the second. Viewing and measurement illuminant
// start out equal.
ColorSpaceStructUVOnOff uvDescriptor(double uvStart, double uvEnd)
{
    ColorSpaceStructUVOnOff d;
    d.spectStart = 380;
    d.spectEnd = 730;
    d.spectStep = 10;
    d.UVOnspectStart = uvStart;
    d.UVOnspectEnd = uvEnd;
    d.UVOnspectStep = 10;
    d.m_illuminant.setIlluminant(1, 5003.0);
    d.m_useIlluminant = true;
    d.m_measurementIlluminant.setIlluminant(1, 5003.0);
    return d;
}

// Equal illuminants make the ratio 1, so the spectrum that comes out is the second block of the
// input unchanged. That block rises by 0.002 per band, which would expose a shift between bands.
TEST(UVOnOff, EqualSamplingsAndIlluminantsGiveTheUVOnSpectrum)
{
    const ColorSpaceStructUVOnOff d = uvDescriptor(380, 730);
    EXPECT_EQ(d.getNumberOfDataElements(), 72);
    const cColorSpaceUVOnOff uv(d);
    EXPECT_DOUBLE_EQ(uv.uvRatio(), 1.0);
    std::vector<double> in(72);
    for (int i = 0; i < 36; ++i) {
        in[i] = 0.5;
        in[36 + i] = 0.5 + 0.002 * i;
    }
    std::vector<double> out(36);
    uv.toSpectrum(in.data(), out.data());
    for (int i = 0; i < 36; ++i)
        EXPECT_NEAR(out[i], in[36 + i], 1e-9) << i;
}

TEST(UVOnOff, DifferentSamplingsConvertWithinTheirRows)
{
    ColorSpaceStructUVOnOff d = uvDescriptor(360, 780);
    // Three rows of correction factors on the first sampling (36 each).
    d.m_numberOfCorectionFactorSteps = 3;
    d.m_correctionSteps = std::make_unique<double[]>(3);
    d.m_correctionFactors = std::make_unique<double[]>(3 * 36);
    for (int r = 0; r < 3; ++r) {
        d.m_correctionSteps[r] = 10.0 * (r + 1);
        for (int j = 0; j < 36; ++j)
            d.m_correctionFactors[r * 36 + j] = 1.0 + 0.1 * r;
    }
    // No viewing light below 400 nm: no fluorescence there.
    std::vector<double> table(36, 100.0);
    table[0] = table[1] = 0.0;
    d.m_illuminant.setTable(table.data(), 380, 730, 10);
    // The second sampling runs from 360 to 780 and has 43 bands, so a colour takes 36 + 43 = 79
    // values.
    EXPECT_EQ(d.getNumberOfDataElements(), 79);
    const ColorSpaceStructUVOnOff copy(d);
    EXPECT_TRUE(copy.isEqual(&d));
    // Band 35 of row 2 is the last factor stored, 1.0 + 0.1 * 2 = 1.2; band 36 is the first one
    // outside the sampling.
    EXPECT_EQ(copy.getCorrectionFactor(35, 2), 1.2);
    EXPECT_EQ(test::failedCheckOf([&] { (void)copy.getCorrectionFactor(36, 0); }),
        "wlNum < getNumberOfBands()");

    const cColorSpaceUVOnOff uv(d);
    std::vector<double> in(79, 0.6);
    in[0] = 20.0; // the key: the middle row
    std::vector<double> spectrum(36);
    double xyz[3];
    uv.toSpectrum(in.data(), spectrum.data());
    uv.toXYZ(in.data(), xyz);
    EXPECT_EQ(spectrum[0], 20.0); // R only, the viewing light is 0 there
    for (double v : spectrum)
        EXPECT_TRUE(std::isfinite(v));
    // The viewing light is 0 in the first two bands, so a division by it would show up here as a
    // value that is infinite, NaN or huge.
    for (double v : xyz) {
        EXPECT_TRUE(std::isfinite(v));
        EXPECT_LT(std::abs(v), 1e6);
    }
}

TEST(UVOnOff, TheFirstValueChoosesTheCorrectionRow)
{
    // No UV-off signal and no difference: F is the second block, times the
    // ratio (1) and the factors; the viewing illuminant is 100 everywhere.
    ColorSpaceStructUVOnOff d = uvDescriptor(380, 730);
    d.m_useDifference = false;
    std::vector<double> flat(36, 100.0);
    d.m_illuminant.setTable(flat.data(), 380, 730, 10);
    d.m_measurementIlluminant = d.m_illuminant;
    d.m_numberOfCorectionFactorSteps = 3;
    d.m_correctionSteps = std::make_unique<double[]>(3);
    d.m_correctionFactors = std::make_unique<double[]>(3 * 36);
    // Each factor encodes its row and band, so a wrong pick of either changes the result: row 1,
    // band 10 holds 1 + 1 + 0.1 = 2.1.
    for (int r = 0; r < 3; ++r) {
        d.m_correctionSteps[r] = 10.0 * (r + 1);
        for (int j = 0; j < 36; ++j)
            d.m_correctionFactors[r * 36 + j] = 1.0 + r + 0.01 * j;
    }
    EXPECT_EQ(d.getCorrectionStep(2), 30.0);
    EXPECT_EQ(test::failedCheckOf([&] { (void)d.getCorrectionStep(3); }),
        "num < mNumberOfCorectionFactorSteps");
    const cColorSpaceUVOnOff uv(d);
    EXPECT_NEAR(uv.uvRatio(), 1.0, 1e-12);
    struct Case {
        double key;
        int row;
    };
    // The steps are 10, 20 and 30. A key of 35 lies past the last step and takes the last row, 5
    // lies before the first and takes the first row, and 20 meets the middle step exactly.
    for (const Case c : { Case { 35.0, 2 }, Case { 5.0, 0 }, Case { 20.0, 1 } }) {
        std::vector<double> in(72, 0.0);
        in[0] = c.key;
        for (int j = 0; j < 36; ++j)
            in[36 + j] = 0.01;
        std::vector<double> out(36);
        uv.toSpectrum(in.data(), out.data());
        // Band 0 is left out because its input value is the key itself, which would swamp the
        // fluorescence.
        for (int j = 1; j < 36; ++j) {
            const double fluorescence = 0.01 * (1.0 + c.row + 0.01 * j) * std::numbers::pi / 100.0;
            EXPECT_NEAR(out[j], fluorescence, 1e-12) << c.key << " " << j;
        }
    }
}

} // namespace
} // namespace kelvane
