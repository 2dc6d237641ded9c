#include "HeadlessGL.h"
#include "LogCapture.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

/// Counts its preparations.
class CountingMaterial : public Material {
public:
    std::shared_ptr<Material> clone() const override
    {
        return std::make_shared<CountingMaterial>();
    }
    void evaluate(float*, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
    }
    void prePrepareGL(const RenderSettings&, Scene&) override { ++prePrepared; }
    void prepareGL(const RenderSettings&, Scene&) override { ++prepared; }
    int prePrepared = 0;
    int prepared = 0;
};

/// A triangle whose GL preparation fails when asked to.
class Triangle : public TriangleMeshObject {
public:
    explicit Triangle(bool fails)
        : TriangleMeshObject(std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 },
            std::vector<std::uint32_t> { 0, 1, 2 })
        , m_fails(fails)
    {
    }
    void prepareGL(const RenderSettings& settings, Scene& scene) override
    {
        if (m_fails)
            throw std::runtime_error("no buffers today");
        TriangleMeshObject::prepareGL(settings, scene);
    }

private:
    bool m_fails;
};

using ScenePreparation = test::GLTest;

TEST_F(ScenePreparation, AnEmptySceneNeedsNoDefaultMaterialAndHasTheWideSphere)
{
    Scene scene;
    RenderSettings settings;
    settings.shadowMapSize = 77;
    scene.prePrepareGL(settings, nullptr, true);
    scene.prepareGL(settings, nullptr, true, true);
    EXPECT_EQ(scene.getDefaultMaterial(), nullptr);
    EXPECT_EQ(scene.getEnvironmentSphereRadius(), 5000.0f);
    EXPECT_FALSE(scene.needsPreparation());
    EXPECT_EQ(scene.getPreparedSettings().shadowMapSize, 77);
    EXPECT_FALSE(scene.isBusy());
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
            auto object = std::make_shared<Triangle>(fails);
            object->material = material;
            scene.addObject(object);
        }
        RenderSettings settings;
        settings.shadowMapSize = 333;
        lumf::test::LogCapture log;
        scene.prePrepareGL(settings, nullptr, true);
        EXPECT_EQ(material->prePrepared, 1);
        ASSERT_NE(scene.getDefaultMaterial(), nullptr);
        std::string error;
        bool withErrors = false;
        try {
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
        EXPECT_FALSE(scene.isBusy());
        std::size_t failures = 0;
        for (const std::wstring& text : log.texts(base::logging::Severity::error))
            failures += text == L"Failed to prepare object : no buffers today";
        EXPECT_EQ(failures, std::size_t(std::count(c.failing.begin(), c.failing.end(), true)));
        scene.releaseGL();
    }
}

TEST_F(ScenePreparation, OnlyTheScenesMaterialsArePrepared)
{
    Scene scene;
    auto held = std::make_shared<CountingMaterial>();
    auto unused = std::make_shared<CountingMaterial>();
    auto stranger = std::make_shared<CountingMaterial>();
    stranger->setName(L"Stranger");
    scene.addMaterial(held);
    scene.addMaterial(unused);
    auto first = std::make_shared<Triangle>(false);
    first->material = held;
    auto second = std::make_shared<Triangle>(false);
    second->material = stranger;
    scene.addObject(first);
    scene.addObject(second);

    struct Case {
        bool onlyUsed;
        int unusedPrepared;
    };
    for (const Case& c : { Case { true, 0 }, Case { false, 1 } }) {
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

} // namespace
} // namespace MIRAVEL::mview
