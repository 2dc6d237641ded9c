// One mouse move of an Object drag in the edit view: the scene frame moves
// (its `modified` signal), every selected object follows as part of one
// rigid body and the edit view-model takes each new transform, whose
// objectUpdated the view answers by following the scene's bounds (no frame
// is drawn: the view is not shown). Against one loop that applies the same
// rigid transforms to the renderer objects. With 10, 100, 200 and 500
// selected objects; prints the times and ratios (targets: under 16 ms at
// 200 objects, at most 10 times the loop). Then the same inside the
// application's rendering view, whose answer to objectsUpdated walks every
// target object once more.
// Usage: viewer-drag-bench (a display is needed for the widgets).

#include <BenchTiming.h>

#include <ViewerLibrary/View/Rendering/SceneRenderingEditView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/View/Rendering/RenderingView.h>
#include <Viewer/View/Rendering/SceneRenderingView.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QGLViewer/manipulatedFrame.h>

#include <QApplication>

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Libraries::ViewerLibrary;
using MIRAVEL::mview::Matrix3f;

namespace {

std::shared_ptr<MIRAVEL::mview::Scene> gridScene(int count)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    for (int i = 0; i < count; ++i) {
        auto object = std::make_shared<MIRAVEL::mview::TriangleMeshObject>(
            std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 1 },
            std::vector<std::uint32_t> { 0, 1, 2, 0, 1, 3, 0, 2, 3, 1, 2, 3 });
        object->setPosition(
            { 2.0f * static_cast<float>(i % 25), 2.0f * static_cast<float>(i / 25), 0.0f });
        scene->addObject(object);
    }
    return scene;
}

/// r * m for row-major 3 x 3 matrices.
Matrix3f times(const Matrix3f& r, const Matrix3f& m)
{
    Matrix3f out {};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            for (int k = 0; k < 3; ++k)
                out[3 * i + j] += r[3 * i + k] * m[3 * k + j];
    return out;
}

/// The rigid step about `centre` that a move of the frame makes: rotation
/// `r`, translation `t`.
void applyRigidStep(const std::vector<std::shared_ptr<MIRAVEL::mview::SceneObject>>& objects,
    const Matrix3f& r, const std::array<float, 3>& centre, const std::array<float, 3>& t)
{
    for (const auto& object : objects) {
        const auto p = object->getPosition();
        const std::array<float, 3> d { p[0] - centre[0], p[1] - centre[1], p[2] - centre[2] };
        std::array<float, 3> moved {};
        for (int i = 0; i < 3; ++i)
            moved[i]
                = r[3 * i] * d[0] + r[3 * i + 1] * d[1] + r[3 * i + 2] * d[2] + centre[i] + t[i];
        object->setRotation(times(r, object->getRotation()));
        object->setPosition(moved);
    }
}

/// Times drag moves of `view`'s scene frame over a grid of `count` objects
/// handed to `viewModel` as a loaded scene, all selected.
void measure(int count, ViewModel::Rendering::SceneRenderingEditViewModel& viewModel,
    Control::ScenesControl& scenesControl, View::Rendering::SceneRenderingEditView& view)
{
    const auto scene = gridScene(count);
    auto data = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    data->setScene(scene);
    // One descriptor per object, as a loaded scene has them.
    auto descriptors = std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>();
    for (const auto& object : scene->getObjects().getObjects()) {
        descriptors->push_back(
            std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>());
        descriptors->back()->sceneObject = object;
    }
    scenesControl.sceneDataLoaded()(data, descriptors,
        std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
    while (viewModel.getSceneWithoutContext() != scene)
        QCoreApplication::processEvents();
    for (const auto& object : scene->getObjects().getObjects())
        scene->selectObject(object);
    Q_EMIT viewModel.objectsSelectionChanged();

    const qglviewer::Quaternion turn(qglviewer::Vec(0.0, 0.0, 1.0), 0.002);
    const auto dragMove = [&] {
        // One move as the mouse makes it: libQGLViewer turns and shifts the
        // frame, which signals once.
        view.sceneFrame().setPositionAndOrientation(
            view.sceneFrame().position() + qglviewer::Vec(0.01, 0.0, 0.0),
            turn * view.sceneFrame().orientation());
        // Work the move left for the event loop (the rendering view answers a
        // burst of object updates once) counts too.
        QCoreApplication::processEvents();
    };
    const auto objects = scene->getObjects().getObjects();
    const float c = std::cos(0.002f);
    const float s = std::sin(0.002f);
    const Matrix3f rotation { c, -s, 0, s, c, 0, 0, 0, 1 };
    const auto loop = [&] {
        applyRigidStep(objects, rotation, { 24.0f, 10.0f, 0.0f }, { 0.01f, 0.0f, 0.0f });
    };
    dragMove();
    loop();
    const auto [drag, plain] = ov::bench::bestOfAlternating(10, dragMove, loop);
    std::printf("  %4d objects: drag move %9.3f ms, plain loop %9.4f ms, ratio %8.1f%s\n", count,
        1e3 * drag, 1e3 * plain, drag / plain,
        count == 200 ? (drag < 0.016 ? "  (under 16 ms)" : "  (over 16 ms)") : "");
}

void measureEditView(int count)
{
    Control::ScenesControl scenesControl;
    ViewModel::Rendering::SceneRenderingEditViewModel viewModel(&scenesControl, nullptr, {});
    View::Rendering::SceneRenderingEditView view(&viewModel);
    measure(count, viewModel, scenesControl, view);
    view.releaseGLResources();
}

void measureRenderingView(int count)
{
    Control::ScenesControl scenesControl;
    Vistrel::Viewer::Control::Materials::MaterialsControl materialsControl;
    Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel viewModel(&scenesControl);
    Vistrel::Viewer::ViewModel::Materials::MaterialsViewModel materialsViewModel(&materialsControl);
    Vistrel::Viewer::View::Rendering::RenderingView page(&viewModel, &materialsViewModel);
    measure(count, viewModel, scenesControl, *page.renderingSceneView());
    page.renderingSceneView()->releaseGLResources();
    materialsControl.stop();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    std::printf("One mouse move of an Object drag (targets: < 16 ms at 200, ratio <= 10)\n");
    std::printf("edit view\n");
    for (const int count : { 10, 100, 200, 500 })
        measureEditView(count);
    std::printf("application's rendering view\n");
    for (const int count : { 10, 100, 200, 500 })
        measureRenderingView(count);
    return 0;
}
