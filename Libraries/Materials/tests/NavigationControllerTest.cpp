/*
 * Drives a NavigationControl with container files and checks the exact order of the signals it
 * emits. The fixture turns status, list and error reports into one sequence of short texts in a
 * Recorder, and keeps the delivered lists and messages for closer checks. A test posts a request
 * through open(), which blocks until the closing status has come in, and then compares the whole
 * sequence. The period given to the control decides how materials are grouped into batches. The
 * last test stands apart from the fixture, because it destroys the control while a slot is still
 * running.
 */
#include "BrowserTestTools.h"

#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Materials/Control/NavigationControl.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace Libraries::Materials::Control {
namespace {

using namespace std::chrono_literals;
using Descriptor::MaterialDescriptorListPtr;
using test::Recorder;

/// A navigation control whose reports are recorded; deliveries are kept.
struct NavigationFixture : ::testing::Test {
    // The huge default period does not run out during a test, so a whole listing arrives as one
    // batch. EveryMaterialAlone passes 0 for the opposite effect.
    explicit NavigationFixture(double batchMilliseconds = 1e9)
        : control(std::make_unique<NavigationControl>(batchMilliseconds))
    {
        control->navigationStatusChanged().connect([this](const NavigationStatusPtr& status) {
            std::string text = test::stateName(status->state);
            // Only progress texts carry counts, as in "Progress 1/3". The other states stay bare,
            // so open() can wait for plain "Finished".
            if (status->state == ControlStatus::Progress)
                text += " " + std::to_string(status->current) + "/" + std::to_string(status->total);
            recorder.add(text);
        });
        control->materialsLoaded().connect(
            [this](const NavigationRequestPtr&, const MaterialDescriptorListPtr& list,
                bool continued) {
                // The continued flag becomes part of the text: a first batch of three materials
                // reads "loaded 3 false".
                recorder.add(
                    "loaded " + std::to_string(list->size()) + (continued ? " true" : " false"),
                    [&] { delivered.push_back(list); });
            });
        control->errorOccurred().connect(
            [this](const Libraries::Control::Messages::ErrorMessagePtr& message) {
                recorder.add("error", [&] { errors.push_back(message); });
            });
    }
    std::vector<std::string> open(const std::filesystem::path& file)
    {
        // The outcome comes back through the connected signals, not from this call, so the
        // recorder has to wait for the end of the listing.
        control->navigate(std::make_shared<NavigationRequest>(
            NavigationRequest::OpenContainer, test::catalogOf(file), nullptr));
        return recorder.waitFor("Finished");
    }

    Recorder recorder;
    std::vector<MaterialDescriptorListPtr> delivered;
    std::vector<Libraries::Control::Messages::ErrorMessagePtr> errors;
    // Declared last so that it is destroyed first: its slots write to the recorder and the vectors
    // above, which must still exist while the control shuts down.
    std::unique_ptr<NavigationControl> control;
};

TEST_F(NavigationFixture, threeMaterialsComeInOneBatchFramedByStartedAndFinished)
{
    const auto events = open(test::browserFixtures / "catalog3.lumf");
    // The count is the number of materials already done when a step begins, so three materials
    // give 0/3, 1/3 and 2/3 but no 3/3. The list follows after the last step.
    EXPECT_EQ(events,
        (std::vector<std::string> { "Started", "Progress 0/3", "Progress 1/3", "Progress 2/3",
            "loaded 3 false", "Finished" }));
    ASSERT_EQ(delivered.size(), 1u);
    std::vector<std::wstring> names;
    for (const auto& descriptor : *delivered[0])
        names.push_back(descriptor->getName());
    EXPECT_EQ(names, (std::vector<std::wstring> { L"m1", L"m2", L"m3" }));
}

TEST_F(NavigationFixture, aMaterialThatThrowsEndsTheListingWithOneMessage)
{
    // The handler reads every damaged material tried without throwing, so the
    // second material's step fails through its progress report, which runs
    // inside the same guarded loop.
    control->navigationStatusChanged().connect([](const NavigationStatusPtr& status) {
        // A count of 1 means that the first material is done and the second is about to be read,
        // so the exception leaves exactly one finished material.
        if (status->state == ControlStatus::Progress && status->current == 1)
            throw std::runtime_error("damaged material");
    });
    const auto events = open(test::browserFixtures / "catalog3.lumf");
    // The error does not discard what was read: m1 is still delivered, there is no "Progress 2/3",
    // and the listing closes with "Finished" as usual.
    EXPECT_EQ(events,
        (std::vector<std::string> {
            "Started", "Progress 0/3", "Progress 1/3", "error", "loaded 1 false", "Finished" }));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0]->allowAbort);
    ASSERT_EQ(delivered.size(), 1u);
    ASSERT_EQ(delivered[0]->size(), 1u);
    EXPECT_EQ((*delivered[0])[0]->getName(), L"m1");
}

