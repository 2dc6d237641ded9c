// The preparation thread with a shown OpenGL widget: the outcomes of a
// preparation and their completion signals, the context's round trip, many
// requests made from the completion slot, and stopping during a slow
// preparation.
#include <ViewerLibrary/View/Rendering/PreparationThread.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneHelpers.h>
#include <miravel/utils/Progress.h>

#include <QApplication>
#include <QOpenGLContext>
#include <QOpenGLWidget>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace Libraries::ViewerLibrary::View::Rendering;

namespace {

/// A scene whose preparation does what the test asks, and notes in which
/// context and how often it ran.
class TestScene : public MIRAVEL::mview::Scene {
public:
    // Runs on the preparation thread from prepareGL. Left empty, prepareGL returns normally;
    // whatever it throws is what the thread must turn into an outcome.
    std::function<void(MIRAVEL::utils::ProgressListener*)> behaviour;
    // Atomic because the preparation thread writes it while the test reads it on the GUI thread.
    std::atomic<int> preparations { 0 };
    std::atomic<QOpenGLContext*> context { nullptr };

    void prePrepareGL(
        const MIRAVEL::mview::RenderSettings&, MIRAVEL::utils::ProgressListener*, bool) override
    {
        // Null is stored if no context is current on the calling thread, so comparing it with the
        // widget's context also shows that the thread made that one current.
        context = QOpenGLContext::currentContext();
    }
    void prepareGL(const MIRAVEL::mview::RenderSettings&,
        MIRAVEL::utils::ProgressListener* progress, bool, bool) override
    {
        // Counted before the behaviour runs, so a preparation that throws is counted too.
        ++preparations;
        if (behaviour)
            behaviour(progress);
    }
};

struct Completion {
    PreparationType type;
    bool success;
    std::wstring message;
    bool warning;
    // Sampled inside the completion slot, so it tells whether the context was already back on the
    // GUI thread when the completion arrived.
    bool contextAtHome;
};

class PreparationThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_widget = std::make_unique<QOpenGLWidget>();
        m_widget->resize(64, 64);
        m_widget->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_widget.get()));
        ASSERT_TRUE(m_widget->context() && m_widget->context()->isValid());
        m_thread = std::make_unique<PreparationThread>(m_widget.get());
        // The widget is the connection's receiver, so a signal emitted on the preparation thread
        // is queued and the lambda runs on the GUI thread. The vectors therefore need no lock.
        QObject::connect(m_thread.get(), &PreparationThread::preparationCompleted, m_widget.get(),
            [this](PreparationType type, bool success, std::wstring message, bool warning) {
                m_completions.push_back({ type, success, message, warning,
                    m_widget->context()->thread() == qApp->thread() });
                // Called after the completion is stored, so the callback finds it already counted
                // in m_completions.
                if (m_onCompletion)
                    m_onCompletion();
            });
        QObject::connect(m_thread.get(), &PreparationThread::preparationStatusChanged,
            m_widget.get(),
            [this](PreparationStatusPtr status) { m_states.push_back(status->state); });
        // Started after both connections are made, so no signal can be missed.
        m_thread->start();
    }

    void TearDown() override
    {
        // The thread must have ended before the widget goes, because the widget owns the context
        // the thread works with.
        m_thread->stop();
        m_thread.reset();
        m_widget.reset();
    }

    /// What the base view does: hand the context over, then request.
    void request(PreparationType type, std::shared_ptr<MIRAVEL::mview::Scene> scene)
    {
        // The context must not stay current here when another thread takes it, and only the thread
        // it lives in may push it away. So call this on the GUI thread, with the context back from
        // the previous preparation. The move comes before the request because the thread may begin
        // at once.
        m_widget->doneCurrent();
        m_widget->context()->moveToThread(m_thread.get());
        m_thread->requestPreparation(type, std::move(scene), MIRAVEL::mview::RenderSettings());
    }

    bool waitForCompletions(std::size_t count)
    {
        // Waiting runs the event loop, which delivers the queued completions. The count covers the
        // whole test, not the time since the last wait.
        return QTest::qWaitFor([&] { return m_completions.size() >= count; }, 60000);
    }

    std::unique_ptr<QOpenGLWidget> m_widget;
    std::unique_ptr<PreparationThread> m_thread;
    std::vector<Completion> m_completions;
    std::vector<int> m_states;
    std::function<void()> m_onCompletion;
};

} // namespace

TEST_F(PreparationThreadTest, EmptySceneCompletesSuccessfully)
{
    request(SettingsChanged, nullptr);
    ASSERT_TRUE(waitForCompletions(1));
    // Status changes may still be queued when the completion ends the wait.
    QCoreApplication::processEvents();
    // Comparing the whole vector also rules out repeated or additional states.
    EXPECT_EQ(m_states, (std::vector<int> { 0, 2 }));
    const Completion& c = m_completions.front();
    EXPECT_EQ(c.type, SettingsChanged);
    EXPECT_TRUE(c.success);
    EXPECT_TRUE(c.message.empty());
    EXPECT_FALSE(c.warning);
    EXPECT_TRUE(c.contextAtHome);
}

