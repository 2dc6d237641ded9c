#include "MaterialTestSupport.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <miravel/utils/FileChange.h>

#include <hdf5.h>

#include "SharedFolder.h"
#include "StartGate.h"
#include "TestTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>
#include <thread>

using lumf::LumfFile;
using MIRAVEL::utils::FileChange;
using MIRAVEL::utils::test::exitCodeOf;
using MIRAVEL::utils::test::PrivateAndSharedFolders;
using MIRAVEL::utils::test::ScratchFolder;
using MIRAVEL::utils::test::StartGate;

namespace {

/// A material file with one material, "kept".
void makeMaterialFile(const std::filesystem::path& path)
{
    LumfFile file(path.string(), true, false, false);
    ASSERT_TRUE(file.isOpen());
    ASSERT_NE(lumf::test::addMaterial(file, "kept"), nullptr);
    ASSERT_TRUE(file.close());
}

/// Adds the material `name` to the file at `path`: 0 when the close
/// succeeded, 1 when the file did not open, 2 when the close failed.
int addMaterial(const std::filesystem::path& path, const std::string& name)
{
    LumfFile file(path.string(), false, false, false);
    if (!file.isOpen())
        return 1;
    const bool added = lumf::test::addMaterial(file, name) != nullptr;
    return file.close() && added ? 0 : 2;
}

/// Another program that has the file open for writing through HDF5
/// (hold_file_open.py): it adds `attributes` root attributes "written<n>",
/// flushing and pausing `pause` after each, and closes the file once it has
/// written them all and is let go.
class Hdf5ProgramHoldingTheFile {
public:
    Hdf5ProgramHoldingTheFile(const std::filesystem::path& path, int attributes, double pause)
    {
        int input[2];
        int output[2];
        if (::pipe2(input, O_CLOEXEC) != 0 || ::pipe2(output, O_CLOEXEC) != 0)
            return;
        m_child = ::fork();
        if (m_child == 0) {
            ::dup2(input[0], 0);
            ::dup2(output[1], 1);
            const std::string script
                = std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/hold_file_open.py";
            ::execl(LUMF_PYTHON, LUMF_PYTHON, script.c_str(), path.c_str(),
                std::to_string(attributes).c_str(), std::to_string(pause).c_str(), nullptr);
            ::_exit(127);
        }
        ::close(input[0]);
        ::close(output[1]);
        m_input = input[1];
        std::string said;
        char letter = 0;
        while (said.size() < 5 && ::read(output[0], &letter, 1) == 1)
            said += letter;
        ::close(output[0]);
        m_holds = said == "held\n";
    }
    ~Hdf5ProgramHoldingTheFile() { finish(); }
    Hdf5ProgramHoldingTheFile(const Hdf5ProgramHoldingTheFile&) = delete;
    Hdf5ProgramHoldingTheFile& operator=(const Hdf5ProgramHoldingTheFile&) = delete;

    /// Whether it has the file open.
    bool holds() const { return m_holds; }
    /// Lets it close the file once its attributes are written.
    void letGo()
    {
        if (m_input >= 0)
            ::close(m_input);
        m_input = -1;
    }
    /// Lets it go and waits for its end: 0 when it closed the file without
    /// an error.
    int finish()
    {
        letGo();
        return m_child > 0 ? exitCodeOf(std::exchange(m_child, -1)) : -1;
    }

private:
    pid_t m_child = -1;
    int m_input = -1;
    bool m_holds = false;
};

/// The names of the attributes "written<n>" that the root of the file at
/// `path` lacks, of the first `count`.
std::string missingAttributes(const std::filesystem::path& path, int count)
{
    LumfFile file(path.string(), false, true, false);
    if (!file.isOpen())
        return "the file does not open: " + lumf::getLastFailure();
    std::string missing;
    for (int index = 0; index < count; ++index) {
        const std::string name = "written" + std::to_string(index);
        if (H5Aexists(file.getRootNode()->getGroupId(), name.c_str()) <= 0)
            missing += name + " ";
    }
    return missing;
}

} // namespace

