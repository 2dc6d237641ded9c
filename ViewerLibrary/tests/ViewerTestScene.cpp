/*
 * Builds small sphere scenes for tests that pick, move and edit objects, and gets them into a
 * view-model. One mesh builder serves both the single sphere and the scene of four, cleaning each
 * mesh so that ray tests hit what is visible. The scene, the object list and the descriptors share
 * the same object pointers, so a change made through one shows in the others. Installing emits the
 * control's signal and then runs the event loop until the view-model holds that very scene.
 */
#include <gtest/gtest.h>

#include "ViewerTestScene.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>

#include <lumf/resource/TrichromaticSpace.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SimpleTriMesh.h>
#include <miravel/mview/SphereMesh.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <miravel/utils/ColorMetaData.h>

#include <QTest>

#include <cmath>

namespace {

// The offset moves the vertices within the mesh and the position moves the whole object, so the
// visible centre is their sum while the object's origin stays at the position alone.
std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> sphere(
    const std::array<float, 3>& meshOffset, const std::array<float, 3>& position)
{
    MIRAVEL::mview::SimpleTriMesh<float> mesh;
    MIRAVEL::mview::makeSphereMesh(mesh, 0.8f, 24, 12, false);
    for (auto& p : mesh.positions)
        for (int i = 0; i < 3; ++i)
            p[i] += meshOffset[i];
    // The poles' slivers go: the renderer's ray test takes a triangle whose
    // edges are (nearly) parallel for a hit anywhere on its plane.
    const auto sliver = [&mesh](const MIRAVEL::mview::SimpleTriMesh<float>::Triangle& t) {
        const auto& a = mesh.positions[t[0]];
        const auto& b = mesh.positions[t[1]];
        const auto& c = mesh.positions[t[2]];
        const auto near = [](const std::array<float, 3>& p, const std::array<float, 3>& q) {
            // Sum of the absolute differences per axis. The limit is tiny beside the radius of
            // 0.8, so it catches corners that coincide at a pole and leaves the ordinary triangles
            // alone.
            return std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) < 1e-4f;
        };
        return near(a, b) || near(b, c) || near(a, c);
    };
    // Runs from the back, so an erase shifts just the entries already checked. The test comes
    // before the decrement, so an empty list ends the loop at once and the unsigned index is not
    // used after wrapping.
    for (std::size_t k = mesh.positionTriangles.size(); k-- > 0;)
        if (sliver(mesh.positionTriangles[k])) {
            // The three lists are parallel, with entry k describing the same triangle in each, so
            // they must lose the same entry together.
            mesh.positionTriangles.erase(mesh.positionTriangles.begin() + k);
            mesh.normalTriangles.erase(mesh.normalTriangles.begin() + k);
            mesh.texCoordTriangles.erase(mesh.texCoordTriangles.begin() + k);
        }
    // Has to follow the shift and the erasures, as do the face normals: both are derived from the
    // final positions and triangles. The mesh is moved into the object right after.
    mesh.computeBoundingBox();
    // Picking tests the faces' planes.
    mesh.computeFaceNormals();
    auto object = std::make_shared<MIRAVEL::mview::TriangleMeshObject>(std::move(mesh));
    object->setPosition(position);
    return object;
}

} // namespace

std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> makeTestSphere(
    const std::array<float, 3>& position)
{
    // The sphere belongs to no scene yet; adding it, and its material, is up to the caller.
    auto object = sphere({ 0.0f, 0.0f, 0.0f }, position);
    auto material = MIRAVEL::mview::DiffuseMaterial::create();
    material->setAlbedo(0.5f, 0.5f, 0.5f);
    object->material = material;
    return object;
}

ViewerTestScene makeViewerTestScene()
{
    ViewerTestScene result;
    result.scene = std::make_shared<MIRAVEL::mview::Scene>();
    result.descriptors
        = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    struct Spec {
        std::array<float, 3> offset;
        std::array<float, 3> position;
        std::array<float, 3> albedo;
        bool isProtected;
    };
    // The order is the one tests index by. The third sphere's offset of 0.5 and position of -0.5
    // cancel along x, so it appears at (0, 2, 0) while its origin is at (-0.5, 2, 0).
    const Spec specs[] = {
        { { 0, 0, 0 }, { -2, 0, 0 }, { 0.8f, 0.1f, 0.1f }, false },
        { { 0, 0, 0 }, { 2, 0, 0 }, { 0.1f, 0.8f, 0.1f }, false },
        { { 0.5f, 0, 0 }, { -0.5f, 2, 0 }, { 0.1f, 0.1f, 0.8f }, false },
        { { 0, 0, 0 }, { 0, -2, 0 }, { 0.5f, 0.5f, 0.5f }, true },
    };
    for (const Spec& spec : specs) {
        auto material = MIRAVEL::mview::DiffuseMaterial::create();
        material->setAlbedo(spec.albedo[0], spec.albedo[1], spec.albedo[2]);
        result.scene->addMaterial(material);
        auto object = sphere(spec.offset, spec.position);
        object->material = material;
        result.scene->addObject(object);
        result.objects.push_back(object);
        auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>();
        descriptor->sceneObject = object;
        descriptor->isProtected = spec.isProtected;
        // Pushed in the same pass as the object, so entry i of the descriptors describes entry i
        // of the objects.
        result.descriptors->push_back(descriptor);
    }
    MIRAVEL::utils::ColorMetaData equalEnergy;
    equalEnergy.colorSpace = lumf::resource::TrichromaticSpace::sRGB_EqualEnergy();
    result.scene->setPointLightColorMetaData(equalEnergy);
    // After the loop, so that the bounds cover all four spheres.
    result.scene->updateBounds();
    return result;
}

::testing::AssertionResult installViewerTestScene(
    Libraries::ViewerLibrary::Control::ScenesControl& control,
    Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel& viewModel,
    const ViewerTestScene& testScene)
{
    auto data = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    data->setScene(testScene.scene);
    // The material list is empty but not null.
    control.sceneDataLoaded()(data, testScene.descriptors,
        std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
    // Compares pointers, so a different scene already in the view-model does not end the wait. It
    // processes events meanwhile, which lets a queued delivery arrive; after 10 s the caller gets
    // a failure to assert on.
    if (!QTest::qWaitFor(
            [&] { return viewModel.getSceneWithoutContext() == testScene.scene; }, 10000))
        return ::testing::AssertionFailure() << "the view-model never took the scene";
    return ::testing::AssertionSuccess();
}
