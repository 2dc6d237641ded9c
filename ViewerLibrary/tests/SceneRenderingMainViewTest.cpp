// The scene page and its toolbar: the progress display with its delays
// (run on the event loop with margins), the exposure as the tone-mapping
// scale and its setting, the status texts, the save-as proposals, the
// screenshot command writing real files through the scene control, the
// full-screen switch, and the picture of the page over a lit test scene.
#include "ViewerTestScene.h"
#include "ViewerTestTools.h"

#include <ViewerLibrary/View/Navigation/NavigationBar3D.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingEditView.h>
#include <ViewerLibrary/View/Scene/Elements/SceneInfoOverlay.h>
#include <ViewerLibrary/View/Scene/SceneRenderingMainView.h>
#include <ViewerLibrary/View/Scene/SceneRenderingToolBar.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneOrigin.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/IncompressiblePushButton.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <TestTools.h>

#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Scene;
using Libraries::ViewerLibrary::Control::Data::SceneStatus;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;

namespace {

/// Screenshots go to the scene control; every other request is dropped.
class ScreenshotRequests
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneControlRequests {
public:
    // Keeps only a reference, so the scene control has to outlive this object; the fixture ensures
    // that by declaring the control first.
    explicit ScreenshotRequests(Libraries::ViewerLibrary::Control::ScenesControl& control)
        : m_control(control)
    {
    }
    void loadScene(const boost::filesystem::path&,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override
    {
    }
    void newScene(const boost::filesystem::path& templatePath, const std::wstring& displayName,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override
    {
        // Recorded instead of carried out, so that a test can read which template and which name
        // the page asked for without a scene being loaded.
        newScenes.emplace_back(templatePath, displayName);
    }
    void saveScene(const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>&,
        const boost::filesystem::path&,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration&) override
    {
    }
    void loadEnvironmentObjects(const boost::filesystem::path&) override { }
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path) override
    {
        // Passed on to the real control, so the screenshot test checks files that were actually
        // written and not just a recorded request.
        m_control.saveScreenshot(std::move(image), path);
    }
    void loadMaterialData(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>&) override
    {
    }
    void loadObjects(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>&) override
    {
    }
    void loadEnvironmentMap(const boost::filesystem::path&) override { }

    // One pair of template path and display name for each newScene call, in call order; the scene
    // configuration is not kept.
    std::vector<std::pair<boost::filesystem::path, std::wstring>> newScenes;

private:
    Libraries::ViewerLibrary::Control::ScenesControl& m_control;
};

/// The library's page as an application page builds it: the toolbar over
/// the edit view, with a navigation bar and the information overlay.
class TestPage : public SceneRenderingMainView {
public:
    // Builds the widgets, gives them to the base class through setToolBar and setSceneView, and
    // then connects the signals. The slots named in the connections come from the using
    // declarations below, which also let the tests call them directly without a signal.
    explicit TestPage(SceneRenderingEditViewModel* viewModel)
        : SceneRenderingMainView(viewModel)
    {
        auto* toolBar = new SceneRenderingToolBar();
        auto* view = new Rendering::SceneRenderingEditView(viewModel);
        setToolBar(toolBar);
        setSceneView(view);
        m_gridLayout->addWidget(toolBar, 0, 0);
        m_gridLayout->addWidget(view, 1, 0);
        // Only the view's row stretches, so extra height goes to the picture and not to the
        // toolbar in row 0.
        m_gridLayout->setRowStretch(1, 1);
        view->setNavigationBar(std::make_shared<Basics::NavigationBar3D>(view, view));
        overlay = new Elements::SceneInfoOverlay(view);
        connect(
            toolBar, &SceneRenderingToolBar::exposureChanged, this, &TestPage::onExposureChanged);
        connect(view, &Rendering::SceneRenderingBaseView::preparationStatusChanged, this,
            &TestPage::onPreparationStatusChanged);
    }

    using SceneRenderingMainView::onExposureChanged;
    using SceneRenderingMainView::onFullScreenModeTriggered;
    using SceneRenderingMainView::onLoadStatusChanged;
    using SceneRenderingMainView::onNewActionTriggered;
    using SceneRenderingMainView::onPreparationStatusChanged;
    using SceneRenderingMainView::onSaveStatusChanged;
    using SceneRenderingMainView::onSceneUpdated;

    // Created over the scene view but neither sized nor shown here; the picture test does both
    // itself before it grabs the page.
    Elements::SceneInfoOverlay* overlay = nullptr;
};

// The group name becomes the prefix of the setting keys that the tests read and write, such as
// "Rendering/Exposure" and "Rendering/SceneDirectory". Changing it here means changing those keys
// too.
Libraries::ViewerLibrary::Control::Data::SceneConfiguration pageConfiguration()
{
    Libraries::ViewerLibrary::Control::Data::SceneConfiguration configuration;
    configuration.settingsGroup = QStringLiteral("Rendering");
    configuration.sceneFileExtension = L".mvs";
    // A relative path on purpose: the new-scene test checks that the page turns it into an
    // absolute one and keeps the file name.
    configuration.defaultScenePath = L"Data/Scenes/Default Scene.mvs";
    return configuration;
}

// Lets the tests write states as plain numbers. As they use them, 0 begins an operation, 1 reports
// a step in between and 2 ends it.
SceneStatus::State stateOf(int state)
{
    return static_cast<SceneStatus::State>(state);
}

// Builds the status object that the control would send. The index and count stay 0 unless a test
// wants the "(n of m)" part of the text.
std::shared_ptr<SceneStatus> status(
    int kind, int state, const char* path, int index = 0, int count = 0)
{
    auto result = std::make_shared<SceneStatus>(kind, stateOf(state), path);
    result->index = index;
    result->count = count;
    return result;
}

class SceneRenderingMainViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Cleared before the page is built, so that no exposure or folder stored by an earlier
        // test or run is picked up. This also wipes whatever the test application had stored.
        QSettings().clear();
        m_viewModel.setPointLightMode(true);
        m_viewModel.setPseudoSpectralRendering(false);
        m_page = std::make_unique<TestPage>(&m_viewModel);
        m_page->resize(640, 420);
    }

