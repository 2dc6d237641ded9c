/*
 * Checks what a progress handler emits, logs and answers. A listener connected before the first
 * call collects fractions, action texts and logged lines in separate lists, so each test can
 * compare complete sequences and notice an emission too many.
 */
#include <Libraries/Control/Progress/ProgressHandler.h>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using Libraries::Control::Messages::LogMessage;
using Libraries::Control::Messages::LogMessagePtr;
using Libraries::Control::Progress::ProcessingProgress;
using Libraries::Control::Progress::ProgressHandler;

namespace {

/// Records what a handler emits.
struct Listener {
    // The slots capture `this`, so the listener must stay in place, uncopied, while the handler
    // emits.
    explicit Listener(ProgressHandler& handler)
    {
        handler.progressChanged().connect(
            [this](ProcessingProgress progress) { fractions.push_back(progress.fraction); });
        handler.actionTextChanged().connect([this](std::wstring text) { texts.push_back(text); });
        handler.messageLogged().connect([this](LogMessagePtr message) {
            EXPECT_EQ(message->type, LogMessage::Info);
            logged.push_back(message->text);
        });
    }
    std::vector<double> fractions;
    std::vector<std::wstring> texts;
    std::vector<std::wstring> logged;
};

} // namespace

TEST(ProgressHandler, EmittedFractionsAreClampedWhileTheStoredSumIsNot)
{
    ProgressHandler handler;
    Listener listener(handler);
    handler.setProgress(1.5);
    handler.setProgress(-0.2);
    handler.setProgress(0.9);
    handler.incrementProgress(0.2);
    // The stored sum went from 0.9 to 1.1 though 1.0 was emitted, so taking 0.2 away leads back to
    // 0.9. Had the clamped value been stored, this would emit 0.8. The sum is compared with a
    // tolerance because of rounding.
    handler.incrementProgress(-0.2);
    ASSERT_EQ(listener.fractions.size(), 5u);
    EXPECT_EQ(listener.fractions[0], 1.0);
    EXPECT_EQ(listener.fractions[1], 0.0);
    EXPECT_EQ(listener.fractions[2], 0.9);
    EXPECT_EQ(listener.fractions[3], 1.0);
    EXPECT_NEAR(listener.fractions[4], 0.9, 1e-12);
}

TEST(ProgressHandler, ActionTextsAreEmittedEveryTimeAndLoggedWhenNew)
{
    ProgressHandler handler;
    Listener listener(handler);
    handler.setActionText(L"Loading");
    handler.setActionText(L"Loading");
    // Emitted but not logged. It replaces the stored text, so the next "Loading" counts as new and
    // is logged a second time, while the direct repeat above was not.
    handler.setActionText(L"");
    handler.setActionText(L"Loading");
    handler.log(L"a line");
    const std::vector<std::wstring> texts = { L"Loading", L"Loading", L"", L"Loading" };
    EXPECT_EQ(listener.texts, texts);
    const std::vector<std::wstring> logged = { L"Loading", L"Loading", L"a line" };
    EXPECT_EQ(listener.logged, logged);
}

TEST(ProgressHandler, CancelCallbackAndThreadSettings)
{
    ProgressHandler handler;
    EXPECT_FALSE(handler.wasCanceled());
    bool abort = false;
    // The flag is captured by reference and the callback asked on each call, so changing `abort`
    // is enough to change the answer.
    handler.setCancelCallback([&abort] { return abort; });
    EXPECT_FALSE(handler.wasCanceled());
    abort = true;
    EXPECT_TRUE(handler.wasCanceled());
    const MIRAVEL::utils::ThreadCount settings = handler.getThreadCount();
    // hardware_concurrency may return 0 when the count is unknown; at least one thread is expected
    // then.
    EXPECT_EQ(settings.threads,
        static_cast<std::int32_t>(std::max(1u, std::thread::hardware_concurrency())));
    EXPECT_EQ(settings.hint, -5);
}
