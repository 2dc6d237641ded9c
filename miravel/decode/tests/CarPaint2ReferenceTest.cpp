/*
 * Loads a generated paint into Cpa2CPU, evaluates it for 50 random direction pairs and has a
 * Python script compute the same values from a text file. The test writes the model parameters,
 * the table and the pairs to that file, runs the script, then reads back three numbers per pair in
 * the same order. Both text files live in the fixture's scratch directory.
 */
#include "../../fitting/tests/CarPaint2Fixture.h"

#include <miravel/decode/CarPaintDecoders.h>

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

// The second car-paint CPU decoder on a paint of one GGX lobe, loaded from a
// scratch material file, against a numpy evaluation of the same formulas.

namespace MIRAVEL::decode {
namespace {

TEST(CarPaint2ReferenceTest, TheCpuDecoderEqualsAnIndependentEvaluation)
{
    cpa2::test::CarPaint2File file;
    cpa2::test::CarPaint2File::Paint paint = file.addPaint(1, true);
    ASSERT_TRUE(paint.root);
    // A colour table that varies over both cells: width 2, height 1.
    const std::vector<float> table = { 0.3f, 0.5f, 0.7f, 0.9f, 0.6f, 0.2f };
    // Written before the decoder loads the node; the width check further down shows that these two
    // cells were read.
    cpa2::test::writeFloats(*paint.tabulated, "Data", table, { 2, 1, 3 });

    Cpa2CPU decoder;
    ASSERT_TRUE(
        decoder.createFromRepresentationNode(paint.root, lumf::resource::ColorSpec::sRGB_E(),
            lumf::ImageOrigin(lumf::ImageOrigin::value_type(1)), nullptr));
    ASSERT_EQ(decoder.data().brdf.model, 1);
    ASSERT_EQ(decoder.data().brdf.colorTable.getWidth(), 2u);

    const auto input = file.scratch / "pairs.txt";
    const auto output = file.scratch / "values.txt";
    std::vector<std::array<float, 3>> computed;
    {
        // The stream lives in this block so that it is flushed and closed before the script opens
        // the file.
        std::ofstream out(input);
        // Nine significant digits carry a float through text without loss, so the script starts
        // from the same numbers.
        out.precision(9);
        const cpa2::CarPaintBRDF& brdf = decoder.data().brdf;
        // The parameters come from the loaded decoder but the table from the test's own vector, so
        // a wrongly loaded table shows up as a difference.
        out << brdf.diffuse << " " << brdf.lobes[0].weight << " " << brdf.lobes[0].roughness << " "
            << brdf.lobes[0].f0 << "\n2 1\n";
        for (const float v : table)
            out << v << " ";
        out << "\n";
        std::mt19937 random(47);
        // Polar angles stop at 1.3 radians, where the cosine is still about 0.27, so the
        // directions stay well above the horizon.
        std::uniform_real_distribution<float> polar(0.05f, 1.3f);
        std::uniform_real_distribution<float> azimuth(0.0f, 6.2831853f);
        const auto direction = [&](float* d) {
            const float theta = polar(random);
            const float phi = azimuth(random);
            d[0] = std::sin(theta) * std::cos(phi);
            d[1] = std::sin(theta) * std::sin(phi);
            d[2] = std::cos(theta);
        };
        for (int i = 0; i < 50; ++i) {
            float view[3];
            float light[3];
            direction(view);
            direction(light);
            std::array<float, 3> values {};
            // The light comes first here, while each line of the file lists the view first.
            decoder.evaluateBrdf(values.data(), nullptr, light, view, nullptr, nullptr);
            computed.push_back(values);
            out << view[0] << " " << view[1] << " " << view[2] << " " << light[0] << " " << light[1]
                << " " << light[2] << "\n";
        }
    }
    const std::string command = std::string(DECODE_PYTHON) + " " + DECODE_CAR_PAINT2_SCRIPT + " "
        + input.string() + " " + output.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    std::ifstream in(output);
    for (std::size_t i = 0; i < computed.size(); ++i)
        for (int c = 0; c < 3; ++c) {
            float expected = 0.0f;
            ASSERT_TRUE(in >> expected) << "pair " << i;
            // The tolerance is relative, so an expected value of zero has to be met exactly.
            EXPECT_NEAR(computed[i][std::size_t(c)], expected, 1e-5f * std::fabs(expected))
                << "pair " << i << " channel " << c;
        }
}

} // namespace
} // namespace MIRAVEL::decode
