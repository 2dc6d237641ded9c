/*
 * Checks the car-paint decoder against files built in memory: the parameters it loads, the colours
 * it evaluates, its uniforms, textures and shader code, and the files it refuses. Most tests
 * follow one path, from a byte string through write and load (or the factory) to a decoder that is
 * then queried. The material is a paint with flakes and a plain one without them, sometimes
 * extended by a chunk of overrides. Expected values are often worked out again here from the
 * numbers the CarPaintFiles helpers write, so a change to those constants or chunk sizes needs
 * matching changes in these tests.
 */
#include "CarPaintFiles.h"
#include "RecordingListener.h"

#include <miravel/legacy/CarPaintReader.h>
#include <miravel/legacy/DecoderFactory.h>
#include <miravel/utils/NonNegativeFactorization.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {
namespace {

using test::Bytes;
using test::chunk;
using test::cpacFile;

// Radians per degree. The tests state angles in degrees, while std::sin, std::cos and the
// decoder's polar pairs take radians.
constexpr float degree = 3.14159265358979f / 180.0f;

/// A unit direction at polar angle `theta` and azimuth `phi` (degrees).
std::array<float, 3> polar(float theta, float phi)
{
    // Theta is measured from +z, so 0 gives (0, 0, 1) and 90 lies in the surface plane. For
    // example, polar(20, 180) is about (-0.342, 0, 0.940), the mirror image of polar(20, 0) about
    // the normal.
    return { std::sin(theta * degree) * std::cos(phi * degree),
        std::sin(theta * degree) * std::sin(phi * degree), std::cos(theta * degree) };
}

// Unit direction of a parabolic map point with u and v in [0, 1]. The centre (0.5, 0.5) gives the
// normal (0, 0, 1), and the circle of radius 0.5 around it gives the horizon; outside that circle
// z is negative. For (0.5, 0.75), x = 0, y = 0.5 and d = 0.25, which yields (0, 0.8, 0.6).
std::array<float, 3> ofParabolic(float u, float v)
{
    const float x = 2.0f * u - 1.0f;
    const float y = 2.0f * v - 1.0f;
    const float d = x * x + y * y;
    return { 2.0f * x / (d + 1.0f), 2.0f * y / (d + 1.0f), (1.0f - d) / (d + 1.0f) };
}

/// Car-paint files in a scratch folder, read by the decoder or the factory.
class CarPaintReader : public ::testing::Test {
protected:
    std::filesystem::path write(const std::string& name, const std::string& bytes)
    {
        const std::filesystem::path path = m_folder.path() / name;
        // Binary mode keeps the newlines in the BRDF text from being translated on some platforms,
        // which would make the stored chunk sizes wrong. The temporary stream closes at the end of
        // this statement, so the bytes are in the file before a decoder opens the path. Writing
        // the same name again replaces the earlier content.
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    // Returns null when the decoder refuses the bytes, so callers assert on the pointer before
    // using it. Each call within a test overwrites the same paint.cpa.
    std::unique_ptr<DecoderT<cpa>> load(const std::string& bytes, unsigned options = 0)
    {
        auto decoder = std::make_unique<DecoderT<cpa>>();
        if (!decoder->load(write("paint.cpa", bytes).wstring(), options, nullptr))
            return nullptr;
        return decoder;
    }

    /// A paint without flakes whose colour table is the constant `colour`.
    std::unique_ptr<DecoderT<cpa>> plainPaint(
        const std::string& colour, const std::vector<std::string>& extra = {})
    {
        // Without the SMPL, SYNT, PTCH and LIPL chunks there are no views, lights, tiles or
        // patches, so the colour comes from the BRDF term alone. The chunks in `extra`, such as an
        // EDIT chunk, follow the BRDF chunk.
        std::vector<std::string> chunks { test::headChunk(2, 3), test::metaChunk(8, 8, 4),
            test::brdfChunk(colour) };
        chunks.insert(chunks.end(), extra.begin(), extra.end());
        return load(cpacFile(chunks), 1);
    }

    utils::test::ScratchFolder m_folder;
};

TEST_F(CarPaintReader, ANewDecoderHasTheLegacyDefaults)
{
    // No file is loaded, so these are the values a paint keeps wherever its file sets nothing. The
    // scales of 1 and the hue rotation of 0 leave a colour unchanged. The light sigma of 1 does
    // not survive loading: LightSigmaIsTheMeanAngleOfTheFrontalCell shows it replaced, even for a
    // paint without lights.
    const DecoderT<cpa> decoder;
    const carpaint::FlakeBtf& flakes = decoder.reader().paint().m_flakes;
    EXPECT_EQ(flakes.m_lightInterpolator.resolution, 1024);
    EXPECT_TRUE(flakes.m_lightInterpolator.interpolationToZero);
    EXPECT_FLOAT_EQ(flakes.m_texelsPerMillimetre, 11.811024f);
    EXPECT_TRUE(flakes.m_viewInterpolation);
    EXPECT_EQ(flakes.m_roughScale, 1.0f);
    EXPECT_EQ(flakes.m_spatialScale, 1.0f);
    EXPECT_EQ(flakes.m_channels, 0u);
    EXPECT_TRUE(flakes.m_patches.empty());
    const carpaint::CarPaintBrdf& brdf = decoder.reader().paint().m_brdf;
    EXPECT_EQ(brdf.model, 0u);
    EXPECT_FLOAT_EQ(brdf.eta, 1.45f);
    EXPECT_EQ(brdf.lobeCount, 0);
    const carpaint::CarPaintBase& settings = decoder.reader().settings();
    EXPECT_EQ(settings.m_lightSigma, 1.0f);
    EXPECT_EQ(settings.m_brdfScale, 1.0f);
    EXPECT_EQ(settings.m_flakeScale, 1.0f);
    EXPECT_EQ(settings.m_clearCoatScale, 1.0f);
    EXPECT_FALSE(settings.m_flakeBoost);
    EXPECT_EQ(settings.m_hueRotation, 0.0f);
}

TEST_F(CarPaintReader, ReadingTakesFourFifthsOfTheProgressAndPreparingTheRest)
{
    test::RecordingListener listener;
    DecoderT<cpa> decoder;
    ASSERT_TRUE(decoder.load(write("paint.cpa", test::flakePaint()).wstring(), 0, &listener));
    ASSERT_FALSE(listener.progress.empty());
    // One report per chunk while reading, the last at the end of the file.
    std::vector<double> reading;
    for (const double p : listener.progress)
        if (p <= 0.8)
            reading.push_back(p);
    // flakePaint writes seven chunks: HEAD, META, BRDF, SMPL, SYNT, PTCH and LIPL. Adding a chunk
    // there changes this count.
    ASSERT_EQ(reading.size(), 7u);
    EXPECT_DOUBLE_EQ(reading.back(), 0.8);
    EXPECT_GT(listener.progress.size(), reading.size());
    // Equal neighbours are allowed; only a step backwards fails.
    for (std::size_t i = 1; i < listener.progress.size(); ++i)
        EXPECT_LE(listener.progress[i - 1], listener.progress[i]) << i;
    EXPECT_DOUBLE_EQ(listener.progress.back(), 1.0);
}

TEST_F(CarPaintReader, HueRotationTurnsRedIntoGreenOrBlue)
{
    const auto view = polar(20.0f, 0.0f);
    const auto light = polar(20.0f, 180.0f);
    const float position[2] = { 0.3f, 0.6f };
    const auto red = plainPaint("(1,0,0)");
    ASSERT_NE(red, nullptr);
    float plain[3];
    red->evaluateDirections(plain, nullptr, view.data(), light.data(), position, false);
    // The later comparisons are relative to plain[0], so it has to be positive, and the other
    // channels have to start at exactly zero for a rotation to show.
    ASSERT_GT(plain[0], 0.0f);
    EXPECT_EQ(plain[1], 0.0f);

    // Each rotation moves the whole red value into one channel: 120 degrees to green, -120 and 240
    // to blue as the same angle modulo 360, and 360 back to red.
    const struct {
        float degrees;
        int channel;
    } cases[] = { { 120.0f, 1 }, { -120.0f, 2 }, { 240.0f, 2 }, { 360.0f, 0 } };
    for (const auto& c : cases) {
        const auto rotated
            = plainPaint("(1,0,0)", { test::editChunk({ { "Hue_Rot", c.degrees } }) });
        ASSERT_NE(rotated, nullptr);
        float colour[3];
        float alpha = 0.0f;
        rotated->evaluateDirections(colour, &alpha, view.data(), light.data(), position, false);
        // The flake-free paint also reports full opacity when an alpha pointer is given; the other
        // calls pass null for it.
        EXPECT_EQ(alpha, 1.0f);
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colour[k], k == c.channel ? plain[0] : 0.0f, 1e-5f * plain[0])
                << c.degrees << " channel " << k;
    }
}

TEST_F(CarPaintReader, DirectionsAtTheHorizonAreBlack)
{
    const auto paint = plainPaint("(0.2,0.4,0.6)");
    ASSERT_NE(paint, nullptr);
    const float position[2] = { 0.5f, 0.5f };
    const auto above = polar(30.0f, 0.0f);
    // The cut-off lies between these two directions: 0.05 degrees above the surface (z about
    // 0.0009) must be black, and 0.2 degrees (z about 0.0035) must not.
    const auto grazing = polar(90.0f - 0.05f, 180.0f);
    const auto lower = polar(90.0f - 0.2f, 180.0f);
    float colour[3];
    float base[3];
    // Each low direction is tried once as light and once as view, since either one alone has to
    // blacken the result.
    for (const auto& [view, light, black] :
        { std::tuple { above, grazing, true }, std::tuple { grazing, above, true },
            std::tuple { above, lower, false }, std::tuple { lower, above, false } }) {
        paint->evaluateDirections(colour, nullptr, view.data(), light.data(), position, false);
        paint->reader().evaluateBaseBrdf(base, view.data(), light.data(), nullptr);
        for (int k = 0; k < 3; ++k) {
            // The comparison with zero is exact: a direction past the cut-off gives 0, not just a
            // very small value, both in the full evaluation and in the base term.
            EXPECT_EQ(colour[k] == 0.0f, black) << view[2] << " " << light[2];
            EXPECT_EQ(base[k] == 0.0f, black) << view[2] << " " << light[2];
        }
    }
}

TEST_F(CarPaintReader, BaseBrdfWithAColourWeighsTheTablesLuminance)
{
    const auto paint = plainPaint("(0.2,0.4,0.6)", { test::editChunk({ { "BRDF_Scale", 2.0f } }) });
    ASSERT_NE(paint, nullptr);
    const auto view = polar(10.0f, 0.0f);
    const auto light = polar(40.0f, 90.0f);
    // The bare lobe value, a single number before the colour table and BRDF_Scale are applied. The
    // expectations below multiply those two back in.
    const float a = paint->reader().paint().m_brdf.evaluate(view.data(), light.data());
    float values[3];
    paint->reader().evaluateBaseBrdf(values, view.data(), light.data(), nullptr);
    const float table[3] = { 0.2f, 0.4f, 0.6f };
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(values[k], table[k] * a * 2.0f, 1e-6f) << k;
    const float colour[3] = { 1.0f, 0.5f, 0.25f };
    paint->reader().evaluateBaseBrdf(values, view.data(), light.data(), colour);
    // With a colour given, the table contributes only its luminance, weighted 11, 16 and 5 over
    // 32. For this table that is (2.2 + 6.4 + 3.0) / 32 = 0.3625, so with the scale of 2 the
    // channels come to 0.725 a, 0.3625 a and 0.18125 a.
    const float luminance = (11.0f * 0.2f + 16.0f * 0.4f + 5.0f * 0.6f) / 32.0f;
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(values[k], colour[k] * a * luminance * 2.0f, 1e-6f) << k;
}

TEST_F(CarPaintReader, PolarAndParabolicPairsEvaluateTheirDirections)
{
    const auto paint = load(test::flakePaint());
    ASSERT_NE(paint, nullptr);
    const float position[2] = { 0.3f, 0.7f };
    // Polar pairs are (theta, phi) in radians. The last argument of evaluate selects how the pairs
    // are read: 2 for polar angles, 1 for parabolic points.
    const float viewPolar[2] = { 25.0f * degree, 40.0f * degree };
    const float lightPolar[2] = { 35.0f * degree, 200.0f * degree };
    const auto view = polar(25.0f, 40.0f);
    const auto light = polar(35.0f, 200.0f);
    float expected[3];
    paint->evaluateDirections(expected, nullptr, view.data(), light.data(), position, false);
    // Guards against a trivial pass in which both ways of asking return black.
    ASSERT_GT(expected[0], 0.0f);
    float colour[3];
    paint->evaluate(colour, nullptr, viewPolar, lightPolar, position, false, 2);
    for (int k = 0; k < 3; ++k)
        EXPECT_FLOAT_EQ(colour[k], expected[k]) << k;

    const float viewPoint[2] = { 0.6f, 0.45f };
    const float lightPoint[2] = { 0.35f, 0.6f };
    const auto v = ofParabolic(0.6f, 0.45f);
    const auto l = ofParabolic(0.35f, 0.6f);
    paint->evaluateDirections(expected, nullptr, v.data(), l.data(), position, false);
    paint->evaluate(colour, nullptr, viewPoint, lightPoint, position, false, 1);
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(colour[k], expected[k], 1e-6f) << k;

    // Selector 0 names neither form of pair, and the result is black. The buffer still holds the
    // positive colour of the previous call, so this also shows that it gets overwritten.
    paint->evaluate(colour, nullptr, viewPoint, lightPoint, position, false, 0);
    EXPECT_EQ(colour[0] + colour[1] + colour[2], 0.0f);
}

TEST_F(CarPaintReader, FlakeBoostAndScaleApplyToTheFlakeTermOnly)
{
    const auto view = polar(15.0f, 30.0f);
    const auto light = polar(25.0f, 200.0f);
    const float position[2] = { 0.3f, 0.6f };
    const auto plain = load(test::flakePaint());
    ASSERT_NE(plain, nullptr);
    float flake[3];
    // The flake term alone, at the same position as the full evaluation. The 1.5 equals the first
    // number of the BRDF parameter line, which UniformsPerBackEnd reads back as IOR.
    plain->reader().paint().m_flakes.evaluate(
        flake, view.data(), light.data(), position[0], position[1], nullptr, 1.5f);
    ASSERT_GT(flake[0], 0.0f);
    float base[3];
    float total[3];
    plain->reader().evaluateBaseBrdf(base, view.data(), light.data(), nullptr);
    plain->evaluateDirections(total, nullptr, view.data(), light.data(), position, false);
    // With the default scales and no boost, the full colour is simply the base term plus the flake
    // term, which the loop below relies on.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(total[k], base[k] + flake[k], 1e-5f) << k;

    for (const bool boost : { false, true }) {
        auto boosted = load(test::flakePaint({ test::editChunk({ { "flake_scale", 0.5f } }) }));
        ASSERT_NE(boosted, nullptr);
        // The boost is switched on after loading and takes effect at the next evaluation, without
        // reading the file again.
        boosted->reader().settings().m_flakeBoost = boost;
        boosted->evaluateDirections(total, nullptr, view.data(), light.data(), position, false);
        for (int k = 0; k < 3; ++k) {
            // The boost adds five times the square, and the scale follows it. A flake value of 0.1
            // becomes 0.1 + 0.05 = 0.15 and then 0.075; scaling first would give 0.05 + 0.0125 =
            // 0.0625. The base term stays as it was.
            const float f = boost ? flake[k] + 5.0f * flake[k] * flake[k] : flake[k];
            EXPECT_NEAR(total[k], base[k] + 0.5f * f, 1e-5f) << boost << " " << k;
        }
    }
}

TEST_F(CarPaintReader, OverridesIgnoreLetterCaseAndUnknownNames)
{
    // Three names match in differing letter case. "Gloss" matches nothing and is skipped without
    // failing the load, and the entry after it is still applied, so its bytes must be consumed.
    // Settings that are not named keep their defaults.
    const auto paint = load(test::flakePaint({ test::editChunk({ { "rough_scale", 2.0f },
        { "SPATIAL_SCALE", 3.0f }, { "Gloss", 7.0f }, { "brdf_Scale", 0.5f } }) }));
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->reader().paint().m_flakes.m_roughScale, 2.0f);
    EXPECT_EQ(paint->reader().paint().m_flakes.m_spatialScale, 3.0f);
    EXPECT_EQ(paint->reader().settings().m_brdfScale, 0.5f);
    EXPECT_EQ(paint->reader().settings().m_flakeScale, 1.0f);
    EXPECT_EQ(paint->reader().settings().m_hueRotation, 0.0f);
}

