/*
 * Loads environment maps through ScenesControl and checks both the delivered record and the order
 * of the events around it. A ScenesControlRecorder is attached before each load call, the test
 * waits until the events it needs have come, and then it inspects a copy of them. One test asks
 * for a path that does not exist; the other writes small pictures and compares what comes back, or
 * the exception, with a table.
 */
#include "ScenesControlRecorder.h"
#include "TestPictures.h"

#include <Libraries/Basics/Exceptions/FilesystemException.h>

#include <TestTools.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/utils/TextureFiles.h>

#include <gtest/gtest.h>

namespace {

using namespace viewer_control_test;
using Libraries::Basics::Exceptions::FileFormatException;
using Libraries::Basics::Exceptions::FilesystemException;

TEST(EnvironmentMap, MissingFileIsNotFoundBeforeAnyReading)
{
    ScenesControl control;
    ScenesControlRecorder recorder(control);
    control.loadEnvironmentMap("/nonexistent/env.hdr");
    // The error is the last of the three events, so waiting for the finished status instead could
    // take the copy too early. The list is checked for emptiness first because back() on an empty
    // vector is undefined.
    ASSERT_TRUE(recorder.waitUntil([](const std::vector<Event>& events) {
        return !events.empty() && events.back().signal == "errorOccurred";
    }));
    const std::vector<Event> events = recorder.events();
    EXPECT_EQ(describe(events),
        (std::vector<std::string> { "loadStatusChanged(2, 0, \"/nonexistent/env.hdr\")",
            "loadStatusChanged(2, 2, \"\")", "errorOccurred" }));
    const auto& message = *events.back().error;
    EXPECT_FALSE(message.allowAbort);
    EXPECT_FALSE(message.allowDoNotShowAgain);
    EXPECT_NE(message.source, nullptr) << "the failed controller";
    try {
        // The message carries the failure as an exception_ptr, so only rethrowing it reveals the
        // type, code and path. The catch-all turns another type into a plain test failure.
        std::rethrow_exception(message.error);
    } catch (const FilesystemException& error) {
        EXPECT_EQ(error.code(), Libraries::Basics::Exceptions::FileNotFound);
        EXPECT_EQ(error.path(), L"/nonexistent/env.hdr");
    } catch (...) {
        ADD_FAILURE() << "not a FilesystemException";
    }
}

/// Pictures of every channel count the loader meets, written by two
/// independent writers (the foundation's OpenEXR writer, FreeImage for
/// Radiance), and what the loaded record must hold.
TEST(EnvironmentMap, PicturesArriveAsFloatPicturesOfThreeOrFourChannels)
{
    struct Case {
        const char* file;
        std::vector<float> written;
        std::vector<float> expected; // empty: FileFormatException
    };
    // Missing channels are filled by repeating the last one: { 0.5, 2 } arrives as { 0.5, 2, 2 },
    // and a single 0.25 arrives three times. Four channels stay four, five are refused, and the
    // PNG is refused although it has three channels like rgb.exr.
    const Case cases[] = {
        { "grey.exr", { 0.25f }, { 0.25f, 0.25f, 0.25f } },
        { "two.exr", { 0.5f, 2.0f }, { 0.5f, 2.0f, 2.0f } },
        { "rgb.exr", { 0.5f, 2.0f, 8.0f }, { 0.5f, 2.0f, 8.0f } },
        { "rgba.exr", { 0.5f, 2.0f, 8.0f, 1.0f }, { 0.5f, 2.0f, 8.0f, 1.0f } },
        { "UPPER.EXR", { 0.5f, 2.0f, 8.0f }, { 0.5f, 2.0f, 8.0f } },
        { "five.exr", { 1.0f, 2.0f, 3.0f, 4.0f, 5.0f }, {} },
        { "radiance.hdr", { 0.5f, 2.0f, 8.0f }, { 0.5f, 2.0f, 8.0f } },
        { "plain.png", { 0.0f, 1.0f, 1.0f }, {} },
    };
    const MIRAVEL::utils::test::ScratchFolder folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto path = folder / c.file;
        const auto texture = uniformTexture(c.written);
        // The comparison is case-sensitive and matches radiance.hdr alone; the other names,
        // UPPER.EXR and plain.png included, go through writePicture.
        if (path.extension() == ".hdr")
            ASSERT_TRUE(MIRAVEL::utils::saveFloatTextureWithFreeImage(path, texture));
        else
            writePicture(path, texture);

        ScenesControl control;
        ScenesControlRecorder recorder(control);
        control.loadEnvironmentMap(path.string());
        // A failure arrives after the finished status, a picture before it.
        ASSERT_TRUE(recorder.waitUntil([](const std::vector<Event>& events) {
            // The flag is set by the picture event and makes the next finished status the end of
            // the wait. On a failure that status arrives while the flag is still false, so the
            // scan goes on until the error is there.
            bool loaded = false;
            for (const Event& event : events) {
                loaded = loaded || event.signal == "environmentMapLoaded";
                if (event.signal == "errorOccurred"
                    || (loaded && event.status && event.status->state == 2))
                    return true;
            }
            return false;
        }));
        const std::vector<Event> events = recorder.events();
        const Event* loaded = nullptr;
        const Event* failed = nullptr;
        for (const Event& event : events) {
            // Both pointers refer into `events`, which must stay unchanged while they are used.
            loaded = event.signal == "environmentMapLoaded" ? &event : loaded;
            failed = event.signal == "errorOccurred" ? &event : failed;
        }
        if (c.expected.empty()) {
            ASSERT_NE(failed, nullptr);
            EXPECT_EQ(loaded, nullptr);
            EXPECT_THROW(std::rethrow_exception(failed->error->error), FileFormatException);
            continue;
        }
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(failed, nullptr);
        EXPECT_EQ(loaded->path, path.string());
        const auto& picture = loaded->environmentMap->floatImage;
        EXPECT_EQ(loaded->environmentMap->halfImage.getElementCount(), 0u);
        EXPECT_EQ(loaded->environmentMap->byteImage.getElementCount(), 0u);
        ASSERT_EQ(picture.getChannels(), c.expected.size());
        ASSERT_EQ(picture.getWidth(), 4u);
        // The tolerance is relative, one percent of the expected value: 8.0 may be off by 0.08 and
        // 0.25 by 0.0025. An expected value of zero would leave no tolerance at all.
        for (std::size_t channel = 0; channel < c.expected.size(); ++channel)
            EXPECT_NEAR(picture(3, 1, 0, channel), c.expected[channel],
                1e-2f * c.expected[channel]) // Radiance keeps 8-bit mantissas
                << "channel " << channel;
        EXPECT_EQ(describe(events.front()), "loadStatusChanged(2, 0, \"" + path.string() + "\")");
        EXPECT_EQ(describe(events.back()), "loadStatusChanged(2, 2, \"\")");
    }
}

} // namespace
