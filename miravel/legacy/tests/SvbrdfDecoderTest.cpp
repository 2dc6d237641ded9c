/*
 * Tests the SVBRDF decoder from the stored texel floats up to colours, sampling, textures and
 * shader text. The fixture script writes a file from JSON options; a test loads it and often reads
 * the same floats back from disk, to compute the expected result without the decoder. Block
 * offsets reported by the script mark where the texel data begins and ends. The last tests feed in
 * shortened or altered files, which must be refused or else evaluate without an exception.
 */
#include "LegacyFixtures.h"

#include <miravel/legacy/DecoderFactory.h>
#include <miravel/legacy/LegacyShaderCode.h>
#include <miravel/legacy/SvbrdfDecoder.h>
#include <miravel/legacy/common/LegacyBrdfModels.h>

#include <ov/base/Error.h>

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {
namespace {

constexpr float pi = 3.14159265358979f;

// Divides by the length, so the three components must not all be zero.
std::vector<float> unit(float x, float y, float z)
{
    const float length = std::sqrt(x * x + y * y + z * z);
    return { x / length, y / length, z / length };
}

// Loads the reader class directly where its own methods are needed, since the factory returns just
// the general decoder interface.
class SvbrdfDecoder : public ::testing::Test {
protected:
    /// Writes an SVBRDF with the fixture script's options (format added).
    std::filesystem::path write(const std::string& name, const std::string& options,
        std::vector<std::uint64_t>* boundaries = nullptr)
    {
        // `options` is a list of JSON members without braces. An empty string must not leave a
        // trailing comma behind, so the comma is added only with options.
        const std::string json
            = "{\"format\":\"svbrdf\"" + (options.empty() ? "" : "," + options) + "}";
        return m_files.dfmf(name, json, boundaries);
    }

    std::unique_ptr<svbrdf> load(const std::filesystem::path& path)
    {
        // Turns a failed load into null, so tests can treat it like a refusal by the factory.
        auto decoder = std::make_unique<svbrdf>();
        if (!decoder->load(path.wstring(), 0, nullptr))
            return nullptr;
        return decoder;
    }

    /// The texel floats of a written file, from the block's start.
    static std::vector<float> texelFloats(const std::filesystem::path& path, std::uint64_t start)
    {
        std::ifstream in(path, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(start));
        std::vector<float> values;
        // Reads up to the end of the file; a rest of fewer than four bytes fails the read and is
        // dropped.
        for (float value = 0.0f; in.read(reinterpret_cast<char*>(&value), sizeof value);)
            values.push_back(value);
        return values;
    }

    test::LegacyFixtures m_files;
};

TEST_F(SvbrdfDecoder, ModelWordAndTexelLayout)
{
    // A texel holds a normal of 3 floats, diffuse and specular with one float per channel, the
    // lobe parameters, and then the shadow floats. Model 10 has 3 + 3 + 3 + 3 = 12 and 75 for its
    // shadow, 87 in all. The tables of shadow codes 3 and 4 are left out of the main texture,
    // while the parameters of codes 1 and 2 are part of it: 11 + 8 = 19. A stored word of 0 means
    // model 6, and 15 means 21.
    const struct {
        std::string options;
        int model;
        int shadow;
        int channels;
        int floats; // per texel
        int mainFloats;
    } cases[] = {
        { R"("word":0)", 6, 0, 3, 10, 10 },
        { R"("word":15)", 21, 0, 3, 0, 0 },
        { R"("model":6,"channels":1)", 6, 0, 1, 6, 6 },
        // The shadow code 8 stands for the polynomial.
        { R"("model":3,"shadow":8,"channels":1,"shadow_floats":6)", 3, 1, 1, 12, 12 },
        { R"("model":10,"shadow":4,"lobe":[0.2,0.0,0.3],"shadow_floats":75)", 10, 4, 3, 87, 12 },
        { R"("model":6,"shadow":3,"channels":1,"shadow_floats":25)", 6, 3, 1, 31, 6 },
        { R"("model":17,"shadow":2,"lobe":[0.3,1.5],"shadow_floats":8)", 17, 2, 3, 19, 19 },
        // Unknown shadow codes are kept but carry no parameters.
        { R"("model":0,"shadow":9,"lobe":[4])", 0, 9, 3, 10, 10 },
    };
    for (const auto& c : cases) {
        const auto decoder = load(write("layout.svbrdf", c.options));
        ASSERT_TRUE(decoder) << c.options;
        EXPECT_EQ(decoder->modelIndex(), c.model) << c.options;
        EXPECT_EQ(decoder->shadowCode(), c.shadow) << c.options;
        EXPECT_EQ(decoder->channels(), c.channels) << c.options;
        EXPECT_EQ(decoder->floatsPerTexel(), c.floats) << c.options;
        EXPECT_EQ(decoder->mainTextureFloats(), c.mainFloats) << c.options;
        // Model 21 stands for no model at all and is the one case without a model object.
        EXPECT_EQ(decoder->model() == nullptr, c.model == 21) << c.options;
        // The exaggeration depends on the shadow code being non-zero, so the unknown code 9
        // switches it on too.
        EXPECT_FLOAT_EQ(decoder->normalExaggeration(), c.shadow != 0 ? 0.2f : 0.0f) << c.options;
    }
}

TEST_F(SvbrdfDecoder, NoModelIsBlack)
{
    const auto decoder = load(write("none.svbrdf", R"("word":15)"));
    ASSERT_TRUE(decoder);
    const auto up = unit(0, 0, 1);
    // Starts with values that differ from the expected black, so a call that writes nothing is
    // noticed; alpha must become 1 all the same.
    float colour[3] = { 9, 9, 9 };
    float alpha = 0;
    const float position[2] = { 0.3f, 0.6f };
    decoder->evaluateDirections(colour, &alpha, up.data(), up.data(), position, false);
    EXPECT_EQ(std::vector<float>(colour, colour + 3), std::vector<float>(3, 0.0f));
    EXPECT_EQ(alpha, 1.0f);
}

/// The colour of texel `index` computed from the file's floats with the
/// model directly: a three-channel file without shadow and exaggeration.
std::vector<float> expectedColour(const std::vector<float>& floats, int floatsPerTexel, int index,
    int model, const float* view, const float* light)
{
    const float* texel = floats.data() + std::size_t(index * floatsPerTexel);
    std::vector<float> colour(3);
    // The offsets are those of a three-channel texel: normal at 0, diffuse at 3, specular at 6,
    // lobe at 9. Note that the light comes before the view here, the reverse of
    // evaluateDirections.
    common::createModel(model)->evaluateColor(
        colour.data(), texel, texel + 3, texel + 6, texel + 9, light, view);
    return colour;
}

TEST_F(SvbrdfDecoder, PositionsWrapToTheNearestTexelWithVRunningDown)
{
    std::vector<std::uint64_t> boundaries;
    const auto path = write("lookup.svbrdf", R"("width":4,"height":4,"jitter":0.5)", &boundaries);
    const auto decoder = load(path);
    ASSERT_TRUE(decoder);
    const auto floats = texelFloats(path, boundaries.at(0));
    const auto view = unit(0.1f, 0.2f, 1.0f);
    const auto light = unit(-0.2f, -0.1f, 1.0f);
    // Column and row are u * 4 and -v * 4, rounded and wrapped to 0..3. For u = 0.24 and v = -0.26
    // that is 0.96 and 1.04, so texel (1, 1); v = 0.25 gives -1, which wraps to row 3.
    const struct {
        float u;
        float v;
        int column;
        int row;
    } cases[] = {
        { 1.0f, 0.0f, 0, 0 }, { 0.0f, 0.25f, 0, 3 }, { 0.24f, -0.26f, 1, 1 }, { -0.5f, 1.5f, 2, 2 },
        { 0.9f, 0.0f, 0, 0 }, // rounds up to column 4, which wraps to 0
    };
    for (const auto& c : cases) {
        const float position[2] = { c.u, c.v };
        float colour[3];
        decoder->evaluateDirections(colour, nullptr, view.data(), light.data(), position, false);
        // The file uses the default layout of 10 floats per texel and model 6, and texels are
        // stored row by row, four to a row.
        const auto expected
            = expectedColour(floats, 10, c.row * 4 + c.column, 6, view.data(), light.data());
        for (int k = 0; k < 3; ++k)
            EXPECT_NEAR(colour[k], expected[k], 1e-6f * std::max(1.0f, expected[k]))
                << c.u << ", " << c.v << " channel " << k;
    }
}

TEST_F(SvbrdfDecoder, PolarAndParabolicPairsEvaluateTheirDirections)
{
    const auto decoder = load(write("pairs.svbrdf", R"("model":2,"lobe":[3])"));
    ASSERT_TRUE(decoder);
    const float position[2] = { 0.5f, 0.5f };
    const float theta = 0.4f;
    const float phi = 1.1f;
    // Directions are given as a vector, as the angles theta and phi, and as a parabolic point. All
    // three describe the same pair, so the colours must agree.
    const std::vector<float> direction { std::sin(theta) * std::cos(phi),
        std::sin(theta) * std::sin(phi), std::cos(theta) };
    // The parabolic point of that direction.
    const float parabolic[2] = { direction[0] / (1 + direction[2]) * 0.5f + 0.5f,
        direction[1] / (1 + direction[2]) * 0.5f + 0.5f };
    const float polar[2] = { theta, phi };
    const auto light = unit(0.1f, -0.3f, 1.0f);
    // acos(z) is the polar angle only because `light` has unit length.
    const float lightPolar[2] = { std::acos(light[2]), std::atan2(light[1], light[0]) };
    const float lightParabolic[2]
        = { light[0] / (1 + light[2]) * 0.5f + 0.5f, light[1] / (1 + light[2]) * 0.5f + 0.5f };
    float byVectors[3];
    float byPolar[3];
    float byParabolic[3];
    decoder->evaluateDirections(
        byVectors, nullptr, direction.data(), light.data(), position, false);
    // The last argument selects the meaning of the pairs: 2 for polar angles, 1 for parabolic
    // points.
    decoder->evaluate(byPolar, nullptr, polar, lightPolar, position, false, 2);
    decoder->evaluate(byParabolic, nullptr, parabolic, lightParabolic, position, false, 1);
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(byPolar[k], byVectors[k], 1e-5f) << k;
        EXPECT_NEAR(byParabolic[k], byVectors[k], 1e-5f) << k;
    }
}

TEST_F(SvbrdfDecoder, OneChannelFilesUseTheGlobalColours)
{
    std::vector<std::uint64_t> boundaries;
    const auto path = write("grey.svbrdf", R"("channels":1,"width":2,"height":2)", &boundaries);
    const auto decoder = load(path);
    ASSERT_TRUE(decoder);
    const auto floats = texelFloats(path, boundaries.at(0));
    const auto view = unit(0.2f, 0.0f, 1.0f);
    const auto light = unit(-0.2f, 0.1f, 1.0f);
    const float position[2] = { 0.0f, 0.0f };
    float colour[3];
    decoder->evaluateDirections(colour, nullptr, view.data(), light.data(), position, false);
    // Position (0, 0) is the first texel, so no offset is needed.
    const float* texel = floats.data();
    // The cosine between normal and light, cut off at 0 for light from behind.
    const float c = std::max(0.0f, texel[0] * light[0] + texel[1] * light[1] + texel[2] * light[2]);
    // A one-channel texel has its single diffuse float at 3, the specular one at 4 and the lobe at
    // 5.
    const float lobe
        = common::createModel(6)->evaluate(texel, texel + 5, light.data(), view.data(), c);
    // The global diffuse colour of 0.5 scales the diffuse term and the global specular colour of 1
    // leaves the lobe as it is; the uniforms below must report the same two colours.
    for (int k = 0; k < 3; ++k)
        EXPECT_NEAR(colour[k], 0.5f * texel[3] * c / pi + texel[4] * lobe, 1e-5f) << k;

    UniformMap uniforms;
    decoder->setUniforms(uniforms, 1);
    EXPECT_EQ(
        std::get<std::vector<float>>(uniforms.at("diffuseColor")), std::vector<float>(3, 0.5f));
    EXPECT_EQ(
        std::get<std::vector<float>>(uniforms.at("specularColor")), std::vector<float>(3, 1.0f));
    // The file has no shadow model, so the normals are not exaggerated.
    EXPECT_EQ(std::get<float>(uniforms.at("normalExaggeration")), 0.0f);
}

// Texel colours exist for one or three channels: any other count is refused
// when the file is read, not at every evaluation.
TEST_F(SvbrdfDecoder, UnsupportedChannelCountsAreRefusedAtLoad)
{
    const struct {
        int channels;
        bool loads;
    } cases[] = { { 1, true }, { 2, false }, { 3, true }, { 4, false }, { 65535, false } };
    for (const auto& c : cases) {
        const auto path = write(
            "channels.svbrdf", R"("width":1,"height":1,"channels":)" + std::to_string(c.channels));
        EXPECT_EQ(load(path) != nullptr, c.loads) << c.channels;
        // Goes through the factory as well, to show that no other decoder kind takes a file that
        // this one refuses.
        EXPECT_EQ(createDecoder(path.wstring(), 0, nullptr) != nullptr, c.loads) << c.channels;
        if (c.loads)
            continue;
        // Neither load nor the factory passes on the reason, so the stream is read directly to see
        // the message.
        std::ifstream stream(path, std::ios::binary);
        svbrdf reader;
        try {
            reader.read(stream);
            ADD_FAILURE() << "read without error: " << c.channels;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "given number of color channels not supported yet");
            // The error must also be an ov::Error, so that callers who catch this type get it.
            EXPECT_NE(dynamic_cast<const ov::Error*>(&error), nullptr);
        }
    }
}

