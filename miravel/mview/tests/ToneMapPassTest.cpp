/*
 * Draws a stage of one colour through a ToneMapPass in an OpenGL context and compares the float
 * pixels read back with values worked out in the test. The fixture keeps one pass, the stage and
 * the target for the length of a test. A test gives its parameters to setParameters, gets a
 * texture from makeStage and draws it with toneMap, which must be told the same sample count as
 * makeStage. Some tests look instead at the generated shader source, the dirty flags, the program
 * name or the log.
 */
#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/DisplayModel.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/ToneMapPass.h>

#include <lumf/resource/TrichromaticSpace.h>

#include <GL/glew.h>
#include <lcms2.h>

#include <array>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

constexpr int kToneMapStageSize = 4;

// Copies the matrix transposed: entry 3 * row + column takes rgbToXyz(column, row), so matrix[1]
// is rgbToXyz(1, 0). The tests that use it as white balance expect each stage channel to come out
// in its own channel, for example 0.25 as 0.5 at gamma 2; with rows and columns exchanged the
// channels would mix.
Matrix3f sRGBForRowVectors()
{
    const auto& space = lumf::resource::TrichromaticSpace::sRGB_D65();
    Matrix3f matrix {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            matrix[3 * row + column] = space.rgbToXyz(column, row);
    return matrix;
}

/// A stage of kToneMapStageSize x kToneMapStageSize pixels of one colour, single- or
/// multisampled, and a float target to tone-map it into.
class ToneMapping : public test::GLTest {
protected:
    // If the set-up skipped the test, its body never ran and there is nothing to release.
    // Otherwise the GL objects go before the base fixture's own teardown, so their release does
    // not depend on what that leaves behind.
    void TearDown() override
    {
        if (!IsSkipped()) {
            m_pass.releaseGL();
            m_stageTexture.releaseGL();
            m_stage.release();
            m_target.release();
        }
        test::GLTest::TearDown();
    }

    // Returns the name of a texture that the fixture still owns; it is good until the next call
    // for the same kind of stage or the teardown. A sample count of 0 means an ordinary 2D
    // texture. A multisampled texture cannot be filled by an upload, so that kind is the colour
    // attachment of a framebuffer and gets its colour by a clear.
    unsigned int makeStage(const std::array<float, 4>& colour, int samples)
    {
        if (samples == 0) {
            ov::Image<float> pixels(kToneMapStageSize, kToneMapStageSize, 1, 4);
            // The channels of a pixel lie next to each other, so the index modulo 4 picks the
            // channel: element 5 is the green of the second pixel and takes colour[1].
            for (std::uint64_t i = 0; i < pixels.getElementCount(); ++i)
                pixels.getData()[i] = colour[i % 4];
            m_stageTexture.setImageFloat(GL_TEXTURE_2D, pixels, true);
            return m_stageTexture.getId();
        }
        // A test may ask for several multisampled stages in turn, so the one from the call before
        // is given up first.
        m_stage.release();
        m_stage.create(
            { kToneMapStageSize, kToneMapStageSize }, GL_RGBA32F, false, true, samples, { 0 });
        m_stage.clearColorBuffer(0, colour[0], colour[1], colour[2], colour[3]);
        return m_stage.getColorTexture(0);
    }

    // Runs one whole draw in the order the pass needs: render sets it up for the stage, drawQuad
    // covers the viewport and finish ends it. The target is bound before all three, so that the
    // picture lands there.
    ov::Image<float> toneMap(unsigned int stage, int samples, bool warningsEnabled = true)
    {
        // An id of 0 means that the target has not been created yet. Later calls in the same test
        // draw into the same one.
        if (m_target.getId() == 0)
            m_target.create(
                { kToneMapStageSize, kToneMapStageSize }, GL_RGBA32F, false, false, 0, { 0 });
        m_target.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, kToneMapStageSize, kToneMapStageSize);
        m_pass.render(stage, samples, identityMatrix3f(), warningsEnabled);
        m_pass.drawQuad();
        m_pass.finish();
        // The read takes no framebuffer argument and works on the one bound now, so it has to come
        // before the unbind.
        ov::Image<float> pixels = test::readFramebuffer(kToneMapStageSize, kToneMapStageSize);
        m_target.unbind();
        return pixels;
    }

    static ov::Image<float> uniform(const std::array<float, 4>& colour)
    {
        ov::Image<float> image(kToneMapStageSize, kToneMapStageSize, 1, 4);
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            image.getData()[i] = colour[i % 4];
        return image;
    }

    // One pass serves a whole test, so a second setParameters or toneMap meets the program and
    // tables left by the first. Several tests depend on that.
    ToneMapPass m_pass;
    GLTexture m_stageTexture;
    Framebuffer m_stage;
    Framebuffer m_target;
};