    void TearDown() override
    {
        // The GL resources are released while the page still exists, and the page is destroyed
        // here, before the view model it points to.
        m_page->releaseGLResources();
        m_page.reset();
    }

    // Brings the page to the state most tests start from: a visible window and a fully prepared
    // scene. It returns void because the ASSERT macros leave the function they stand in with a
    // plain return.
    void showWithScene()
    {
        m_page->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_page.get()));
        m_scene = makeViewerTestScene();
        ASSERT_TRUE(installViewerTestScene(m_scenesControl, m_viewModel, m_scene));
        // Both conditions are needed. The scene may still be unlocked because its preparation has
        // not begun, and then only needsPreparation tells that work is outstanding. The wait runs
        // the event loop and gives up after 60 seconds.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !m_viewModel.isSceneLocked() && !m_scene.scene->needsPreparation(); },
            60000));
    }

    SceneRenderingToolBar& toolBar() const { return *m_page->toolBar(); }

    Libraries::ViewerLibrary::Control::ScenesControl m_scenesControl;
    ScreenshotRequests m_requests { m_scenesControl };
    // The view model receives pointers to the two members above, so the declaration order matters:
    // they are constructed before it and destroyed after it.
    SceneRenderingEditViewModel m_viewModel { &m_scenesControl, &m_requests, pageConfiguration() };
    std::unique_ptr<TestPage> m_page;
    ViewerTestScene m_scene;
};

} // namespace