TEST_F(SvbrdfDecoder, SampledDensitiesEqualThePdf)
{
    const auto decoder = load(write("sample.svbrdf", R"("width":2,"height":2,"lobe":[0.3])"));
    ASSERT_TRUE(decoder);
    // The fixed seed gives the same numbers in each run, so a failure can be repeated.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    const auto view = unit(0.3f, -0.2f, 1.0f);
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        const float numbers[3] = { uniform(random), uniform(random), uniform(random) };
        // Steps through the four texels of the 2 by 2 surface in turn: i = 3 gives (0.5, 0.5).
        const float position[2] = { 0.5f * float(i % 2), 0.5f * float(i / 2 % 2) };
        float direction[3];
        const float density = decoder->sampleDirection(numbers, view.data(), position, direction);
        EXPECT_NEAR(
            direction[0] * direction[0] + direction[1] * direction[1] + direction[2] * direction[2],
            1.0f, 1e-5f);
        // A sample of the lobe can point below the surface; its density is not compared with the
        // pdf.
        if (direction[2] <= 0.0f)
            continue;
        ++checked;
        // The tolerance grows with the density, since a narrow lobe can reach large values.
        EXPECT_NEAR(density, decoder->pdf(view.data(), direction, position), 1e-3f * density) << i;
    }
    // Makes sure that the comparison really ran for most of the 300 samples and was not skipped by
    // the check above.
    EXPECT_GT(checked, 250);
}

