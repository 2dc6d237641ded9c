// The float screenshot of a 1920 x 1080 frame: its CPU part (turning the
// rows top first and converting every pixel with a 3 x 3 matrix) against a
// memcpy of the same bytes (target: at most 3 times), its GL part (blit into
// a float target and read back) against a plain glReadPixels of floats (for
// the record), and the frames per second of the shown view against a bare
// loop of the render base's frames on the same scene, the demo's sphere
// under its sky (target: at least 0.95), with the time showing adds to each
// frame. Prints the times and ratios.
// Usage: DISPLAY=:N viewer-readback-bench

#include <BenchTiming.h>

#include <ViewerLibrary/View/Basics/Transform4x4.h>
#include <ViewerLibrary/View/Rendering/FrameReadback.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingBaseView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Demo/DemoData.h>
#include <miravel/mview/Camera.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/GLRenderBase.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSurfaceFormat>
#include <QTest>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <vector>

using namespace Libraries::ViewerLibrary;

/// In its own file: GLEW's header and Qt's OpenGL headers exclude each
/// other. False without a GL context.
bool glPart();

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class BenchView : public View::Rendering::SceneRenderingBaseView {
public:
    using SceneRenderingBaseView::SceneRenderingBaseView;
    View::Matrix4x4f sceneFrameMatrix() const override { return View::identity4x4(); }
};

void cpuPart()
{
    MIRAVEL::utils::Texture<float> picture(kWidth, kHeight, 1, 3);
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        picture.getData()[i] = static_cast<float>(i % 1013) / 1013.0f;
    const View::Matrix3x3f conversion
        = View::Rendering::renderToLinearSRGB(MIRAVEL::mview::identityMatrix3f());
    std::vector<float> copy(picture.getElementCount());
    const auto finish = [&] { View::Rendering::finishFloatReadback(picture, conversion); };
    const auto peer
        = [&] { std::memcpy(copy.data(), picture.getData(), copy.size() * sizeof(float)); };
    finish();
    peer();
    const auto [work, reference] = ov::bench::bestOfAlternating(20, finish, peer);
    std::printf("CPU part, %d x %d x 3 floats\n", kWidth, kHeight);
    std::printf("  flip and 3 x 3 per pixel: %9.3f ms\n", 1e3 * work);
    std::printf("  memcpy of the same bytes: %9.3f ms\n", 1e3 * reference);
    std::printf("  ratio:                    %9.2f (target <= 3)\n", work / reference);
}

/// The demo's default scene, with its sky as the environment: a frame with
/// an object, shadows and image-based light, as a user sees one.
std::shared_ptr<MIRAVEL::mview::Scene> demoScene()
{
    std::random_device random;
    const auto root = std::filesystem::temp_directory_path()
        / ("viewer-readback-bench-" + std::to_string(random()));
    Vistrel::Demo::writeDataRoot(root);
    MIRAVEL::mview::registerMaterialClasses();
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    MIRAVEL::mview::SceneInfo info;
    scene->load(root / Vistrel::Demo::defaultSceneFile, info, nullptr, 0);
    MIRAVEL::mview::TextureMetaData sky;
    if (sky.load(root / Vistrel::Demo::defaultEnvironmentFile, true))
        scene->setEnvironmentMap(sky, root / Vistrel::Demo::defaultEnvironmentFile);
    std::filesystem::remove_all(root);
    return scene;
}

void frameRate()
{
    // Many short runs in turns: the best of each side is the one least
    // disturbed by other work for the software rasteriser's threads.
    constexpr int kFrames = 5;
    constexpr int kRounds = 20;
    constexpr int kViewWidth = 640;
    constexpr int kViewHeight = 360;
    // The scene arrives as a loaded scene does: through the scene control's
    // result signal and the view-model's relay.
    Control::ScenesControl scenesControl;
    ViewModel::Rendering::SceneRenderingBaseViewModel viewModel(&scenesControl, nullptr, {});
    auto data = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    data->setScene(demoScene());
    scenesControl.sceneDataLoaded()(data,
        std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>(),
        std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
    QCoreApplication::processEvents();
    BenchView view(&viewModel);
    view.resize(kViewWidth, kViewHeight);
    view.show();
    if (!QTest::qWaitForWindowExposed(&view)) {
        std::printf("the view was not shown\n");
        return;
    }
    // The view prepares the scene it was made with once it shows; then the
    // preparation of a loaded scene.
    if (!QTest::qWaitFor([&] { return viewModel.isSceneLocked(); }, 10000)) {
        std::printf("the view did not prepare its scene\n");
        return;
    }
    if (!QTest::qWaitFor([&] { return !viewModel.isSceneLocked(); }, 60000)) {
        std::printf("the scene was not prepared\n");
        return;
    }
    view.startPreparation(View::Rendering::SceneLoaded);
    if (!QTest::qWaitFor([&] { return !viewModel.isSceneLocked(); }, 60000)) {
        std::printf("the scene was not prepared\n");
        return;
    }

    view.repaint();
    if (view.isErrorShown()) {
        std::printf("the view shows an error: %s\n", view.errorText().toStdString().c_str());
        return;
    }
    int drawn = 0;
    QObject::connect(&view, &QGLViewer::drawNeeded, [&drawn] { ++drawn; });
    // Frames as the view shows them: one update, painted and composed by Qt.
    const auto shownFrames = [&] {
        const int target = drawn + kFrames;
        while (drawn < target) {
            view.update();
            QCoreApplication::processEvents();
        }
        view.makeCurrent();
        view.context()->functions()->glFinish();
    };
    MIRAVEL::mview::GLRenderBase bare;
    const MIRAVEL::mview::Camera camera = view.currentRendererCamera();
    const auto bareFrames = [&] {
        view.makeCurrent();
        for (int i = 0; i < kFrames; ++i)
            bare.drawGL(view.renderSettings(), data->getScene().get(), camera,
                static_cast<int>(view.defaultFramebufferObject()));
        view.context()->functions()->glFinish();
    };
    shownFrames();
    bareFrames();
    const auto [shown, loop] = ov::bench::bestOfAlternating(kRounds, shownFrames, bareFrames);
    std::printf(
        "Frames of a %d x %d view, demo scene (%d shown)\n", kViewWidth, kViewHeight, drawn);
    std::printf("  shown view:               %9.1f frames/s\n", kFrames / shown);
    std::printf("  bare drawGL loop:         %9.1f frames/s\n", kFrames / loop);
    std::printf("  ratio:                    %9.2f (target >= 0.95)\n", loop / shown);
    // What showing adds to every frame: Qt composes the view's picture into
    // its window and swaps, waiting for the frame to finish.
    std::printf("  added per shown frame:    %9.2f ms\n", 1e3 * (shown - loop) / kFrames);
    view.makeCurrent();
    bare.releaseGL();
    bare.releaseFBOs();
    view.doneCurrent();
    view.releaseGLResources();
}

} // namespace

int main(int argc, char** argv)
{
    QSurfaceFormat format;
    format.setVersion(4, 0);
    format.setProfile(QSurfaceFormat::CoreProfile);
    format.setDepthBufferSize(24);
    QSurfaceFormat::setDefaultFormat(format);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    QApplication application(argc, argv);

    cpuPart();
    if (!glPart())
        return 1;
    frameRate();
    return 0;
}