// A material added while another program writes the file through HDF5
// waits for it to close the file and adds to what it wrote (or, past the
// wait, is refused with the reason), whether the file is replaced by a copy
// (one link) or changed in place (two): the other program's writes are all
// kept, and so is the material once its save reports success.
TEST(LumfFileWriters, AnAddWhileAnHdf5ProgramWritesTheFileKeepsItsWrites)
{
    constexpr int attributes = 20;
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "two hard links" : "one link");
        ScratchFolder scratch;
        const auto path = scratch / "m.lumf";
        makeMaterialFile(path);
        if (secondLink)
            std::filesystem::create_hard_link(path, scratch / "other.lumf");
        Hdf5ProgramHoldingTheFile other(path, attributes, 0.03);
        ASSERT_TRUE(other.holds());
        other.letGo();
        const int added = addMaterial(path, "added");
        const std::string reason = lumf::getLastFailure();
        EXPECT_EQ(other.finish(), 0);
        // On a slow machine the other program may outlast the wait.
        if (added != 0) {
            EXPECT_NE(
                reason.find("another program has the file open for writing"), std::string::npos)
                << reason;
        }
        EXPECT_EQ(missingAttributes(path, attributes), "");
        LumfFile again(path.string(), false, true, false);
        ASSERT_TRUE(again.isOpen());
        EXPECT_NE(again.getMaterial("kept"), nullptr);
        EXPECT_EQ(again.getMaterial("added") != nullptr, added == 0);
    }
}

// While another program keeps the file open for writing through HDF5, an
// opening that would change the file in place, or read it, waits a moment
// and then fails with that reason, the file left to the other program.
TEST(LumfFileWriters, AnOpeningWhileAnHdf5ProgramHoldsTheFileSaysSo)
{
    for (const bool readOnly : { false, true }) {
        SCOPED_TRACE(readOnly ? "reading" : "changing in place");
        ScratchFolder scratch;
        const auto path = scratch / "m.lumf";
        makeMaterialFile(path);
        std::filesystem::create_hard_link(path, scratch / "other.lumf");
        Hdf5ProgramHoldingTheFile other(path, 1, 0);
        ASSERT_TRUE(other.holds());
        {
            LumfFile file(path.string(), false, readOnly, false);
            EXPECT_FALSE(file.isOpen());
            EXPECT_EQ(lumf::getLastFailure(),
                "File could not be opened: Cannot " + std::string(readOnly ? "read " : "change ")
                    + path.string()
                    + ": another program has the file open for writing (object "
                      "\"/\" in file \""
                    + path.string() + "\")");
        }
        EXPECT_EQ(other.finish(), 0);
        EXPECT_EQ(missingAttributes(path, 1), "");
    }
}

namespace {

constexpr char lockedChangeFilter[] = "LumfFileWriters.DISABLED_ChangeUnderHdf5sOwnLock";

/// Adds a material to the file at `path` in a new run of this test program
/// with HDF5_USE_FILE_LOCKING set to `locking`, which HDF5 reads once, when
/// it starts; the run's getLastFailure() after the add, or what went wrong.
std::string failureOfChangeUnderHdf5sOwnLock(
    const std::filesystem::path& path, const char* locking, const std::filesystem::path& report)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::setenv("HDF5_USE_FILE_LOCKING", locking, 1);
        ::setenv("LUMF_LOCKED_FILE", path.c_str(), 1);
        ::setenv("LUMF_LOCKED_REPORT", report.c_str(), 1);
        // The run of one test must not be cut to a shard of ctest's.
        ::unsetenv("GTEST_TOTAL_SHARDS");
        ::unsetenv("GTEST_SHARD_INDEX");
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        const std::string filter = std::string("--gtest_filter=") + lockedChangeFilter;
        ::execl("/proc/self/exe", "miravel-lumf-tests", "--gtest_also_run_disabled_tests",
            filter.c_str(), nullptr);
        ::_exit(127);
    }
    if (exitCodeOf(child) != 0)
        return "the run of " + std::string(lockedChangeFilter) + " failed";
    return lumf::test::fileBytes(report);
}

} // namespace

// The other half of the test below, in a run of its own: the material
// "added" added to the file LUMF_LOCKED_FILE names, the failure written to
// the file LUMF_LOCKED_REPORT names.
TEST(LumfFileWriters, DISABLED_ChangeUnderHdf5sOwnLock)
{
    const char* path = std::getenv("LUMF_LOCKED_FILE");
    const char* report = std::getenv("LUMF_LOCKED_REPORT");
    ASSERT_TRUE(path && report);
    const int added = addMaterial(path, "added");
    MIRAVEL::utils::test::writeFileBytes(
        report, std::to_string(added) + " " + lumf::getLastFailure());
}

// HDF5 told to take its own lock (HDF5_USE_FILE_LOCKING) takes it on a
// descriptor of its own, which meets the lock the change holds on the file:
// a change in place is then refused, with HDF5's reason, the file untouched.
TEST(LumfFileWriters, AChangeInPlaceThatHdf5sOwnLockRefusesSaysWhy)
{
    for (const char* locking : { "TRUE", "BEST_EFFORT" }) {
        SCOPED_TRACE(locking);
        ScratchFolder scratch;
        const auto path = scratch / "m.lumf";
        makeMaterialFile(path);
        std::filesystem::create_hard_link(path, scratch / "other.lumf");
        const std::string before = lumf::test::fileBytes(path);
        EXPECT_EQ(failureOfChangeUnderHdf5sOwnLock(path, locking, scratch / "report.txt"),
            "1 File could not be opened: unable to lock file: Resource temporarily unavailable "
            "(object \"/\" in file \""
                + path.string() + "\")");
        EXPECT_TRUE(lumf::test::fileBytes(path) == before);
    }
}