TEST(SceneRenderingToolBar, ExposureSignalsOnlyForTheUsersChanges)
{
    SceneRenderingToolBar bar;
    QSignalSpy changes(&bar, &SceneRenderingToolBar::exposureChanged);
    EXPECT_DOUBLE_EQ(bar.getExposure(), 1.0);
    // Setting the value from code must move the slider without a signal; otherwise restoring a
    // stored exposure would look like a change by the user.
    bar.setExposure(1.5);
    EXPECT_DOUBLE_EQ(bar.getExposure(), 1.5);
    EXPECT_EQ(changes.count(), 0);
    // What a drag of the handle does.
    bar.exposureSlider()->setValue(bar.exposureSlider()->positionFromValue(0.25));
    EXPECT_EQ(changes.count(), 1);
    // The value 0.25 goes to a slider position and back, so this also checks that the conversion
    // loses nothing here.
    EXPECT_DOUBLE_EQ(bar.getExposure(), 0.25);

    // The bar gets a size and is shown so that its layout has placed the button before its
    // geometry is compared.
    bar.resize(500, 40);
    bar.show();
    QSignalSpy menu(&bar, &SceneRenderingToolBar::menuButtonClicked);
    bar.menuButton()->click();
    ASSERT_EQ(menu.count(), 1);
    // The signal carries the button's rectangle as its only checked argument, in the coordinates
    // of the button's parent, since that is what geometry() returns.
    EXPECT_EQ(menu.at(0).at(0).toRect(), bar.menuButton()->geometry());
    EXPECT_EQ(bar.menuButton()->property("style").toString(), QStringLiteral("menuButton"));
    EXPECT_EQ(bar.menuButton()->toolTip(), QStringLiteral("Show menu"));
}

TEST(SceneRenderingToolBar, AProgressShowsOnlyAfterItsDelayAndThenFollowsItsText)
{
    SceneRenderingToolBar bar;
    // Stopped within its delay: no trace, before or after the delay.
    bar.startProgress(1, 1000);
    bar.setProgressText(1, QStringLiteral("Loading a"));
    // Half of the 1000 ms delay, which leaves a wide margin on a slow machine before the text
    // would be due.
    QTest::qWait(500);
    EXPECT_TRUE(bar.progressText().isEmpty());
    EXPECT_FALSE(bar.isBusyIndicatorAnimated());
    bar.stopProgress(1);
    // Together with the first wait this makes 1200 ms, past the original delay. A timer that
    // stopProgress failed to cancel would have shown the text by now.
    QTest::qWait(700);
    EXPECT_TRUE(bar.progressText().isEmpty());
    EXPECT_FALSE(bar.isBusyIndicatorAnimated());

    // Without delay: at once.
    bar.startProgress(1, 0);
    // No event loop runs between the start and this check, so a delay of 0 has to act inside the
    // call and not through a timer of zero length.
    EXPECT_TRUE(bar.isBusyIndicatorAnimated());
    bar.setProgressText(1, QStringLiteral("Saving b"));
    EXPECT_EQ(bar.progressText(), QStringLiteral("Saving b"));
    bar.stopProgress(1);
    EXPECT_FALSE(bar.isBusyIndicatorAnimated());
    EXPECT_TRUE(bar.progressText().isEmpty());

    // After a delay of 300 ms the newest text, then every 100 ms at most.
    bar.startProgress(6, 300);
    bar.setProgressText(6, QStringLiteral("first"));
    bar.setProgressText(6, QStringLiteral("second"));
    QTest::qWait(100);
    EXPECT_TRUE(bar.progressText().isEmpty());
    // With the 100 ms before, 500 ms have passed, 200 more than the delay. Only the second text
    // may show, because the first was replaced while it was still waiting.
    QTest::qWait(400);
    EXPECT_EQ(bar.progressText(), QStringLiteral("second"));
    EXPECT_TRUE(bar.isBusyIndicatorAnimated());
    // The timer that measured the delay now runs as the update tick, with its interval changed
    // from 300 to 100 ms.
    EXPECT_EQ(bar.delayTimer().interval(), 100);
    bar.setProgressText(6, QStringLiteral("third"));
    // Reliable in spite of the short tick, because no events are processed between setting the
    // text and reading it.
    EXPECT_EQ(bar.progressText(), QStringLiteral("second")) << "waits for the next tick";
    QTest::qWait(300);
    EXPECT_EQ(bar.progressText(), QStringLiteral("third"));
    bar.stopProgress(6);

    // A text without a running progress is dropped.
    bar.setProgressText(6, QStringLiteral("late"));
    // Two tick lengths, so a text that had been kept for the next tick would have appeared.
    QTest::qWait(200);
    EXPECT_TRUE(bar.progressText().isEmpty());
}

