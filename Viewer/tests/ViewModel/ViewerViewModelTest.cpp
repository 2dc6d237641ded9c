// The viewer view-model over its real control threads and a data root of
// its own: failures of the controls reach the GUI thread one box per
// failure while the reporting thread waits for its own box; an Abort
// answer cancels the listing; definition files with errors still let the
// lists fill; and closing releases every waiting thread before it joins
// them, whether a scene result waits on the scene lock, a listing fails
// after closing began, or the user closes with an error box still open.
#include "../ControlThreads.h"
#include "../SideBarTestTools.h"
#include "SceneFiles.h"

#include "../../../Libraries/View/tests/ViewTestTools.h"

#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/Control/ViewerControl.h>
#include <Viewer/ViewModel/Environments/EnvironmentList.h>
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>
#include <Viewer/ViewModel/Objects/ObjectsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>
#include <Viewer/ViewModel/ViewerViewModel.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/View/Exceptions/ShowErrorMessage.h>

#include <miravel/mview/MaterialClassRegistry.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QMessageBox>
#include <QSettings>
#include <QSignalSpy>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Libraries::Control::Messages::ErrorMessagePtr;
using SideBarTest::runFor;
using SideBarTest::runUntil;
using viewer_test::runningControlThreads;
using Vistrel::Viewer::Control::Data::LoadStatus;
using Vistrel::Viewer::Control::Data::LoadStatusPtr;
using Vistrel::Viewer::ViewModel::ViewerViewModel;

/// An OBJ file whose face names vertices it does not have: listed after
/// one error, before anything is rendered.
void writeBrokenObject(const fs::path& file)
{
    std::ofstream(file) << "f 1 2 3\n";
}

/// A PNG picture under an environment map's name: one error, nothing
/// rendered.
void writeFlatMap(const fs::path& file)
{
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::gray);
    ASSERT_TRUE(picture.save(QString::fromStdString(file.string()), "PNG"));
}

/// Whether a list view-model's statuses came to `Finished`, recorded on the
/// GUI thread.
struct FinishWatch {
    template <class ViewModel> explicit FinishWatch(ViewModel& viewModel)
    {
        QObject::connect(
            &viewModel, &ViewModel::loadStatusChanged, [this](const LoadStatusPtr& status) {
                last = status->state;
                finished += status->state == LoadStatus::Finished ? 1 : 0;
            });
    }
    int finished = 0;
    std::int32_t last = -1;
};

class ViewerViewModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }

    ViewerViewModelTest()
    {
        QSettings().remove(QStringLiteral("Rendering"));
        viewer_test::writeDefaultScene(m_dataRoot.path());
        fs::create_directories(objectsFolder());
        fs::create_directories(environmentsFolder());
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
        Libraries::Materials::MetaData::resetLoadedDefinitionsForTesting();
        m_threadsBefore = runningControlThreads();
    }
    ~ViewerViewModelTest() override
    {
        Libraries::Materials::MetaData::resetLoadedDefinitionsForTesting();
        qApp->setProperty("DataRootPath", QVariant());
    }

    fs::path objectsFolder() const { return m_dataRoot.path() / "Data/Objects"; }
    fs::path environmentsFolder() const { return m_dataRoot.path() / "Data/Environments"; }

    /// Closes the view-model, printing how long that took; true when it
    /// took less than `limitMs` and the four control threads are gone.
    ::testing::AssertionResult closeQuicklyAndJoinAll(ViewerViewModel& viewModel, int limitMs)
    {
        QElapsedTimer clock;
        clock.start();
        viewModel.close();
        const qint64 elapsed = clock.elapsed();
        std::printf("closing took %lld ms\n", static_cast<long long>(elapsed));
        if (elapsed >= limitMs)
            return ::testing::AssertionFailure() << "closing took " << elapsed << " ms";
        if (runningControlThreads() != m_threadsBefore)
            return ::testing::AssertionFailure()
                << runningControlThreads() - m_threadsBefore << " control threads still run";
        return ::testing::AssertionSuccess();
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    int m_threadsBefore = 0;
};