TEST_F(NavigationFixture, aFormatNoLongerSupportedGivesCodeTwoAndNoDelivery)
{
    const auto events = open(test::browserFixtures / "v05.lumf");
    // Here the failure comes before the first progress report, so there is no list, not even an
    // empty one.
    EXPECT_EQ(events, (std::vector<std::string> { "Started", "error", "Finished" }));
    ASSERT_EQ(errors.size(), 1u);
    // The message carries the original exception as an exception pointer. Rethrowing it is the way
    // to get at its type and code.
    try {
        std::rethrow_exception(errors[0]->error);
    } catch (const Basics::Exceptions::LumfException& error) {
        EXPECT_EQ(error.code(), Basics::Exceptions::FormatNotSupported);
    } catch (...) {
        ADD_FAILURE() << "not a LumfException";
    }
}

TEST_F(NavigationFixture, cancelOnAnIdleControlEmitsOneCanceled)
{
    // No request was posted before, yet the control must answer, and with nothing but this one
    // status.
    control->cancel();
    EXPECT_EQ(recorder.waitFor("Canceled"), std::vector<std::string> { "Canceled" });
}

// With a period of zero each material is delivered as soon as its step is done.
struct EveryMaterialAlone : NavigationFixture {
    EveryMaterialAlone()
        : NavigationFixture(0.0)
    {
    }
};

TEST_F(EveryMaterialAlone, laterBatchesAreContinued)
{
    const auto events = open(test::browserFixtures / "catalog3.lumf");
    // The flag is false for the first batch and true for the later ones, which tells a receiver
    // whether to start a new list or add to the current one.
    EXPECT_EQ(events,
        (std::vector<std::string> { "Started", "Progress 0/3", "loaded 1 false", "Progress 1/3",
            "loaded 1 true", "Progress 2/3", "loaded 1 true", "Finished" }));
}

// Holds the controller inside a slot for longer than the control's destructor waits, so that the
// destructor returns while the controller is still at work.
TEST(NavigationControlLifetime, destroyedWhileItsControllerIsBusyEndsCleanly)
{
    auto control = std::make_unique<NavigationControl>(1e9);
    std::mutex mutex;
    std::condition_variable progressed;
    bool inSlot = false;
    // Written on the controller's thread and read in the loop at the end of the test, hence
    // atomic.
    std::atomic<bool> finished { false };
    control->navigationStatusChanged().connect([&](const NavigationStatusPtr& status) {
        // Only the first progress report blocks; later ones return at once, so the abandoned
        // controller can run on to its end.
        if (status->state != ControlStatus::Progress || status->current != 0)
            return;
        {
            // Setting the flag under the mutex keeps the waiting test from missing the change
            // between its check and its sleep.
            std::lock_guard lock(mutex);
            inSlot = true;
        }
        progressed.notify_all();
        std::this_thread::sleep_for(6s); // beyond the 5 s the control thread waits
        finished = true;
    });
    control->navigate(std::make_shared<NavigationRequest>(NavigationRequest::OpenContainer,
        test::catalogOf(test::browserFixtures / "catalog3.lumf"), nullptr));
    {
        std::unique_lock lock(mutex);
        // The control may be destroyed only once the slot is known to be running; otherwise the
        // controller might not be busy yet.
        ASSERT_TRUE(progressed.wait_for(lock, 20s, [&] { return inSlot; }));
    }
    // The slot sleeps 6 s and the reset waits 5 s, so about one second of the slot is left when
    // the reset returns.
    control.reset(); // gives up on the controller after 5 s
    // The abandoned controller goes on with the control's signals.
    while (!finished)
        std::this_thread::sleep_for(50ms);
    // The flag is set just before the slot returns. This pause gives the controller time for its
    // remaining steps before the locals that the slot captures by reference go out of scope.
    std::this_thread::sleep_for(500ms);
}

} // namespace
} // namespace Libraries::Materials::Control