TEST_F(SceneRenderingMainViewTest, FreshSettingsApplyTheExposureOfPointEightAndStoreIt)
{
    QSignalSpy toneMapping(&m_viewModel, &SceneRenderingEditViewModel::toneMappingSettingsChanged);
    // Asks the view model for the parameters anew at each call and keeps only the scale. The null
    // first argument, the default settings and the 1 x 1 size merely fill the signature for this
    // purpose.
    const auto scale = [this] {
        return m_viewModel
            .getToneMappingParameters(nullptr, MIRAVEL::mview::RenderSettings(), QSize(1, 1))
            .scale;
    };
    QSignalSpy exposureSignals(m_page->toolBar(), &SceneRenderingToolBar::exposureChanged);
    m_page->initialize();
    // The page's default for empty settings is 0.8, unlike the 1.0 a toolbar has on its own, so
    // this shows that initialize really set the slider.
    EXPECT_DOUBLE_EQ(toolBar().getExposure(), 0.8);
    EXPECT_EQ(exposureSignals.count(), 0) << "restoring sets the slider silently";
    // The scale follows exp(2 * exposure - 1). For 0.8 the exponent is 1.6 - 1 = 0.6, and exp(0.6)
    // is about 1.822.
    EXPECT_FLOAT_EQ(scale(), 1.8221188f);
    // An exact comparison, stricter than the one above, which tolerates a difference of four units
    // in the last place.
    EXPECT_EQ(scale(), std::exp(0.6f));
    EXPECT_GE(toneMapping.count(), 1);
    // The default is written back although the user changed nothing, so the key exists after the
    // first start.
    EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/Exposure")).toDouble(), 0.8);

    // The same formula at the other points: 2.0 gives exp(3) = 20.09, 0.0 gives exp(-1) = 0.368
    // and 1.0 gives exp(1) = 2.718.
    const struct {
        double slider;
        float scale;
    } cases[] = { { 2.0, 20.085537f }, { 0.0, 0.36787944f }, { 1.0, std::exp(1.0f) } };
    for (const auto& c : cases) {
        toolBar().exposureSlider()->setValue(
            toolBar().exposureSlider()->positionFromValue(c.slider));
        // Read straight after the slider moved, without running the event loop, so the scale and
        // the stored setting must both be updated within the signal.
        EXPECT_FLOAT_EQ(scale(), c.scale) << c.slider;
        EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/Exposure")).toDouble(), c.slider);
    }
    // A stored value is restored.
    QSettings().setValue(QStringLiteral("Rendering/Exposure"), 1.25);
    m_page->restoreExposure();
    EXPECT_DOUBLE_EQ(toolBar().getExposure(), 1.25);
}