TEST_F(SvbrdfDecoder, BlackDiffuseTexelsAreSampledFromTheLobeOnly)
{
    const auto decoder = load(write("black.svbrdf", R"("width":1,"height":1,"diffuse":0.0)"));
    ASSERT_TRUE(decoder);
    const auto view = unit(0.3f, -0.2f, 1.0f);
    const float position[2] = { 0.0f, 0.0f };
    // The first number runs across nearly its whole range, since no value of it may lead to a
    // diffuse sample when the diffuse colour is black.
    for (const float x : { 0.0f, 0.5f, 0.999f }) {
        const float numbers[3] = { x, 0.7f, 0.2f };
        float direction[3];
        const float density = decoder->sampleDirection(numbers, view.data(), position, direction);
        EXPECT_NEAR(density, decoder->pdf(view.data(), direction, position), 1e-3f * density);
    }
    // Far from the lobe the pdf is the lobe's alone, without the cosine part.
    const auto grazing = unit(0.3f, -0.2f, 0.05f);
    // The cosine of this direction is about 0.137, so a cosine part would have a density near
    // 0.137 / pi = 0.04, far above the limit.
    EXPECT_LT(decoder->pdf(view.data(), grazing.data(), position), 1e-6f);
}

TEST_F(SvbrdfDecoder, TexturesAndUniformsPerBackEnd)
{
    const auto plain = load(write("plain.svbrdf", R"("width":3,"height":2)"));
    std::vector<std::uint64_t> boundaries;
    const auto tablePath = write("table.svbrdf",
        R"("width":3,"height":2,"model":10,"shadow":4,"lobe":[0.2,0.0,0.3],"shadow_floats":75)",
        &boundaries);
    const auto table = load(tablePath);
    const auto tableFloats = texelFloats(tablePath, boundaries.at(0));
    ASSERT_TRUE(plain && table);
    // Back end 1 packs all main floats into one array texture and adds a shadow texture if there
    // is a table. Back end 3 uses one texture for each four floats: 12 / 4 = 3, plus the shadow.
    EXPECT_EQ(plain->numTextures(1), 1);
    EXPECT_EQ(table->numTextures(1), 2);
    EXPECT_EQ(table->numTextures(3), 4);
    for (const int backEnd : { 0, 2, 4 }) {
        EXPECT_EQ(plain->numTextures(backEnd), 0) << backEnd;
        // Back end 4 is checked for its texture count only.
        if (backEnd != 4) {
            EXPECT_EQ(plain->shaderCode(backEnd), "") << backEnd;
        }
    }

    UniformMap uniforms;
    DecodedTexture main;
    table->getTexture(0, 1, main, uniforms);
    EXPECT_EQ(main.name, "svbrdfTex");
    EXPECT_TRUE(main.isArray);
    ASSERT_EQ(main.halfImages.size(), 1u);
    // Three columns, two rows, three layers and four channels: the 12 main floats of each texel.
    EXPECT_EQ(main.halfImages[0].getDimensions(), (ov::ImageDimensions { 3, 2, 3, 4 }));
    // Four texel floats to a layer, in file order, without the shadow table.
    for (std::uint64_t y = 0; y < 2; ++y)
        for (std::uint64_t x = 0; x < 3; ++x)
            for (std::uint64_t f = 0; f < 12; ++f)
                EXPECT_EQ(float(main.halfImages[0](x, y, f / 4, f % 4)),
                    float(Imath::half(tableFloats[(y * 3 + x) * 87 + f])))
                    << x << ", " << y << " float " << f;
    DecodedTexture shadow;
    table->getTexture(1, 1, shadow, uniforms);
    EXPECT_EQ(shadow.name, "shadowTex");
    EXPECT_FALSE(shadow.isArray);
    ASSERT_EQ(shadow.halfImages.size(), 1u);
    // 75 shadow floats are 5 by 5 entries of three channels. Side by side for 3 by 2 texels they
    // make 15 by 10.
    EXPECT_EQ(shadow.halfImages[0].getDimensions(), (ov::ImageDimensions { 15, 10, 1, 3 }));
    EXPECT_EQ(
        std::get<std::vector<float>>(uniforms.at("textureSize")), (std::vector<float> { 3, 2 }));

    const char* names[] = { "svbrdfTex0", "svbrdfTex1", "svbrdfTex2", "shadowTex" };
    for (int index = 0; index < 4; ++index) {
        DecodedTexture record;
        table->getTexture(index, 3, record, uniforms);
        EXPECT_EQ(record.name, names[index]);
        EXPECT_FALSE(record.isArray);
        ASSERT_EQ(record.halfImages.size(), 1u);
        // The shadow texture has a layout of its own, so just its name and image count are checked
        // here.
        if (index == 3)
            continue;
        EXPECT_EQ(record.halfImages[0].getChannels(), 4u) << index;
        // The GLES textures carry floats 4 i to 4 i + 3; the first one the
        // normal already bent by the exaggeration.
        const std::uint64_t first = index == 0 ? 3 : 0;
        // Texel (2, 1) is number 1 * 3 + 2 = 5, and each texel takes 87 floats in the file.
        for (std::uint64_t c = first; c < 4; ++c)
            EXPECT_EQ(float(record.halfImages[0](2, 1, 0, c)),
                float(Imath::half(tableFloats[5 * 87 + 4 * std::uint64_t(index) + c])))
                << index << " channel " << c;
        if (index == 0) {
            const float* normal = &tableFloats[5 * 87];
            // Bending raises the angle, as a fraction of a right angle, to the power 0.8. An angle
            // of 45 degrees becomes 0.5^0.8 = 0.574 of 90, about 52 degrees, so the normal leans
            // further and its z shrinks.
            const float theta = std::acos(normal[2]);
            const float bent = std::pow(theta / (pi / 2), 0.8f) * (pi / 2);
            EXPECT_NEAR(float(record.halfImages[0](2, 1, 0, 2)), std::cos(bent), 1e-3f);
            EXPECT_LT(float(record.halfImages[0](2, 1, 0, 2)), normal[2]);
        }
    }
    table->setUniforms(uniforms, 1);
    // With back end 1 the exaggeration is handed over as a uniform, and its texture keeps the
    // normals as stored.
    EXPECT_FLOAT_EQ(std::get<float>(uniforms.at("normalExaggeration")), 0.2f);

    // Back end 3 reports its failure by an exception that names the file, unlike back ends 0 and
    // 2, which return an empty string.
    try {
        plain->shaderCode(3);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Error reading common_gles.fsh!");
    }
}

