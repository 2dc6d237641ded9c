/*
 * Draws whole frames through GLRenderBase::drawGL and checks the result code, the order of the
 * passes, the pixels, the GL state left behind and the reuse of GL objects. The scene paints flat
 * colours and records each pass it is asked for, so expected pixels can be worked out by hand. The
 * fixture owns the renderer, the camera and a small float target that is made on demand. A drawn
 * or failed frame leaves face culling enabled, so the tests that get that far switch it off again
 * at their end.
 */
#include "GLCallCounter.h"
#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Scene.h>

#include <GL/glew.h>

#include <stdexcept>
#include <vector>

namespace MIRAVEL::mview {
namespace {

/// A scene of one full-screen colour per pass kind, drawn with clears:
/// the opaque pass paints `opaque`, the transparent pass adds
/// `transparent` to attachment 0 and multiplies attachment 1 by
/// `modulation` (the blend set-up of the frame does the rest). Records
/// the passes it is asked for; can throw in the transparent pass.
class TestScene : public Scene {
public:
    // The tests pass -1 for a count that was never configured, 0 for single-sampled stages and 4
    // for multisampled ones.
    TestScene(int samples, bool transparency)
    {
        m_effectiveMultisamples = samples;
        m_usesOrderIndependentTransparency = transparency;
    }