// A reading of the file while it is changed in place waits for the change
// to end, and reads its result.
TEST(LumfFileWriters, AReadingWaitsForAChangeInPlace)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    const auto changed = scratch / "changed.lumf";
    makeMaterialFile(path);
    std::filesystem::create_hard_link(path, scratch / "other.lumf");
    makeMaterialFile(changed);
    ASSERT_EQ(addMaterial(changed, "added"), 0);
    std::promise<void> started;
    std::thread writer([&] {
        FileChange change(path, FileChange::Start::empty);
        started.set_value();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        MIRAVEL::utils::test::writeFileBytes(change.path(), lumf::test::fileBytes(changed));
        EXPECT_TRUE(change.commit()) << change.failure();
    });
    started.get_future().wait();
    {
        LumfFile file(path.string(), false, true, false);
        EXPECT_TRUE(file.isOpen()) << lumf::getLastFailure();
        EXPECT_TRUE(file.isOpen() && file.getMaterial("added") != nullptr);
    }
    writer.join();
}

// Two programs that add a material each to one file at once: the second
// waits for the first and adds to its result, through a copy (one link) as
// well as in place (two), so every material reported saved is in the file.
TEST(LumfFileWriters, TwoProgramsAddingMaterialsAtOnceKeepBoth)
{
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "two hard links" : "one link");
        for (int round = 0; round < 5; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            ScratchFolder scratch;
            const auto path = scratch / "m.lumf";
            makeMaterialFile(path);
            if (secondLink)
                std::filesystem::create_hard_link(path, scratch / "other.lumf");
            StartGate gate;
            const pid_t first = gate.start([&] { return addMaterial(path, "first"); });
            const pid_t second = gate.start([&] { return addMaterial(path, "second"); });
            gate.open();
            const int firstEnd = exitCodeOf(first);
            const int secondEnd = exitCodeOf(second);
            EXPECT_EQ(firstEnd, 0);
            EXPECT_EQ(secondEnd, 0);
            LumfFile again(path.string(), false, true, false);
            ASSERT_TRUE(again.isOpen());
            EXPECT_NE(again.getMaterial("kept"), nullptr);
            EXPECT_EQ(again.getMaterial("first") != nullptr, firstEnd == 0);
            EXPECT_EQ(again.getMaterial("second") != nullptr, secondEnd == 0);
        }
    }
}

// While another program changes the file, a writable opening waits a moment
// and then fails, says so, and leaves the file as it was.
TEST(LumfFileWriters, AnOpeningWhileAnotherProgramChangesTheFileSaysSo)
{
    ScratchFolder scratch;
    const auto path = scratch / "m.lumf";
    makeMaterialFile(path);
    std::filesystem::create_hard_link(path, scratch / "other.lumf");
    const std::string before = lumf::test::fileBytes(path);
    FileChange other(path, FileChange::Start::oldContent);
    {
        LumfFile file(path.string(), false, false, false);
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(lumf::getLastFailure().find(
                      "Cannot change " + path.string() + ": another program is changing the file"),
            std::string::npos)
            << lumf::getLastFailure();
    }
    EXPECT_EQ(lumf::test::fileBytes(path), before);
}

// A link that another user put in a folder that everyone may write does not
// lead root's change to root's private file.
TEST(LumfFileWriters, AnotherUsersLinkInASharedFolderDoesNotLeadToAPrivateFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user is planted as root";
    ScratchFolder scratch;
    const PrivateAndSharedFolders folders(scratch.path(), 0);
    const auto secret = folders.privateFolder / "m.lumf";
    makeMaterialFile(secret);
    ASSERT_EQ(::chmod(secret.c_str(), 0600), 0);
    const std::string before = lumf::test::fileBytes(secret);
    const auto link = folders.shared / "m.lumf";
    std::filesystem::create_symlink(secret, link);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    {
        LumfFile file(link.string(), false, false, false);
        EXPECT_FALSE(file.isOpen());
        EXPECT_NE(lumf::getLastFailure().find("not followed"), std::string::npos)
            << lumf::getLastFailure();
    }
    EXPECT_EQ(lumf::test::fileBytes(secret), before);
    EXPECT_TRUE(std::filesystem::is_symlink(link));
}
