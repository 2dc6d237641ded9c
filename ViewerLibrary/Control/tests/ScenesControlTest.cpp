/*
 * Checks the scene control through its signals: the order of queued jobs, stopping while a
 * receiver blocks, the contents of request records and the type names known to Qt. The job tests
 * attach a recorder before the first request and compare the recorded events as text. The stop
 * test also connects receivers of its own, which hold the control thread still and count calls
 * that come too late.
 */
#include "ScenesControlRecorder.h"
#include "TestPictures.h"

#include <TestTools.h>

#include <QMetaType>

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <set>

namespace {

using namespace viewer_control_test;

TEST(ScenesControl, JobsRunInRequestOrderAndAFailureStopsNothing)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const auto map = folder / "map.exr";
    writePicture(map, uniformTexture({ 1.0f, 2.0f, 3.0f }));
    const auto shot = folder / "shot.exr";

    ScenesControl control;
    ScenesControlRecorder recorder(control);
    // The failing request goes first, so the two jobs after it show that the queue carries on.
    control.loadEnvironmentMap("/nonexistent/env.hdr");
    control.loadEnvironmentMap(map.string());
    control.saveScreenshot(
        std::make_shared<MIRAVEL::utils::Texture<float>>(uniformTexture({ 0.5f, 0.5f, 0.5f })),
        shot.string());
    const std::vector<Event> events = recorder.drain(control);

    // The texts read kind, state, path: 2 is the environment map job and 7 the screenshot, state 0
    // a start and 2 an end. The end carries an empty path, and a failed job reports its error only
    // after it.
    EXPECT_EQ(describe(events),
        (std::vector<std::string> {
            "loadStatusChanged(2, 0, \"/nonexistent/env.hdr\")",
            "loadStatusChanged(2, 2, \"\")",
            "errorOccurred",
            "loadStatusChanged(2, 0, \"" + map.string() + "\")",
            "environmentMapLoaded",
            "loadStatusChanged(2, 2, \"\")",
            "saveStatusChanged(7, 0, \"" + shot.string() + "\")",
            "saveStatusChanged(7, 2, \"\")",
        }));
    std::set<std::thread::id> threads;
    for (const Event& event : events)
        threads.insert(event.thread);
    EXPECT_EQ(threads.size(), 1u) << "one control thread";
    // The one thread found must not be the test's own, so the jobs did not run inside the calls.
    EXPECT_EQ(threads.count(std::this_thread::get_id()), 0u);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

TEST(ScenesControl, StopWhileAReceiverBlocksGivesUpAndTheLateControllerReachesNothing)
{
    // A picture that loads, so the late controller emits on every signal it
    // has, environmentMapLoaded included.
    const MIRAVEL::utils::test::ScratchFolder folder;
    const auto map = folder / "map.exr";
    writePicture(map, uniformTexture({ 1.0f, 2.0f, 3.0f }));
    std::promise<void> release;
    // A shared future because the receiver captures it by value and must stay copyable.
    const std::shared_future<void> released = release.get_future().share();
    std::promise<void> blocked;
    // Atomic because the test thread writes it while receivers read it on the control thread. Both
    // atomics stand outside the block below, as receivers refer to them after the facade is gone.
    std::atomic<bool> stopped { false };
    std::atomic<int> callsAfterStop { 0 };
    // Lives only in the blocking receiver: gone once the signals are.
    auto token = std::make_shared<int>(0);
    const std::weak_ptr<int> signalsAlive = token;
    {
        ScenesControl control;
        ScenesControlRecorder recorder(control);
        // Held by pointer because the receiver's call operator is const and could not change a
        // captured bool.
        auto first = std::make_shared<bool>(true);
        // Connected after the recorder, and receivers are called in the order of connection, so
        // the start event is on record before this one blocks.
        control.loadStatusChanged().connect(
            [token, released, first, &blocked, &stopped, &callsAfterStop](auto) {
                if (stopped)
                    ++callsAfterStop;
                if (*first) {
                    *first = false;
                    blocked.set_value();
                    released.wait(); // the GUI thread that would answer is in stop
                }
            });
        // Leaves the receiver's copy as the only owner, so the weak pointer expires when the
        // signal destroys that receiver.
        token.reset();
        const auto count = [&stopped, &callsAfterStop](auto&&...) {
            if (stopped)
                ++callsAfterStop;
        };
        control.errorOccurred().connect(count);
        control.environmentMapLoaded().connect(count);
        control.environmentObjectsLoaded().connect(count);
        control.objectQuestionOccurred().connect(count);
        control.loadEnvironmentMap(map.string());
        control.loadEnvironmentMap("/nonexistent/queued.hdr");
        // Without this wait, stop could come before the controller is inside the receiver, and the
        // blocked case would not be tested.
        blocked.get_future().wait();
        // Set before stop, so a call beginning during stop counts as well. The blocked call passed
        // its check earlier and does not.
        stopped = true;
        control.stop(); // returns after giving up on the blocked controller
        // One start and nothing else: the first job has not moved on and the queued one never
        // began.
        EXPECT_EQ(describe(recorder.events()),
            (std::vector<std::string> { "loadStatusChanged(2, 0, \"" + map.string() + "\")" }));
    } // the facade goes while its controller still waits
    release.set_value();
    // The controller now delivers the picture and reports its end into
    // signals without receivers, then the worker drops it and with it the
    // signals.
    for (int i = 0; i < 6000 && !signalsAlive.expired(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The loop polls for up to 6000 times 10 ms, one minute. Only once the receivers are gone is
    // the count below final.
    EXPECT_TRUE(signalsAlive.expired());
    EXPECT_EQ(callsAfterStop.load(), 0);
}

TEST(ScenesControl, RequestsKeepTheirListAndClearTheRest)
{
    const auto files = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    const auto descriptors
        = std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>();
    const Data::SceneRequest ofFiles(Data::SceneRequest::ObjectFiles, files);
    const Data::SceneRequest ofDescriptors(Data::SceneRequest::Materials, descriptors);
    EXPECT_EQ(ofFiles.kind, 4);
    // Compares the pointers, so the request must share the caller's list and not copy it.
    EXPECT_EQ(ofFiles.files, files);
    EXPECT_EQ(ofFiles.descriptors, nullptr);
    EXPECT_EQ(ofDescriptors.kind, 5);
    EXPECT_EQ(ofDescriptors.files, nullptr);
    EXPECT_EQ(ofDescriptors.descriptors, descriptors);
    for (const Data::SceneRequest* request : { &ofFiles, &ofDescriptors }) {
        EXPECT_FALSE(request->targetIndex.has_value());
        EXPECT_EQ(request->targetObject, nullptr);
        EXPECT_FALSE(request->assignToObject);
        EXPECT_FALSE(request->skipThumbnails);
    }
}

TEST(ScenesControl, RecordTypesAreKnownToQtByTheirNames)
{
    // Nothing else here registers the types, so they must be known once a facade has been
    // constructed.
    const ScenesControl control;
    for (const char* name : { "Libraries::ViewerLibrary::Control::Data::SceneStatusPtr",
             "Libraries::ViewerLibrary::Control::Data::SceneRequestPtr",
             "Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr",
             "Libraries::Materials::Descriptor::MaterialDescriptorListPtr" }) {
        // The lookup goes by text, so the fully qualified spelling matters; an unregistered name
        // gives UnknownType.
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
    }
}

} // namespace