TEST_F(SvbrdfDecoder, DesktopCodeJoinsPreludeDefinesBodyAndMain)
{
    const auto decoder = load(write("code.svbrdf", R"("word":0)"));
    ASSERT_TRUE(decoder);
    // The stored word 0 appears as MODEL 6. The two Gaussian counts are defined even though this
    // file has no shadow model.
    const std::string defines = "#define MODEL 6\n#define SHADOWMODEL 0\n#define GLOBAL_CHROMA 0\n"
                                "#define NUM_GAUSSIANS 3\n#define NUM_GAUSSIAN_ANGLES 3\n";
    // The comparison covers the complete text, so the order of the four parts and each line break
    // count.
    EXPECT_EQ(decoder->shaderCode(1),
        legacyShaderPrelude() + defines + svbrdfShaderBody() + legacyBtfMain());
}

TEST_F(SvbrdfDecoder, PhysicalSizeFromTheDefaultPixelSize)
{
    const auto decoder = load(write("size.svbrdf", R"("width":8,"height":4)"));
    ASSERT_TRUE(decoder);
    // 8 pixels of 0.05615234375 mm make about 0.449 mm; width and height differ, so a swap is
    // noticed.
    EXPECT_FLOAT_EQ(decoder->widthMM(), 8 * 0.05615234375f);
    EXPECT_FLOAT_EQ(decoder->heightMM(), 4 * 0.05615234375f);
}

