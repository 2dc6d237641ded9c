/*
 * Checks the two phases that get a scene ready for drawing, prePrepareGL() and then prepareGL():
 * which materials and objects they reach, what they decide, and what they leave behind on failure
 * or cancellation. Materials and triangles that count their calls, or throw when told to, replace
 * much of the real work. Their counts add up over repeated preparations of one scene, so the order
 * of the runs matters. The transparency queries at the start need no GL context. The last test
 * prepares a square in one context, draws it in another and compares pixels with computed
 * brightness.
 */
#include "DrawingLookingDown.h"
#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Framebuffer.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/MultisampleSupport.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/Progress.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>

#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

/// Counts its preparations.
class CountingMaterial : public Material {
public:
    // A clone starts with both counts at zero and does not take over those of its original.
    std::shared_ptr<Material> clone() const override
    {
        return std::make_shared<CountingMaterial>();
    }
    void evaluate(float*, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
    }
    // Neither override calls the base class, so preparing this material does nothing but raise the
    // counts.
    void prePrepareGL(const RenderSettings&, Scene&) override { ++prePrepared; }
    void prepareGL(const RenderSettings&, Scene&) override { ++prepared; }
    int prePrepared = 0;
    int prepared = 0;
};

/// A triangle whose GL preparation fails when asked to.
class SingleTriangle : public TriangleMeshObject {
public:
    explicit SingleTriangle(bool fails)
        : TriangleMeshObject(std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 },
            std::vector<std::uint32_t> { 0, 1, 2 })
        , m_fails(fails)
    {
    }
    void prepareGL(const RenderSettings& settings, Scene& scene) override
    {
        // Throws before the base class runs, so a failing triangle has created no buffers of its
        // own by then.
        if (m_fails)
            throw std::runtime_error("no buffers today");
        TriangleMeshObject::prepareGL(settings, scene);
    }

private:
    bool m_fails;
};

/// Counts the ambient-occlusion steps instead of baking (the bake itself
/// has its own tests).
class OcclusionCountingTriangle : public SingleTriangle {
public:
    OcclusionCountingTriangle()
        : SingleTriangle(false)
    {
    }
    void prePrepareAmbientOcclusion(
        const RenderSettings&, Scene&, utils::ProgressListener*) override
    {
        ++prePrepared;
    }
    void releaseAmbientOcclusion() override { ++released; }
    void prepareAmbientOcclusion(const RenderSettings&, Scene&, utils::ProgressListener*) override
    {
        ++baked;
    }
    int prePrepared = 0;
    int released = 0;
    int baked = 0;
};

/// A material of the given transparency kinds.
class TransparencyMaterial : public CountingMaterial {
public:
    TransparencyMaterial(bool transmission, bool volumetric)
        : m_transmission(transmission)
        , m_volumetric(volumetric)
    {
    }
    bool hasTransmission() const override { return m_transmission; }
    bool isVolumetric() const override { return m_volumetric; }

private:
    bool m_transmission;
    bool m_volumetric;
};

/// What an object of a transparency test wears and whether it is shown.
struct Worn {
    // Both means one material that answers yes to both queries, as opposed to two objects with a
    // material of one kind each.
    enum Kind { Nothing, Opaque, Transmitting, Volumetric, Both } kind;
    bool visible;
};

/// A scene of boxes (triangles will do) wearing the given materials.
void addObjects(Scene& scene, const std::vector<Worn>& objects)
{
    for (const Worn& worn : objects) {
        auto object = std::make_shared<SingleTriangle>(false);
        object->visible = worn.visible;
        if (worn.kind != Worn::Nothing) {
            const bool transmission = worn.kind == Worn::Transmitting || worn.kind == Worn::Both;
            const bool volumetric = worn.kind == Worn::Volumetric || worn.kind == Worn::Both;
            object->material = std::make_shared<TransparencyMaterial>(transmission, volumetric);
            // Wearing a material does not put it into the scene. Without this step the preparation
            // would log a warning about a material the scene does not contain.
            scene.addMaterial(object->material);
        }
        scene.addObject(object);
    }
}