TEST_F(SceneRenderingMainViewTest, StatusTextsOfLoadingSavingAndPreparing)
{
    using Libraries::ViewerLibrary::View::Rendering::PreparationStatus;
    // Kinds the page does not show leave the toolbar alone.
    m_page->onLoadStatusChanged(status(1, 0, "/scenes/saved.mvs"));
    m_page->onLoadStatusChanged(status(7, 0, "/shots/a.png"));
    m_page->onSaveStatusChanged(status(4, 0, "/objects/a.obj"));
    // Long enough for a delayed text to come up: the same wait is sufficient for the loading text
    // further down. An empty text therefore means ignored and not merely late.
    QTest::qWait(1300);
    EXPECT_TRUE(toolBar().progressText().isEmpty());

    m_page->onLoadStatusChanged(status(4, 0, "/objects/a.obj"));
    // Index 7 with a count of 5 is deliberately out of range. The text must limit it to the count
    // and read "5 of 5", and it must name the newer file b.obj.
    m_page->onLoadStatusChanged(status(4, 1, "/objects/b.obj", 7, 5));
    QTest::qWait(1300);
    EXPECT_EQ(toolBar().progressText(), QStringLiteral("Loading /objects/b.obj (5 of 5)"));
    // A preparation of higher identifier waits behind the loading.
    auto preparing = std::make_shared<PreparationStatus>();
    m_page->onPreparationStatusChanged(preparing);
    // This saving status must not replace the loading text, although loading and saving share one
    // identifier.
    m_page->onSaveStatusChanged(status(1, 1, "/scenes/ignored.mvs"));
    // Two ticks of 100 ms, enough for a wrong text to reach the toolbar.
    QTest::qWait(200);
    EXPECT_EQ(toolBar().progressText(), QStringLiteral("Loading /objects/b.obj (5 of 5)"));
    // State 2 ends the loading, and the preparation that was waiting behind it takes over the
    // display without being reported again.
    m_page->onLoadStatusChanged(status(4, 2, "/objects/b.obj"));
    QTest::qWait(200);
    EXPECT_EQ(toolBar().progressText(), QStringLiteral("Preparing..."));
    auto finished = std::make_shared<PreparationStatus>();
    finished->state = PreparationStatus::Finished;
    // The finished state clears the text within the call, so no wait is needed before the check.
    m_page->onPreparationStatusChanged(finished);
    EXPECT_TRUE(toolBar().progressText().isEmpty());

    // Loading and saving share one identifier: the newer text wins, and
    // either end stops both.
    m_page->onSaveStatusChanged(status(7, 0, "/shots/a.png"));
    m_page->onLoadStatusChanged(status(3, 0, "/booth/environment.xml"));
    QTest::qWait(1300);
    // Status kind 3 has a fixed text; the path given with the status does not appear in it.
    EXPECT_EQ(toolBar().progressText(), QStringLiteral("Loading environment objects..."));
    // The save ends here while the load of kind 3 has not, yet the text goes, since both use the
    // same progress.
    m_page->onSaveStatusChanged(status(7, 2, "/shots/a.png"));
    EXPECT_TRUE(toolBar().progressText().isEmpty());
}

TEST_F(SceneRenderingMainViewTest, SceneNameAndNewScene)
{
    // Called before any scene is installed, to cover the text for the empty case.
    m_page->onSceneUpdated();
    EXPECT_EQ(toolBar().sceneName(), QStringLiteral("No scene"));
    showWithScene();
    m_viewModel.getSceneData()->setDisplayName(L"Sphere Study");
    // The toolbar takes the name when this runs, so the call has to follow the change of the
    // display name.
    m_page->onSceneUpdated();
    EXPECT_EQ(toolBar().sceneName(), QStringLiteral("Sphere Study"));

    m_page->onNewActionTriggered();
    // Asserted before the element is accessed, and it also makes sure that one trigger sends one
    // request.
    ASSERT_EQ(m_requests.newScenes.size(), 1u);
    EXPECT_EQ(m_requests.newScenes[0].second, L"New Scene");
    const boost::filesystem::path& templatePath = m_requests.newScenes[0].first;
    EXPECT_TRUE(templatePath.is_absolute());
    EXPECT_EQ(templatePath.filename().string(), "Default Scene.mvs");
}

