/*
 * Checks two kinds of shared constants: the empty spectral reconstruction, which must be one
 * object with nothing in it, and the built-in sRGB spaces, whose matrices are compared with
 * numbers.
 */
#include <lumf/resource/SpectralReconstructionSpec.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <gtest/gtest.h>

using namespace lumf::resource;

TEST(ColorSpecRecords, TheEmptyReconstructionIsSharedAndEmpty)
{
    const auto empty = SpectralReconstructionSpec::getEmpty();
    EXPECT_EQ(empty, SpectralReconstructionSpec::getEmpty());
    EXPECT_EQ(empty->basisSpectra.wavelengths.size(), 0);
    EXPECT_EQ(empty->basisSpectra.values.rows(), 0);
    EXPECT_TRUE(empty->directTransforms.empty());
    EXPECT_FALSE(empty->isProvisional);
}

TEST(ColorSpecRecords, SrgbSpacesMapWhiteToTheirWhitePoint)
{
    const TrichromaticSpace& e = TrichromaticSpace::sRGB_EqualEnergy();
    // A row sum is the response to RGB (1, 1, 1). Three sums of 1 put white at X = Y = Z, the
    // equal-energy white point.
    for (int r = 0; r < 3; ++r)
        EXPECT_NEAR(e.matrix(r, 0) + e.matrix(r, 1) + e.matrix(r, 2), 1.0f, 1e-5f);
    const TrichromaticSpace& d65 = TrichromaticSpace::sRGB_D65();
    // Published sRGB (D65) matrix, first row.
    EXPECT_NEAR(d65.matrix(0, 0), 0.4124f, 2e-4f);
    EXPECT_NEAR(d65.matrix(0, 1), 0.3576f, 2e-4f);
    EXPECT_NEAR(d65.matrix(0, 2), 0.1805f, 2e-4f);
}
