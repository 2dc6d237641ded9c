// Closing the scene view-models while control threads wait for them: the
// gate through which a control thread waits for the GUI thread's answer,
// the edit view-model's relays once closing has begun (the scene lock
// waiter and the object question go on at once and post nothing), and the
// guard that keeps relays under way from reaching a destroyed view-model.
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Basics/ClosingGate.h>
#include <ViewerLibrary/ViewModel/Basics/RelayGuard.h>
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

#include <pthread.h>
#include <sched.h>

using namespace ViewModelTesting;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessage;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr;
using Libraries::ViewerLibrary::ViewModel::Basics::ClosingGate;
using Libraries::ViewerLibrary::ViewModel::Basics::RelayGuard;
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

TEST(RelayGuard, ClosingWaitsForTheRelayUnderWayAndTurnsLaterOnesAway)
{
    auto guard = std::make_unique<RelayGuard>();
    std::atomic<bool> entered { false };
    std::atomic<bool> release { false };
    std::atomic<int> runs { 0 };
    const auto relay = guard->wrap([&](int) {
        entered = true;
        while (!release)
            std::this_thread::yield();
        ++runs;
    });
    auto underWay = std::async(std::launch::async, [&] { relay(1); });
    while (!entered)
        std::this_thread::yield();

    auto closing = std::async(std::launch::async, [&] { guard->closeAndWait(); });
    EXPECT_EQ(closing.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
        << "closing returned while a relay was still running";
    release = true;
    ASSERT_EQ(closing.wait_for(patience), std::future_status::ready);
    underWay.get();
    EXPECT_EQ(runs, 1);

    relay(2);
    guard.reset();
    relay(3); // a connection's copy may outlive the guard
    EXPECT_EQ(runs, 1);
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

/// Keeps the calling thread on the processor it runs on until destroyed,
/// so that a thread of idle priority placed there runs only when this one
/// waits.
class OneProcessor {
public:
    OneProcessor()
    {
        pthread_getaffinity_np(pthread_self(), sizeof(m_previous), &m_previous);
        CPU_ZERO(&m_one);
        CPU_SET(sched_getcpu(), &m_one);
        pthread_setaffinity_np(pthread_self(), sizeof(m_one), &m_one);
    }
    ~OneProcessor() { pthread_setaffinity_np(pthread_self(), sizeof(m_previous), &m_previous); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

    /// Moves the calling thread onto that processor at idle priority.
    void joinAtIdlePriority() const
    {
        pthread_setaffinity_np(pthread_self(), sizeof(m_one), &m_one);
        const sched_param parameters {};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &parameters);
    }

private:
    cpu_set_t m_previous {};
    cpu_set_t m_one {};
};

TEST_F(ClosingSceneViewModel, DestructionWaitsForARelayUnderWay)
{
    // Cutting the connection does not stop a call of it that has begun: the
    // relay waiting on the lock wakes when destruction begins and must be
    // through before the view-model goes. It gets the processor only when
    // the destroying thread waits.
    const OneProcessor processor;
    auto output = std::make_unique<StdoutCapture>();
    m_viewModel->setSceneLocked(true);
    auto result = std::async(std::launch::async, [this, &processor] {
        processor.joinAtIdlePriority();
        m_control.materialDataLoaded()(
            std::make_shared<
                std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>(),
            0, nullptr);
    });
    ASSERT_TRUE(processEventsUntil([&] {
        return output->text().find("*** Wait while scene is locked") != std::string::npos;
    }));

    m_viewModel.reset();
    const std::string written = output->text();
    output.reset();
    EXPECT_NE(written.find("*** Scene unlocked"), std::string::npos)
        << "the view-model was destroyed before its relay was through";
    result.get();
}

} // namespace