TEST_F(SceneRenderingMainViewTest, SaveAsProposesTheSceneFolderTheNameAndTheExtension)
{
    EXPECT_TRUE(m_page->proposedSaveAsPath().isEmpty()) << "no scene";
    showWithScene();
    MIRAVEL::utils::test::ScratchFolder folder;
    const QString sceneFolder = QString::fromStdString(folder.path().string());
    // This setting decides the folder of the proposal. Pointing it at the scratch folder makes the
    // expected path known.
    QSettings().setValue(QStringLiteral("Rendering/SceneDirectory"), sceneFolder);
    auto sceneData = m_viewModel.getSceneData();

    // A new scene: the display name with the scene extension in the folder.
    sceneData->setDisplayName(L"Sphere Study");
    EXPECT_EQ(m_page->proposedSaveAsPath(), QDir(sceneFolder).filePath("Sphere Study.mvs"));

    // A scene of a writable file: that file, its extension made the scene's.
    const std::filesystem::path writable = folder.path() / "scene.old";
    // The file scene.old is never created; the origin only carries its path. The proposal now uses
    // the name "scene" and no longer the display name set above.
    sceneData->setOrigin(std::make_shared<Libraries::Scenes::Descriptor::FileSceneOrigin>(
        boost::filesystem::path(writable.string())));
    EXPECT_EQ(m_page->proposedSaveAsPath(), QDir(sceneFolder).filePath("scene.mvs"));
}

TEST_F(SceneRenderingMainViewTest, SaveAsOfAWriteProtectedSceneProposesItsNameInTheSceneFolder)
{
    showWithScene();
    MIRAVEL::utils::test::ScratchFolder folder;
    const QString sceneFolder = QString::fromStdString(folder.path().string());
    QSettings().setValue(QStringLiteral("Rendering/SceneDirectory"), sceneFolder);
    auto sceneData = m_viewModel.getSceneData();
    // The file lies one folder below the scene folder, so a proposal beside the original and one
    // in the scene folder give different paths.
    const std::filesystem::path locked = folder.path() / "locked" / "kept.mvs";
    std::filesystem::create_directory(folder.path() / "locked");
    {
        // The temporary stream is closed at the end of the statement, so the content is on disk
        // before the permissions are taken away.
        std::ofstream(locked.string()) << "scene";
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read);
    // The folder loses its write permission as well, so no file can be created in it, but it keeps
    // read and execute so that the path can still be resolved.
    std::filesystem::permissions(folder.path() / "locked",
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (Libraries::Basics::isWritablePath(locked)) {
        std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_all);
        GTEST_SKIP() << "permissions do not bind this user (root)";
    }
    sceneData->setOrigin(std::make_shared<Libraries::Scenes::Descriptor::FileSceneOrigin>(
        boost::filesystem::path(locked.string())));
    EXPECT_EQ(m_page->proposedSaveAsPath(), QDir(sceneFolder).filePath("kept.mvs"));
    // Write permission is given back before the scratch folder goes out of scope, because entries
    // of a folder without it cannot be deleted. The skip branch above does the same.
    std::filesystem::permissions(folder.path() / "locked", std::filesystem::perms::owner_all);
}

