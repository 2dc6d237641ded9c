/*
 * Checks how an absorption and a scattering coefficient are reduced to a few extinction values
 * with a colour matrix. spectralizeCoefficientPair puts both on one wavelength grid, kMeans1D
 * groups scalars, and computeExtinctionBasis takes two spectra on a shared grid and yields four
 * sigmas plus twelve matrix entries. The first tests use values that can be worked out by hand;
 * the last one sends the same extinction and colour matrix through text files to a Python script
 * and compares its answer with the basis.
 */
#include <miravel/decode/CoefficientSpectra.h>

#include "TestTools.h"

#include <lumf/resource/UniformColor.h>

#include <ov/color/ColorTransform.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::resource::ColorSpec;
using lumf::resource::UniformColor;

// The last value is first + step * (count - 1), so regular(400, 10, 31) ends at 700. Multiplying
// by the index avoids the rounding error a running sum would collect.
std::vector<float> regular(float first, float step, int count)
{
    std::vector<float> values;
    for (int i = 0; i < count; ++i)
        values.push_back(first + step * float(i));
    return values;
}

// Both vectors need the same length. The Map is a view without storage of its own, so wavelengths
// has to stay alive during the call.
UniformColor spectralOf(const std::vector<float>& wavelengths, const std::vector<float>& values)
{
    return UniformColor(values,
        ColorSpec::makeSpectral(
            Eigen::Map<const ov::VectorXf>(wavelengths.data(), Eigen::Index(wavelengths.size())),
            "test"));
}

TEST(CoefficientSpectraTest, PairsEndOnOneGrid)
{
    const UniformColor redAbsorption(0.5f, 0.1f, 0.1f, ColorSpec::sRGB_E());
    const UniformColor greyScattering(0.2f, 0.2f, 0.2f, ColorSpec::sRGB_E());
    const UniformColor fine = spectralOf(regular(380, 5, 81), std::vector<float>(81, 0.3f));
    const UniformColor coarse = spectralOf(regular(400, 10, 31), std::vector<float>(31, 0.6f));
    const UniformColor shifted = spectralOf(regular(405, 10, 30), std::vector<float>(30, 0.6f));
    struct Case {
        const char* what;
        const UniformColor& absorption;
        const UniformColor& scattering;
        std::vector<float> grid;
    };
    // The expected grid is what both spectra share: 380 to 780 in steps of 5 against 405 to 695 in
    // steps of 10 leaves the 30 wavelengths of the latter. With a tri-chromatic side the result
    // here is 400 to 700 in steps of 10.
    for (const Case& c : std::vector<Case> {
             { "two tri-chromatic", redAbsorption, greyScattering, regular(400, 10, 31) },
             { "scattering grid inside absorption grid", fine, coarse, regular(400, 10, 31) },
             { "absorption grid inside scattering grid", coarse, fine, regular(400, 10, 31) },
             { "one spectral", redAbsorption, coarse, regular(400, 10, 31) },
             { "only the 5 nm steps in common", fine, shifted, regular(405, 10, 30) } }) {
        ov::Spectrum a;
        ov::Spectrum s;
        spectralizeCoefficientPair(c.absorption, c.scattering, a, s);
        ASSERT_EQ(a.wavelengths.size(), c.grid.size()) << c.what;
        for (std::size_t j = 0; j < c.grid.size(); ++j) {
            EXPECT_NEAR(a.wavelengths[j], c.grid[j], 1e-3f) << c.what;
            EXPECT_NEAR(s.wavelengths[j], c.grid[j], 1e-3f) << c.what;
        }
        EXPECT_EQ(a.values.size(), c.grid.size());
        EXPECT_EQ(s.values.size(), c.grid.size());
    }
}

TEST(CoefficientSpectraTest, SpectraWithoutACommonWavelengthFail)
{
    const UniformColor low = spectralOf(regular(400, 10, 5), std::vector<float>(5, 0.3f));
    const UniformColor high = spectralOf(regular(600, 10, 5), std::vector<float>(5, 0.3f));
    ov::Spectrum a;
    ov::Spectrum s;
    EXPECT_THROW(spectralizeCoefficientPair(low, high, a, s), std::runtime_error);
}

TEST(CoefficientSpectraTest, KMeansConvergesOnSeparatedGroups)
{
    const std::vector<float> values = { 0.0f, 0.05f, 0.1f, 0.9f, 0.95f, 1.0f };
    float centres[2] = { 0.2f, 0.8f };
    // -1 is no cluster index, so the first pass has to count as a change. It moves the centres to
    // the group means 0.05 and 0.95, and the next pass finds the same groups and can stop.
    std::vector<std::int32_t> assignments(values.size(), -1);
    ASSERT_TRUE(kMeans1D(values.size(), values.data(), 2, centres, assignments.data(), 100));
    EXPECT_NEAR(centres[0], 0.05f, 1e-6f);
    EXPECT_NEAR(centres[1], 0.95f, 1e-6f);
    EXPECT_EQ(assignments, (std::vector<std::int32_t> { 0, 0, 0, 1, 1, 1 }));

    // Two iterations are needed at least: a limit of 2 allows only one.
    float again[2] = { 0.2f, 0.8f };
    std::vector<std::int32_t> previous(values.size(), -1);
    EXPECT_FALSE(kMeans1D(values.size(), values.data(), 2, again, previous.data(), 2));
}

