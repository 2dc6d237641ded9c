// Closing the scene view-models while control threads wait for them: the
// gate through which a control thread waits for the GUI thread's answer,
// and the edit view-model's relays once closing has begun (the scene lock
// waiter and the object question go on at once and post nothing).
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Basics/ClosingGate.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>
#include <QSettings>
#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using namespace ViewModelTesting;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessage;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr;
using Libraries::ViewerLibrary::ViewModel::Basics::ClosingGate;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;

namespace {

constexpr auto patience = std::chrono::seconds(5);

TEST(ClosingGate, AWorkersCallRunsOnTheGuiThreadWhileTheWorkerWaits)
{
    QObject receiver;
    ClosingGate gate;
    std::atomic<bool> returned { false };
    bool returnedWhenRun = true;
    std::thread::id ranOn;
    auto worker = std::async(std::launch::async, [&] {
        const bool ran = gate.callAndWait(&receiver, [&] {
            ranOn = std::this_thread::get_id();
            returnedWhenRun = returned;
        });
        returned = true;
        return ran;
    });
    ASSERT_TRUE(processEventsUntil([&] { return returned.load(); }));
    EXPECT_TRUE(worker.get());
    EXPECT_EQ(ranOn, std::this_thread::get_id());
    EXPECT_FALSE(returnedWhenRun);

    // On the receiver's own thread there is nobody to wait for.
    bool direct = false;
    EXPECT_TRUE(gate.callAndWait(&receiver, [&] { direct = true; }));
    EXPECT_TRUE(direct);
}

TEST(ClosingGate, ClosingLetsWaitingAndLaterWorkersGoAndRunsNoneOfTheirCalls)
{
    QObject receiver;
    ClosingGate gate;
    int runs = 0;
    // Events are not processed while the worker waits, as while the GUI
    // thread joins it.
    auto waiting = std::async(
        std::launch::async, [&] { return gate.callAndWait(&receiver, [&runs] { ++runs; }); });
    ASSERT_EQ(waiting.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
    gate.close();
    ASSERT_EQ(waiting.wait_for(patience), std::future_status::ready);
    EXPECT_FALSE(waiting.get());

    auto later = std::async(
        std::launch::async, [&] { return gate.callAndWait(&receiver, [&runs] { ++runs; }); });
    ASSERT_EQ(later.wait_for(patience), std::future_status::ready);
    EXPECT_FALSE(later.get());
    EXPECT_FALSE(gate.callAndWait(&receiver, [&runs] { ++runs; }));

    QCoreApplication::processEvents();
    EXPECT_EQ(runs, 0) << "a call posted before the close ran after it";
}

TEST(ClosingGate, ClosingFromInsideTheCallReleasesItsWorker)
{
    // The GUI thread closes (and joins) while it still shows the worker's
    // question.
    QObject receiver;
    ClosingGate gate;
    std::future<bool> worker;
    bool releasedInsideTheCall = false;
    worker = std::async(std::launch::async, [&] {
        return gate.callAndWait(&receiver, [&] {
            gate.close();
            releasedInsideTheCall = worker.wait_for(patience) == std::future_status::ready;
        });
    });
    ASSERT_TRUE(processEventsUntil([&] { return releasedInsideTheCall; }));
    EXPECT_FALSE(worker.get());
}

class ClosingSceneViewModel : public ::testing::Test {
protected:
    ClosingSceneViewModel()
    {
        SceneConfiguration configuration;
        configuration.settingsGroup = QStringLiteral("Closing");
        m_viewModel
            = std::make_unique<SceneRenderingEditViewModel>(&m_control, &m_requests, configuration);
    }
    ~ClosingSceneViewModel() override
    {
        m_viewModel.reset();
        QSettings().remove(QStringLiteral("Closing"));
    }

    ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<SceneRenderingEditViewModel> m_viewModel;
};

TEST_F(ClosingSceneViewModel, ASceneResultWaitingOnTheLockGoesOnWithoutPostingOnceClosingBegins)
{
    QSignalSpy loaded(m_viewModel.get(), &SceneRenderingBaseViewModel::sceneLoaded);
    StdoutCapture output;
    m_viewModel->setSceneLocked(true);
    auto result = std::async(std::launch::async, [this] {
        m_control.sceneDataLoaded()(sceneData(),
            std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptorList>(),
            std::make_shared<
                std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>());
    });
    ASSERT_TRUE(processEventsUntil(
        [&] { return output.text().find("*** Wait while scene is locked") != std::string::npos; }));

    m_viewModel->beginClosing();
    EXPECT_TRUE(m_viewModel->isClosing());
    ASSERT_EQ(result.wait_for(patience), std::future_status::ready);
    QCoreApplication::processEvents();
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_FALSE(m_viewModel->hasScene());
}

TEST_F(ClosingSceneViewModel, AnObjectQuestionAfterClosingBeganIsCancelledUnasked)
{
    int asked = 0;
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectQuestionOccurred,
        m_viewModel.get(), [&asked](const LoadObjectMessagePtr&) { ++asked; });
    m_viewModel->beginClosing();
    const auto message = std::make_shared<LoadObjectMessage>(LoadObjectMessage::TooLarge, L"a.obj");
    auto question
        = std::async(std::launch::async, [&] { m_control.objectQuestionOccurred()(message); });
    ASSERT_EQ(question.wait_for(patience), std::future_status::ready);
    QCoreApplication::processEvents();
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(message->cancel);
}

} // namespace
