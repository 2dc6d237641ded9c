// The application's scene view-model over the real scene controllers and a
// data root of its own holding the default scene: the settings it fixes at
// every start, the default scene opened by initialize, and a file given
// before that scene exists waiting for it, later ones replacing it.
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>
#include <ViewerLibrary/Control/Data/SceneStatus.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/Scene.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

#include <functional>
#include <memory>
#include <vector>

namespace {

using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
using Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel;
namespace fs = std::filesystem;
namespace Controllers = Libraries::ViewerLibrary::Control::Controllers;

/// Thumbnails without GL.
Controllers::SceneThumbnailing plainThumbnails()
{
    Controllers::SceneThumbnailing thumbnailing;
    thumbnailing.objectThumbnail = [](const auto&) {
        auto bitmap = std::make_shared<Libraries::Basics::Images::Bitmap>();
        bitmap->allocate(16, 16);
        return bitmap;
    };
    thumbnailing.materialThumbnail = [](const auto&) {
        return std::make_shared<Libraries::Materials::Thumbnails::Thumbnail>(nullptr);
    };
    return thumbnailing;
}

/// Writes "Data/Scenes/Default Scene.mvs" under `root` with the scene
/// writer: a scene with an environment of its own.
void writeDefaultScene(const fs::path& root)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = MIRAVEL::utils::Texture<float>(8, 4, 1, 3);
    scene->setEnvironmentMap(picture, L"Sky.exr");
    auto descriptor = std::make_shared<Libraries::Scenes::Descriptor::SceneDataDescriptor>();
    descriptor->setScene(scene);
    fs::create_directories(root / "Data/Scenes");
    Libraries::Scenes::saveSceneFile(root / "Data/Scenes/Default Scene.mvs", descriptor,
        Libraries::Scenes::Descriptor::SceneSyncParameters {});
}

/// Processes events until `done` holds; false after 10 s.
bool processEventsUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

class RenderingViewModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }

    RenderingViewModelTest()
    {
        QSettings().remove(QStringLiteral("Rendering"));
        writeDefaultScene(m_dataRoot.path());
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
    }
    ~RenderingViewModelTest() override
    {
        m_control.stop();
        qApp->setProperty("DataRootPath", QVariant());
    }

    /// The view-model with every load status it relays recorded.
    std::unique_ptr<RenderingViewModel> makeViewModel()
    {
        auto viewModel = std::make_unique<RenderingViewModel>(&m_control);
        QObject::connect(viewModel.get(), &RenderingViewModel::loadStatusChanged,
            [this](const SceneStatusPtr& status) { m_statuses.push_back(status); });
        return viewModel;
    }

    bool statusNamed(const fs::path& file) const
    {
        for (const SceneStatusPtr& status : m_statuses) {
            if (status->path == boost::filesystem::path(file.native()))
                return true;
        }
        return false;
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    ScenesControl m_control { Controllers::MaterialDataLoading {}, plainThumbnails() };
    std::vector<SceneStatusPtr> m_statuses;
};

TEST_F(RenderingViewModelTest, StartFixesTheConfigurationAndTheEnvironmentSwitches)
{
    struct Case {
        const char* title;
        QVariant storedMaximum;
        int maximum;
    };
    const Case cases[] = {
        { "fresh settings", QVariant(), 20 },
        { "a stored limit", QVariant(1), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QSettings settings;
        settings.remove(QStringLiteral("Rendering"));
        if (c.storedMaximum.isValid())
            settings.setValue(
                QStringLiteral("Rendering/MaxNumberOfMaterialsInMemory"), c.storedMaximum);
        // An earlier run's opposite switches are overwritten.
        settings.setValue(QStringLiteral("Rendering/EnvironmentBrightnessNormalization"), false);
        settings.setValue(QStringLiteral("Rendering/EnvironmentChromaticAdaptation"), true);
        settings.sync();

        const auto viewModel = makeViewModel();
        EXPECT_EQ(viewModel->getMaxNumberOfMaterialsInMemory(), c.maximum);
        EXPECT_TRUE(viewModel->getEnvironmentBrightnessNormalization());
        EXPECT_FALSE(viewModel->getEnvironmentChromaticAdaptation());
        QSettings written;
        EXPECT_TRUE(
            written.value(QStringLiteral("Rendering/EnvironmentBrightnessNormalization")).toBool());
        EXPECT_FALSE(
            written.value(QStringLiteral("Rendering/EnvironmentChromaticAdaptation")).toBool());

        const auto& configuration = viewModel->getConfiguration();
        EXPECT_EQ(configuration.settingsGroup, QStringLiteral("Rendering"));
        EXPECT_EQ(configuration.sceneFileExtension, L".mvs");
        EXPECT_EQ(configuration.defaultScenePath, L"Data/Scenes/Default Scene.mvs");
        EXPECT_EQ(configuration.defaultEnvironmentPath, L"Data/Scenes/Default Environment.exr");
        EXPECT_TRUE(configuration.environmentObjectsPath.empty());
        EXPECT_EQ(configuration.loaderFlags, (std::array<std::uint8_t, 3> { 1, 0, 0 }));
    }
}

TEST_F(RenderingViewModelTest, InitializeOpensTheDefaultSceneOfTheDataRoot)
{
    const auto viewModel = makeViewModel();
    QSignalSpy aboutToLoad(viewModel.get(), &RenderingViewModel::sceneAboutToBeLoaded);
    QSignalSpy loaded(viewModel.get(), &RenderingViewModel::sceneLoaded);
    viewModel->initialize();
    EXPECT_EQ(aboutToLoad.count(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    ASSERT_TRUE(viewModel->hasScene());
    EXPECT_EQ(viewModel->getSceneData()->getDisplayName(), L"Default Scene");
    EXPECT_TRUE(statusNamed(m_dataRoot.path() / "Data/Scenes/Default Scene.mvs"));
}

TEST_F(RenderingViewModelTest, FileGivenBeforeTheSceneWaitsForItAndOnlyTheLastOneCounts)
{
    const fs::path first = m_dataRoot.path() / "First.lumf";
    const fs::path second = m_dataRoot.path() / "Second.lumf";
    const fs::path third = m_dataRoot.path() / "Third.lumf";
    const auto viewModel = makeViewModel();
    QSignalSpy loaded(viewModel.get(), &RenderingViewModel::sceneLoaded);

    viewModel->openFile(boost::filesystem::path());
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    viewModel->openFile(first.string());
    viewModel->openFile(second.string());
    EXPECT_EQ(viewModel->pendingFilePath(), boost::filesystem::path(second.string()));

    viewModel->initialize();
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    ASSERT_TRUE(processEventsUntil([&] { return statusNamed(second); }))
        << "the waiting file was not requested after the scene loaded";

    // Once the scene exists a file is requested at once.
    viewModel->openFile(third.string());
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    ASSERT_TRUE(processEventsUntil([&] { return statusNamed(third); }));
    EXPECT_FALSE(statusNamed(first)) << "a replaced file was opened";
}

} // namespace