TEST_F(ViewerViewModelTest, TwoFailingControlsShowTwoBoxesEachThreadWaitingForItsOwn)
{
    writeBrokenObject(objectsFolder() / "broken.obj");
    writeFlatMap(environmentsFolder() / "flat.exr");
    ViewerViewModel viewModel;
    FinishWatch objects(*viewModel.getObjectsViewModel());
    FinishWatch environments(*viewModel.getEnvironmentsViewModel());
    const auto finishedListings
        = [&] { return (objects.finished > 0 ? 1 : 0) + (environments.finished > 0 ? 1 : 0); };

    // Each failure shows the real error box; the driver answers the top
    // one (the second) first, then the other.
    int shown = 0;
    int open = 0;
    QObject::connect(
        &viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr& message) {
            ++shown;
            ++open;
            Libraries::View::Exceptions::showErrorMessage(
                nullptr, message, QStringLiteral("The file could not be read."));
            --open;
        });
    const auto answerTopBox = [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_TRUE(box);
        box->button(QMessageBox::Ok)->click();
    };
    std::vector<int> finishedWhileOpen;
    QTimer driver;
    QObject::connect(&driver, &QTimer::timeout, [&] {
        if ((open == 2 && finishedWhileOpen.empty())
            || (open == 1 && finishedWhileOpen.size() == 1 && finishedListings() > 0)) {
            runFor(300);
            finishedWhileOpen.push_back(finishedListings());
            answerTopBox();
        }
    });
    driver.start(10);

    viewModel.initialize();
    ASSERT_TRUE(runUntil([&] { return finishedListings() == 2 && open == 0; }));
    // Both failed before either box closed; closing the second let one
    // listing end while the first still waited for its box.
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(finishedWhileOpen, (std::vector<int> { 0, 1 }));
    EXPECT_TRUE(closeQuicklyAndJoinAll(viewModel, 3000));
}

TEST_F(ViewerViewModelTest, AnAbortAnswerCancelsTheListingWhichStillEndsWithFinished)
{
    struct Case {
        bool abort;
        int errors;
        std::size_t listed;
    };
    // Each unreadable object is listed, without thumbnail, after its
    // message; an abort drops the listing's objects.
    const Case cases[] = { { false, 2, 2 }, { true, 1, 0 } };
    writeBrokenObject(objectsFolder() / "a.obj");
    writeBrokenObject(objectsFolder() / "b.obj");
    for (const Case& c : cases) {
        ViewerViewModel viewModel;
        auto& objectsViewModel = *viewModel.getObjectsViewModel();
        FinishWatch watch(objectsViewModel);
        int errors = 0;
        QObject::connect(
            &viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr& message) {
                ++errors;
                EXPECT_TRUE(message->allowAbort);
                message->abortRequested = c.abort;
            });
        objectsViewModel.initialize();
        ASSERT_TRUE(runUntil([&] { return watch.finished == 1; })) << "abort " << c.abort;
        runFor(200);
        EXPECT_EQ(errors, c.errors) << "abort " << c.abort;
        EXPECT_EQ(watch.last, LoadStatus::Finished) << "abort " << c.abort;
        EXPECT_EQ(objectsViewModel.getObjectList()->getEntries().size(), c.listed)
            << "abort " << c.abort;
    }
}

TEST_F(ViewerViewModelTest, TheErrorBoxsAbortButtonReachesTheFailingListing)
{
    writeBrokenObject(objectsFolder() / "a.obj");
    writeBrokenObject(objectsFolder() / "b.obj");
    ViewerViewModel viewModel;
    auto& objectsViewModel = *viewModel.getObjectsViewModel();
    FinishWatch watch(objectsViewModel);
    int boxes = 0;
    QObject::connect(
        &viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr& message) {
            ++boxes;
            ViewTestTools::answerNextModal([](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_TRUE(box);
                ASSERT_TRUE(box->button(QMessageBox::Abort));
                box->button(QMessageBox::Abort)->click();
            });
            Libraries::View::Exceptions::showErrorMessage(
                nullptr, message, QStringLiteral("The object could not be read."));
        });
    objectsViewModel.initialize();
    ASSERT_TRUE(runUntil([&] { return watch.finished == 1; }));
    runFor(200);
    EXPECT_EQ(boxes, 1);
    EXPECT_TRUE(objectsViewModel.getObjectList()->getEntries().empty());
}