TEST_F(CarPaintReader, LightSigmaIsTheMeanAngleOfTheFrontalCell)
{
    const auto paint = load(test::flakePaint());
    ASSERT_NE(paint, nullptr);
    // The three lights of the frontal cell, as the SMPL chunk gives them.
    const std::array<float, 3> lights[3]
        = { ofParabolic(0.3f, 0.4f), ofParabolic(0.7f, 0.4f), ofParabolic(0.5f, 0.75f) };
    // Averages the angles between the three pairs of lights. They are about 1.460, 1.437 and 1.437
    // radians, so the sum is 4.334 and the mean 1.445. The uniform carries the square, sum * sum /
    // 9, or about 2.087.
    float sum = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const auto& a = lights[k];
        const auto& b = lights[(k + 1) % 3];
        sum += std::acos(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    }
    EXPECT_NEAR(paint->reader().settings().m_lightSigma, sum / 3.0f, 1e-5f);
    UniformMap uniforms;
    paint->setUniforms(uniforms, 1);
    EXPECT_NEAR(std::get<float>(uniforms.at("btf_lightsigma_sqr")), sum * sum / 9.0f, 1e-5f);

    // A paint without lights has no frontal cell, and loading sets the value to 0 instead of
    // leaving the default of 1.
    EXPECT_EQ(plainPaint("(1,1,1)")->reader().settings().m_lightSigma, 0.0f);
}

