/*
 * Checks filtering of lat-long pictures with diffuse, GGX and Gaussian kernels against values
 * known in closed form. Most tests make a synthetic picture, build its pyramid of halved levels
 * and filter that into a smaller target. Constant and cosine-shaped inputs are used because their
 * exact results are easy to state. Further cases cover the bilinear lookup, independence from the
 * thread count, NaN input and the error texts.
 */
#include <miravel/mview/SphericalFilter.h>

#include <miravel/utils/Texture.h>

#include <gtest/gtest.h>

#include <omp.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numbers>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {
namespace {

using Picture = utils::Texture<float>;

/// A W x H lat-long picture of `channels` channels holding f(z, channel)
/// at each pixel centre, with z the picture-frame height of its direction.
Picture latLong(int width, int height, int channels, const std::function<float(double, int)>& f)
{
    // Row r is sampled at polar angle (r + 0.5) * pi / height, so with 32 rows row 0 has z =
    // cos(pi / 64) = 0.9988. The value does not depend on the column, which makes the picture
    // symmetric about the poles.
    Picture picture(std::uint64_t(width), std::uint64_t(height), 1, std::uint64_t(channels));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c)
            for (int k = 0; k < channels; ++k)
                picture(std::uint64_t(c), std::uint64_t(r), 0, std::uint64_t(k))
                    = f(std::cos((r + 0.5) * std::numbers::pi / height), k);
    return picture;
}

/// The complete pyramid of a 64 x 32 picture: floor(log2 64) = 6 levels.
LatLongPyramid pyramidOf(const Picture& picture)
{
    // Only level 0 is supplied here; the build step derives the other five from it.
    LatLongPyramid pyramid(6);
    pyramid[0] = picture;
    buildLatLongPyramid(pyramid, nullptr);
    return pyramid;
}

Picture filtered(
    const SphericalKernelSettings& kernel, const LatLongPyramid& source, int width, int height)
{
    // The channel count is taken from the source, because the filter refuses a target with a
    // different one.
    Picture target(std::uint64_t(width), std::uint64_t(height), 1, source.front().getChannels());
    sphericalFilter(kernel, source, target, nullptr);
    return target;
}

// The width sigma is in radians, as the callers convert from degrees.
SphericalKernelSettings gaussian(double sigma)
{
    SphericalKernelSettings kernel;
    kernel.kind = SphericalKernel::Gaussian;
    kernel.gauss = { sigma, 1 / sigma, 1, 1 };
    return kernel;
}

TEST(SphericalFilter, PyramidHalvesEachLevelDownToOnePixel)
{
    const LatLongPyramid pyramid = pyramidOf(latLong(64, 32, 3, [](double, int) { return 1.0f; }));
    // Both sides halve at each step, and the sixth level ends one row high at 2 x 1.
    const std::uint64_t sizes[][2]
        = { { 64, 32 }, { 32, 16 }, { 16, 8 }, { 8, 4 }, { 4, 2 }, { 2, 1 } };
    for (std::size_t i = 0; i < pyramid.size(); ++i) {
        EXPECT_EQ(pyramid[i].getWidth(), sizes[i][0]) << "level " << i;
        EXPECT_EQ(pyramid[i].getHeight(), sizes[i][1]) << "level " << i;
        EXPECT_EQ(pyramid[i].getChannels(), 3u) << "level " << i;
    }
}

