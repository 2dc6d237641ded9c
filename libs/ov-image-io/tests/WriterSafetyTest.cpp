/*
 * Checks what the image writers do to the file system when a write succeeds or fails. The tests
 * run the table from writerCases, each through outcome, which turns a return value or an exception
 * into a text to compare; only the symbolic link test calls one writer directly. Failures are
 * provoked by a file size limit, a missing folder, a full disk and a read-only mount. Where an old
 * file existed, its content must survive a failure, and a successful write must replace it
 * completely.
 */
#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>
#include <ov/imageio/ImageWriterBPR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include "TestBytes.h"

#include <SmallFileSystem.h>
#include <SyncRecorder.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <random>
#include <utility>

#include <sys/resource.h>
#include <unistd.h>

namespace ov {
namespace {

using test::Bytes;

/// Makes every file write of this process fail beyond `bytes` bytes (with
/// EFBIG instead of a signal), for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        // The signal is ignored before the limit is lowered, because the default action of SIGXFSZ
        // ends the process. With it ignored, the write call returns an error.
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        // Only the soft limit changes. The hard limit stays, so the destructor can raise the soft
        // one again without privileges.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        // Undone in reverse order: the limit goes back first, so no write can meet the low limit
        // with the old signal handler in place.
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

/// The outcome of one write: "true", "false" or "threw".
using Write = std::function<bool(const ImageBase&, const std::filesystem::path&)>;

// Lets one comparison cover writers that return false and writers that throw. An exception not
// derived from std::exception passes through and fails the test.
std::string outcome(const Write& write, const ImageBase& image, const std::filesystem::path& path)
{
    try {
        return write(image, path) ? "true" : "false";
    } catch (const std::exception&) {
        return "threw";
    }
}

// One way of writing a file; the extension in fileName matters for the case that derives its
// format from it.
struct WriterCase {
    const char* name;
    const char* fileName;
    Write write;
    const char* failure; // what a failed write gives
};

// Each call builds its own writer, so no writer state carries over from one write to the next.
std::vector<WriterCase> writerCases()
{
    return {
        { "BPR", "a.bpr",
            [](const ImageBase& i, const std::filesystem::path& p) {
                return ImageWriterBPR().writeImage(i, p, ImageFormat::Bpr);
            },
            "threw" },
        { "OpenEXR", "a.exr",
            [](const ImageBase& i, const std::filesystem::path& p) {
                return ImageWriterOpenEXR().writeImage(i, p, ImageFormat::Exr);
            },
            "threw" },
        { "stb PNG", "a.png",
            [](const ImageBase& i, const std::filesystem::path& p) {
                return ImageWriterStb().writeImage(i, p, ImageFormat::Png);
            },
            "false" },
        { "stb BMP", "a.bmp",
            [](const ImageBase& i, const std::filesystem::path& p) {
                return ImageWriterStb().writeImage(i, p, ImageFormat::Bmp);
            },
            "false" },
        { "front end", "a.exr",
            [](const ImageBase& i, const std::filesystem::path& p) {
                // This is the free function writeImage. It gets the same file name as the OpenEXR
                // case, but a failure must come out as false and not as an exception.
                return writeImage(i, p, ImageFormat::FromExtension);
            },
            "false" },
    };
}

// The fixed seed makes each call return the same image. It holds 64 * 64 * 3 = 12288 samples,
// 24576 bytes at 16 bits; even at 8 bits per sample, noise stays well above 4096 bytes.
Image<std::uint16_t> noiseImage()
{
    Image<std::uint16_t> image(64, 64, 1, 3);
    std::mt19937 random(5);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint16_t>(random());
    return image;
}

// Counts the direct entries of the folder, of whatever kind, without going into subfolders.
std::size_t filesIn(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(
        std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()));
}

TEST(WriterSafety, AWriteThatFailsPartWayKeepsTheOldFile)
{
    const Image<std::uint16_t> image = noiseImage(); // encodes to well over the limit
    const Bytes old { 'o', 'l', 'd' };
    for (const WriterCase& c : writerCases()) {
        test::TemporaryFolder folder;
        const auto path = folder / c.fileName;
        test::writeFileBytes(path, old);
        std::string result;
        {
            // The limit applies to the whole process, so the block ends it before the checks,
            // whose output may itself go to a file.
            const FileSizeLimit limit(4096);
            result = outcome(c.write, image, path);
        }
        EXPECT_EQ(result, c.failure) << c.name;
        EXPECT_EQ(test::readFileBytes(path), old) << c.name;
        // The old file must be the only entry.
        EXPECT_EQ(filesIn(folder.path()), 1u) << c.name << ": a temporary file was left";
    }
}

TEST(WriterSafety, ASuccessfulWriteReplacesTheFileAndKeepsItsPermissions)
{
    const Image<std::uint16_t> image = noiseImage();
    for (const WriterCase& c : writerCases()) {
        test::TemporaryFolder folder;
        const auto path = folder / c.fileName;
        test::writeFileBytes(path, { 'o', 'l', 'd' });
        // This is mode 0640. It differs from 0600 and from the 0644 that a new file gets under the
        // common umask 022, so a replacement that did not take over the old mode would show.
        std::filesystem::permissions(path,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                | std::filesystem::perms::group_read);
        EXPECT_EQ(outcome(c.write, image, path), "true") << c.name;
        // The old content had 3 bytes, so this proves the replacement. It also confirms that the
        // encoded image exceeds the limit of 4096 used in the failure test.
        EXPECT_GT(std::filesystem::file_size(path), 4096u) << c.name;
        EXPECT_EQ(std::filesystem::status(path).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                | std::filesystem::perms::group_read)
            << c.name;
        EXPECT_EQ(filesIn(folder.path()), 1u) << c.name;
    }
}

TEST(WriterSafety, AnUncreatableFileIsAFailure)
{
    const Image<std::uint16_t> image = noiseImage();
    for (const WriterCase& c : writerCases()) {
        test::TemporaryFolder folder;
        EXPECT_EQ(outcome(c.write, image, folder / "missing" / c.fileName), c.failure) << c.name;
    }
}

TEST(WriterSafety, WritingThroughASymbolicLinkReplacesItsTarget)
{
    test::TemporaryFolder folder;
    test::writeFileBytes(folder / "real.bpr", { 'o', 'l', 'd' });
    // The target is relative, so it is resolved from the folder that holds the link.
    std::filesystem::create_symlink("real.bpr", folder / "link.bpr");
    ASSERT_TRUE(ImageWriterBPR().writeImage(noiseImage(), folder / "link.bpr", ImageFormat::Bpr));
    // is_symlink looks at the link itself. A writer that renamed its new file over the link would
    // leave a regular file here and the 3 old bytes in the target.
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.bpr"));
    EXPECT_GT(std::filesystem::file_size(folder / "real.bpr"), 4096u);
}

TEST(WriterSafety, ASuccessfulWriteSyncsTheFileAndItsFolder)
{
    const Image<std::uint16_t> image = noiseImage();
    for (const WriterCase& c : writerCases()) {
        test::TemporaryFolder folder;
        // Clears the record first, so that a sync from an earlier case cannot count for this one.
        ov::testing::forgetSyncedFiles();
        const auto path = folder / c.fileName;
        ASSERT_EQ(outcome(c.write, image, path), "true") << c.name;
        EXPECT_TRUE(ov::testing::wasSynced(path)) << c.name;
        // Syncing the file alone covers its content; the folder must be synced too for its new
        // entry to last through a crash.
        EXPECT_TRUE(ov::testing::wasSynced(folder.path())) << c.name;
    }
}

using SmallFileSystem = ov::testing::SmallFileSystemTest;

TEST_F(SmallFileSystem, AWriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    // 256 * 256 * 3 samples of 2 bytes are 393216 bytes. Stored at 8 bits they still take 192 KiB,
    // three times the space left free below.
    Image<std::uint16_t> large(256, 256, 1, 3); // 384 KiB of noise
    std::mt19937 random(9);
    for (std::uint64_t i = 0; i < large.getElementCount(); ++i)
        large.getData()[i] = static_cast<std::uint16_t>(random());
    const Bytes old { 'o', 'l', 'd' };
    for (const WriterCase& c : writerCases()) {
        const auto path = m_disk.folder() / c.fileName;
        test::writeFileBytes(path, old);
        // The disk is filled after the old file is written, so that file already has its space and
        // only the new write runs short.
        ASSERT_TRUE(m_disk.fillLeaving(64 * 1024));
        EXPECT_EQ(outcome(c.write, large, path), c.failure) << c.name;
        EXPECT_EQ(test::readFileBytes(path), old) << c.name;
        // The two entries are the old file and the filler.
        EXPECT_EQ(filesIn(m_disk.folder()), 2u) << c.name << ": a temporary file was left";
        // Both are removed so that the next case starts with free space and the count of two holds
        // again.
        std::filesystem::remove(m_disk.folder() / "filler");
        std::filesystem::remove(path);
    }
}

TEST_F(SmallFileSystem, AWriteIntoAReadOnlyFolderKeepsTheOldFile)
{
    const Bytes old { 'o', 'l', 'd' };
    // All old files must exist before the remount, since nothing can be created afterwards. Two
    // cases share a.exr, which is harmless as both put the same bytes there.
    for (const WriterCase& c : writerCases())
        test::writeFileBytes(m_disk.folder() / c.fileName, old);
    ASSERT_TRUE(m_disk.remountReadOnly());
    for (const WriterCase& c : writerCases()) {
        EXPECT_EQ(outcome(c.write, noiseImage(), m_disk.folder() / c.fileName), c.failure)
            << c.name;
        EXPECT_EQ(test::readFileBytes(m_disk.folder() / c.fileName), old) << c.name;
    }
}

} // namespace
} // namespace ov
