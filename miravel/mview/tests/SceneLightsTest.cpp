/*
 * Checks that a scene keeps its lights, shadow maps, lighting code, bounds and selection in step
 * while items are added, switched, replaced and removed. A light has a position among all lights
 * and, while enabled, a handle of type and index within that type. Shadow maps are filed under the
 * same pair, so the light tests change one side and look at both. LightScene plants maps directly,
 * which spares those tests a GL context; the lighting code test runs on the GL fixture. The last
 * two tests use a plain Scene for world-space bounds and for the delayed release of removed items.
 */
#include "HeadlessGL.h"
#include "StubEvaluation.h"

#include <miravel/mview/Light.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/ShadowMap.h>
#include <miravel/mview/ShadowMappingTechnique.h>
#include <miravel/mview/ShadowShaderCode.h>

#include <ov/base/Error.h>

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {
namespace {

using Handle = Scene::LightHandle;

/// Opens the shadow-map table to the tests: maps without GL textures.
class LightScene : public Scene {
public:
    // Files a new map under { type, index }, replacing one already there, and hands it back so
    // that a test can compare pointers and tell a moved map from a new one.
    std::shared_ptr<ShadowMap> giveMap(int type, std::uint64_t index)
    {
        auto map = std::make_shared<ShadowMap>();
        m_shadowMaps[{ type, index }] = map;
        return map;
    }
    // A missing key gives null and stays missing, because find() leaves the table alone where
    // operator[] would add an entry.
    std::shared_ptr<ShadowMap> mapOf(int type, std::uint64_t index) const
    {
        const auto found = m_shadowMaps.find({ type, index });
        return found == m_shadowMaps.end() ? nullptr : found->second;
    }
    // Puts the scene in the state after a preparation, with shadows on or off, without running
    // one. Called after the set-up, it makes a later true from needsPreparation() the work of the
    // call under test.
    void markPrepared(bool shadows)
    {
        m_shadowsPrepared = shadows;
        m_needsPreparation = false;
    }
};

// Kinds 0 and 4 have classes of their own; another kind is a plain Light with the number written
// into it. The handles expected below pair 0 with Point, 1 with Spot and 4 with Directional.
std::shared_ptr<Light> lightOf(int kind, bool castsShadows = true)
{
    std::shared_ptr<Light> light;
    if (kind == 0)
        light = std::make_shared<PointLight>();
    else if (kind == 4)
        light = std::make_shared<DirectionalLight>();
    else {
        light = std::make_shared<Light>();
        light->kind = kind;
    }
    light->castsShadows = castsShadows;
    return light;
}

TEST(SceneLights, DisablingALightMovesTheLaterLightsAndTheirMapsDownByOne)
{
    LightScene scene;
    std::vector<std::shared_ptr<Light>> points;
    for (int i = 0; i < 3; ++i) {
        points.push_back(lightOf(0));
        EXPECT_EQ(scene.addLight(points.back(), true), std::uint64_t(i));
    }
    const auto spot = lightOf(1);
    // addLight() returns the position among all lights, so the spot gets 3 although it is the
    // first of its type and has handle index 0.
    EXPECT_EQ(scene.addLight(spot, true), 3u);
    const auto secondMap = scene.giveMap(0, 1);
    const auto thirdMap = scene.giveMap(0, 2);
    const auto spotMap = scene.giveMap(1, 0);

    // The points hold the indices 0, 1 and 2 here. Taking out index 1 moves the light and the map
    // at 2 down to 1, leaves the key { 0, 2 } empty and queues the disabled light's map for
    // release.
    scene.setLightEnabled(1, false);

    EXPECT_EQ(scene.getLightHandleAt(1), (Handle { Scene::None, 0 }));
    EXPECT_EQ(scene.getLightHandleAt(2), (Handle { Scene::Point, 1 }));
    EXPECT_EQ(scene.getLight({ Scene::Point, 1 }), points[2]);
    EXPECT_EQ(scene.mapOf(0, 1), thirdMap);
    EXPECT_EQ(scene.mapOf(0, 2), nullptr);
    EXPECT_EQ(scene.getNumShadowMapsToRelease(), 1u);
    // Another type keeps its place and map.
    EXPECT_EQ(scene.getLightHandleAt(3), (Handle { Scene::Spot, 0 }));
    EXPECT_EQ(scene.mapOf(1, 0), spotMap);
    EXPECT_EQ(scene.getNumLightsPerType(), (Scene::LightCounts { 2, 1, 0, 0, 0 }));

    // Enabling again appends: the light comes last in its list.
    scene.setLightEnabled(1, true);
    // The light keeps its position 1 in the scene but gets index 2 within its type, behind
    // points[2], which stays at index 1.
    EXPECT_EQ(scene.getLightHandleAt(1), (Handle { Scene::Point, 2 }));
    EXPECT_EQ(scene.getLight({ Scene::Point, 2 }), points[1]);
}

TEST(SceneLights, EnablingAnEnabledOrDisablingADisabledLightChangesNothing)
{
    LightScene scene;
    scene.addLight(lightOf(0), true);
    scene.addLight(lightOf(0), false);
    scene.addLight(lightOf(0), true);
    const std::array<Handle, 3> before { scene.getLightHandleAt(0), scene.getLightHandleAt(1),
        scene.getLightHandleAt(2) };
    // The enabled lights hold Point 0 and Point 1, with the disabled one between them at None.
    // Appending an enabled light a second time would change its index or the count of 2 checked at
    // the end.
    EXPECT_EQ(before[1].type, Scene::None);
    scene.setLightEnabled(0, true);
    scene.setLightEnabled(2, true);
    scene.setLightEnabled(1, false);
    for (std::uint64_t i = 0; i < 3; ++i)
        EXPECT_EQ(scene.getLightHandleAt(i), before[i]) << "entry " << i;
    EXPECT_EQ(scene.getNumLightsPerType()[0], 2u);
}

TEST(SceneLights, BadPositionsAndTypeChangesAreRefused)
{
    LightScene scene;
    const auto point = lightOf(0);
    scene.addLight(point, true);
    scene.addLight(lightOf(4), false);
    // Turns the outcome into text, so a call that returns normally shows up as a mismatch with "no
    // error". An exception of another type is not caught here and fails the test.
    const auto outOfRange = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const ov::ErrorOf<std::out_of_range>& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    // Two lights give the positions 0 and 1, so 2 is the first one past the end.
    EXPECT_EQ(outOfRange([&] { scene.setLightEnabled(2, true); }), "invalid vector subscript");
    EXPECT_EQ(outOfRange([&] { scene.replaceLight(2, lightOf(0)); }), "invalid vector subscript");

    const auto directional = lightOf(4);
    try {
        scene.replaceLight(0, directional);
        // This does not end the test, so the checks after the handler run either way.
        ADD_FAILURE() << "no error";
    } catch (const ov::ErrorOf<std::runtime_error>& error) {
        EXPECT_STREQ(error.what(), "Overwriting light with object of wrong type");
    }
    // By position the new directional light is already in place when the error arrives, while the
    // handle Point 0 still leads to the old point light.
    EXPECT_EQ(scene.getLightAt(0), directional);
    EXPECT_EQ(scene.getLight({ Scene::Point, 0 }), point);
    // A disabled entry takes a light of any type.
    EXPECT_NO_THROW(scene.replaceLight(1, lightOf(0)));
    EXPECT_EQ(scene.getLightHandleAt(1).type, Scene::None);
}

TEST(SceneLights, ReplacingALightKeepsItsMapOnlyWhileItCastsShadows)
{
    // Each row gives the state before the replacement, then the one expected after it. A casting
    // light without a map matters only while shadows are on: the third row asks for a new
    // preparation, the fourth does not.
    const struct {
        const char* title;
        bool mapBefore, casts, shadowsPrepared;
        bool mapAfter, needsPreparation;
    } cases[] = {
        { "stops casting", true, false, true, false, false },
        { "casts on, with its map", true, true, true, true, false },
        { "starts casting while shadows are on", false, true, true, false, true },
        { "starts casting while shadows are off", false, true, false, false, false },
    };
    for (const auto& test : cases) {
        LightScene scene;
        scene.addLight(lightOf(0), true);
        if (test.mapBefore)
            scene.giveMap(0, 0);
        scene.markPrepared(test.shadowsPrepared);
        const auto replacement = lightOf(0, test.casts);
        scene.replaceLight(0, replacement);
        EXPECT_EQ(scene.getLight({ Scene::Point, 0 }), replacement) << test.title;
        EXPECT_EQ(scene.mapOf(0, 0) != nullptr, test.mapAfter) << test.title;
        EXPECT_EQ(scene.needsPreparation(), test.needsPreparation) << test.title;
    }
}

TEST(SceneLights, RemovingAllLightsKeepsTheEnvironmentLightsAndTheirMaps)
{
    LightScene scene;
    const auto userDirectional = lightOf(4);
    scene.addLight(lightOf(0), true);
    scene.addLight(userDirectional, true);
    scene.addLight(lightOf(0), true);
    const auto first = lightOf(4);
    const auto second = lightOf(4);
    // The user's directional light holds index 0 of its type, so the environment lights queue
    // behind it and the first gets index 1.
    scene.setEnvironmentLights({ first, second }, 1);
    EXPECT_EQ(scene.getEnvironmentLights()[0].handle, (Handle { Scene::Directional, 1 }));
    scene.giveMap(0, 0);
    scene.giveMap(4, 0);
    const auto environmentMap = scene.giveMap(4, 1);

    // Three maps are filed by now. Those at { 0, 0 } and { 4, 0 } belong to user lights and are
    // queued for release, which makes the 2 expected below.
    scene.removeAllLights();

    EXPECT_EQ(scene.getNumLights(), 0u);
    EXPECT_EQ(scene.getNumLightsPerType(), (Scene::LightCounts { 0, 0, 0, 0, 2 }));
    // Fetched again because the removal renumbers the environment lights: the first goes from
    // index 1 to 0.
    const auto environment = scene.getEnvironmentLights();
    ASSERT_EQ(environment.size(), 2u);
    EXPECT_EQ(environment[0].handle, (Handle { Scene::Directional, 0 }));
    EXPECT_EQ(environment[1].handle, (Handle { Scene::Directional, 1 }));
    EXPECT_EQ(scene.getLight(environment[1].handle), second);
    EXPECT_EQ(scene.mapOf(0, 0), nullptr);
    // The user's directional map goes with its light; the environment
    // light's map follows it down to index 0.
    EXPECT_EQ(scene.mapOf(4, 0), environmentMap);
    EXPECT_EQ(scene.getNumShadowMapsToRelease(), 2u);

    scene.removeEnvironmentLights();
    EXPECT_EQ(scene.getNumLightsPerType(), (Scene::LightCounts {}));
    EXPECT_EQ(scene.mapOf(4, 0), nullptr);
    EXPECT_EQ(scene.getEnvironmentShadowLightCount(), 0u);
}

TEST(SceneLights, RemovingAllLightsWithoutShadowingEnvironmentLightsDropsEveryMap)
{
    LightScene scene;
    scene.addLight(lightOf(4), true);
    scene.addLight(lightOf(4), true);
    scene.giveMap(4, 0);
    scene.giveMap(4, 1);
    // With no environment light to keep, nothing is refiled: both maps leave the table and wait
    // for release.
    scene.removeAllLights();
    EXPECT_EQ(scene.getShadowMapKeys().size(), 0u);
    EXPECT_EQ(scene.getNumShadowMapsToRelease(), 2u);
    EXPECT_EQ(scene.getNumLightsPerType(), (Scene::LightCounts {}));
}

using SceneShadows = test::GLTest;

// The lookups must join the lighting code in the order of the light types,
// each declared for the maps of its type, or the programs index the wrong
// maps.
TEST_F(SceneShadows, CastingLightsGetMapsAndTheirTechniquesJoinTheLightingCode)
{
    LightScene scene;
    // This light casts no shadow but still takes index 0, so the casting point light after it gets
    // the map key { 0, 1 }. The disabled light gets no map, and neither does the one of type 3,
    // although it casts.
    scene.addLight(lightOf(0, false), true);
    scene.addLight(lightOf(0, true), true);
    scene.addLight(lightOf(0, true), false);
    scene.addLight(lightOf(1, true), true);
    scene.addLight(lightOf(3, true), true);
    scene.addLight(lightOf(4, true), true);
    RenderSettings settings;
    settings.shadowsEnabled = true;
    settings.shadowMapSize = 16;

    scene.assignShadowMaps(settings);
    scene.assembleLightingCode(settings);

    EXPECT_EQ(
        scene.getShadowMapKeys(), (std::set<Scene::ShadowMapKey> { { 0, 1 }, { 1, 0 }, { 4, 0 } }));
    for (int type : { 0, 1, 4 })
        EXPECT_EQ(scene.getShadowMappingTechnique(type)->getMapSize(), 16u) << "type " << type;
    for (int type : { 2, 3 }) {
        EXPECT_EQ(scene.getShadowMappingTechnique(type), nullptr) << "type " << type;
        EXPECT_EQ(scene.getShadowFunctionName(type), "") << "type " << type;
    }
    EXPECT_EQ(scene.getShadowFunctionName(0), kPointShadowFunction);
    EXPECT_EQ(scene.getShadowFunctionName(1), kSpotShadowFunction);
    EXPECT_EQ(scene.getShadowFunctionName(4), kDirectionalShadowFunction);
    // The 1 passed for the points is the number of their maps, not that of the two enabled point
    // lights.
    EXPECT_EQ(scene.getLightingCode(),
        std::string(kLightingBasicsCode) + pointShadowShaderCode(1) + spotShadowShaderCode(1)
            + directionalShadowShaderCode(1) + kShadowWeightingCode + kLightingCalculationsCode);

    // The techniques stay with their size until releaseGL.
    scene.createShadowTechniques(64);
    EXPECT_EQ(scene.getShadowMappingTechnique(0)->getMapSize(), 16u);

    // Both steps have to run again after the change: the first empties the map table, the second
    // rebuilds the code without the lookups between basics and weighting.
    settings.shadowsEnabled = false;
    scene.assignShadowMaps(settings);
    scene.assembleLightingCode(settings);
    EXPECT_TRUE(scene.getShadowMapKeys().empty());
    EXPECT_EQ(scene.getShadowFunctionName(0), "");
    EXPECT_EQ(scene.getLightingCode(),
        std::string(kLightingBasicsCode) + kShadowWeightingCode + kLightingCalculationsCode);

    scene.releaseGL();
    EXPECT_EQ(scene.getShadowMappingTechnique(0), nullptr);
}

/// An object with a fixed box in its own frame.
class BoxObject : public SceneObject {
public:
    explicit BoxObject(const BoundingBox& box)
        : m_box(box)
    {
    }
    const BoundingBox& getBoundingBox() const override { return m_box; }

private:
    BoundingBox m_box;
};

TEST(SceneBounds, BoxesOfAllCastingAndFlaggedObjectsInWorldSpace)
{
    Scene scene;
    // Without objects the scene falls back to a box from -1 to 1 and a fixed sphere radius of
    // 5000.
    scene.updateBounds();
    EXPECT_EQ(scene.getBoundingBox(), (std::pair<Vec3f, Vec3f> { { -1, -1, -1 }, { 1, 1, 1 } }));
    EXPECT_EQ(scene.getEnvironmentSphereRadius(), 5000.0f);

    // Scaled by 2, turned a quarter about z (x to y) and moved by (10, 0, 0).
    const auto turned
        = std::make_shared<BoxObject>(SceneObject::BoundingBox { { { 0, 0, 0 }, { 1, 2, 3 } } });
    turned->setScale(2);
    // The matrix is written row by row, so x' = -y and y' = x. The scale makes the box (0, 0, 0)
    // to (2, 4, 6), the turn gives x from -4 to 0 and y from 0 to 2, and the shift ends at (6, 0,
    // 0) to (10, 2, 6).
    turned->setRotation({ 0, -1, 0, 1, 0, 0, 0, 0, 1 });
    turned->setPosition({ 10, 0, 0 });
    turned->boundsFlag = false;
    const auto shadowless
        = std::make_shared<BoxObject>(SceneObject::BoundingBox { { { -1, -1, -1 }, { 0, 0, 0 } } });
    shadowless->castsShadows = false;
    scene.addObject(turned);
    scene.addObject(shadowless);
    // A plain SceneObject casts shadows and has boundsFlag set by default, yet it adds to none of
    // the three boxes below.
    scene.addObject(std::make_shared<SceneObject>());

    const std::pair<Vec3f, Vec3f> all { { -1, -1, -1 }, { 10, 2, 6 } };
    EXPECT_EQ(scene.getBoundingBox(), all);
    EXPECT_EQ(scene.getShadowCasterBounds(), (Scene::Bounds { Vec3f { 6, 0, 0 }, { 10, 2, 6 } }));
    EXPECT_EQ(scene.getFlaggedBounds(), (Scene::Bounds { Vec3f { -1, -1, -1 }, { 0, 0, 0 } }));
    // Ten times the distance of the farthest corner from the origin: (10, 2, 6) gives 100 + 4 + 36
    // = 140 under the root.
    EXPECT_FLOAT_EQ(scene.getEnvironmentSphereRadius(), 10 * std::sqrt(140.0f));
}

class NamedObject : public SceneObject {
public:
    explicit NamedObject(const std::wstring& name) { setName(name); }
};

using test::NamedMaterial;

TEST(SceneEditing, RemovedItemsLeaveTheSceneAndTheSelectionAndAreReleasedOnce)
{
    Scene scene;
    const auto kept = std::make_shared<NamedObject>(L"kept");
    const auto removed = std::make_shared<NamedObject>(L"gone");
    const auto material = std::make_shared<NamedMaterial>(L"paint");
    scene.addObject(kept);
    scene.addObject(removed);
    scene.addMaterial(material);
    scene.selectObject(kept);
    scene.selectObject(removed);
    // Selecting an object again must not list it twice, or a single removal could leave an entry
    // behind.
    scene.selectObject(removed);
    EXPECT_EQ(scene.getSelectedObjects().size(), 2u);
    // Set by hand, so that the release below has a mark to clear.
    removed->prepared = true;

    scene.removeObject(removed);
    // The second removal must not queue the object again, which the single message for it shows.
    scene.removeObject(removed);
    scene.removeMaterial(material);

    EXPECT_EQ(
        scene.getObjects().getObjects(), (std::vector<std::shared_ptr<SceneObject>> { kept }));
    EXPECT_EQ(scene.getSelectedObjects(), (std::vector<std::shared_ptr<SceneObject>> { kept }));
    EXPECT_FALSE(removed->selected);
    EXPECT_TRUE(scene.getMaterials().getMaterials().empty());
    std::ostringstream messages;
    // Removal only queues the items; the release happens here, objects before materials, with one
    // line for each. It also empties the queue, so the second call writes nothing.
    scene.releaseRemovedItems(&messages);
    EXPECT_EQ(
        messages.str(), "Unpreparing removed object gone\nUnpreparing removed material paint\n");
    EXPECT_FALSE(removed->prepared);
    messages.str("");
    scene.releaseRemovedItems(&messages);
    EXPECT_EQ(messages.str(), "");

    scene.deselectObject(kept);
    EXPECT_FALSE(kept->selected);
    scene.selectObject(kept);
    scene.clearSelection();
    EXPECT_TRUE(scene.getSelectedObjects().empty());
    EXPECT_FALSE(kept->selected);
}

} // namespace
} // namespace MIRAVEL::mview