TEST_F(CarPaintReader, UniformsPerBackEnd)
{
    const auto paint = load(test::flakePaint());
    ASSERT_NE(paint, nullptr);
    UniformMap uniforms;
    paint->setUniforms(uniforms, 1);
    // These come from the BRDF line (1.5,0.2,0.6,0.15,0.04,0.3,0.3,0.04): 1.5 is the IOR, 0.2 the
    // diffuse part, and each lobe then takes three numbers. Its first is the coefficient (0.6 and
    // 0.3), its second the spread (0.15 and 0.3).
    EXPECT_EQ(std::get<float>(uniforms.at("IOR")), 1.5f);
    EXPECT_EQ(std::get<float>(uniforms.at("CT_diffuse")), 0.2f);
    EXPECT_EQ(std::get<std::vector<float>>(uniforms.at("CT_coeffs")),
        (std::vector<float> { 0.6f, 0.3f }));
    EXPECT_EQ(std::get<std::vector<float>>(uniforms.at("CT_spreads")),
        (std::vector<float> { 0.15f, 0.3f }));
    EXPECT_EQ(std::get<int>(uniforms.at("btf_num_light_dirs")), 3);
    EXPECT_EQ(std::get<int>(uniforms.at("btf_num_view_dirs")), 1);
    EXPECT_EQ(
        std::get<std::vector<int>>(uniforms.at("btf_patch_size")), (std::vector<int> { 2, 2 }));
    // Counted in tiles, not texels: a synthesis of 8 x 8 texels over patches of 2 x 2 gives 4 x 4.
    EXPECT_EQ(
        std::get<std::vector<int>>(uniforms.at("btf_synth_size")), (std::vector<int> { 4, 4 }));
    // Fewer than two views: the parabolic spacing is 1.
    EXPECT_EQ(std::get<float>(uniforms.at("btf_view_parab_dist")), 1.0f);
    EXPECT_EQ(std::get<int>(uniforms.at("btf_flake_boost")), 0);
    // Mode 4: no foreshortening, no polar spacing.
    EXPECT_EQ(uniforms.count("btf_view_polar_dist"), 0u);

    // A fresh map for each back end, because entries left by an earlier call would spoil the
    // checks for absent names.
    UniformMap reduced;
    paint->setUniforms(reduced, 2);
    EXPECT_EQ(reduced.count("btf_patch_size"), 0u);
    EXPECT_EQ(reduced.count("hue_rot"), 0u);
    EXPECT_EQ(reduced.count("btf_view_parab_dist"), 1u);

    UniformMap coatOnly;
    paint->setUniforms(coatOnly, 5);
    EXPECT_EQ(coatOnly.size(), 2u);
    EXPECT_EQ(coatOnly.count("IOR"), 1u);

    EXPECT_THROW(paint->setUniforms(uniforms, 6), std::runtime_error);
}