// No gamma is set, so this pins the default: 0.25 becomes 0.5, its square root, which is a gamma
// of 2. The 4.0 is clamped to 1 first, and the alpha of 0.3 passes through without gamma.
TEST_F(ToneMapping, DefaultGammaOfAnSRGBStage)
{
    ToneMappingParameters parameters;
    parameters.whiteBalance = sRGBForRowVectors();
    m_pass.setParameters(parameters);
    const ov::Image<float> pixels = toneMap(makeStage({ 0.25f, 1.0f, 4.0f, 0.3f }, 0), 0);
    EXPECT_TRUE(
        test::picturesMatch("tonemap-gamma", pixels, uniform({ 0.5f, 1.0f, 1.0f, 0.3f }), 1e-5f));
}

// The clear gives the four samples of a pixel the same colour, so their average is that colour,
// and 0.25 and 0.04 come out as 0.5 and 0.2. The search in the source shows that the sample count
// reached the shader as a define.
TEST_F(ToneMapping, MultisampledStagesAreAveraged)
{
    ToneMappingParameters parameters;
    parameters.whiteBalance = sRGBForRowVectors();
    m_pass.setParameters(parameters);
    const ov::Image<float> pixels = toneMap(makeStage({ 0.25f, 0.04f, 0.0f, 1.0f }, 4), 4);
    EXPECT_NE(m_pass.getFragmentSource().find("#define NUM_MULTI_SAMPLES 4\n"), std::string::npos);
    EXPECT_TRUE(test::picturesMatch(
        "tonemap-multisampled", pixels, uniform({ 0.5f, 0.2f, 0.0f, 1.0f }), 1e-5f));
}

// One pass goes through the gammas in turn: a program kept from the gamma
// before (the square root is built in for a gamma of 2) draws wrong values.
TEST_F(ToneMapping, EachGammaRaisesTheClampedColourToItsInverse)
{
    ToneMappingParameters parameters;
    parameters.whiteBalance = sRGBForRowVectors();
    const std::array<float, 3> input { 0.25f, 0.04f, 0.81f };
    const unsigned int stage = makeStage({ input[0], input[1], input[2], 0.3f }, 4);
    // The gamma of 2 comes back after 2.2 and after 0.5, so the switch is tried both into and out
    // of the built-in square root. A gamma of 1 must leave 0.25 alone, and 0.5 squares it to
    // 0.0625. Alpha stays 0.3 throughout.
    for (const float gamma : { 2.0f, 2.2f, 2.0f, 1.0f, 0.5f, 2.0f }) {
        parameters.gamma = gamma;
        m_pass.setParameters(parameters);
        std::array<float, 4> expected { 0.0f, 0.0f, 0.0f, 0.3f };
        for (int c = 0; c < 3; ++c)
            expected[c] = std::pow(input[c], 1.0f / gamma);
        EXPECT_TRUE(test::picturesMatch(
            "tonemap-gamma-" + std::to_string(gamma), toneMap(stage, 4), uniform(expected), 1e-5f))
            << "gamma " << gamma;
    }
}