TEST(SphericalFilter, BilinearLookupWrapsAcrossTheSeamAndClampsAtThePoles)
{
    // Texel (x, y) holds x + 10 y in channel 0 and 100 more in channel 1, so
    // each blend shows which texels it read and with what weights.
    Picture picture(4, 3, 1, 2);
    for (std::uint64_t y = 0; y < 3; ++y)
        for (std::uint64_t x = 0; x < 4; ++x)
            for (std::uint64_t c = 0; c < 2; ++c)
                picture(x, y, 0, c) = float(x + 10 * y + 100 * c);
    // Whole coordinates hit texels exactly. Column -0.5 blends columns 3 and 0 equally, giving
    // 1.5. Column -6.75 wraps by two turns to 1.25, and with row 2 gives 21.25. Rows do not wrap:
    // -0.7 reads row 0 and 2.2 reads row 2.
    const struct {
        const char* title;
        double x, y;
        float expected;
    } cases[] = {
        { "inside", 1.25, 1.5, 16.25f },
        { "before the first column", -0.5, 0, 1.5f },
        { "after the last column", 3.5, 0, 1.5f },
        { "one turn further", 4.25, 1, 10.25f },
        { "turns back", -6.75, 2, 21.25f },
        { "above the top row", 2, -0.7, 2.0f },
        { "below the bottom row", 2, 2.2, 22.0f },
    };
    for (const auto& lookup : cases) {
        float value[2] = {};
        sampleLatLongBilinear(picture, lookup.x, lookup.y, true, false, value);
        EXPECT_FLOAT_EQ(value[0], lookup.expected) << lookup.title;
        EXPECT_FLOAT_EQ(value[1], lookup.expected + 100) << lookup.title;
    }
}

TEST(SphericalFilter, ConstantRadianceGivesPiForDiffuseAndItselfForTheLobes)
{
    const LatLongPyramid source = pyramidOf(latLong(64, 32, 3, [](double, int) { return 2.0f; }));
    SphericalKernelSettings diffuse;
    SphericalKernelSettings ggx;
    ggx.kind = SphericalKernel::GGX;
    ggx.ggxAlphaSquared = 0.15 * 0.15;
    // The diffuse kernel returns irradiance, pi times a constant radiance, so 2 becomes 6.2832.
    // The lobes are normalised and give back 2.
    const struct {
        const char* title;
        SphericalKernelSettings kernel;
        double expected;
    } cases[] = {
        { "diffuse", diffuse, 6.2832 },
        { "GGX alpha 0.15", ggx, 2.0 },
        { "Gaussian 1 degree", gaussian(std::numbers::pi / 180), 2.0 },
    };
    for (const auto& test : cases) {
        const Picture result = filtered(test.kernel, source, 16, 8);
        for (std::uint64_t r = 0; r < 8; ++r)
            for (std::uint64_t c = 0; c < 16; ++c)
                for (std::uint64_t k = 0; k < 3; ++k)
                    ASSERT_NEAR(result(c, r, 0, k), test.expected, 0.005 * test.expected)
                        << test.title << " at " << c << ", " << r << ", channel " << k;
    }
}

TEST(SphericalFilter, DiffuseOfOnePlusCosineIsTheIrradianceOfItsTwoBands)
{
    // E(theta) = A0 + A1 cos(theta) with A0 = pi, A1 = 2 pi / 3: 5.236 at the
    // top, 3.142 at the equator, 1.047 at the bottom. An odd row count puts
    // the middle row on the equator; the end rows lie within pi / 66 of the
    // poles.
    const LatLongPyramid source
        = pyramidOf(latLong(64, 32, 3, [](double z, int) { return static_cast<float>(1 + z); }));
    // With 33 rows, row 16 sits at 16.5 * pi / 33 = pi / 2, where the cosine vanishes and only A0
    // remains.
    const Picture result = filtered(SphericalKernelSettings {}, source, 64, 33);
    for (std::uint64_t r = 0; r < 33; ++r) {
        const double expected = std::numbers::pi
            + 2 * std::numbers::pi / 3 * std::cos((double(r) + 0.5) * std::numbers::pi / 33);
        // The input depends on height alone, so every column of a row must give the same value.
        for (std::uint64_t c = 0; c < 64; ++c)
            ASSERT_NEAR(result(c, r, 0, 1), expected, 0.02 * expected) << "row " << r;
    }
    const struct {
        std::uint64_t row;
        double expected;
    } published[] = { { 0, 5.236 }, { 16, 3.142 }, { 32, 1.047 } };
    // The end rows are slightly off the poles: row 0 should give 5.234 instead of 5.236, well
    // within the two percent allowed.
    for (const auto& point : published)
        for (std::uint64_t k = 0; k < 3; ++k)
            EXPECT_NEAR(result(5, point.row, 0, k), point.expected, 0.02 * point.expected)
                << "row " << point.row << ", channel " << k;
}

