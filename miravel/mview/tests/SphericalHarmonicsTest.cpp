/*
 * Checks real spherical harmonics: projecting lat-long pictures onto coefficients, evaluating them
 * back, fitting scattered samples, and rotating. Coefficients lie in one list ordered by band, at
 * index l * l + l + m, so n bands make n * n values, and every test relies on that order. Expected
 * values come from integrals over the sphere, from tabulated basis values or from a round trip
 * through two methods. Tolerances on projected pictures allow for the midpoint sum over a finite
 * number of rows.
 */
#include <miravel/mview/SphericalHarmonics.h>

#include <ov/base/Error.h>
#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>
#include <random>

namespace MIRAVEL::mview {
namespace {

/// A lat-long picture of `channels` channels whose channel 0 holds f of the
/// pixel centre's direction (row 0 at the +z pole).
ov::Image<float> latLongImage(int width, int height, int channels,
    const std::function<float(double x, double y, double z)>& f)
{
    // Only channel 0 is written below; any further channels are left as the image constructor made
    // them.
    ov::Image<float> picture(
        std::uint64_t(width), std::uint64_t(height), 1, std::uint64_t(channels));
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Angles are taken at pixel centres, so no sample falls on a pole. In a 64 x 32
            // picture the first pixel has theta = pi / 64 and phi = pi / 64.
            const double theta = (r + 0.5) * std::numbers::pi / height;
            const double phi = (c + 0.5) * 2 * std::numbers::pi / width;
            picture(std::uint64_t(c), std::uint64_t(r), 0, 0) = f(
                std::sin(theta) * std::cos(phi), std::sin(theta) * std::sin(phi), std::cos(theta));
        }
    return picture;
}

TEST(SphericalHarmonicsFloat, ConstantProjectsOntoTheFirstCoefficientOnly)
{
    const SphericalHarmonics<float> one(1, 0);
    std::vector<float> coefficients;
    one.projectLatLong(
        coefficients, latLongImage(64, 32, 1, [](double, double, double) { return 2.0f; }), 0);
    ASSERT_EQ(coefficients.size(), 1u);
    // Within the midpoint rule's error over 32 rows.
    EXPECT_NEAR(coefficients[0], 2.0 * std::sqrt(4 * std::numbers::pi), 4e-3);
}

TEST(SphericalHarmonicsFloat, FirstBandFollowsTheIndexOrderAndTheCondonShortleyPhase)
{
    // y(1,-1) = -c y, y(1,0) = c z, y(1,1) = -c x with c = sqrt(3 / 4pi), so
    // f = x projects onto index 3 only, with -1/c.
    const SphericalHarmonics<float> harmonics(2, 0);
    // Here c is about 0.4886. The integral of y * y over the sphere is 4 pi / 3, so y projected
    // onto -c y gives -c * 4 pi / 3 = -1 / c, about -2.047.
    const double c = std::sqrt(3.0 / (4 * std::numbers::pi));
    const struct {
        const char* title;
        std::function<float(double, double, double)> f;
        int index;
        double value;
    } cases[] = {
        { "y", [](double, double y, double) { return float(y); }, 1, -1.0 / c },
        { "z", [](double, double, double z) { return float(z); }, 2, 1.0 / c },
        { "x", [](double x, double, double) { return float(x); }, 3, -1.0 / c },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        std::vector<float> coefficients;
        harmonics.projectLatLong(coefficients, latLongImage(128, 64, 1, entry.f), 0);
        ASSERT_EQ(coefficients.size(), 4u);
        // The other three coefficients must vanish, so a swapped index or a wrong sign fails here.
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(coefficients[std::size_t(k)], k == entry.index ? entry.value : 0.0, 2e-3)
                << "index " << k;
    }
}

TEST(SphericalHarmonicsFloat, NonFinitePixelsAreSkipped)
{
    const SphericalHarmonics<float> harmonics(3, 0);
    ov::Image<float> clean = latLongImage(
        32, 16, 2, [](double x, double, double z) { return float(1.0 + x + z * z); });
    // Copied before the two pixels are changed, so the pictures differ only there.
    ov::Image<float> spoiled = clean;
    // A zero pixel adds nothing to the sum. Equal results therefore mean that NaN and infinity
    // count as zero and the remaining weights are not rescaled.
    clean(3, 4, 0, 0) = 0.0f;
    clean(20, 9, 0, 0) = 0.0f;
    spoiled(3, 4, 0, 0) = std::numeric_limits<float>::quiet_NaN();
    spoiled(20, 9, 0, 0) = std::numeric_limits<float>::infinity();
    std::vector<float> expected, actual;
    harmonics.projectLatLong(expected, clean, 0);
    harmonics.projectLatLong(actual, spoiled, 0);
    ASSERT_EQ(actual.size(), 9u);
    for (std::size_t k = 0; k < actual.size(); ++k)
        EXPECT_FLOAT_EQ(actual[k], expected[k]) << "index " << k;
}

TEST(SphericalHarmonicsFloat, AnEmptyPictureIsRefused)
{
    const SphericalHarmonics<float> harmonics(2, 0);
    std::vector<float> coefficients;
    try {
        harmonics.projectLatLong(coefficients, ov::Image<float>(), 0);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Empty image given to SphericalHarmonics::projectLatLong");
        // The cast from the caught std::runtime_error succeeds only if the thrown object is also
        // an ov::Error, so callers can catch either type.
        EXPECT_NE(dynamic_cast<const ov::Error*>(&error), nullptr);
    }
}

TEST(SphericalHarmonicsFloat, EvaluationReproducesLowFrequenciesInItsChannelOnly)
{
    const SphericalHarmonics<float> harmonics(3, 0);
    // The constant lies in band 0, z in band 1 and x * y in band 2, so three bands represent f
    // completely and the round trip loses only the discretisation error.
    const auto f = [](double x, double y, double z) { return float(0.5 + z - 0.25 * x * y); };
    std::vector<float> coefficients;
    harmonics.projectLatLong(coefficients, latLongImage(64, 32, 1, f), 0);

    ov::Image<float> picture(64, 32, 1, 2);
    // Channel 0 gets a marker value that must survive, because the evaluation is asked to write
    // channel 1 only.
    for (std::uint64_t r = 0; r < 32; ++r)
        for (std::uint64_t c = 0; c < 64; ++c)
            picture(c, r, 0, 0) = 7.0f;
    harmonics.evaluateLatLong(coefficients, picture, 1);
    const ov::Image<float> reference = latLongImage(64, 32, 1, f);
    for (std::uint64_t r = 0; r < 32; ++r)
        for (std::uint64_t c = 0; c < 64; ++c) {
            ASSERT_EQ(picture(c, r, 0, 0), 7.0f);
            ASSERT_NEAR(picture(c, r, 0, 1), reference(c, r, 0, 0), 5e-3)
                << "pixel " << c << ", " << r;
        }
}

TEST(SphericalHarmonicsFloat, FitRecoversTheCoefficientsOfItsSamples)
{
    const SphericalHarmonics<float> harmonics(3, 0);
    const std::vector<float> truth { 0.8f, -0.3f, 0.5f, 0.1f, 0.05f, -0.2f, 0.3f, 0.0f, -0.4f };
    // A fixed seed repeats the same directions on each run.
    std::mt19937 random(7);
    std::normal_distribution<float> normal;
    std::vector<std::array<float, 3>> directions;
    std::vector<float> values;
    for (int s = 0; s < 60; ++s) {
        float x = normal(random), y = normal(random), z = normal(random);
        const float length = std::sqrt(x * x + y * y + z * z);
        // Normally distributed triples scaled to unit length spread evenly over the sphere, which
        // keeps the fit well conditioned.
        x /= length, y /= length, z /= length;
        directions.push_back({ x, y, z });
        const double theta = std::acos(double(z));
        double phi = std::atan2(double(y), double(x));
        // atan2 returns angles from -pi to pi; negative ones are moved up to cover 0 to 2 pi, the
        // range the lat-long pictures use.
        if (phi < 0)
            phi += 2 * std::numbers::pi;
        double value = 0;
        int k = 0;
        // k advances together with (l, m), so it equals l * l + l + m at each step.
        for (int l = 0; l < 3; ++l)
            for (int m = -l; m <= l; ++m, ++k)
                value += truth[std::size_t(k)] * harmonics.basis(l, m, float(theta), float(phi));
        values.push_back(float(value));
    }
    std::vector<float> fitted;
    // Sixty noise-free samples for nine unknowns overdetermine the system, and the least-squares
    // solution is the truth up to float rounding.
    harmonics.fitSamples(fitted, directions, values);
    ASSERT_EQ(fitted.size(), truth.size());
    for (std::size_t k = 0; k < truth.size(); ++k)
        EXPECT_NEAR(fitted[k], truth[k], 1e-4) << "index " << k;

    // Fewer samples than coefficients: the minimum-norm solution, finite.
    directions.resize(4);
    values.resize(4);
    harmonics.fitSamples(fitted, directions, values);
    ASSERT_EQ(fitted.size(), truth.size());
    for (float value : fitted)
        EXPECT_TRUE(std::isfinite(value));
}

TEST(SphericalHarmonics, BasisAtOneDirectionMatchesTheStandardRealTables)
{
    // Standard real-SH tables with the Condon-Shortley phase at
    // (x, y, z) = (0.48, 0.6, 0.64), in the index order l * l + l + m.
    const double expected[] = { 0.282095, -0.293162, 0.312706, -0.234529, 0.314654, -0.419539,
        0.072162, -0.335631, -0.070797 };
    const double theta = std::acos(0.64);
    const double phi = std::atan2(0.6, 0.48);
    // Both precisions are held to the same tolerance, so the float version may not lose more than
    // the table's own rounding.
    const SphericalHarmonics<double> exact(3, 0);
    const SphericalHarmonics<float> single(3, 0);
    int k = 0;
    for (int l = 0; l < 3; ++l)
        for (int m = -l; m <= l; ++m, ++k) {
            EXPECT_NEAR(exact.basis(l, m, theta, phi), expected[k], 2e-6) << "double, index " << k;
            EXPECT_NEAR(single.basis(l, m, float(theta), float(phi)), expected[k], 2e-6)
                << "float, index " << k;
        }
}

TEST(SphericalHarmonicsFloat, ConstantOneOverTwoBandsProjectsOntoTheMidpointSum)
{
    // The midpoint rule over 32 rows gives 3.54633 against the continuous
    // sqrt(4 pi) = 3.544908; the first band cancels over whole rows and
    // columns.
    const SphericalHarmonics<float> harmonics(2, 0);
    std::vector<float> coefficients;
    harmonics.projectLatLong(
        coefficients, latLongImage(64, 32, 1, [](double, double, double) { return 1.0f; }), 0);
    ASSERT_EQ(coefficients.size(), 4u);
    // The tolerance is much smaller than the gap of 0.0014 to the continuous integral, so this
    // pins the summation rule itself, not just the limit it approaches.
    EXPECT_NEAR(coefficients[0], 3.54633, 1e-5);
    for (std::size_t k = 1; k < 4; ++k)
        EXPECT_NEAR(coefficients[k], 0.0, 1e-5) << "index " << k;
}

TEST(SphericalHarmonicsDouble, RotationByMinusNinetyDegreesAboutXTurnsZIntoY)
{
    // R maps (x, y, z) to (x, z, -y); the rotated function f(R^-1 w) of
    // f = c z is c y, whose coefficient sits on y(1, -1) = -c y.
    const SphericalHarmonics<double> harmonics(2, 128);
    Eigen::MatrixXd rotation;
    harmonics.buildRotationMatrix(rotation, harmonics.getRotationXMinus90());
    ASSERT_EQ(rotation.rows(), 4);
    ASSERT_EQ(rotation.cols(), 4);
    // The input holds about sqrt(4 pi / 3) at index 2, the coefficient of f = z. Rotation keeps
    // the length within a band, so the same magnitude appears at index 1, negative because that
    // basis function is -c y. Band 0 stays zero.
    const Eigen::Vector4d rotated = rotation * Eigen::Vector4d(0, 0, 2.0466, 0);
    const Eigen::Vector4d expected(0, -2.0468, 0, 0);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(rotated[k], expected[k], 1e-3) << "index " << k;
}

} // namespace
} // namespace MIRAVEL::mview