TEST_F(ToneMapping, OnlyTheScaleChangedRebuildsNothing)
{
    ToneMappingParameters parameters;
    m_pass.setParameters(parameters);
    const unsigned int stage = makeStage({ 0.1f, 0.1f, 0.1f, 1.0f }, 0);
    toneMap(stage, 0);
    // The draw before this line has built the program. Its name is kept to show that the second
    // draw, with another scale, runs the very same one.
    const unsigned int program = m_pass.getProgram().getId();
    parameters.scale = 2.0f;
    m_pass.setParameters(parameters);
    EXPECT_FALSE(m_pass.isProgramDirty());
    EXPECT_FALSE(m_pass.areTablesDirty());
    toneMap(stage, 0);
    EXPECT_EQ(m_pass.getProgram().getId(), program);

    // A change of mode touches both the shader and the tables. The flags are read straight after
    // setParameters, because a draw in between could rebuild and clear them.
    parameters.mode = 3;
    m_pass.setParameters(parameters);
    EXPECT_TRUE(m_pass.isProgramDirty());
    EXPECT_TRUE(m_pass.areTablesDirty());
}

TEST_F(ToneMapping, OutOfGamutPixelsBlinkRedThenWhite)
{
    ToneMappingParameters parameters;
    parameters.whiteBalance = sRGBForRowVectors();
    parameters.gamutVerification = true;
    m_pass.setParameters(parameters);
    std::int64_t now = 0;
    // The pass reads its time from this function, and the lambda holds a reference to now, so an
    // assignment in the loop below moves the blinking on without any waiting.
    m_pass.setClock([&now] { return now; });
    const unsigned int stage = makeStage({ 2.0f, 0.25f, 0.25f, 1.0f }, 0);
    // Red is 2.0, beyond the displayable 1, so the whole picture is out of gamut. Its plain look
    // is (1, 0.5, 0.5): red clamped, 0.25 under the square root. That look is expected at 0 and
    // 300 ms, red at 600, white at 900, and at 1200 the plain look again.
    const struct {
        std::int64_t milliseconds;
        bool warningsEnabled;
        std::array<float, 4> colour;
    } phases[] = {
        { 0, true, { 1.0f, 0.5f, 0.5f, 1.0f } },
        { 300, true, { 1.0f, 0.5f, 0.5f, 1.0f } },
        { 600, true, { 1.0f, 0.0f, 0.0f, 1.0f } },
        { 900, true, { 1.0f, 1.0f, 1.0f, 1.0f } },
        { 1200, true, { 1.0f, 0.5f, 0.5f, 1.0f } },
        // Warnings turned off by the frame: the red and white phases show
        // the colour itself.
        { 600, false, { 1.0f, 0.5f, 0.5f, 1.0f } },
        { 900, false, { 1.0f, 0.5f, 0.5f, 1.0f } },
    };
    for (const auto& phase : phases) {
        now = phase.milliseconds;
        // The times 600 and 900 occur with warnings on and off, so the suffix keeps the picture
        // names apart.
        EXPECT_TRUE(test::picturesMatch("tonemap-blink-" + std::to_string(phase.milliseconds)
                + (phase.warningsEnabled ? "" : "-off"),
            toneMap(stage, 0, phase.warningsEnabled), uniform(phase.colour), 1e-5f));
    }
}