TEST_F(CarPaintReader, TexturesPerIndexAndBackEnd)
{
    const auto paint = load(test::flakePaint());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->numTextures(1), 4);
    EXPECT_EQ(paint->numTextures(3), 4);
    // The same two objects serve all the calls below. getTexture must therefore drop the images of
    // the previous call, which the checks for an empty halfImages or byteImages rely on.
    UniformMap uniforms;
    DecodedTexture texture;
    paint->getTexture(0, 0, texture, uniforms);
    EXPECT_EQ(texture.name, "BRDFcolorsSampler");
    ASSERT_EQ(texture.halfImages.size(), 1u);
    EXPECT_NEAR(float(texture.halfImages[0].getData()[1]), 0.4f, 1e-3f);

    // The desktop code samples a 3D texture: a table of one slice comes
    // as two equal ones.
    paint->getTexture(0, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "BRDFcolors");
    ASSERT_EQ(texture.halfImages.size(), 1u);
    ASSERT_EQ(texture.halfImages[0].getDimensions(), (ov::ImageDimensions { 1, 1, 2, 3 }));
    for (std::uint64_t slice = 0; slice < 2; ++slice)
        EXPECT_NEAR(float(texture.halfImages[0](0, 0, slice, 1)), 0.4f, 1e-3f) << slice;

    paint->getTexture(0, 2, texture, uniforms);
    EXPECT_EQ(texture.name, "BRDFcolors");
    EXPECT_TRUE(texture.halfImages.empty());
    ASSERT_EQ(texture.byteImages.size(), 1u);
    // 0.4 (as a half) x 84.99991, truncated.
    EXPECT_EQ(int(texture.byteImages[0].getData()[1]), 33);
    // The byte version keeps the single slice instead of doubling it, and reports the true count
    // through this uniform.
    EXPECT_EQ(std::get<float>(uniforms.at("BRDFcolors_phid_slices")), 1.0f);

    paint->getTexture(1, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "BTFpatches");
    // Patches of 2 x 2 texels have one mip level below them.
    EXPECT_EQ(texture.halfImages.size(), 2u);
    EXPECT_EQ(uniforms.count("btf_patchtex_size"), 1u);

    paint->getTexture(2, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "BTFsynth");
    EXPECT_EQ(texture.byteImages.size(), 1u);
    EXPECT_TRUE(texture.halfImages.empty());
    EXPECT_EQ(uniforms.count("btf_synthtex_size"), 1u);

    paint->getTexture(3, 1, texture, uniforms);
    EXPECT_EQ(texture.name, "BTFLightIndicesAndWeights");
    ASSERT_EQ(texture.halfImages.size(), 1u);
    const auto& grid = texture.halfImages[0];
    EXPECT_EQ(grid.getWidth(), 4u);
    // Twice as high as the 4 x 4 grid: rows 0 to 3 hold the light indices and rows 4 to 7 the
    // weights of the same cells, so the weight belonging to (x, y) is at (x, y + 4).
    EXPECT_EQ(grid.getHeight(), 8u);
    // Cell (row 1, column 0) is inside the disk: lights 0, 1, 2 at 1/3 each.
    EXPECT_EQ(float(grid(0, 1, 0, 2)), 2.0f);
    EXPECT_NEAR(float(grid(0, 1 + 4, 0, 2)), 1.0f / 3.0f, 1e-3f);
    // Cell (row 0, column 0) lies outside it.
    EXPECT_EQ(float(grid(0, 4, 0, 0)), 0.0f);

    EXPECT_THROW(paint->getTexture(4, 1, texture, uniforms), std::out_of_range);
    // Without flakes only the colour table remains, so the count drops from four to one.
    EXPECT_EQ(plainPaint("(1,1,1)")->numTextures(3), 1);
}