TEST(SphericalFilter, ResultDoesNotDependOnTheThreadCount)
{
    // The channels get different functions, so mixing them up would show as well.
    const LatLongPyramid source = pyramidOf(latLong(
        64, 32, 3, [](double z, int k) { return static_cast<float>(1 + z * (k + 1) + z * z); }));
    SphericalKernelSettings ggx;
    ggx.kind = SphericalKernel::GGX;
    ggx.ggxAlphaSquared = 0.3 * 0.3;
    // The thread count outlives this test, so it is put back after both runs.
    const int saved = omp_get_max_threads();
    omp_set_num_threads(1);
    const Picture one = filtered(ggx, source, 16, 8);
    omp_set_num_threads(2);
    const Picture two = filtered(ggx, source, 16, 8);
    omp_set_num_threads(saved);
    // Comparing bytes leaves no room for rounding, so the order of the floating-point sums must
    // not change with the number of threads.
    EXPECT_EQ(std::memcmp(one.getData(), two.getData(), one.getElementCount() * sizeof(float)), 0);
}

TEST(SphericalFilter, NonFiniteChannelDarkensOnlyThatChannel)
{
    Picture picture = latLong(64, 32, 3, [](double, int) { return 1.0f; });
    // The whole top row of channel 1 becomes NaN before the pyramid is built, so the coarser
    // levels are built from it as well.
    for (std::uint64_t c = 0; c < 64; ++c)
        picture(c, 0, 0, 1) = std::numeric_limits<float>::quiet_NaN();
    const Picture result
        = filtered(gaussian(5 * std::numbers::pi / 180), pyramidOf(picture), 16, 8);
    EXPECT_NEAR(result(0, 0, 0, 0), 1.0, 1e-4);
    EXPECT_NEAR(result(0, 0, 0, 2), 1.0, 1e-4);
    EXPECT_TRUE(std::isfinite(result(0, 0, 0, 1)));
    // The bad samples add no light but still count in the weight. Had the sum been renormalised
    // over the finite samples, the result would be 1.
    EXPECT_LT(result(0, 0, 0, 1), 0.99f);
    // The bottom row is far outside the reach of a 5 degree lobe around the top, so it keeps its
    // full value.
    EXPECT_NEAR(result(0, 7, 0, 1), 1.0, 1e-4);
}

TEST(SphericalFilter, RefusesLayeredPicturesAndChannelMismatchesWithTheirTexts)
{
    const LatLongPyramid source = pyramidOf(latLong(64, 32, 3, [](double, int) { return 1.0f; }));
    const struct {
        const char* title;
        Picture target;
        const char* message;
    } cases[] = {
        { "depth 2", Picture(8, 4, 2, 3), "Spherical Filter: Not applicable to 3D images" },
        { "4 channels", Picture(8, 4, 1, 4), "Spherical Filter: Input and out #channels mismatch" },
    };
    for (const auto& test : cases) {
        // The table is const and the filter needs a target it can write to, hence the copy.
        Picture target = test.target;
        try {
            sphericalFilter(SphericalKernelSettings {}, source, target, nullptr);
            // This records the failure and continues with the next case, whereas FAIL would leave
            // the test.
            ADD_FAILURE() << test.title << ": no error";
        } catch (const std::runtime_error& error) {
            // rfind from position 0 returns 0 only if the message starts with the expected text;
            // anything after it is allowed.
            EXPECT_EQ(std::string(error.what()).rfind(test.message, 0), 0u)
                << test.title << ": " << error.what();
        }
    }
}

} // namespace
} // namespace MIRAVEL::mview
