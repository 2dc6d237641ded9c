/*
 * Checks screenshots saved through the scene control, both by the events of the job and by what is
 * left on disk. Each save gets its own control and recorder and returns only when the job's
 * events, errors included, have been drained. The successful cases read the picture back or ask
 * command-line tools about it, where these are installed. The failing cases run from a table that
 * pairs a picture and a target with the expected error.
 */
#include "ScenesControlRecorder.h"
#include "TestPictures.h"

#include <Libraries/Basics/Exceptions/FilesystemException.h>

#include <TestTools.h>

#include <ov/image/Image.h>

#include <ov/image/Half.h>

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

namespace {

using namespace viewer_control_test;
using namespace Libraries::Basics::Exceptions;
namespace fs = std::filesystem;

std::string bytesOf(const fs::path& path)
{
    // Binary mode keeps the bytes as they are. A file that cannot be opened gives an empty string.
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

/// Saves through the facade and returns the job's events.
std::vector<Event> save(std::shared_ptr<const ov::ImageBase> image, const fs::path& path)
{
    ScenesControl control;
    // Attached before the request, so the start of the job cannot be missed.
    ScenesControlRecorder recorder(control);
    control.saveScreenshot(std::move(image), path.string());
    return recorder.drain(control);
}

// Gives the first error reported, or null when the job had none.
std::exception_ptr errorOf(const std::vector<Event>& events)
{
    for (const Event& event : events)
        if (event.signal == "errorOccurred")
            return event.error->error;
    return nullptr;
}

TEST(Screenshot, FloatPictureToOpenExrReadsBackExactly)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path path = folder / "shot.exr";
    const auto events = save(std::make_shared<MIRAVEL::utils::Texture<float>>(
                                 uniformTexture({ 0.5f, 0.5f, 0.5f }, 4, 4)),
        path);
    EXPECT_EQ(describe(events),
        (std::vector<std::string> { "saveStatusChanged(7, 0, \"" + path.string() + "\")",
            "saveStatusChanged(7, 2, \"\")" }));
    const auto read = ov::readImage(path);
    ASSERT_NE(read, nullptr);
    // The writer stores half floats, which hold 0.5 exactly.
    const auto* halves = dynamic_cast<const ov::Image<Imath::half>*>(read.get());
    ASSERT_NE(halves, nullptr);
    ASSERT_EQ(halves->getWidth(), 4u);
    ASSERT_EQ(halves->getHeight(), 4u);
    ASSERT_GE(halves->getChannels(), 3u);
    // Reads the last pixel, (3, 3) of a 4 x 4 picture, which a truncated or smaller result would
    // not hold correctly.
    for (std::size_t c = 0; c < 3; ++c)
        EXPECT_EQ(float((*halves)(3, 3, 0, c)), 0.5f) << "channel " << c;
    // The header check is skipped where the tool is missing, so the test still passes there on the
    // read-back alone.
    if (MIRAVEL::utils::test::haveProgram("exrheader")) {
        const std::string header = MIRAVEL::utils::test::capture(
            "exrheader " + MIRAVEL::utils::test::quoted(path), folder.path());
        EXPECT_NE(header.find("R, 16-bit floating-point"), std::string::npos) << header;
        EXPECT_NE(header.find("piz"), std::string::npos) << header;
    }
}

TEST(Screenshot, EightBitPictureToPngIsAPngOfItsSize)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path path = folder / "shot.png";
    // Width, height, depth and channels. The pixel values are never set, as only format and size
    // are checked.
    auto image = std::make_shared<MIRAVEL::utils::Texture<unsigned char>>(4, 4, 1, 3);
    const auto events = save(image, path);
    EXPECT_EQ(errorOf(events), nullptr);
    ASSERT_TRUE(fs::exists(path));
    if (MIRAVEL::utils::test::haveProgram("identify")) {
        EXPECT_EQ(
            MIRAVEL::utils::test::capture(
                "identify -format '%m %wx%h' " + MIRAVEL::utils::test::quoted(path), folder.path()),
            "PNG 4x4");
    }
}

TEST(Screenshot, FailuresReportFinishedAndLeaveExistingFiles)
{
    struct Case {
        const char* name;
        const char* file;
        std::shared_ptr<const ov::ImageBase> image;
        bool readOnlyFileThere;
        // Also decides which catch branch below accepts the case.
        int code; // FilesystemException code, or -1 for the internal error
    };
    const auto floats
        = std::make_shared<MIRAVEL::utils::Texture<float>>(uniformTexture({ 1, 1, 1 }, 4, 4));
    const auto bytes = std::make_shared<MIRAVEL::utils::Texture<unsigned char>>(4, 4, 1, 3);
    // Half floats are refused as input, although a float picture saved to OpenEXR is stored as
    // half floats.
    const auto halves = std::make_shared<MIRAVEL::utils::Texture<Imath::half>>(4, 4, 1, 3);
    const Case cases[] = {
        { "unknown extension", "shot.xyz", bytes, false, FileNotWritable },
        { "read-only target", "shot.png", bytes, true, FileWriteProtected },
        { "read-only target, float", "shot.exr", floats, true, FileWriteProtected },
        { "half floats", "shot.exr", halves, false, -1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new folder for each case: the read-only shot.exr of the third would otherwise be in
        // the way of the fourth, which expects no file at all.
        const MIRAVEL::utils::test::ScratchFolder folder;
        const fs::path path = folder / c.file;
        const std::string before = "not a picture";
        if (c.readOnlyFileThere) {
            std::ofstream(path) << before;
            // The owner bit is what counts, so this holds for root as well.
            fs::permissions(
                path, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
        }
        const auto events = save(c.image, path);
        // Ends the test here if events are missing, because the next lines index the first two.
        ASSERT_GE(events.size(), 2u);
        EXPECT_EQ(describe(events[0]), "saveStatusChanged(7, 0, \"" + path.string() + "\")");
        // A failed job still reports state 2, the same end as a successful one, so only the error
        // event tells them apart.
        EXPECT_EQ(describe(events[1]), "saveStatusChanged(7, 2, \"\")");
        const std::exception_ptr error = errorOf(events);
        ASSERT_NE(error, nullptr);
        // Rethrowing sorts the error by type. An exception of neither type leaves the test body,
        // and the test framework reports it as a failure.
        try {
            std::rethrow_exception(error);
        } catch (const FilesystemException& failure) {
            EXPECT_EQ(failure.code(), c.code);
            EXPECT_EQ(failure.path(), path.wstring());
        } catch (const InternalException& failure) {
            // Fails if an internal error arrives where a filesystem code such as
            // FileWriteProtected was expected.
            EXPECT_EQ(c.code, -1);
            EXPECT_STREQ(failure.what(), "Internal error: Invalid screenshot format");
        }
        // A protected file must keep its old bytes, and in the other cases no partial file may
        // remain.
        if (c.readOnlyFileThere)
            EXPECT_EQ(bytesOf(path), before);
        else
            EXPECT_FALSE(fs::exists(path));
    }
}

} // namespace
