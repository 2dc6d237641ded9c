/*
 * Covers the scene's containers, its lights and a few numeric helpers, all without a GL context.
 * The material collection keeps names unique and reports changes to its listeners, while the
 * object collection stores whatever it is given; the scene is then shown to route its own add and
 * clear calls through both. Light tests compare irradiance with closed formulas at a point in the
 * origin, and helper tests pin down edge cases such as zero vectors, zero segments and empty
 * pictures.
 */
#include "StubEvaluation.h"

#include <miravel/mview/Light.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/MaterialCollection.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/SceneObjectCollection.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>

namespace MIRAVEL::mview {
namespace {

using test::NamedMaterial;

// Records the raw pointers passed to it without owning them; the tests only count them, so entries
// may outlive their material.
class RecordingCollectionListener : public MaterialCollectionListener {
public:
    void itemAdded(MaterialCollection&, Material* item) override { added.push_back(item); }
    void itemRemoved(MaterialCollection&, Material* item) override { removed.push_back(item); }
    void cleared(MaterialCollection&) override { ++clears; }
    std::vector<Material*> added;
    std::vector<Material*> removed;
    int clears = 0;
};

// Names are made unique by appending a number on adding, so adding changes the material itself:
// three called "Metal" become "Metal", "Metal (1)" and "Metal (2)".
TEST(MaterialCollection, NamesStayUniqueAndEachMaterialIsHeldOnce)
{
    MaterialCollection collection;
    RecordingCollectionListener listener;
    collection.addListener(&listener);
    std::vector<std::shared_ptr<Material>> metals;
    for (int i = 0; i < 3; ++i) {
        metals.push_back(std::make_shared<NamedMaterial>(L"Metal"));
        collection.add(metals.back());
    }
    EXPECT_EQ(metals[0]->getName(), L"Metal");
    EXPECT_EQ(metals[1]->getName(), L"Metal (1)");
    EXPECT_EQ(metals[2]->getName(), L"Metal (2)");

    // Adding a held material again changes nothing: no second entry, no notification, and no
    // renaming against its own name.
    collection.add(metals[1]);
    EXPECT_EQ(collection.getMaterials().size(), 3u);
    EXPECT_EQ(listener.added.size(), 3u);
    EXPECT_EQ(metals[1]->getName(), L"Metal (1)");

    // A name that is free already stays.
    MaterialCollection other;
    other.add(std::make_shared<NamedMaterial>(L"Metal"));
    const auto numbered = std::make_shared<NamedMaterial>(L"Metal (1)");
    other.add(numbered);
    EXPECT_EQ(numbered->getName(), L"Metal (1)");

    collection.remove(std::make_shared<NamedMaterial>(L"absent"));
    // The listener hears of the removal even though the material was never in the collection, so a
    // notification does not prove that anything was taken out.
    EXPECT_EQ(listener.removed.size(), 1u);
    collection.remove(metals[0]);
    EXPECT_EQ(collection.getMaterials().size(), 2u);
    collection.clear();
    EXPECT_TRUE(collection.getMaterials().empty());
    // Clearing reports once as a whole; the two materials left are not announced one by one.
    EXPECT_EQ(listener.clears, 1);
}

// The second argument of findByName switches from whole names to prefixes: "Met" finds nothing
// without it, "mET" finds "Metal" with it. Case folding goes beyond ASCII, as the pair Ë and ë
// shows.
TEST(MaterialCollection, FindsByNameOrPrefixInAnyCaseAndTheDefault)
{
    MaterialCollection collection;
    const auto wood = std::make_shared<NamedMaterial>(L"Wood");
    const auto metal = std::make_shared<NamedMaterial>(L"Metal");
    const auto zoe = std::make_shared<NamedMaterial>(L"ZOË");
    collection.add(wood);
    collection.add(metal);
    collection.add(zoe);
    EXPECT_EQ(collection.findByName(L"metal", false), metal);
    EXPECT_EQ(collection.findByName(L"Met", false), nullptr);
    EXPECT_EQ(collection.findByName(L"mET", true), metal);
    EXPECT_EQ(collection.findByName(L"zoë", false), zoe);
    EXPECT_EQ(collection.findDefault(), nullptr);
    // The flag is set after adding and still found, so the collection looks at it on each search
    // instead of noting it on entry.
    metal->isDefault = true;
    EXPECT_EQ(collection.findDefault(), metal);
}

// The pointer is null on purpose: the collection neither rejects null nor filters duplicates, and
// one remove call takes out both equal entries.
TEST(SceneObjectCollection, AddsWithoutCheckingAndRemovesEveryEntry)
{
    SceneObjectCollection collection;
    const std::shared_ptr<SceneObject> object;
    collection.add(object);
    collection.add(object);
    EXPECT_EQ(collection.getObjects().size(), 2u);
    collection.remove(object);
    EXPECT_TRUE(collection.getObjects().empty());
}

// The scene ignores a null material and one it already holds, so four calls leave two materials
// and two notifications. Names are made unique here as in a bare collection.
TEST(SceneCollections, TheSceneKeepsItsMaterialsAndObjectsInItsCollections)
{
    Scene scene;
    RecordingCollectionListener listener;
    scene.getMaterials().addListener(&listener);
    const auto first = std::make_shared<NamedMaterial>(L"Metal");
    const auto second = std::make_shared<NamedMaterial>(L"Metal");
    scene.addMaterial(first);
    scene.addMaterial(second);
    scene.addMaterial(first);
    scene.addMaterial(nullptr);
    ASSERT_EQ(scene.getMaterials().getMaterials().size(), 2u);
    EXPECT_EQ(second->getName(), L"Metal (1)");
    EXPECT_EQ(listener.added.size(), 2u);
    EXPECT_EQ(scene.getMaterials().findByName(L"metal (1)", false), second);

    const auto object = std::make_shared<SceneObject>();
    scene.addObject(object);
    EXPECT_EQ(
        scene.getObjects().getObjects(), (std::vector<std::shared_ptr<SceneObject>> { object }));

    scene.clear(false);
    EXPECT_TRUE(scene.getMaterials().getMaterials().empty());
    EXPECT_TRUE(scene.getObjects().getObjects().empty());
    EXPECT_EQ(listener.clears, 1);
}

// The light stands 2 above the origin. Radius 1 gives 2 * (1 - 2 / sqrt(5)) = 0.2111, a little
// less than the 1 / 2² = 0.25 of a point; without attenuation only the cosine remains, here 1.
TEST(Lights, IrradianceOfPointAndDirectionalLights)
{
    PointLight point;
    point.color = { 1.0f, 1.0f, 1.0f };
    point.position = { 0.0f, 0.0f, 2.0f };
    const Vec3f origin {}, up { 0.0f, 0.0f, 1.0f };
    const struct {
        const char* title;
        float radius;
        bool attenuate;
        double expected;
    } cases[] = {
        { "sphere of radius 1", 1.0f, true, 2.0 * (1.0 - 2.0 / std::sqrt(5.0)) },
        { "point, inverse square", 0.0f, true, 0.25 },
        { "unattenuated", 1.0f, false, 1.0 },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.title);
        point.radius = entry.radius;
        const std::array<double, 3> value = point.irradiance(origin, up, entry.attenuate);
        for (double channel : value)
            EXPECT_NEAR(channel, entry.expected, 1e-7);
    }
    EXPECT_NEAR(point.irradiance(origin, up, true)[0], 0.2111456, 1e-7);
    // A surface turned away from the light gets exactly zero, never a negative value.
    EXPECT_EQ(
        point.irradiance(origin, { 0.0f, 0.0f, -1.0f }, true), (std::array<double, 3> { 0, 0, 0 }));
    // A colour of four channels does not fit the three-channel result and yields zero rather than
    // a partial value.
    point.color = { 1.0f, 1.0f, 1.0f, 1.0f };
    EXPECT_EQ(point.irradiance(origin, up, true), (std::array<double, 3> { 0, 0, 0 }));

