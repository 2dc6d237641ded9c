#include "HeadlessGL.h"

#include <miravel/mview/GLTexture.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <GL/glew.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace MIRAVEL::mview {
namespace {

namespace fs = std::filesystem;

/// A quad in z = 0 over [-1, 1]^2 with texture coordinates over [0, 1]^2.
std::shared_ptr<TriangleMeshObject> bareFloorQuad()
{
    SimpleTriMesh<float> mesh;
    mesh.positions = { { -1, -1, 0 }, { 1, -1, 0 }, { 1, 1, 0 }, { -1, 1, 0 } };
    mesh.texCoords = { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 0, 1 } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    mesh.computeNormalsAndTangents();
    return std::make_shared<TriangleMeshObject>(mesh);
}

/// A wall in the plane x = `x`, y over [-3, 3], z over [0, 9].
std::shared_ptr<TriangleMeshObject> wall(float x)
{
    SimpleTriMesh<float> mesh;
    mesh.positions = { { x, -3, 0 }, { x, 3, 0 }, { x, 3, 9 }, { x, -3, 9 } };
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.checkIndices(true);
    mesh.computeNormalsAndTangents();
    return std::make_shared<TriangleMeshObject>(mesh);
}

class AmbientOcclusion : public test::GLTest {
protected:
    void SetUp() override
    {
        test::GLTest::SetUp();
        // the bake writes its diagnostic pictures into the working folder
        m_previous = fs::current_path();
        const fs::path folder = fs::path(::testing::TempDir()) / "ambient-occlusion";
        fs::create_directories(folder);
        fs::current_path(folder);
    }
    void TearDown() override
    {
        fs::current_path(m_previous);
        test::GLTest::TearDown();
    }

    /// The first coefficient of every texel of the floor baked at 8 x 8
    /// texels with 3 bands, among `others`.
    std::vector<float> bakeFloor(const std::shared_ptr<TriangleMeshObject>& floor,
        const std::vector<std::shared_ptr<TriangleMeshObject>>& others)
    {
        Scene scene;
        scene.addObject(floor);
        for (const auto& other : others)
            scene.addObject(other);
        for (const auto& object : scene.getObjects().getObjects())
            object->prepareGL(m_settings, scene);
        floor->bakeAmbientOcclusion(scene, 3, 8, nullptr);
        GLTexture* texture = floor->getAmbientOcclusionTexture();
        EXPECT_NE(texture, nullptr);
        ov::Image<float> coefficients;
        EXPECT_TRUE(texture->readImage(coefficients, 0));
        EXPECT_EQ(coefficients.getDimensions(), (ov::ImageDimensions { 8, 8, 3, 4 }));
        std::vector<float> first;
        for (std::uint64_t y = 0; y < 8; ++y)
            for (std::uint64_t x = 0; x < 8; ++x)
                first.push_back(coefficients.texel(x, y, 0)[0]);
        for (const auto& object : scene.getObjects().getObjects())
            object->releaseGL();
        texture->releaseGL();
        return first;
    }

    RenderSettings m_settings;
    fs::path m_previous;
};

TEST_F(AmbientOcclusion, AWallBesideTheFloorDarkensTheTexelsNextToIt)
{
    const std::vector<float> open = bakeFloor(bareFloorQuad(), {});
    const std::vector<float> walled = bakeFloor(bareFloorQuad(), { wall(1.2f) });
    ASSERT_EQ(open.size(), walled.size());
    for (std::size_t i = 0; i < open.size(); ++i)
        EXPECT_LE(walled[i], open[i] + 1e-3f) << "texel " << i;
    // the column next to the wall (x = 7) loses more than the far one
    const auto loss = [&](std::size_t column) {
        float sum = 0.0f;
        for (std::size_t row = 0; row < 8; ++row)
            sum += open[8 * row + column] - walled[8 * row + column];
        return sum;
    };
    EXPECT_GT(loss(7), 0.05f);
    EXPECT_GT(loss(7), loss(0));
    EXPECT_TRUE(fs::is_directory("ao_debug"));
}

TEST_F(AmbientOcclusion, OtherObjectsAreDrawnWithTheirTransforms)
{
    // the same wall, once in place and once placed by its transform, and
    // the floor moved and scaled with its occluder: all bake alike
    const std::vector<float> inPlace = bakeFloor(bareFloorQuad(), { wall(1.2f) });
    auto placed = wall(0.0f);
    placed->setPosition({ 1.2f, 0, 0 });
    EXPECT_EQ(bakeFloor(bareFloorQuad(), { placed }), inPlace);

    auto movedFloor = bareFloorQuad();
    movedFloor->setPosition({ 5, -4, 2 });
    auto movedWall = wall(1.2f);
    movedWall->setPosition({ 5, -4, 2 });
    const std::vector<float> moved = bakeFloor(movedFloor, { movedWall });
    ASSERT_EQ(moved.size(), inPlace.size());
    for (std::size_t i = 0; i < moved.size(); ++i)
        EXPECT_NEAR(moved[i], inPlace[i], 2e-3f) << "texel " << i;
}

TEST_F(AmbientOcclusion, NoBandsNoBake)
{
    Scene scene;
    auto floor = bareFloorQuad();
    scene.addObject(floor);
    RenderSettings settings;
    settings.ambientOcclusionResolution = 0;
    floor->prepareAmbientOcclusion(settings, scene, nullptr);
    EXPECT_EQ(floor->getAmbientOcclusionTexture()->getId(), 0u);
    EXPECT_FALSE(floor->getAmbientOcclusionTexture()->hasHostData());
}

// The object's one registered texture is the one that is baked, released
// and baked again; the release used to drop it while its address stayed
// registered, and every bake registered another.
TEST_F(AmbientOcclusion, ReleaseAndBakeAgainKeepTheRegisteredTexture)
{
    Scene scene;
    auto floor = bareFloorQuad();
    scene.addObject(floor);
    floor->prepareGL(m_settings, scene);
    GLTexture* texture = floor->getAmbientOcclusionTexture();
    const std::set<GLTexture*> registered { texture };
    ASSERT_EQ(floor->getTextures(), registered);

    floor->bakeAmbientOcclusion(scene, 2, 2, nullptr);
    EXPECT_NE(texture->getId(), 0u);
    EXPECT_TRUE(texture->hasHostData());
    floor->releaseAmbientOcclusion();
    EXPECT_EQ(floor->getAmbientOcclusionTexture(), texture);
    EXPECT_EQ(texture->getId(), 0u);
    EXPECT_FALSE(texture->hasHostData());
    floor->bakeAmbientOcclusion(scene, 2, 2, nullptr);
    EXPECT_EQ(floor->getTextures(), registered);
    EXPECT_NE(texture->getId(), 0u);
    floor->releaseAmbientOcclusion();
    floor->releaseGL();
}

} // namespace
} // namespace MIRAVEL::mview
