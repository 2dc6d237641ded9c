/*
 * Checks what a scene object carries by itself: defaults, texture and object transforms, the
 * notices its setters send and what a clone takes over, then the registry that creates objects by
 * class name. None of the tests sets up a GL context. The transforms come in two layouts that must
 * not be mixed up. The 3 x 3 matrices are stored row by row, with the texture offset at [2] and
 * [5], while the 4 x 4 ones are stored column by column, with the translation at [12] to [14].
 */
#include "StubEvaluation.h"

#include <miravel/mview/GLTexture.h>
#include <miravel/mview/Material.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <set>

namespace MIRAVEL::mview {
namespace {

// Writes down the kind of each notice as it arrives, so one comparison checks both their order and
// their number.
class RecordingObjectListener : public SceneObjectListener {
public:
    void materialChanged(SceneObject&, Material*) override { events.push_back("material"); }
    void transformChanged(SceneObject&) override { events.push_back("transform"); }
    void nameChanged(SceneObject&, const std::wstring&) override { events.push_back("name"); }
    void propertiesChanged(SceneObject&) override { events.push_back("properties"); }
    std::vector<std::string> events;
};

class SizedMaterial : public test::StubEvaluation<Material> {
public:
    SizedMaterial() { setPhysicalSize({ 50.0f, 25.0f }); }
};

TEST(SceneObjectBase, DefaultsAndTextureTransforms)
{
    SceneObject object;
    EXPECT_EQ(object.getTextureScale(), 1.0f);
    EXPECT_EQ(object.getUnitsPerTexCoord(), 1.0f);
    EXPECT_TRUE(object.castsShadows);
    EXPECT_TRUE(object.boundsFlag);
    EXPECT_TRUE(object.visible);
    EXPECT_EQ(object.getRotation(), identityMatrix3f());
    EXPECT_EQ(object.getTextureRotation(), identityMatrix3f());
    // The ambient-occlusion texture is there, registered, before any bake.
    ASSERT_NE(object.getAmbientOcclusionTexture(), nullptr);
    EXPECT_EQ(object.getTextures(), std::set<GLTexture*> { object.getAmbientOcclusionTexture() });
    // Id 0 is GL's name for no texture: the C++ object exists, but nothing has been created in GL
    // for it.
    EXPECT_EQ(object.getAmbientOcclusionTexture()->getId(), 0u);
    EXPECT_FALSE(object.getAmbientOcclusionTexture()->hasHostData());

    object.setFlipTexCoords(true);
    object.setTextureScale(2.0f);
    object.setTextureOffset({ 0.25f, 0.5f });
    Matrix3f transform = object.getTextureTransform();
    EXPECT_EQ(transform[0], 2.0f);
    // The flip negates the y scale alone; the offset at [5] stays at 0.5.
    EXPECT_EQ(transform[4], -2.0f);
    EXPECT_EQ(transform[2], 0.25f);
    EXPECT_EQ(transform[5], 0.5f);

    // Asked for the material's transform without a material: its own.
    object.setUseMaterialTextureTransform(true);
    EXPECT_EQ(object.getTextureTransform(), transform);
    object.material = std::make_shared<SizedMaterial>();
    // The material is 50 wide, so one unit covers 1 / 50 = 0.02 of the texture. The object's own
    // scale of 2 plays no part, as it would give 0.04.
    EXPECT_FLOAT_EQ(object.getTextureTransform()[0], 0.02f);

    // A quarter turn: rotation on the right, the tangent turned back.
    object.setUseMaterialTextureTransform(false);
    object.setFlipTexCoords(false);
    object.setTextureScale(1.0f);
    object.setTextureOffset({ 0.0f, 0.0f });
    object.setTextureRotationAngle(1.5707964f);
    transform = object.getTextureTransform();
    EXPECT_NEAR(transform[1], -1.0f, 1e-6f);
    EXPECT_NEAR(transform[3], 1.0f, 1e-6f);
    EXPECT_NEAR(object.getTextureRotation()[1], 1.0f, 1e-6f);
}

TEST(SceneObjectBase, TheObjectTransformIsStoredColumnByColumn)
{
    // Stored row by row the translation landed in the bottom row, which GL
    // (taking the matrix untransposed) reads as a projective term.
    SceneObject object;
    object.setPosition({ 1.0f, 2.0f, 3.0f });
    object.setScale(2.0f);
    object.setRotation({ 0, -1, 0, 1, 0, 0, 0, 0, 1 });
    const Scene scene;
    const std::array<float, 16> m = object.getObjectTransform(scene);
    EXPECT_EQ((std::array<float, 4> { m[12], m[13], m[14], m[15] }),
        (std::array<float, 4> { 1.0f, 2.0f, 3.0f, 1.0f }));
    EXPECT_EQ(m[3], 0.0f);
    // Column 0 is the image of x: the rotation's first column, scaled.
    EXPECT_EQ((std::array<float, 3> { m[0], m[1], m[2] }), (std::array<float, 3> { 0, 2, 0 }));
}

TEST(SceneObjectBase, TheScenesRotationAndOffsetComeBeforeTheObjects)
{
    SceneObject object;
    object.setPosition({ 1.0f, 0.0f, 0.0f });
    Scene scene;
    EXPECT_EQ(scene.getSceneTransform(),
        (std::array<float, 16> { 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1 }));
    scene.setSceneOffset({ 1.0f, 2.0f, 3.0f });
    std::array<float, 16> m = object.getObjectTransform(scene);
    EXPECT_EQ((std::array<float, 3> { m[12], m[13], m[14] }), (std::array<float, 3> { 2, 2, 3 }));

    // A quarter turn about z: the object's x axis and its position turn with
    // the scene, then the offset follows.
    scene.setSceneRotation({ 0, -1, 0, 1, 0, 0, 0, 0, 1 });
    m = object.getObjectTransform(scene);
    // The position (1, 0, 0) turns to (0, 1, 0), and adding the offset makes it (1, 3, 3). Turning
    // the offset as well would give (-2, 2, 3).
    EXPECT_EQ((std::array<float, 3> { m[12], m[13], m[14] }), (std::array<float, 3> { 1, 3, 3 }));
    EXPECT_EQ((std::array<float, 3> { m[0], m[1], m[2] }), (std::array<float, 3> { 0, 1, 0 }));
    EXPECT_EQ(scene.getSceneTransform(),
        (std::array<float, 16> { 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1 }));
}

TEST(SceneObjectBase, SettersTellTheListenersAndClonesShareTheMaterial)
{
    SceneObject object;
    RecordingObjectListener listener;
    object.addListener(&listener);
    object.setName(L"Cube");
    // Setting the same name again sends no notice, so a single "name" is expected.
    object.setName(L"Cube");
    object.setPosition({ 1, 0, 0 });
    object.setDoubleSided(true);
    object.notifyMaterialChanged();
    EXPECT_EQ(listener.events,
        (std::vector<std::string> { "name", "transform", "properties", "material" }));

    object.material = std::make_shared<SizedMaterial>();
    object.castsShadows = false;
    const std::shared_ptr<SceneObject> copy = object.clone();
    EXPECT_EQ(copy->getName(), L"Cube");
    // Compares the pointers: both objects hold the same material instance, so a change made to it
    // shows on both.
    EXPECT_EQ(copy->material, object.material);
    EXPECT_TRUE(copy->isDoubleSided());
    EXPECT_FALSE(copy->castsShadows);
    EXPECT_EQ(copy->getPosition(), (std::array<float, 3> { 1, 0, 0 }));
}

TEST(SceneObjectClasses, TheTriangleMeshIsRegisteredAtStart)
{
    const SceneObjectClassRegistry& registry = SceneObjectClassRegistry::instance();
    // The test registers nothing itself, so the class must already be there. The lookup accepts
    // "trimesh" for the registered name "TriMesh". An unknown name gives null, and an object of an
    // unregistered class has an empty name.
    const std::shared_ptr<SceneObject> mesh = registry.create("trimesh");
    ASSERT_NE(dynamic_cast<TriangleMeshObject*>(mesh.get()), nullptr);
    EXPECT_EQ(registry.nameOf(*mesh), "TriMesh");
    EXPECT_EQ(registry.nameOf(SceneObject()), "");
    EXPECT_EQ(registry.create("Sphere"), nullptr);
}

} // namespace
} // namespace MIRAVEL::mview