TEST_F(ToneMapping, PhotoreceptorResponseOfAnSRGBStage)
{
    ToneMappingParameters parameters;
    parameters.mode = 3;
    parameters.scale = 0.5f;
    parameters.curveM = 0.7f;
    parameters.curveC = 0.25f;
    parameters.whiteBalance = sRGBForRowVectors();
    m_pass.setParameters(parameters);
    const std::array<float, 3> input { 0.2f, 0.05f, 0.6f };
    // p = 10 scale input; I = C p + (1 - C) (sum of p); out = (p / (p + I^M))^1.3.
    std::array<float, 4> expected { 0.0f, 0.0f, 0.0f, 1.0f };
    // The factor 5 is 10 times the scale of 0.5. For the red input of 0.2, p is 1 and the sum is
    // 4.25, so I = 0.25 + 0.75 * 4.25 = 3.4375. Raised to 0.7 that is about 2.373, and (1 /
    // 3.373)^1.3 gives about 0.206.
    const float sum = 5.0f * (input[0] + input[1] + input[2]);
    for (int c = 0; c < 3; ++c) {
        const float p = 5.0f * input[c];
        const float I = 0.25f * p + 0.75f * sum;
        expected[c] = std::pow(p / (p + std::pow(I, 0.7f)), 1.3f);
    }
    const ov::Image<float> pixels
        = toneMap(makeStage({ input[0], input[1], input[2], 1.0f }, 4), 4);
    EXPECT_TRUE(test::picturesMatch("tonemap-photoreceptor", pixels, uniform(expected), 1e-5f));
}

// Looks for shaders that build and draw, not for right colours: each mode from 0 to 6 must get
// through a draw without an exception and end with a program. The model is given to all modes
// alike and lives outside the loops, since the parameters hold only a pointer to it.
TEST_F(ToneMapping, EveryModeCompilesSingleAndMultisampled)
{
    DisplayModel model;
    model.xGrid = { -0.5f, 0.0f, 0.5f };
    model.yGrid = { -0.5f, 0.5f };
    // One cell for each grid point: 3 x positions times 2 y positions.
    model.cells.resize(6);
    for (DisplayModelCell& cell : model.cells) {
        cell.channelLUT = ov::Image<float>(8, 1, 1, 3);
        for (std::uint64_t i = 0; i < 8; ++i)
            for (int c = 0; c < 3; ++c)
                cell.channelLUT(i, 0, 0, c) = static_cast<float>(i) / 7.0f;
    }
    model.homogeneity = ov::Image<float>(2, 2, 1, 6);
    model.homogeneityMaximum = ov::Image<float>(2, 2, 1, 3);
    model.matrixGrid = ov::Image<float>(4, 4, 1, 12);
    for (int mode = 0; mode <= 6; ++mode) {
        for (int samples : { 0, 4 }) {
            ToneMappingParameters parameters;
            parameters.mode = mode;
            parameters.displayCharacterization = &model;
            m_pass.setParameters(parameters);
            const unsigned int stage = makeStage({ 0.2f, 0.3f, 0.4f, 1.0f }, samples);
            EXPECT_NO_THROW(toneMap(stage, samples)) << "mode " << mode << ", samples " << samples;
            EXPECT_NE(m_pass.getProgram().getId(), 0u) << "mode " << mode;
        }
    }
}

