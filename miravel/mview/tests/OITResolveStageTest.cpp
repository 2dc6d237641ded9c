/*
 * Draws the resolve pass over small inputs of one colour each and compares the picture with values
 * worked out by hand; further tests count compile and link calls and read the generated defines.
 * setInputs() has to run before resolve(), which passes on the ids of the textures it filled. The
 * stage lives through all resolve() calls of one test, which lets the rebuild test see whether its
 * program is reused.
 */
#include "GLCallCounter.h"
#include "HeadlessGL.h"

#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/OITResolveStage.h>

#include <GL/glew.h>

#include <array>

namespace MIRAVEL::mview {
namespace {

constexpr int kStageSize = 2;

class TransparencyResolve : public test::GLTest {
protected:
    void TearDown() override
    {
        // A skipped test never ran its body, so it has nothing to release. Otherwise the GL
        // objects go before the base class ends the test.
        if (!IsSkipped()) {
            m_stage.releaseGL();
            for (GLTexture& input : m_inputs)
                input.releaseGL();
            m_target.release();
        }
        test::GLTest::TearDown();
    }

    void setInputs(const std::array<float, 4>& background, const std::array<float, 4>& modulation,
        const std::array<float, 4>& accumulation)
    {
        const std::array<float, 4>* colours[3] = { &background, &modulation, &accumulation };
        for (int i = 0; i < 3; ++i) {
            ov::Image<float> pixels(kStageSize, kStageSize, 1, 4);
            for (std::uint64_t e = 0; e < pixels.getElementCount(); ++e)
                pixels.getData()[e] = (*colours[i])[e % 4];
            m_inputs[i].setImageFloat(GL_TEXTURE_2D, pixels, true);
        }
    }

    ov::Image<float> resolve(int flags)
    {
        // Created by the first call and reused by later ones. Float texels keep values above 1,
        // such as the 1.1 of the ordered test.
        if (m_target.getId() == 0)
            m_target.create({ kStageSize, kStageSize }, GL_RGBA32F, false, false, 0, { 0 });
        m_target.bind(GL_FRAMEBUFFER);
        glViewport(0, 0, kStageSize, kStageSize);
        OITResolveTextures textures;
        textures.backgroundColor = m_inputs[0].getId();
        textures.backgroundModulation = m_inputs[1].getId();
        textures.accumulatedTransparency = m_inputs[2].getId();
        m_stage.setDebugShaderFiles(false);
        m_stage.activate(textures, 0, flags);
        m_stage.drawQuad();
        m_stage.deactivate();
        // The read is given no framebuffer id, so the target must still be bound here.
        ov::Image<float> pixels = test::readFramebuffer(kStageSize, kStageSize);
        m_target.unbind();
        return pixels;
    }

    static ov::Image<float> uniform(const std::array<float, 4>& colour)
    {
        ov::Image<float> image(kStageSize, kStageSize, 1, 4);
        for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
            image.getData()[i] = colour[i % 4];
        return image;
    }

    OITResolveStage m_stage;
    std::array<GLTexture, 3> m_inputs;
    Framebuffer m_target;
};

TEST_F(TransparencyResolve, OneLayerOverAWhiteBackground)
{
    // Expected is modulation * background + (1 - modulation) * accumulated colour / accumulated
    // alpha: red 0.5 * 1 + 0.5 * 0.2 / 0.4 = 0.75, green 0.5 + 0.5 * 0.1 / 0.4 = 0.625.
    setInputs({ 1, 1, 1, 1 }, { 0.5f, 0.5f, 0.5f, 0 }, { 0.2f, 0.1f, 0.0f, 0.4f });
    EXPECT_TRUE(test::picturesMatch(
        "resolve-single-layer", resolve(2), uniform({ 0.75f, 0.625f, 0.5f, 1.0f }), 1e-6f));
}

TEST_F(TransparencyResolve, FullTransmissionShowsTheOpaqueColour)
{
    // 1 - modulation is 0 here, so nothing of the accumulated 5.0 may show.
    setInputs({ 0.3f, 0.6f, 0.9f, 1 }, { 1, 1, 1, 0 }, { 5.0f, 5.0f, 5.0f, 1.0f });
    EXPECT_TRUE(test::picturesMatch(
        "resolve-transparent", resolve(2), uniform({ 0.3f, 0.6f, 0.9f, 1.0f }), 1e-6f));
}

TEST_F(TransparencyResolve, OrderedTransparencyOverAPlaneCrossesTheLayerTwice)
{
    // The background is multiplied by the modulation twice and the accumulated colour added
    // undivided: red 0.5 * 0.5 + 0.1 = 0.35, green 0.25 * 0.25 + 0.1 = 0.1625.
    setInputs({ 1, 1, 1, 1 }, { 0.5f, 0.25f, 1.0f, 1 }, { 0.1f, 0.1f, 0.1f, 1.0f });
    EXPECT_TRUE(test::picturesMatch(
        "resolve-ordered-plane", resolve(12), uniform({ 0.35f, 0.1625f, 1.1f, 1.0f }), 1e-6f));
}

TEST_F(TransparencyResolve, EqualInputsCompileOnceAndAChangeRebuilds)
{
    setInputs({ 1, 1, 1, 1 }, { 0.5f, 0.5f, 0.5f, 0 }, { 0.2f, 0.1f, 0.0f, 0.4f });
    test::GLCallCounter calls;
    resolve(2);
    resolve(2);
    // Two shaders compiled in preparation, and again when the program links.
    EXPECT_EQ(calls.count("glCompileShader"), 4);
    EXPECT_EQ(calls.count("glLinkProgram"), 1);
    // Only the flags differ from the calls before, and that alone has to cause a second link.
    resolve(6);
    EXPECT_EQ(calls.count("glLinkProgram"), 2);
}

TEST_F(TransparencyResolve, DefinesFollowTheSampleCountAndFlags)
{
    m_stage.prepareGL(4, 2);
    const std::string& multisampled = m_stage.getFragmentSource();
    // rfind() from position 0 can match only at the start, so a result of 0 means the source
    // begins with exactly these lines in this order.
    EXPECT_EQ(multisampled.rfind("#version 330\n#define MULTISAMPLING\n"
                                 "#define MULTISAMPLING_NUM_SAMPLES 4\n"
                                 "#define OIT_RESOLVE_SINGLE_LAYER_EXACTLY\n"
                                 "#define COMMON_NO_CUSTOM_VERTEX_INPUT\n#line 1 1\n",
                  0),
        0u);
    // A sample count of 0 leaves out both multisampling defines.
    m_stage.prepareGL(0, 12);
    EXPECT_EQ(m_stage.getFragmentSource().rfind(
                  "#version 330\n#define OIT_RESOLVE_CORRECT_TRANSPARENCY_OVER_PLANE\n"
                  "#define ORDERED_COLORED_TRANSPARENCY\n"
                  "#define COMMON_NO_CUSTOM_VERTEX_INPUT\n",
                  0),
        0u);
    EXPECT_TRUE(m_stage.isPrepared());
}

} // namespace
} // namespace MIRAVEL::mview