TEST_F(CarPaintReader, ShaderCodeForTheDesktopOnly)
{
    const auto flakes = load(test::flakePaint());
    ASSERT_NE(flakes, nullptr);
    const std::string code = flakes->shaderCode(1);
    // rfind with position 0 looks only at the start of the string, which makes this a prefix test.
    // The define may not open the code of a paint with flakes, and must open that of a plain one.
    EXPECT_EQ(code.rfind("#define NO_FLAKES", 0), std::string::npos);
    EXPECT_NE(code.find("vec4 shade_btf()"), std::string::npos);
    EXPECT_EQ(plainPaint("(1,1,1)")->shaderCode(1).rfind("#define NO_FLAKES\n", 0), 0u);
    for (const auto& [backEnd, message] : { std::pair { 0, "RENDER_CGFX not supported" },
             std::pair { 2, "RENDER_WEBGL not supported" },
             std::pair { 3, "Not implemented yet" } }) {
        try {
            flakes->shaderCode(backEnd);
            ADD_FAILURE() << backEnd;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), message);
        }
    }
}

TEST_F(CarPaintReader, SizesDirectionsAndTheSamplerTable)
{
    const auto paint = load(test::flakePaint());
    ASSERT_NE(paint, nullptr);
    EXPECT_EQ(paint->width(), 8u);
    EXPECT_EQ(paint->height(), 8u);
    EXPECT_FLOAT_EQ(paint->widthMM(), 8.0f * 0.05615234375f);
    ASSERT_EQ(paint->lightDirections().size(), 3u);
    EXPECT_EQ(paint->lightDirections()[2], std::make_pair(0.5f, 0.75f));
    // Starts at 1 so that a call that writes nothing would fail the check.
    int counts[3] = { 1, 1, 1 };
    paint->renderComponents(counts);
    EXPECT_EQ(counts[0] + counts[1] + counts[2], 0);

    CarPaintDecoder& decoder = *paint;
    utils::FloatTable table;
    // The same request DecoderHandle makes for a car paint. The 2048 rows are 128 x 16 and the 256
    // columns 16 x 16, one value for each combination of the four resolutions.
    decoder.buildSamplerTable(table, 16, 16, 128, 16, true);
    EXPECT_EQ(table.rows, 2048u);
    EXPECT_EQ(table.columns, 256u);
    ASSERT_EQ(table.values.size(), 2048u * 256u);
}

