#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>
#include <ov/imageio/ImageWriterBPR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>
#include <ov/imageio/ImageWriterStb.h>

#include "TestBytes.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <mutex>
#include <random>
#include <set>
#include <utility>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

std::mutex syncedMutex;
std::set<std::pair<dev_t, ino_t>> syncedFiles;

} // namespace

// Records what the process syncs, so the tests can see that a write makes
// its data and its rename durable before it reports success.
extern "C" int fsync(int fd)
{
    struct stat status { };
    if (::fstat(fd, &status) == 0) {
        const std::lock_guard lock(syncedMutex);
        syncedFiles.emplace(status.st_dev, status.st_ino);
    }
    return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace ov {
namespace {

using test::Bytes;

/// Makes every file write of this process fail beyond `bytes` bytes (with
/// EFBIG instead of a signal), for as long as the object lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        m_previousHandler = std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_previous);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previousHandler);
    }

private:
    rlimit m_previous {};
    void (*m_previousHandler)(int) = nullptr;
};

/// The outcome of one write: "true", "false" or "threw".
using Write = std::function<bool(const ImageBase&, const std::filesystem::path&)>;

std::string outcome(const Write& write, const ImageBase& image, const std::filesystem::path& path)
{
    try {
        return write(image, path) ? "true" : "false";
    } catch (const std::exception&) {
        return "threw";
    }
}

struct WriterCase {
    const char* name;
    const char* fileName;
    Write write;
    const char* failure; // what a failed write gives
};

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
                return writeImage(i, p, ImageFormat::FromExtension);
            },
            "false" },
    };
}

Image<std::uint16_t> noiseImage()
{
    Image<std::uint16_t> image(64, 64, 1, 3);
    std::mt19937 random(5);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint16_t>(random());
    return image;
}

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
            const FileSizeLimit limit(4096);
            result = outcome(c.write, image, path);
        }
        EXPECT_EQ(result, c.failure) << c.name;
        EXPECT_EQ(test::readFileBytes(path), old) << c.name;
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
        std::filesystem::permissions(path,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write
                | std::filesystem::perms::group_read);
        EXPECT_EQ(outcome(c.write, image, path), "true") << c.name;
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
    std::filesystem::create_symlink("real.bpr", folder / "link.bpr");
    ASSERT_TRUE(ImageWriterBPR().writeImage(noiseImage(), folder / "link.bpr", ImageFormat::Bpr));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / "link.bpr"));
    EXPECT_GT(std::filesystem::file_size(folder / "real.bpr"), 4096u);
}

TEST(WriterSafety, ASuccessfulWriteSyncsTheFileAndItsFolder)
{
    const Image<std::uint16_t> image = noiseImage();
    for (const WriterCase& c : writerCases()) {
        test::TemporaryFolder folder;
        {
            const std::lock_guard lock(syncedMutex);
            syncedFiles.clear();
        }
        const auto path = folder / c.fileName;
        ASSERT_EQ(outcome(c.write, image, path), "true") << c.name;
        struct stat file { };
        struct stat parent { };
        ASSERT_EQ(::stat(path.c_str(), &file), 0);
        ASSERT_EQ(::stat(folder.path().c_str(), &parent), 0);
        const std::lock_guard lock(syncedMutex);
        EXPECT_EQ(syncedFiles.count({ file.st_dev, file.st_ino }), 1u) << c.name;
        EXPECT_EQ(syncedFiles.count({ parent.st_dev, parent.st_ino }), 1u) << c.name;
    }
}

/// A 1 MiB file system of its own, to fill or make read-only. Needs root
/// (and the right to mount): skipped otherwise.
class SmallFileSystem : public testing::Test {
protected:
    void SetUp() override
    {
        if (::geteuid() != 0)
            GTEST_SKIP() << "mounting a small file system needs root";
        m_folder = m_scratch / "small";
        std::filesystem::create_directories(m_folder);
        if (::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") != 0)
            GTEST_SKIP() << "cannot mount a tmpfs here";
        m_mounted = true;
    }
    void TearDown() override
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
    }

    /// Fills the file system but for about `bytes`.
    void fillLeaving(std::uintmax_t bytes)
    {
        struct statvfs status { };
        ASSERT_EQ(::statvfs(m_folder.c_str(), &status), 0);
        const std::uintmax_t free = std::uintmax_t { status.f_bavail } * status.f_frsize;
        ASSERT_GT(free, bytes);
        test::writeFileBytes(m_folder / "filler", Bytes(free - bytes, 'x'));
    }

    test::TemporaryFolder m_scratch;
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

TEST_F(SmallFileSystem, AWriteThatRunsOutOfSpaceKeepsTheOldFile)
{
    Image<std::uint16_t> large(256, 256, 1, 3); // 384 KiB of noise
    std::mt19937 random(9);
    for (std::uint64_t i = 0; i < large.getElementCount(); ++i)
        large.getData()[i] = static_cast<std::uint16_t>(random());
    const Bytes old { 'o', 'l', 'd' };
    for (const WriterCase& c : writerCases()) {
        const auto path = m_folder / c.fileName;
        test::writeFileBytes(path, old);
        fillLeaving(64 * 1024);
        EXPECT_EQ(outcome(c.write, large, path), c.failure) << c.name;
        EXPECT_EQ(test::readFileBytes(path), old) << c.name;
        EXPECT_EQ(filesIn(m_folder), 2u) << c.name << ": a temporary file was left";
        std::filesystem::remove(m_folder / "filler");
        std::filesystem::remove(path);
    }
}

TEST_F(SmallFileSystem, AWriteIntoAReadOnlyFolderKeepsTheOldFile)
{
    const Bytes old { 'o', 'l', 'd' };
    for (const WriterCase& c : writerCases())
        test::writeFileBytes(m_folder / c.fileName, old);
    ASSERT_EQ(::mount("tmpfs", m_folder.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr), 0);
    for (const WriterCase& c : writerCases()) {
        EXPECT_EQ(outcome(c.write, noiseImage(), m_folder / c.fileName), c.failure) << c.name;
        EXPECT_EQ(test::readFileBytes(m_folder / c.fileName), old) << c.name;
    }
}

} // namespace
} // namespace ov