    DirectionalLight sun;
    sun.color = { 2.0f, 1.0f, 0.5f };
    // The direction points from the surface to the light: its dot product with the normal is 0.8,
    // so red is 2 * 0.8 = 1.6 and blue 0.5 * 0.8 = 0.4.
    sun.direction = { 0.0f, 0.6f, 0.8f };
    const std::array<double, 3> lit = sun.irradiance(origin, up, false);
    EXPECT_NEAR(lit[0], 1.6, 1e-6);
    EXPECT_NEAR(lit[2], 0.4, 1e-6);
    EXPECT_EQ(
        sun.irradiance(origin, { 0.0f, 0.0f, -1.0f }, false), (std::array<double, 3> { 0, 0, 0 }));
}

// The copy is held as a plain Light, so the cast and the type number (0 for point, 4 for
// directional) show that clone keeps the derived class. A fresh Light has an empty colour, not a
// black one.
TEST(Lights, ClonesKeepTheirClassAndFields)
{
    PointLight point;
    point.color = { 3.0f, 2.0f, 1.0f };
    point.radius = 0.5f;
    point.castsShadows = true;
    const std::shared_ptr<Light> copy = point.clone();
    ASSERT_NE(dynamic_cast<PointLight*>(copy.get()), nullptr);
    EXPECT_EQ(copy->getType(), 0);
    EXPECT_EQ(copy->color, point.color);
    EXPECT_EQ(copy->radius, 0.5f);
    EXPECT_TRUE(copy->castsShadows);
    EXPECT_EQ(DirectionalLight().clone()->getType(), 4);
    const Light fresh;
    EXPECT_TRUE(fresh.color.empty());
    EXPECT_EQ(fresh.area, 0.0f);
    EXPECT_FALSE(fresh.castsShadows);
}

// The zero vector has no direction; it comes back as it is instead of turning into NaN through a
// division by zero. The other case has length 5: 3 / 5 and 4 / 5.
TEST(Lights, Normalized3KeepsTheZeroVector)
{
    EXPECT_EQ(normalized3({ 0.0f, 0.0f, 0.0f }), (Vec3f { 0.0f, 0.0f, 0.0f }));
    const Vec3f unit = normalized3({ 3.0f, 0.0f, 4.0f });
    EXPECT_FLOAT_EQ(unit[0], 0.6f);
    EXPECT_FLOAT_EQ(unit[2], 0.8f);
}

// A table has |n| + 1 entries, the last repeating the first so that a strip drawn from it closes.
// A negative n runs the other way round, which flips the sines only; n = 0 leaves the single start
// point.
TEST(SceneHelpers, CircleTablesCloseTheCircleInEitherDirection)
{
    const struct {
        int n;
        std::vector<float> sines;
        std::vector<float> cosines;
    } cases[] = {
        { 4, { 0, 1, 0, -1, 0 }, { 1, 0, -1, 0, 1 } },
        { -4, { 0, -1, 0, 1, 0 }, { 1, 0, -1, 0, 1 } },
        { 0, { 0 }, { 1 } },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.n);
        const auto [sines, cosines] = makeCircleTable(entry.n);
        ASSERT_EQ(sines.size(), entry.sines.size());
        ASSERT_EQ(cosines.size(), entry.cosines.size());
        for (std::size_t i = 0; i < sines.size(); ++i) {
            EXPECT_NEAR(sines[i], entry.sines[i], 1e-6f) << i;
            EXPECT_NEAR(cosines[i], entry.cosines[i], 1e-6f) << i;
        }
    }
}

// The twelve elements hold 0 to 11 with channels interleaved, so channel 0 sums 0 + 3 + 6 + 9 =
// 18. An empty picture has no channels and gives an empty list.
TEST(SceneHelpers, ChannelSumsAndThePreparationError)
{
    ov::Image<float> picture(2, 2, 1, 3);
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        picture.getData()[i] = float(i);
    EXPECT_EQ(sumChannels(picture), (std::vector<float> { 18, 22, 26 }));
    EXPECT_TRUE(sumChannels(ov::Image<float>()).empty());

    const PreparedWithErrors error("Some scene objects cannot be rendered");
    const PreparedWithErrors copy(error);
    EXPECT_STREQ(copy.what(), "Some scene objects cannot be rendered");
    // Handlers that catch std::runtime_error also receive this error.
    EXPECT_NE(dynamic_cast<const std::runtime_error*>(&copy), nullptr);
}

} // namespace
} // namespace MIRAVEL::mview