TEST_F(SvbrdfDecoder, DamagedFilesAreRefused)
{
    // One texel of 10 floats short; a zero width; a zero height; a model
    // index beyond 21 (stored 16 gives 22).
    const std::string refused[] = {
        R"("cut_bytes":40)",
        R"("cut_bytes":1)",
        R"("width":0)",
        R"("height":0)",
        R"("word":16)",
    };
    for (const std::string& options : refused) {
        const auto path = write("damaged.svbrdf", options);
        EXPECT_EQ(load(path), nullptr) << options;
        EXPECT_EQ(createDecoder(path.wstring(), 0, nullptr), nullptr) << options;
    }
    // The counterpart to the refusals: a file with default options opens, so it is the damage that
    // makes the others fail.
    EXPECT_NE(createDecoder(write("whole.svbrdf", "").wstring(), 0, nullptr), nullptr);
}

TEST_F(SvbrdfDecoder, TruncatedAndFlippedFilesNeverCrash)
{
    std::vector<std::uint64_t> boundaries;
    const auto path = write("source.svbrdf", R"("width":3,"height":2)", &boundaries);
    // The end of the texel block; a cut at any smaller size loses data and must be refused.
    const std::uint64_t size = boundaries.at(1);
    for (std::uint64_t cut = 0; cut < size; cut += 7)
        EXPECT_EQ(load(m_files.cut(path, cut, "cut.svbrdf")), nullptr) << cut;

    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto up = unit(0, 0, 1);
    for (std::size_t offset = 0; offset < bytes.size(); offset += 3) {
        std::string flipped = bytes;
        // The mask is not zero, so the chosen byte really changes. Each pass starts from the
        // intact bytes, so just one byte differs at a time.
        flipped[offset] = char(flipped[offset] ^ 0x5A);
        const auto damaged = m_files.folder() / "flipped.svbrdf";
        std::ofstream(damaged, std::ios::binary) << flipped;
        const auto decoder = load(damaged);
        // Either outcome is allowed: a change in a header field may be refused, while one in a
        // texel float may just give other colours.
        if (!decoder)
            continue;
        // Whatever loads evaluates without a fault.
        const float position[2] = { 0.3f, 0.7f };
        float colour[3];
        EXPECT_NO_THROW(
            decoder->evaluateDirections(colour, nullptr, up.data(), up.data(), position, false))
            << offset;
    }
}

} // namespace
} // namespace MIRAVEL::legacy::btfdecode