/// S of sRGB on the grid of `spectrum`.
ov::RowMajorMatrixXf fromSpectralMatrix(const std::vector<float>& wavelengths)
{
    const auto transform = ColorSpec::sRGB_E()->makeTransformFromSpectral(
        Eigen::Map<const ov::VectorXf>(wavelengths.data(), Eigen::Index(wavelengths.size())), 0);
    // A transform that is not a plain matrix gives an empty result instead of a null access. The
    // matrix has a row per wavelength and a column per colour, and is returned as a copy because
    // the local handle to the transform ends here.
    const auto* matrix = dynamic_cast<const ov::MatrixColorTransform*>(transform.get());
    return matrix ? matrix->getTransformMatrix() : ov::RowMajorMatrixXf();
}

TEST(CoefficientSpectraTest, ConstantExtinctionIsOneCluster)
{
    const std::vector<float> grid = regular(400, 10, 31);
    const ov::Spectrum a { grid, std::vector<float>(31, 0.25f) };
    const ov::Spectrum s { grid, std::vector<float>(31, 0.5f) };
    const ExtinctionBasis basis = computeExtinctionBasis(a, s, *ColorSpec::sRGB_E());
    EXPECT_EQ(basis.sigma, (std::array<float, 4> { 0.75f, 0.0f, 0.0f, 0.0f }));
    const ov::RowMajorMatrixXf matrix = fromSpectralMatrix(grid);
    ASSERT_EQ(matrix.rows(), 31);
    for (int c = 0; c < 3; ++c) {
        // The twelve entries lie as three rows of four, colour c and cluster i at c * 4 + i. With
        // all 31 wavelengths in cluster 0, its entry is the whole column sum.
        EXPECT_NEAR(basis.matrix[std::size_t(c * 4)], matrix.col(c).sum(), 1e-5f);
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(basis.matrix[std::size_t(c * 4 + i)], 0.0f);
    }
}

TEST(CoefficientSpectraTest, BasisEqualsAnIndependentEvaluation)
{
    // An extinction of several levels with some spread, including a pair of
    // distinct values that leave clusters empty.
    const std::vector<float> grid = regular(400, 10, 31);
    for (const bool twoLevels : { false, true }) {
        std::vector<float> absorption(31);
        std::vector<float> scattering(31);
        for (int j = 0; j < 31; ++j) {
            // j / 8 is an integer division and gives the levels 0 to 3, j % 5 a small spread: j =
            // 10 gives 0.1 + 0.5 + 0 = 0.6. With two levels the extinction is 0.3 or 1.5, which is
            // fewer values than the four clusters.
            absorption[std::size_t(j)] = twoLevels
                ? (j < 15 ? 0.2f : 1.4f)
                : 0.1f + 0.5f * float(j / 8) + 0.01f * float(j % 5);
            scattering[std::size_t(j)] = twoLevels ? 0.1f : 0.3f * std::sin(0.3f * float(j)) + 0.4f;
        }
        const ov::Spectrum a { grid, absorption };
        const ov::Spectrum s { grid, scattering };
        const ExtinctionBasis basis = computeExtinctionBasis(a, s, *ColorSpec::sRGB_E());
        EXPECT_TRUE(basis.converged);

        utils::test::ScratchFolder scratch;
        const auto input = scratch / "extinction.txt";
        const auto output = scratch / "basis.txt";
        {
            // The inner scope closes the file, so that its content is written out before the
            // script starts.
            const ov::RowMajorMatrixXf matrix = fromSpectralMatrix(grid);
            std::ofstream out(input);
            // Nine significant digits are enough to read a float back unchanged.
            out.precision(9);
            out << 31 << "\n";
            for (int j = 0; j < 31; ++j)
                out << absorption[std::size_t(j)] + scattering[std::size_t(j)] << " ";
            out << "\n";
            for (int j = 0; j < 31; ++j)
                out << matrix(j, 0) << " " << matrix(j, 1) << " " << matrix(j, 2) << "\n";
        }
        const std::string command = std::string(DECODE_PYTHON) + " " + DECODE_EXTINCTION_SCRIPT
            + " " + input.string() + " " + output.string();
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        std::ifstream in(output);
        for (std::size_t i = 0; i < 4; ++i) {
            float expected = 0.0f;
            in >> expected;
            EXPECT_NEAR(basis.sigma[i], expected, 1e-6f * std::max(1.0f, std::fabs(expected)))
                << "sigma " << i << (twoLevels ? " of two levels" : "");
        }
        for (std::size_t i = 0; i < 12; ++i) {
            float expected = 0.0f;
            in >> expected;
            EXPECT_NEAR(basis.matrix[i], expected, 1e-6f * std::max(1.0f, std::fabs(expected)))
                << "P " << i << (twoLevels ? " of two levels" : "");
        }
        // A failed read leaves expected at zero, which could pass for the zero of an empty
        // cluster, so the stream is checked after all 16 numbers.
        ASSERT_TRUE(in) << "reference incomplete";
    }
}

} // namespace
} // namespace MIRAVEL::decode