// The expected texts follow from the sizes of the grids. Three x positions give a normalizer of (3
// - 1) / 3 = 0.666667 and an offset of 0.5 / 3 = 0.166667, which puts the first and last positions
// on texel centres. One y position gives 0 and 0.5, the 5 x 5 matrix grid gives 4 / 5 = 0.8, and
// the longest table of 8 entries gives 7.0 and 8.0.
TEST_F(ToneMapping, TheDisplayModelModeBuildsItsTablesAndDefines)
{
    DisplayModel model;
    model.xGrid = { -0.5f, 0.0f, 0.5f };
    model.yGrid = { 0.25f };
    model.cells.resize(3);
    for (std::size_t i = 0; i < model.cells.size(); ++i) {
        DisplayModelCell& cell = model.cells[i];
        // The middle cell's table is shorter: it is resampled to the longest.
        const std::uint64_t length = i == 1 ? 4 : 8;
        cell.channelLUT = ov::Image<float>(length, 1, 1, 6);
        cell.saturationDependentGamma = true;
    }
    model.homogeneity = ov::Image<float>(2, 2, 1, 9);
    model.homogeneityMaximum = ov::Image<float>(2, 2, 1, 3);
    model.matrixGrid = ov::Image<float>(5, 5, 1, 12);
    ToneMappingParameters parameters;
    parameters.mode = 6;
    parameters.displayCharacterization = &model;
    m_pass.setParameters(parameters);
    toneMap(makeStage({ 0.2f, 0.3f, 0.4f, 1.0f }, 0), 0);
    EXPECT_FALSE(m_pass.areTablesDirty());
    const std::string& source = m_pass.getFragmentSource();
    for (const char* define : { "#define USE_ANGULAR_INTERPOLATION\n",
             "#define PROFILE_GRID_NORMALIZER vec2(0.666667,0)\n",
             "#define PROFILE_GRID_OFFSET vec2(0.166667,0.5)\n",
             "#define MATRIX_GRID_NORMALIZER vec2(0.8,0.8)\n", "#define NUM_XS 3\n",
             "#define NUM_YS 1\n", "#define USE_HOMOGENEITY_INTERPOLATION\n",
             "#define HOMOGENEITY_LUT_NORMALIZER 2\n", "#define PROFILE_LUT_NORMALIZER 7.0\n",
             "#define LUT_SIZE 8.0\n", "#define SAT_DEPENDENT_GAMMA\n",
             "#define SAT_DEPENDENT_LUT\n" })
        EXPECT_NE(source.find(define), std::string::npos) << define;

    // Without a model the tables stay dirty and are tried again.
    parameters.displayCharacterization = nullptr;
    m_pass.setParameters(parameters);
    toneMap(makeStage({ 0.2f, 0.3f, 0.4f, 1.0f }, 0), 0);
    EXPECT_TRUE(m_pass.areTablesDirty());
}

TEST_F(ToneMapping, TheProfileModeDrawsWithAnSRGBProfile)
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call has no buffer and only reports the size; the second one fills a buffer of
    // that size. The profile can be closed afterwards, because the pass is given the bytes and not
    // the handle.
    cmsSaveProfileToMem(profile, nullptr, &size);
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(size);
    cmsSaveProfileToMem(profile, bytes->data(), &size);
    cmsCloseProfile(profile);

    ToneMappingParameters parameters;
    parameters.mode = 4;
    parameters.displayProfile = bytes;
    // The length of the data serves as the key here, as this test uses a single profile.
    parameters.displayProfileKey = bytes->size();
    parameters.whiteBalance = sRGBForRowVectors();
    m_pass.setParameters(parameters);
    const ov::Image<float> pixels = toneMap(makeStage({ 0.5f, 0.5f, 0.5f, 1.0f }, 0), 0);
    EXPECT_NE(m_pass.getProfileKind(), 0u);
    // Mid grey stays a grey of the display, neither black nor white.
    for (int c = 0; c < 3; ++c) {
        // Only wide limits are checked, and at one pixel, since the stage has one colour. Red and
        // green may differ by up to 0.05 and still count as grey.
        EXPECT_GT(pixels(1, 1, 0, c), 0.2f) << c;
        EXPECT_LT(pixels(1, 1, 0, c), 0.98f) << c;
    }
    EXPECT_NEAR(pixels(1, 1, 0, 0), pixels(1, 1, 0, 1), 0.05f);
}

TEST_F(ToneMapping, WithoutAProfileTheProfileModeDrawsBlack)
{
    // The capture has to exist before the draw, which must log exactly one error. The picture is
    // compared with a tolerance of 0: opaque black and nothing near it.
    lumf::test::LogCapture log;
    ToneMappingParameters parameters;
    parameters.mode = 4;
    m_pass.setParameters(parameters);
    const ov::Image<float> pixels = toneMap(makeStage({ 0.5f, 0.5f, 0.5f, 1.0f }, 0), 0);
    EXPECT_TRUE(test::picturesMatch("tonemap-no-profile", pixels, uniform({ 0, 0, 0, 1 }), 0.0f));
    EXPECT_EQ(log.texts(base::logging::Severity::error).size(), 1u);
}

} // namespace
} // namespace MIRAVEL::mview