TEST_F(SceneRenderingMainViewTest, ScreenshotsAreWrittenInTheirFormatOrRefusedByExtension)
{
    showWithScene();
    MIRAVEL::utils::test::ScratchFolder folder;
    // The size in device pixels is the one the written files are compared with, not the widget's
    // logical size.
    const QSize size = m_page->sceneView()->deviceSize();
    // Polls for the file while the event loop runs, up to 20 seconds, because the screenshot may
    // be written after the call has returned.
    const auto written = [](const std::filesystem::path& file) {
        return QTest::qWaitFor([&] { return std::filesystem::exists(file); }, 20000);
    };

    // The extension is in capitals to check that the format is chosen regardless of case.
    const std::filesystem::path png = folder.path() / "shot.PNG";
    m_page->saveScreenshotTo(QString::fromStdString(png.string()));
    ASSERT_TRUE(written(png));
    // The file exists as soon as it is opened for writing; the extra wait gives the writer time to
    // finish before the file is read.
    QTest::qWait(300);
    MIRAVEL::utils::test::ScratchFolder scratch;
    // The identify command prints the format, width, height and bit depth, so one string
    // comparison covers all four. It has to be installed where the test runs.
    EXPECT_EQ(MIRAVEL::utils::test::capture(
                  "identify -format '%m %w %h %z' '" + png.string() + "'", scratch.path()),
        "PNG " + std::to_string(size.width()) + " " + std::to_string(size.height()) + " 8");

    const std::filesystem::path exr = folder.path() / "shot.exr";
    m_page->saveScreenshotTo(QString::fromStdString(exr.string()));
    ASSERT_TRUE(written(exr));
    QTest::qWait(300);
    const std::string header
        = MIRAVEL::utils::test::capture("exrheader '" + exr.string() + "'", scratch.path());
    // The data window names the first and last pixel, both included, hence the minus one: a width
    // of 640 ends at 639.
    EXPECT_NE(header.find("dataWindow (type box2i): (0 0) - (" + std::to_string(size.width() - 1)
                  + " " + std::to_string(size.height() - 1) + ")"),
        std::string::npos)
        << header;
    EXPECT_NE(header.find("float"), std::string::npos) << header;

    // The refusal is a modal box: read and close it from the event loop.
    QString shown;
    // Armed before the screenshot call, because the modal box blocks that call. The box's own
    // event loop fires the timer, which reads the texts and accepts the box so that the call can
    // return.
    QTimer::singleShot(200, [&shown] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = box->windowTitle() + QLatin1Char('|') + box->text();
            box->accept();
        }
    });
    // Removed so that the check at the end can only be met by the refused call, not by a folder
    // stored during the two earlier screenshots.
    QSettings().remove(QStringLiteral("Rendering/ScreenshotDirectory"));
    const std::filesystem::path tif = folder.path() / "shot.tif";
    m_page->saveScreenshotTo(QString::fromStdString(tif.string()));
    EXPECT_EQ(shown, QStringLiteral("Error|The file extension \".tif\" is not supported."));
    // Gives a write that was started in spite of the refusal time to show up before the file is
    // declared absent.
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(tif));
    // The folder is remembered even though the extension was refused.
    EXPECT_EQ(QSettings().value(QStringLiteral("Rendering/ScreenshotDirectory")).toString(),
        QString::fromStdString(folder.path().string()));
}

TEST_F(SceneRenderingMainViewTest, FullScreenMakesTheViewAWindowOnTopAndBack)
{
    showWithScene();
    // The same widget is followed through both switches; full screen changes its window state and
    // parent and does not create a second view.
    QWidget* view = m_page->sceneView();
    m_page->onFullScreenModeTriggered(true);
    EXPECT_TRUE(view->isWindow());
    EXPECT_TRUE(view->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // A widget without a native window of its own has no window handle, so this is asserted before
    // the handle is used for the screen.
    ASSERT_NE(view->windowHandle(), nullptr);
    EXPECT_EQ(view->windowHandle()->screen(), QGuiApplication::primaryScreen());
    EXPECT_TRUE(view->isVisible());
    // The look needs a window manager, which the test display has not.

    m_page->onFullScreenModeTriggered(false);
    EXPECT_FALSE(view->isWindow());
    // Being no window is not enough: the view has to be a child of the page again to appear in its
    // layout.
    EXPECT_EQ(view->parentWidget(), m_page.get());
    EXPECT_FALSE(view->windowState().testFlag(Qt::WindowFullScreen));
}

TEST_F(SceneRenderingMainViewTest, ThePageOverATestSceneMatchesItsPicture)
{
    // Sets the default exposure from the cleared settings first, so the brightness of the picture
    // does not depend on earlier runs.
    m_page->initialize();
    showWithScene();
    m_viewModel.getSceneData()->setDisplayName(L"Sphere Study");
    m_page->onSceneUpdated();
    m_page->overlay->setText(QStringLiteral("4 objects, 4 materials"));
    // The overlay is given the view's size by hand here, after the window has been laid out and
    // the view has its final size.
    m_page->overlay->resize(m_page->sceneView()->size());
    m_page->overlay->show();
    // Lets the pending layout and paint events run, so that the grab shows the new name and the
    // overlay.
    QTest::qWait(100);
    const QImage picture = m_page->grab().toImage();
    EXPECT_EQ(toolBar().sceneName(), QStringLiteral("Sphere Study"));
    EXPECT_TRUE(matchesReference(QStringLiteral("scene-page"), picture, 24, 0.01));
}