TEST_F(PreparationThreadTest, OutcomesOfAPreparation)
{
    struct Case {
        const char* name;
        std::function<void(MIRAVEL::utils::ProgressListener*)> behaviour;
        bool success;
        bool warning;
        std::wstring message;
    };
    // The exception text is expected to be read as UTF-8: the two bytes C3 A9 become the single
    // character U+00E9.
    const Case cases[] = {
        { "prepared", nullptr, true, false, L"" },
        { "prepared with errors",
            [](auto*) {
                throw MIRAVEL::mview::PreparedWithErrors("Some scene objects cannot be rendered");
            },
            false, true, L"Some scene objects cannot be rendered" },
        { "standard exception", [](auto*) { throw std::runtime_error("Cannot compile \xc3\xa9"); },
            false, false, L"Cannot compile \u00e9" },
        { "anything else", [](auto*) { throw 42; }, false, false, L"Unknown exception" },
    };
    // Completions pile up over the cases, so the awaited total grows by one each time and back()
    // is the current case. Sharing one thread also shows that it survives each failure.
    std::size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto scene = std::make_shared<TestScene>();
        scene->behaviour = c.behaviour;
        m_states.clear();
        request(MaterialsUpdated, scene);
        ASSERT_TRUE(waitForCompletions(++expected));
        QCoreApplication::processEvents();
        const Completion& completion = m_completions.back();
        EXPECT_EQ(completion.type, MaterialsUpdated);
        EXPECT_EQ(completion.success, c.success);
        EXPECT_EQ(completion.warning, c.warning);
        EXPECT_EQ(completion.message, c.message);
        EXPECT_TRUE(completion.contextAtHome);
        EXPECT_EQ(m_states, (std::vector<int> { 0, 2 }));
        // Prepared in the widget's own context.
        EXPECT_EQ(scene->context.load(), m_widget->context());
        EXPECT_EQ(scene->preparations.load(), 1);
    }
    // And the GUI thread can use the context again.
    m_widget->makeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), m_widget->context());
    m_widget->doneCurrent();
}

TEST_F(PreparationThreadTest, RequestsFromTheCompletionSlotAreNeverLost)
{
    // Each request is made while the thread is still between its completion
    // signal and its next wait: a request that only notified would be lost.
    constexpr std::size_t kCycles = 200;
    auto scene = std::make_shared<TestScene>();
    m_onCompletion = [&] {
        // The size includes the completion just delivered: after the first one it is 1, so the
        // next request has type 1, and after the tenth it is 10, giving type 10 % 9 = 1. At 200 no
        // further request is made.
        if (m_completions.size() < kCycles)
            request(static_cast<PreparationType>(m_completions.size() % 9), scene);
    };
    // Starts the chain; the loop below expects type 0 for this first completion, so SceneLoaded
    // has to be the value 0.
    request(SceneLoaded, scene);
    ASSERT_TRUE(waitForCompletions(kCycles)) << m_completions.size() << " completions";
    EXPECT_EQ(scene->preparations.load(), static_cast<int>(kCycles));
    for (std::size_t i = 0; i < kCycles; ++i) {
        EXPECT_TRUE(m_completions[i].success);
        EXPECT_EQ(m_completions[i].type, static_cast<PreparationType>(i % 9));
        EXPECT_TRUE(m_completions[i].contextAtHome);
    }
}

TEST_F(PreparationThreadTest, StopCancelsASlowPreparationAndReturnsAfterTheThreadEnded)
{
    auto scene = std::make_shared<TestScene>();
    std::atomic<bool> started { false };
    scene->behaviour = [&](MIRAVEL::utils::ProgressListener* progress) {
        started = true;
        // Ends only on cancellation, so the preparation is certainly still running when stop is
        // called.
        while (!progress->wasCanceled())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("canceled");
    };
    request(ObjectsAdded, scene);
    // Without this wait, stop could come before the preparation had begun and nothing would be
    // cancelled.
    while (!started)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    m_thread->stop();
    EXPECT_TRUE(m_thread->isFinished());
    // Checked before any events are processed, so the context must be back by the time stop
    // returns.
    EXPECT_EQ(m_widget->context()->thread(), qApp->thread());
    // The view may now release its GL objects in its context.
    m_widget->makeCurrent();
    EXPECT_EQ(QOpenGLContext::currentContext(), m_widget->context());
    m_widget->doneCurrent();
    // The completion may still be queued for the GUI thread; waiting delivers it.
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_FALSE(m_completions.front().success);
    // A second stop is harmless.
    m_thread->stop();
    EXPECT_TRUE(m_thread->isFinished());
}

TEST_F(PreparationThreadTest, StopWhileIdleEndsTheThreadAtOnce)
{
    m_thread->stop();
    EXPECT_TRUE(m_thread->isFinished());
    // Gives a wrongly queued completion the chance to arrive before the vector is checked.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_completions.empty());
}