TEST(SceneTransparency, OnlyShownObjectsWearingAMaterialOfAnAskedKindCount)
{
    struct Case {
        const char* name;
        std::vector<Worn> objects;
        /// The answers to the flags 0, 1 (transmitting), 2 (volumetric) and 3 (either).
        std::array<bool, 4> answers;
    };
    // The answers are indexed by the flag value. With a hidden volumetric and a shown transmitting
    // object, 1 finds the transmitting one, 2 finds nothing, and 3 is true through the
    // transmitting one alone.
    const Case cases[] = {
        { "no object", {}, { false, false, false, false } },
        { "shown volumetric", { { Worn::Volumetric, true } }, { false, false, true, true } },
        { "hidden volumetric", { { Worn::Volumetric, false } }, { false, false, false, false } },
        { "shown transmitting", { { Worn::Transmitting, true } }, { false, true, false, true } },
        { "hidden transmitting", { { Worn::Transmitting, false } },
            { false, false, false, false } },
        { "both kinds in one material", { { Worn::Both, true } }, { false, true, true, true } },
        { "opaque", { { Worn::Opaque, true } }, { false, false, false, false } },
        { "no material", { { Worn::Nothing, true } }, { false, false, false, false } },
        { "hidden volumetric behind a shown transmitting",
            { { Worn::Volumetric, false }, { Worn::Opaque, true }, { Worn::Transmitting, true } },
            { false, true, false, true } },
        { "shown volumetric after a hidden transmitting",
            { { Worn::Transmitting, false }, { Worn::Nothing, true }, { Worn::Volumetric, true } },
            { false, false, true, true } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        addObjects(scene, c.objects);
        // Flags of 0 ask for no kind, so the answer is false even for a shown material of both
        // kinds.
        for (int flags = 0; flags < 4; ++flags)
            EXPECT_EQ(scene.hasTransparencyOfKind(flags), c.answers[flags]) << "flags " << flags;
        EXPECT_EQ(scene.hasTransparencyOfKind(Scene::Volumetric), c.answers[2]);
        EXPECT_EQ(scene.hasTransparencyOfKind(Scene::Transmitting), c.answers[1]);
    }
}

TEST(SceneTransparency, TheAnswerFollowsTheShownFlagAndTheMaterialOfNow)
{
    Scene scene;
    addObjects(scene, { { Worn::Volumetric, false } });
    const auto& object = scene.getObjects().getObjects().front();
    EXPECT_FALSE(scene.hasTransparencyOfKind(Scene::Volumetric));
    object->visible = true;
    EXPECT_TRUE(scene.hasTransparencyOfKind(Scene::Volumetric));
    // The scene is not told of this swap, yet the next query must see it, so the answer cannot
    // rest on a result kept from an earlier call.
    object->material = std::make_shared<TransparencyMaterial>(true, false);
    EXPECT_FALSE(scene.hasTransparencyOfKind(Scene::Volumetric));
    EXPECT_TRUE(scene.hasTransparencyOfKind(Scene::Transmitting));
    scene.getObjects().remove(object);
    EXPECT_FALSE(scene.hasTransparencyOfKind(Scene::Volumetric | Scene::Transmitting));
}

using ScenePreparation = test::GLTest;

TEST_F(ScenePreparation, PrePreparationChoosesTheTransparencyOfTheShownMaterials)
{
    struct Case {
        const char* name;
        std::vector<Worn> objects;
        bool orderIndependent;
        bool orderedColored;
    };
    // One shown volumetric material decides for the whole scene: it turns on the order-independent
    // way and keeps the ordered coloured one off, even beside a transmitting material. The ordered
    // way is left for scenes that show transmitting materials alone.
    const Case cases[] = {
        { "opaque only", { { Worn::Opaque, true } }, false, false },
        { "transmitting", { { Worn::Opaque, true }, { Worn::Transmitting, true } }, false, true },
        { "volumetric wins over transmitting",
            { { Worn::Transmitting, true }, { Worn::Volumetric, true } }, true, false },
        { "a hidden volumetric does not count",
            { { Worn::Transmitting, true }, { Worn::Volumetric, false } }, false, true },
        { "a hidden transmitting does not count", { { Worn::Transmitting, false } }, false, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        addObjects(scene, c.objects);
        scene.prePrepareGL(RenderSettings(), nullptr, true);
        EXPECT_EQ(scene.usesOrderIndependentTransparency(), c.orderIndependent);
        EXPECT_EQ(scene.usesOrderedColoredTransparency(), c.orderedColored);
        EXPECT_EQ(scene.needsTransparencyPass(), c.orderIndependent || c.orderedColored);
        // Called in each round while the fixture's context is still there, before the scene goes
        // out of scope.
        scene.releaseGL();
    }
}

TEST_F(ScenePreparation, AmbientOcclusionIsBakedOnlyAfterTheSceneChanged)
{
    Scene scene;
    auto object = std::make_shared<OcclusionCountingTriangle>();
    scene.addObject(object);
    RenderSettings settings;
    // Runs both phases in their required order on the shared settings; a resolution of 0 turns
    // ambient occlusion off.
    const auto prepare = [&](int bands) {
        settings.ambientOcclusionResolution = bands;
        scene.prePrepareGL(settings, nullptr, true);
        scene.prepareGL(settings, nullptr, true, true);
    };
    struct Step {
        const char* name;
        int bands;
        int prePrepared, released, baked;
    };
    // The numbers are totals since the start, not those of one step. Preparing an unchanged scene
    // adds nothing, and neither does switching off, but after that the next step with occlusion on
    // bakes again: 1 becomes 2.
    const Step steps[] = {
        { "off", 0, 0, 0, 0 },
        { "first bake", 3, 1, 1, 1 },
        { "unchanged scene", 3, 1, 1, 1 },
        { "switched off", 0, 1, 1, 1 },
        { "on again", 3, 2, 2, 2 },
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        prepare(step.bands);
        EXPECT_EQ(object->prePrepared, step.prePrepared);
        EXPECT_EQ(object->released, step.released);
        EXPECT_EQ(object->baked, step.baked);
    }
    // A new object makes the next bake due for every object.
    auto second = std::make_shared<OcclusionCountingTriangle>();
    scene.addObject(second);
    prepare(3);
    // The first object has not changed itself, yet its total goes from 2 to 3, since a new
    // neighbour can block light that used to reach it.
    EXPECT_EQ(object->baked, 3);
    EXPECT_EQ(second->baked, 1);
}

TEST_F(ScenePreparation, AnEmptySceneNeedsNoDefaultMaterialAndHasTheWideSphere)
{
    Scene scene;
    RenderSettings settings;
    // Read back from getPreparedSettings() below, which shows that the settings are taken over
    // even when there is nothing to draw.
    settings.shadowMapSize = 77;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    // A default material is made only for a scene with objects; the test of failing objects
    // expects one.
    EXPECT_EQ(scene.getDefaultMaterial(), nullptr);
    EXPECT_EQ(scene.getEnvironmentSphereRadius(), 5000.0f);
    EXPECT_FALSE(scene.needsPreparation());
    EXPECT_EQ(scene.getPreparedSettings().shadowMapSize, 77);
    EXPECT_FALSE(scene.isBusy());
    scene.releaseGL();
}

// The count asked for and the count in use used to be one: a new request
// reached the frames before the programs were built for it.
TEST_F(ScenePreparation, TheRequestedSampleCountTakesEffectWithThePreparation)
{
    Scene scene;
    EXPECT_EQ(scene.getRequestedMultisamples(), 8);
    // The count in use is -1 until the first preparation has settled it.
    EXPECT_EQ(scene.getEffectiveMultisamples(), -1);
    const RenderSettings settings;
    const auto prepare = [&] {
        scene.prePrepareGL(settings, nullptr, true);
        scene.prepareGL(settings, nullptr, true, true);
    };
    prepare();
    // A driver may support fewer samples than requested, so the expected count comes from the same
    // query instead of being written as 8.
    EXPECT_EQ(scene.getEffectiveMultisamples(), getSupportedNumMultisamples(8));
    EXPECT_FALSE(scene.needsPreparation());

    const int before = scene.getEffectiveMultisamples();
    // From here until prepare() the two counts stand apart: 2 is requested while the earlier one
    // stays in use, and needsPreparation() reports the difference.
    scene.setNumMultisamples(2);
    EXPECT_EQ(scene.getRequestedMultisamples(), 2);
    EXPECT_EQ(scene.getEffectiveMultisamples(), before);
    EXPECT_TRUE(scene.needsPreparation());
    prepare();
    EXPECT_EQ(scene.getEffectiveMultisamples(), getSupportedNumMultisamples(2));
    scene.releaseGL();
}

TEST_F(ScenePreparation, FailingObjectsAreSkippedAndReported)
{
    struct Case {
        const char* name;
        std::vector<bool> failing;
        const char* error;
        bool withErrors;
        int materialPreparations;
        bool settingsKept;
    };
    // With one failure among two objects the phase still does its work: the material is prepared
    // and the settings are kept, and the error comes on top. When all objects fail, the materials
    // are not reached and the settings are not recorded. Either way the scene still needs
    // preparation.
    const Case cases[] = {
        { "none fails", { false, false }, nullptr, false, 1, true },
        { "one of two fails", { false, true }, "Some scene objects cannot be rendered", true, 1,
            true },
        { "all fail", { true, true }, "Error: The given scene objects cannot be rendered", false, 0,
            false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto material = std::make_shared<CountingMaterial>();
        scene.addMaterial(material);
        for (bool fails : c.failing) {
            auto object = std::make_shared<SingleTriangle>(fails);
            object->material = material;
            scene.addObject(object);
        }
        RenderSettings settings;
        settings.shadowMapSize = 333;
        // Has to exist before the phases run, because the messages of the failing objects are
        // counted from it afterwards.
        lumf::test::LogCapture log;
        scene.prePrepareGL(settings, nullptr, true);
        EXPECT_EQ(material->prePrepared, 1);
        ASSERT_NE(scene.getDefaultMaterial(), nullptr);
        std::string error;
        bool withErrors = false;
        try {
            // The type of the exception carries the outcome: PreparedWithErrors means that the
            // rest of the scene can be drawn, another runtime_error that nothing can. If nothing
            // is thrown, the text stays empty and matches a null error in the table.
            scene.prepareGL(settings, nullptr, true, true);
        } catch (const PreparedWithErrors& failure) {
            withErrors = true;
            error = failure.what();
        } catch (const std::runtime_error& failure) {
            error = failure.what();
        }
        EXPECT_EQ(error, c.error ? c.error : "");
        EXPECT_EQ(withErrors, c.withErrors);
        EXPECT_EQ(material->prepared, c.materialPreparations);
        EXPECT_EQ(scene.getPreparedSettings().shadowMapSize == 333, c.settingsKept);
        EXPECT_EQ(scene.needsPreparation(), c.error != nullptr);
        // The busy mark has to be gone in every row, also when prepareGL() was left by an
        // exception.
        EXPECT_FALSE(scene.isBusy());
        std::size_t failures = 0;
        // Each failing object logs its reason once, so the second row expects one such message and
        // the third expects two.
        for (const std::wstring& text : log.texts(base::logging::Severity::error))
            failures += text == L"Failed to prepare object : no buffers today";
        EXPECT_EQ(failures, std::size_t(std::count(c.failing.begin(), c.failing.end(), true)));
        scene.releaseGL();
    }
}

TEST_F(ScenePreparation, OnlyTheScenesMaterialsArePrepared)
{
    Scene scene;
    // The three cover the combinations: held is in the scene and worn, unused is in the scene but
    // not worn, and stranger is worn but never added to the scene.
    auto held = std::make_shared<CountingMaterial>();
    auto unused = std::make_shared<CountingMaterial>();
    auto stranger = std::make_shared<CountingMaterial>();
    stranger->setName(L"Stranger");
    scene.addMaterial(held);
    scene.addMaterial(unused);
    auto first = std::make_shared<SingleTriangle>(false);
    first->material = held;
    auto second = std::make_shared<SingleTriangle>(false);
    second->material = stranger;
    scene.addObject(first);
    scene.addObject(second);

    struct Case {
        bool onlyUsed;
        int unusedPrepared;
    };
    // The order of the runs matters because the counts go on from one to the next. Limited to used
    // materials, unused stays at 0, and the full run then brings it to 1. The other way round it
    // would already be at 1 when 0 is expected.
    for (const Case& c : { Case { true, 0 }, Case { false, 1 } }) {
        // A new capture for each run, so the size of 1 checked below means one warning for both
        // phases of that run together.
        lumf::test::LogCapture log;
        scene.prePrepareGL(RenderSettings(), nullptr, c.onlyUsed);
        scene.prepareGL(RenderSettings(), nullptr, true, c.onlyUsed);
        EXPECT_EQ(unused->prePrepared, c.unusedPrepared) << c.onlyUsed;
        EXPECT_EQ(unused->prepared, c.unusedPrepared) << c.onlyUsed;
        const auto warnings = log.texts(base::logging::Severity::warning);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_EQ(warnings[0],
            L"Material Stranger was applied to an object, but is not contained in the scene. It "
            L"will not be prepared properly, strange errors might occur!");
    }
    EXPECT_EQ(held->prepared, 2);
    EXPECT_EQ(stranger->prepared, 0);
    // Pre-preparing every material means those of the collection: the
    // stranger only in the run limited to the used ones.
    EXPECT_EQ(stranger->prePrepared, 1);
    scene.releaseGL();
}

/// A listener whose cancel query always says yes.
class CancellingProgress final : public utils::ProgressListener {
public:
    void log(const std::wstring&) override { }
    bool wasCanceled() override { return true; }
    void setProgress(double) override { }
    using utils::ProgressListener::setActionText;
    // Without the using-declaration, this override would hide the base class's other overloads of
    // the same name.
    void setActionText(const std::wstring&) override { }
    utils::ThreadCount getThreadCount() override { return { 1, 0 }; }
};

// The preparation thread stops a preparation through the cancel query: a
// phase that ignored it would keep the context for the whole preparation.
TEST_F(ScenePreparation, ACancelledPhaseStopsBeforeTheMaterialsAndStaysToBeDone)
{
    struct Case {
        const char* name;
        bool cancelFirstPhase;
    };
    // The first row cancels during pre-preparation, so prepareGL() is not reached and the material
    // is not touched at all. The second passes null to the first phase, which therefore completes
    // and counts 1, and cancels only in the second phase.
    for (const Case& c : { Case { "pre-preparation", true }, Case { "preparation", false } }) {
        SCOPED_TRACE(c.name);
        Scene scene;
        auto material = std::make_shared<CountingMaterial>();
        scene.addMaterial(material);
        auto object = std::make_shared<SingleTriangle>(false);
        object->material = material;
        scene.addObject(object);
        CancellingProgress cancelling;
        std::string error;
        try {
            scene.prePrepareGL(RenderSettings(), c.cancelFirstPhase ? &cancelling : nullptr, true);
            scene.prepareGL(RenderSettings(), &cancelling, true, true);
        } catch (const std::runtime_error& failure) {
            error = failure.what();
        }
        EXPECT_EQ(error, "Scene preparation was cancelled");
        EXPECT_EQ(material->prePrepared, c.cancelFirstPhase ? 0 : 1);
        EXPECT_EQ(material->prepared, 0);
        EXPECT_FALSE(object->prepared);
        EXPECT_TRUE(scene.needsPreparation());
        // Leaving a phase through the cancellation error must clear the busy mark as well.
        EXPECT_FALSE(scene.isBusy());
        scene.releaseGL();
    }
}

/// A 4 x 4 square at z = 0 with a diffuse albedo under a white point light
/// 1 above its centre, prepared with a context that shares with the
/// fixture's and drawn with the fixture's, seen from straight above.
ov::Image<float> prepareElsewhereAndDraw(float albedo)
{
    constexpr int kSize = 64;
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    test::HeadlessGL* preparing = gl->sharingContext();
    // The caller takes the empty image as the sign to skip the test.
    if (!preparing)
        return {};
    Scene scene;
    auto material = DiffuseMaterial::create();
    material->setAlbedo(albedo, albedo, albedo);
    scene.addMaterial(material);
    // Two triangles share the diagonal from corner 0 to corner 2. Both run counterclockwise as
    // seen from above, where the light and the camera are.
    auto square = std::make_shared<TriangleMeshObject>(
        std::vector<float> { -2, -2, 0, 2, -2, 0, 2, 2, 0, -2, 2, 0 },
        std::vector<std::uint32_t> { 0, 1, 2, 0, 2, 3 });
    square->material = material;
    scene.addObject(square);
    auto light = std::make_shared<PointLight>();
    light->position = { 0.0f, 0.0f, 1.0f };
    light->color = { 1.0f, 1.0f, 1.0f };
    scene.addLight(light, true);

    RenderSettings settings;
    // With shadows and environment lighting off, the point light is the only source, which the
    // brightness computed in the test relies on.
    settings.shadowsEnabled = false;
    settings.environmentLighting = false;
    preparing->makeCurrent();
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    // Another context can count on seeing the contents of shared objects only after the commands
    // that wrote them have completed, so the wait has to come before the switch.
    glFinish();
    preparing->doneCurrent();

    gl->makeCurrent();
    Camera camera = test::cameraLookingDown();
    camera.setViewport(kSize, kSize);
    // GL does not share framebuffer objects between contexts, so the target is created only after
    // the drawing context has become current.
    Framebuffer target;
    target.create({ kSize, kSize }, GL_RGBA32F, true, false, 0, { 0 });
    target.bind(GL_FRAMEBUFFER);
    glViewport(0, 0, kSize, kSize);
    // Black makes a square that was not drawn read as 0, which the check of the centre pixel
    // catches.
    glClearColor(0, 0, 0, 1);
    glClearDepth(1.0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    scene.drawObjects(camera, Scene::Opaque, nullptr);
    // Only the size is passed, so the target must still be bound here; it is unbound and released
    // after the read.
    ov::Image<float> pixels = test::readFramebuffer(kSize, kSize);
    target.unbind();
    target.release();
    // Culling and depth test are off in a new GL context. Going back to that keeps this drawing
    // from affecting later tests on the same context.
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    scene.releaseGL();
    return pixels;
}

TEST_F(ScenePreparation, ASquarePreparedWithOneContextIsDrawnWithAnother)
{
    const ov::Image<float> half = prepareElsewhereAndDraw(0.5f);
    if (half.getElementCount() == 0)
        GTEST_SKIP() << "no sharing context";
    const ov::Image<float> full = prepareElsewhereAndDraw(1.0f);
    test::writePicture("scene-square-prepared-elsewhere", half);
    const float centre = half(32, 32, 0, 1);
    ASSERT_GT(centre, 0.0f);
    // Diffuse reflection is linear in the albedo, so 1.0 against 0.5 must double the brightness.
    EXPECT_NEAR(full(32, 32, 0, 1) / centre, 2.0f, 0.02f);
    // Without attenuation the irradiance follows the cosine at the light:
    // 1 / d for a pixel centre at distance d from the light.
    const auto cosine = [](int x, int y) {
        // The 64 pixels span 4 units, so 16 pixels make one unit, and the + 0.5 goes to the middle
        // of the pixel. Pixel 48 lies at 48.5 / 16 - 2 = 1.03125.
        const float wx = (float(x) + 0.5f) / 16.0f - 2.0f;
        const float wy = (float(y) + 0.5f) / 16.0f - 2.0f;
        // The 1.0f under the root is the square of the light's height above the plane.
        return 1.0f / std::sqrt(wx * wx + wy * wy + 1.0f);
    };
    // Dividing by the centre pixel cancels the albedo and the strength of the light. Pixel (48,
    // 32) should give 0.696 / 0.999, about 0.697, and (60, 3) near a corner about 0.369. Mirroring
    // the rows leaves the distances as they are, so the check does not depend on which row comes
    // first.
    for (const auto& [x, y] :
        { std::pair { 48, 32 }, std::pair { 16, 32 }, std::pair { 40, 40 }, std::pair { 60, 3 } })
        EXPECT_NEAR(half(x, y, 0, 1) / centre, cosine(x, y) / cosine(32, 32), 0.01f)
            << x << ", " << y;
}

} // namespace
} // namespace MIRAVEL::mview