TEST_F(CarPaintReader, TheFactoryReadsCarPaintsAndRefusesDamagedOnes)
{
    const std::string whole = test::flakePaint();
    auto decoder = createDecoder(write("whole.cpa", whole).wstring(), 0, nullptr);
    ASSERT_NE(decoder, nullptr);
    EXPECT_NE(dynamic_cast<DecoderT<cpa>*>(decoder.get()), nullptr);

    // Every cut of the file is refused.
    for (std::size_t size = 0; size < whole.size(); ++size)
        EXPECT_EQ(
            createDecoder(write("cut.cpa", whole.substr(0, size)).wstring(), 0, nullptr), nullptr)
            << size;

    // Flipped bits in the counts, sizes and indices that hold the file together.
    const std::size_t head = 12;
    const std::size_t meta = head + 48;
    const std::size_t brdf = meta + 12 + 291;
    // Each flip changes a low byte so that the number disagrees with the rest of the file. The
    // HEAD size goes from 36 to 37, the XML length from 7 to 5, the patch size from 2 to 3, the
    // channel count from 3 to 19 and the synthesis width from 8 to 12, which no longer matches 4
    // tiles of 2 texels.
    const struct {
        const char* name;
        std::size_t offset;
        int bit;
    } flips[] = {
        { "byte count", 4, 2 },
        { "HEAD size", head + 4, 0 },
        { "META size", meta + 4, 3 },
        { "XML length", meta + 12 + 268, 1 },
        { "BRDF size", brdf + 4, 7 },
        { "HEAD channel count", head + 12 + 16, 4 },
        { "HEAD patch size", head + 12 + 12, 0 },
        { "synthesis width", meta + 12 + 279, 2 },
    };
    for (const auto& flip : flips) {
        std::string bytes = whole;
        bytes[flip.offset] = char(bytes[flip.offset] ^ (1 << flip.bit));
        EXPECT_EQ(createDecoder(write("flipped.cpa", bytes).wstring(), 0, nullptr), nullptr)
            << flip.name;
    }

    // A byte count below one chunk header.
    std::string tooFew = whole;
    // Overwrites the eight-byte count after "CPAC" and leaves the chunks in place. Five bytes
    // cannot hold the 12 of a chunk's name and size.
    tooFew.replace(4, 8, Bytes().u64(5).str());
    EXPECT_EQ(createDecoder(write("five.cpa", tooFew).wstring(), 0, nullptr), nullptr);
}

TEST_F(CarPaintReader, FlippedBitsAnywhereNeverCrash)
{
    const std::string whole = test::flakePaint();
    const auto view = polar(20.0f, 10.0f);
    const auto light = polar(30.0f, 190.0f);
    const float position[2] = { 0.4f, 0.2f };
    for (std::size_t offset = 0; offset < whole.size(); ++offset) {
        std::string bytes = whole;
        // One bit per byte, cycling through the bit positions: byte 0 has bit 0 flipped, byte 9
        // bit 1.
        bytes[offset] = char(bytes[offset] ^ (1 << (offset % 8)));
        auto decoder = createDecoder(write("flipped.cpa", bytes).wstring(), 0, nullptr);
        // Both outcomes are fine. A flip in a patch texel, for instance, can leave a readable
        // file, so the colour is not checked; evaluating it only has to finish without crashing or
        // throwing.
        if (!decoder)
            continue;
        float colour[3];
        decoder->evaluateDirections(colour, nullptr, view.data(), light.data(), position, false);
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