    // Counting the calls lets a test prove that a refused frame stops before any shadow map is
    // rendered.
    void renderShadowMaps() override { ++m_updates; }
    void drawObjects(const Camera&, int passKind, const GLTexture* texture) override
    {
        // Recording comes before the drawing and the throw, so a pass that fails is still listed.
        // Both lists grow together, and 0 stands for a pass without a texture.
        m_passes.push_back(passKind);
        m_textures.push_back(texture ? texture->getId() : 0);
        if (passKind == Opaque) {
            glClearColor(opaque[0], opaque[1], opaque[2], 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        // Without transparency the transparent pass is still requested and recorded, but it paints
        // nothing.
        if (passKind == Transparent && needsTransparencyPass()) {
            if (throwInTransparentPass)
                throw std::runtime_error("material failed");
            // Clears ignore blending: write the blended values directly.
            const float accumulated[4]
                = { transparent[0], transparent[1], transparent[2], transparent[3] };
            const float modulated[4] = { modulation[0], modulation[1], modulation[2], 1.0f };
            // The second argument is a draw buffer index, so the bound framebuffer must have two
            // colour draw buffers at this point.
            glClearBufferfv(GL_COLOR, 0, accumulated);
            glClearBufferfv(GL_COLOR, 1, modulated);
        }
    }
    void setOrdered(bool ordered) { m_orderedColoredTransparency = ordered; }

    std::array<float, 3> opaque { 0.25f, 0.25f, 0.25f };
    std::array<float, 4> transparent { 0.2f, 0.1f, 0.0f, 0.4f };
    std::array<float, 3> modulation { 0.5f, 0.5f, 0.5f };
    bool throwInTransparentPass = false;
    int m_updates = 0;
    std::vector<int> m_passes;
    std::vector<unsigned int> m_textures;
};

class Frames : public test::GLTest {
protected:
    // The viewport has the same 8 x 6 size as the target below, so pixels map one to one.
    void SetUp() override
    {
        test::GLTest::SetUp();
        m_camera.setViewport(8, 6);
    }
    void TearDown() override
    {
        // GL objects are released here because the fixture's members are destroyed only after
        // TearDown, when the base class has already finished with the context. A skipped test has
        // drawn nothing and makes no GL calls here.
        if (!IsSkipped()) {
            m_base.reset();
            m_target.release();
        }
        test::GLTest::TearDown();
    }
    int targetFramebuffer()
    {
        // An id of 0 means that the target does not exist yet. Later calls return the same
        // framebuffer, so a test can ask for it repeatedly.
        if (m_target.getId() == 0)
            m_target.create({ 8, 6 }, GL_RGBA32F, false, false, 0, { 0 });
        return static_cast<int>(m_target.getId());
    }

    RenderSettings m_settings;
    Camera m_camera;
    std::unique_ptr<GLRenderBase> m_base = std::make_unique<GLRenderBase>();
    Framebuffer m_target;
};

TEST_F(Frames, WithoutASceneNothingIsDrawn)
{
    // This is the reverse of the state a frame leaves behind, so any state change made by drawGL
    // would show in the checks below.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    // The counter starts after the set-up calls, which would otherwise be counted.
    test::GLCallCounter calls;
    EXPECT_EQ(m_base->drawGL(m_settings, nullptr, m_camera, 0), GLRenderBase::NoScene);
    EXPECT_EQ(calls.total(), 0);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    glDisable(GL_BLEND);
}

TEST_F(Frames, AnUnconfiguredMultisampleCountIsRefusedAndLogged)
{
    lumf::test::LogCapture log;
    TestScene scene(-1, false);
    glDisable(GL_DEPTH_TEST);
    test::GLCallCounter calls;
    EXPECT_EQ(
        m_base->drawGL(m_settings, &scene, m_camera, 0), GLRenderBase::MultisamplingNotConfigured);
    // The refusal has to come before the first GL call and before the shadow maps, not halfway
    // through the frame.
    EXPECT_EQ(calls.total(), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(scene.m_updates, 0);
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> {
            L"Multisampling is not configured correctly, scene can not be rendered!" });
}

TEST_F(Frames, AnOpaqueSceneIsToneMappedIntoTheTarget)
{
    TestScene scene(0, false);
    m_settings.colorMatrix = identityMatrix3f();
    ToneMappingParameters parameters;
    parameters.mode = 0; // linear: scale and matrix only
    m_base->getToneMapPass().setParameters(parameters);
    ASSERT_EQ(
        m_base->drawGL(m_settings, &scene, m_camera, targetFramebuffer()), GLRenderBase::Drawn);
    // The depth pass for transparency is absent, and no resolve is needed, so the result stays in
    // stage 0.
    EXPECT_EQ(scene.m_passes, (std::vector<int> { Scene::Opaque, Scene::Transparent }));
    EXPECT_EQ(m_base->getResultFramebuffer(), m_base->getStage(0).getId());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_target.getId());
    // The opaque colour is 0.25 in all three channels, so red is 0.25 times the sum of the
    // matrix's first row: 0.25 * 1.2048 = 0.3012.
    const ov::Image<float> pixels = test::readFramebuffer(8, 6);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // Render space XYZ through the inverse of the display's sRGB matrix.
    EXPECT_NEAR(pixels(3, 3, 0, 0), 0.25f * (3.2406f - 1.5372f - 0.4986f), 2e-3f);
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    glDisable(GL_CULL_FACE);
}

TEST_F(Frames, UnorderedTransparencyIsResolvedOverTheOpaqueStage)
{
    TestScene scene(0, true);
    scene.opaque = { 1.0f, 1.0f, 1.0f };
    // No target is used here; the picture is read from the renderer's own result framebuffer
    // below.
    ASSERT_EQ(m_base->drawGL(m_settings, &scene, m_camera, -1), GLRenderBase::Drawn);
    EXPECT_EQ(scene.m_passes,
        (std::vector<int> { Scene::Opaque, Scene::TransparentDepth, Scene::Transparent }));
    // The unordered pass gets the opaque depth, not a texture of its own.
    EXPECT_EQ(scene.m_textures.back(), m_base->getStage(0).getDepthTexture());
    ASSERT_EQ(m_base->getResultFramebuffer(), m_base->getStage(2).getId());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, m_base->getResultFramebuffer());
    const ov::Image<float> pixels = test::readFramebuffer(8, 6);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // The values fit opaque * modulation + (accumulated / alpha) * (1 - modulation). Red is 1 *
    // 0.5 + (0.2 / 0.4) * 0.5 = 0.75, green 0.5 + (0.1 / 0.4) * 0.5 = 0.625, and blue has no
    // accumulated part and stays at 0.5.
    ov::Image<float> expected(8, 6, 1, 4);
    for (std::uint64_t i = 0; i < expected.getElementCount(); ++i)
        expected.getData()[i] = std::array<float, 4> { 0.75f, 0.625f, 0.5f, 1.0f }[i % 4];
    EXPECT_TRUE(test::picturesMatch("frame-unordered-transparency", pixels, expected, 1e-3f));
    glDisable(GL_CULL_FACE);
}

TEST_F(Frames, OrderedTransparencySkipsTheDepthPass)
{
    TestScene scene(0, true);
    scene.setOrdered(true);
    ASSERT_EQ(m_base->drawGL(m_settings, &scene, m_camera, -1), GLRenderBase::Drawn);
    EXPECT_EQ(scene.m_passes, (std::vector<int> { Scene::Opaque, Scene::Transparent }));
    // The ordered mode also changes the resolve shader, which shows as a define in its source.
    EXPECT_NE(m_base->getResolveStage().getFragmentSource().find(
                  "#define ORDERED_COLORED_TRANSPARENCY\n"),
        std::string::npos);
    glDisable(GL_CULL_FACE);
}

TEST_F(Frames, AThrowInTheTransparentPassLeavesTheStateRestored)
{
    lumf::test::LogCapture log;
    TestScene scene(0, true);
    scene.throwInTransparentPass = true;
    // All three are set to the opposite of what is expected afterwards. The checks therefore prove
    // that a failed frame sets the renderer's own end state, not that it puts back the caller's.
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDepthMask(GL_FALSE);
    EXPECT_EQ(
        m_base->drawGL(m_settings, &scene, m_camera, targetFramebuffer()), GLRenderBase::Failed);
    GLboolean depthWrites = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthWrites);
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_EQ(depthWrites, GL_TRUE);
    // The exception does not leave drawGL; its text is kept in the log and the caller sees only
    // the Failed code.
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> { L"An exception occured during rendering: material failed" });
    glDisable(GL_CULL_FACE);
}