TEST_F(ViewerViewModelTest, DefinitionErrorsPassOnAfterTheListsWereRequested)
{
    const fs::path definitions = m_dataRoot.path() / "Data/Lumf/Definitions";
    fs::create_directories(definitions);
    std::ofstream(definitions / "bad.xml")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<LumfMetaDataDefinitions ID=\"S\" DisplayName=\"Set\" LumfNode=\"Meta\">\n"
           "<Properties><Group Visible=\"x\"/></Properties>\n</LumfMetaDataDefinitions>\n";
    ViewerViewModel viewModel;
    FinishWatch objects(*viewModel.getObjectsViewModel());
    FinishWatch environments(*viewModel.getEnvironmentsViewModel());
    QSignalSpy sceneLoaded(viewModel.getRenderingViewModel().get(),
        &Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel::sceneLoaded);

    EXPECT_THROW(viewModel.initialize(), Libraries::Basics::Exceptions::ExceptionList);
    ASSERT_TRUE(runUntil([&] {
        return objects.finished == 1 && environments.finished == 1 && sceneLoaded.count() == 1;
    }));
    // The empty environments folder lists the point light alone.
    EXPECT_EQ(viewModel.getEnvironmentsViewModel()->getEnvironmentList()->getEnvironmentCount(), 1);
}

TEST_F(ViewerViewModelTest, AListingErrorAfterClosingBeganNeitherWaitsNorShows)
{
    ViewerViewModel viewModel;
    EXPECT_EQ(runningControlThreads(), m_threadsBefore + 4);
    int shown = 0;
    QObject::connect(
        &viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr&) { ++shown; });
    std::atomic<bool> finished { false };
    viewModel.getViewerControl()->getObjectsControl()->loadStatusChanged().connect(
        [&finished](const LoadStatusPtr& status) {
            if (status->state == LoadStatus::Finished)
                finished = true;
        });
    writeBrokenObject(objectsFolder() / "broken.obj");

    viewModel.beginClosing();
    viewModel.getObjectsViewModel()->loadObjects();
    // No event processing here: a report that waited for the GUI thread
    // would hold the listing until the end of this wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!finished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(closeQuicklyAndJoinAll(viewModel, 3000));
    viewModel.getObjectsViewModel()->loadObjects();
    runFor(300);
    EXPECT_EQ(shown, 0);
}

TEST_F(ViewerViewModelTest, ClosingWhileASceneResultWaitsOnTheLockIsQuickAndJoinsAllThreads)
{
    ViewerViewModel viewModel;
    auto& rendering = *viewModel.getRenderingViewModel();
    int shown = 0;
    QObject::connect(
        &viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr&) { ++shown; });
    // Runs on the scenes thread just before the relay that waits for the
    // unlock.
    // The scenes thread holds the result until the test has taken the lock,
    // which on a busy machine it could otherwise deliver first.
    std::atomic<int> resultsOut { 0 };
    std::atomic<bool> lockedWhenOut { false };
    std::atomic<bool> lockTaken { false };
    viewModel.getViewerControl()->getScenesControl()->sceneDataLoaded().connect(
        [&](const auto&, const auto&, const auto&) {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
            while (!lockTaken && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lockedWhenOut = rendering.isSceneLocked();
            ++resultsOut;
        },
        boost::signals2::at_front);
    std::atomic<bool> listingFinished { false };
    viewModel.getViewerControl()->getObjectsControl()->loadStatusChanged().connect(
        [&listingFinished](const LoadStatusPtr& status) {
            if (status->state == LoadStatus::Finished)
                listingFinished = true;
        });

    viewModel.initialize();
    rendering.setSceneLocked(true);
    lockTaken = true;
    ASSERT_TRUE(runUntil([&] { return resultsOut == 1; }));
    ASSERT_TRUE(lockedWhenOut) << "the scene was loaded before the lock was taken";
    runFor(200); // the relay is asleep on the lock by now

    viewModel.beginClosing();
    writeBrokenObject(objectsFolder() / "broken.obj");
    viewModel.getObjectsViewModel()->loadObjects();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!listingFinished && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_TRUE(listingFinished);
    EXPECT_TRUE(closeQuicklyAndJoinAll(viewModel, 3000));
    runFor(300);
    EXPECT_EQ(shown, 0);
    EXPECT_FALSE(rendering.hasScene());
}

TEST_F(ViewerViewModelTest, ClosingWithAnErrorBoxOpenReleasesTheWaitingThread)
{
    writeBrokenObject(objectsFolder() / "broken.obj");
    ViewerViewModel viewModel;
    bool closedInsideTheBox = false;
    QObject::connect(&viewModel, &ViewerViewModel::errorOccurred, [&](const ErrorMessagePtr&) {
        // The main window closes while the box waits for an answer: its
        // listing's thread waits for this very call to return.
        EXPECT_TRUE(closeQuicklyAndJoinAll(viewModel, 3000));
        closedInsideTheBox = true;
    });
    viewModel.getObjectsViewModel()->initialize();
    ASSERT_TRUE(runUntil([&] { return closedInsideTheBox; }));
}

} // namespace