TEST_F(Frames, StagesAreBuiltForTheViewportAndSamplesOnly)
{
    TestScene scene(4, true);
    m_camera.setViewport(800, 600);
    ASSERT_EQ(m_base->drawGL(m_settings, &scene, m_camera, -1), GLRenderBase::Drawn);
    // Stages 0 and 1 are drawn with the scene's sample count, while stage 2 takes the resolved
    // picture and is single-sampled.
    EXPECT_EQ(m_base->getStage(0).getSamples(), 4);
    EXPECT_EQ(m_base->getStage(1).getSamples(), 4);
    EXPECT_EQ(m_base->getStage(2).getSamples(), 0);
    EXPECT_EQ(m_base->getStage(0).getTextureTarget(),
        static_cast<unsigned int>(GL_TEXTURE_2D_MULTISAMPLE));
    {
        // The inner scope ends this counter before the next one starts.
        test::GLCallCounter calls;
        EXPECT_EQ(m_base->drawGL(m_settings, &scene, m_camera, -1), GLRenderBase::Drawn);
        EXPECT_EQ(calls.nameGenerations(), 0);
    }
    // One more pixel of width is enough to rebuild all three stages, hence three new framebuffers.
    m_camera.setViewport(801, 600);
    test::GLCallCounter calls;
    EXPECT_EQ(m_base->drawGL(m_settings, &scene, m_camera, -1), GLRenderBase::Drawn);
    EXPECT_EQ(calls.count("glGenFramebuffers"), 3);
    EXPECT_EQ(m_base->getWidth(), 801);
    glDisable(GL_CULL_FACE);
}

TEST_F(Frames, SteadyFramesMakeNoGLObjects)
{
    TestScene scene(4, true);
    const int target = targetFramebuffer();
    // The first frame builds the stages and shaders, so counting starts after it.
    ASSERT_EQ(m_base->drawGL(m_settings, &scene, m_camera, target), GLRenderBase::Drawn);
    test::GLCallCounter calls;
    for (int frame = 0; frame < 100; ++frame)
        ASSERT_EQ(m_base->drawGL(m_settings, &scene, m_camera, target), GLRenderBase::Drawn);
    EXPECT_EQ(calls.nameGenerations(), 0);
    EXPECT_EQ(calls.count("glCompileShader"), 0);
    glDisable(GL_CULL_FACE);
}

} // namespace
} // namespace MIRAVEL::mview
