#include "ChangeInChild.h"
#include "LeftWriteMark.h"
#include "MaterialTestSupport.h"
#include "StoredHeaderBytes.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>

#include <hdf5.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

// A save that dies (a crash, a kill, a power cut) while it has the file open
// for writing leaves HDF5's write mark in a superblock of the newest format
// (version 3), which HDF5 then refuses to open. Files so left open again, and
// the next save clears the mark; a mark another program may still hold is
// refused. A save that changes the file in place leaves its backup as well,
// from which the next opening restores the file: the old content or the new,
// never a mixture.

namespace {

using lumf::LumfFile;
using lumf::test::leaveWriteMark;
using MIRAVEL::utils::test::ScratchFolder;
namespace tools = MIRAVEL::utils::test;

/// The superblock format of a test file: the one this program writes,
/// HDF5's newest, which h5py writes with libver="latest", or its earliest
/// (superblock version 0).
enum class Format { own, newest, earliest };

/// The flags byte of the version-3 superblock at the start of the file at
/// `path`: bit 0 write access, bit 2 single-writer write access; -1 where
/// there is no such superblock.
int superblockFlags(const std::filesystem::path& path)
{
    const std::string bytes = tools::fileBytes(path);
    return bytes.size() > 11 && bytes[8] == 3 ? static_cast<unsigned char>(bytes[11]) : -1;
}

/// The material file `m.lumf` in `folder` with the material "kept", in
/// `format`, and a second hard link when `secondLink`, so that a save
/// changes the file in place rather than replacing it with a copy.
std::filesystem::path makeMaterialFile(
    const std::filesystem::path& folder, Format format, bool secondLink)
{
    const auto path = folder / "m.lumf";
    const auto own = format == Format::own ? path : folder / "own.lumf";
    {
        LumfFile file(own.string(), true, false, false);
        EXPECT_NE(lumf::test::addMaterial(file, "kept"), nullptr);
        EXPECT_TRUE(file.close());
    }
    if (format != Format::own) {
        EXPECT_TRUE(tools::run(tools::quoted(LUMF_PYTHON) + " "
            + tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/copy_to_newest_format.py")
            + " " + tools::quoted(own) + " " + tools::quoted(path)
            + (format == Format::earliest ? " earliest" : "")));
    }
    if (secondLink)
        std::filesystem::create_hard_link(path, folder / "other.lumf");
    return path;
}

/// The names of the materials of the file at `path`, opened read-only or
/// writable, each followed by a space; "not opened: <why>" when it does not
/// open.
std::string materialNames(const std::filesystem::path& path, bool readOnly)
{
    LumfFile file(path.string(), false, readOnly, false);
    if (!file.isOpen())
        return "not opened: " + lumf::getLastFailure();
    std::string names;
    for (std::size_t index = 0; index < file.getNumMaterials(); ++index)
        names += file.getMaterial(index, false)->getName() + " ";
    return names;
}

/// Adds the material `name` to the file at `path`: empty when the save
/// succeeded, its failure otherwise.
std::string saveWithMaterial(const std::filesystem::path& path, const std::string& name)
{
    LumfFile file(path.string(), false, false, false);
    if (!file.isOpen())
        return "not opened: " + lumf::getLastFailure();
    if (!lumf::test::addMaterial(file, name))
        return "not added";
    return file.close() ? "" : "not saved: " + lumf::getLastFailure();
}

/// What h5py lists of the materials of the file at `path` (or its error).
std::string listedByH5py(const std::filesystem::path& path, const ScratchFolder& scratch)
{
    return tools::capture(tools::quoted(LUMF_PYTHON) + " -c "
            + tools::quoted("import h5py, sys; f = h5py.File(sys.argv[1], \"r\"); "
                            "print(sorted(f[\"com.orvane.Materials\"]))")
            + " " + tools::quoted(path) + " 2>&1",
        scratch.path());
}

/// Opens the file at `path` writable in a child process, which makes
/// `change` to it and is then killed (SIGKILL) while it holds the opening,
/// before the close. False when the child did not get that far.
template <typename Change> bool killSaveAfter(const std::filesystem::path& path, Change change)
{
    std::string told;
    const int report = lumf::test::reportOfChild(
        [&](std::string& failure) {
            LumfFile file(path.string(), false, false, false);
            if (!file.isOpen()) {
                failure = lumf::getLastFailure();
                return 1;
            }
            if (!change(file))
                return 2;
            ::kill(::getpid(), SIGKILL);
            return 3;
        },
        &told);
    EXPECT_EQ(report, -1) << told;
    return report == -1;
}

/// killSaveAfter the opening alone, or after adding the material "added"
/// when `addFirst`.
bool killSaveWhileItHoldsTheFile(const std::filesystem::path& path, bool addFirst)
{
    return killSaveAfter(
        path, [&](LumfFile& file) { return !addFirst || lumf::test::addMaterial(file, "added"); });
}

/// The values of the material "large": 8 MiB that deflate cannot shrink.
const std::vector<float>& largeValues()
{
    static const std::vector<float> values = lumf::test::noise(std::size_t(1) << 21);
    return values;
}

/// Adds the material "large" holding the first `count` of largeValues() as
/// "Data".
bool addLargeMaterial(LumfFile& file, std::uint64_t count = largeValues().size())
{
    lumf::LumfMaterialNode* material = lumf::test::addMaterial(file, "large");
    return material
        && material->writeData(
            "Data", largeValues().data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count);
}

/// killSaveAfter adding the material "large": HDF5 has written its data
/// past the file's end of addresses by then, but not yet the superblock
/// that moves that end.
bool killSaveAfterALargeWrite(const std::filesystem::path& path)
{
    return killSaveAfter(path, [](LumfFile& file) { return addLargeMaterial(file); });
}

/// Saves the material "large" of `count` values into the file at `path` in
/// a child process and kills it (SIGKILL) `after` its start, wherever the
/// save then is (never where `after` is negative); the time the child
/// lived. A child that ended before is let be.
std::chrono::microseconds killSaveAtAMoment(
    const std::filesystem::path& path, std::uint64_t count, std::chrono::microseconds after)
{
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        bool saved = false;
        {
            LumfFile file(path.string(), false, false, false);
            saved = file.isOpen() && addLargeMaterial(file, count) && file.close();
        }
        H5close();
        ::_exit(saved ? 0 : 1);
    }
    if (after.count() >= 0) {
        std::this_thread::sleep_for(after);
        ::kill(child, SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
    return std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
}

/// Every byte of the file at `path`, read in one go: files of megabytes
/// are compared here.
std::string wholeFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::string bytes(std::filesystem::file_size(path), '\0');
    in.read(bytes.data(), std::streamsize(bytes.size()));
    return bytes;
}

/// The backups left in `folder`.
std::vector<std::filesystem::path> backupsIn(const std::filesystem::path& folder)
{
    std::vector<std::filesystem::path> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".backup.") != std::string::npos)
            found.push_back(entry.path());
    }
    return found;
}

/// Whether the material "large" of the file at `path`, opened read-only,
/// reads in full as it was saved with `count` values.
bool largeMaterialReadsInFull(const std::filesystem::path& path, std::uint64_t count)
{
    LumfFile file(path.string(), false, true, false);
    const lumf::LumfMaterialNode* material = file.getMaterial("large");
    std::vector<float> read(count);
    return material && material->getDataSize("Data") == count
        && material->readData("Data", read.data(), read.size(), H5T_NATIVE_FLOAT)
        && std::equal(read.begin(), read.end(), largeValues().begin());
}

/// Another program holding the file at `path` open for writing through
/// HDF5 (hold_file_open.py), until the object goes. Its standard output
/// comes through a named pipe: opening that waits for the program to start.
class LiveHdf5Writer {
public:
    LiveHdf5Writer(const std::filesystem::path& path, const ScratchFolder& scratch)
    {
        const auto said = scratch / "said";
        if (::mkfifo(said.c_str(), 0600) != 0)
            return;
        m_program = ::popen(
            (tools::quoted(LUMF_PYTHON) + " "
                + tools::quoted(std::string(LUMF_TEST_FIXTURE_SCRIPTS) + "/hold_file_open.py") + " "
                + tools::quoted(path) + " 0 0 > " + tools::quoted(said))
                .c_str(),
            "w");
        if (!m_program)
            return;
        std::FILE* output = std::fopen(said.c_str(), "r");
        char line[16] {};
        m_holds = output && std::fgets(line, sizeof line, output) && std::string(line) == "held\n";
        if (output)
            std::fclose(output);
    }
    ~LiveHdf5Writer() { finish(); }
    LiveHdf5Writer(const LiveHdf5Writer&) = delete;
    LiveHdf5Writer& operator=(const LiveHdf5Writer&) = delete;

    bool holds() const { return m_holds; }
    /// Lets it close the file and waits for its end: 0 when it closed the
    /// file without an error.
    int finish()
    {
        const int status = m_program ? ::pclose(m_program) : -1;
        m_program = nullptr;
        return status;
    }

private:
    std::FILE* m_program = nullptr;
    bool m_holds = false;
};

} // namespace

// A save killed while it holds the file open for writing, before or after
// it changed something, leaves the file as it was: a save writes a file of
// its own and writes the file only at its end, also where the file is
// changed in place (two hard links). The file opens read-only without a
// byte of it changed, and writable; the next save succeeds, and h5py lists
// what the program lists.
TEST(KilledSave, ASaveKilledWhileItHoldsTheFileLeavesAFileThatOpens)
{
    for (const Format format : { Format::own, Format::newest }) {
        for (const bool addFirst : { false, true }) {
            SCOPED_TRACE(format == Format::newest ? "newest format" : "own format");
            SCOPED_TRACE(addFirst ? "killed after an addition" : "killed after the opening");
            ScratchFolder scratch;
            const auto path = makeMaterialFile(scratch.path(), format, true);
            const std::string before = wholeFile(path);
            ASSERT_TRUE(killSaveWhileItHoldsTheFile(path, addFirst));
            const std::string left = wholeFile(path);
            EXPECT_TRUE(left == before);
            const std::string read = materialNames(path, true);
            EXPECT_EQ(read, "kept ");
            EXPECT_EQ(wholeFile(path), left);
            EXPECT_EQ(materialNames(path, false), read);
            ASSERT_EQ(saveWithMaterial(path, "again"), "");
            const bool added = read == "added kept ";
            EXPECT_EQ(materialNames(path, true), added ? "added again kept " : "again kept ");
            if (format == Format::newest) {
                EXPECT_EQ(superblockFlags(path), 0);
            }
            EXPECT_EQ(listedByH5py(path, scratch),
                added ? "['added', 'again', 'kept']\n" : "['again', 'kept']\n");
        }
    }
}

// A save killed after HDF5 wrote a large change, before it wrote the
// superblock, wrote it into a file of its own: the file itself is as it
// was. The viewer's read-only opening reads the old materials, leaving the
// file as it is; the next save succeeds, and h5py reads what it leaves.
TEST(KilledSave, ASaveKilledAfterALargeWriteLeavesAFileTheReadingOpens)
{
    for (const Format format : { Format::earliest, Format::newest }) {
        SCOPED_TRACE(format == Format::newest ? "newest format" : "earliest format");
        ScratchFolder scratch;
        const auto path = makeMaterialFile(scratch.path(), format, true);
        const std::string before = wholeFile(path);
        ASSERT_TRUE(killSaveAfterALargeWrite(path));
        const std::string left = wholeFile(path);
        EXPECT_TRUE(left == before);
        const std::string read = materialNames(path, true);
        EXPECT_EQ(read, "kept ");
        EXPECT_EQ(wholeFile(path), left);
        ASSERT_EQ(saveWithMaterial(path, "again"), "");
        const bool large = read == "kept large ";
        EXPECT_EQ(materialNames(path, true), large ? "again kept large " : "again kept ");
        EXPECT_EQ(listedByH5py(path, scratch),
            large ? "['again', 'kept', 'large']\n" : "['again', 'kept']\n");
    }
}

namespace {

/// The bytes of the file `m.lumf` that makeMaterialFile makes in `format`,
/// made once.
const std::string& materialFileBytes(Format format)
{
    static std::map<Format, std::string> made;
    const auto found = made.find(format);
    if (found != made.end())
        return found->second;
    ScratchFolder scratch;
    return made[format] = wholeFile(makeMaterialFile(scratch.path(), format, false));
}

/// The file `m.lumf` in `folder` holding `bytes`, with a second hard link,
/// so that a save changes it in place.
std::filesystem::path linkedFileOf(const std::filesystem::path& folder, const std::string& bytes)
{
    const auto path = folder / "m.lumf";
    tools::writeFileBytes(path, bytes);
    std::filesystem::create_hard_link(path, folder / "other.lumf");
    return path;
}

} // namespace

// A save that changes the file in place (two hard links), killed at any
// moment, from its opening to its end, leaves the old or the new content,
// never a mixture: the read-only opening lists exactly the old materials,
// the file then byte for byte as before the save, or the old and new ones,
// and the new one reads in full. No backup is left after the next opening
// that may write the file. Superblock versions 0 and 3.
TEST(KilledSave, AnInPlaceSaveKilledAtAnyMomentLeavesTheOldOrTheNewContent)
{
    // 2 MiB: a save long enough to be killed anywhere, short enough to be
    // killed often.
    const std::uint64_t count = std::uint64_t(1) << 19;
    constexpr int moments = 10;
    for (const Format format : { Format::earliest, Format::newest }) {
        SCOPED_TRACE(format == Format::newest ? "newest format" : "earliest format");
        const std::string before = materialFileBytes(format);
        std::chrono::microseconds whole { 0 };
        {
            ScratchFolder scratch;
            whole = killSaveAtAMoment(
                linkedFileOf(scratch.path(), before), count, std::chrono::microseconds(-1));
        }
        int old = 0;
        for (int moment = 0; moment < moments; ++moment) {
            SCOPED_TRACE("killed at " + std::to_string(moment) + "/" + std::to_string(moments));
            ScratchFolder scratch;
            const auto path = linkedFileOf(scratch.path(), before);
            killSaveAtAMoment(path, count, whole * (2 * moment + 1) / (2 * moments));
            const std::string read = materialNames(path, true);
            if (read == "kept ") {
                ++old;
                EXPECT_EQ(wholeFile(path), before);
            } else {
                EXPECT_EQ(read, "kept large ");
                EXPECT_TRUE(largeMaterialReadsInFull(path, count));
            }
            EXPECT_EQ(materialNames(path, false), read);
            EXPECT_TRUE(backupsIn(scratch.path()).empty());
        }
        // The moments spread over the whole save: the earliest keep the old
        // content.
        EXPECT_GT(old, 0);
    }
}

namespace {

/// The file `m.lumf` in `folder` in `format`, with a second hard link, holding
/// the materials "kept" and "large" (largeValues()): a file whose save writes
/// long enough over it at the commit to be killed in the middle of that.
std::filesystem::path largeLinkedFile(const std::filesystem::path& folder, Format format)
{
    static std::map<Format, std::string> made;
    if (made.find(format) == made.end()) {
        ScratchFolder scratch;
        const auto path = makeMaterialFile(scratch.path(), format, false);
        {
            LumfFile file(path.string(), false, false, false);
            EXPECT_TRUE(addLargeMaterial(file));
            EXPECT_TRUE(file.close());
        }
        made[format] = wholeFile(path);
    }
    return linkedFileOf(folder, made[format]);
}

/// Saves the material "added" into the file at `path` (two hard links) in a
/// child process, and kills it (SIGKILL) as soon as the commit's copy of the
/// new bytes over the file has begun: the first bytes of the file, which
/// nothing else writes, are no longer `before`'s. False when the child ended
/// before that, or when the kill landed only once the commit had ended: on
/// a loaded machine this process may see the first bytes change only after
/// the child has written the rest and removed its backup.
bool killSaveDuringItsCommit(const std::filesystem::path& path, const std::string& before)
{
    const pid_t child = ::fork();
    if (child == 0) {
        bool saved = false;
        {
            LumfFile file(path.string(), false, false, false);
            saved = file.isOpen() && lumf::test::addMaterial(file, "added") && file.close();
        }
        H5close();
        ::_exit(saved ? 0 : 1);
    }
    const int file = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const std::string head = before.substr(0, 4096);
    std::string read(head.size(), '\0');
    bool killed = false;
    int status = 0;
    while (file >= 0 && !killed && ::waitpid(child, &status, WNOHANG) == 0) {
        if (::pread(file, read.data(), read.size(), 0) == ssize_t(read.size()) && read != head)
            killed = ::kill(child, SIGKILL) == 0;
    }
    if (file >= 0)
        ::close(file);
    if (!killed && ::waitpid(child, &status, WNOHANG) == 0)
        ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    return killed && WIFSIGNALED(status) && backupsIn(path.parent_path()).size() == 1;
}

} // namespace

// A save in place (two hard links) killed while its commit writes the new
// bytes over the file leaves the file half-written, and its backup beside
// it. The next opening, read-only or writable, restores the old content
// from the backup, byte for byte, before it reads, and removes the backup.
TEST(KilledSave, AnInPlaceSaveKilledDuringItsCommitIsRolledBackByTheNextOpening)
{
    for (const Format format : { Format::earliest, Format::newest }) {
        for (const bool readOnly : { true, false }) {
            SCOPED_TRACE(format == Format::newest ? "newest format" : "earliest format");
            SCOPED_TRACE(readOnly ? "read-only opening" : "writable opening");
            // A kill that came too late says nothing of the rollback; the
            // save is made again in a fresh folder.
            std::optional<ScratchFolder> scratch;
            std::filesystem::path path;
            std::string before;
            bool killedInCommit = false;
            for (int attempt = 0; attempt < 8 && !killedInCommit; ++attempt) {
                scratch.emplace();
                path = largeLinkedFile(scratch->path(), format);
                before = wholeFile(path);
                killedInCommit = killSaveDuringItsCommit(path, before);
            }
            ASSERT_TRUE(killedInCommit);
            ASSERT_FALSE(wholeFile(path) == before);
            EXPECT_EQ(materialNames(path, readOnly), "kept large ");
            EXPECT_TRUE(wholeFile(path) == before);
            EXPECT_TRUE(backupsIn(scratch->path()).empty());
            EXPECT_TRUE(largeMaterialReadsInFull(path, largeValues().size()));
        }
    }
}

// The mark of an HDF5 program that died with the file open for writing is
// passed over alike, whether a save replaces the file with a copy (which
// would carry the mark) or changes it in place; the save clears it.
TEST(KilledSave, AMarkLeftByAnHdf5ProgramThatDiedIsPassedOver)
{
    for (const bool secondLink : { false, true }) {
        SCOPED_TRACE(secondLink ? "changed in place" : "replaced by a copy");
        ScratchFolder scratch;
        const auto path = makeMaterialFile(scratch.path(), Format::newest, secondLink);
        leaveWriteMark(path, "plain");
        ASSERT_EQ(superblockFlags(path), 1);
        EXPECT_EQ(materialNames(path, true), "kept ");
        ASSERT_EQ(saveWithMaterial(path, "added"), "");
        EXPECT_EQ(superblockFlags(path), 0);
        EXPECT_EQ(materialNames(path, true), "added kept ");
        EXPECT_EQ(listedByH5py(path, scratch), "['added', 'kept']\n");
    }
}

// A program writing as a single writer with concurrent readers (SWMR) drops
// HDF5's file lock once it has opened the file, so its mark may be that of
// a program still writing: the file is neither read nor saved, the reason
// says so, and the file stays as it was, without a backup left beside it.
TEST(KilledSave, ASingleWriterMarkIsRefusedWithItsReason)
{
    for (const bool readOnly : { true, false }) {
        for (const bool secondLink : { false, true }) {
            SCOPED_TRACE(readOnly ? "reading" : "saving");
            SCOPED_TRACE(secondLink ? "two hard links" : "one link");
            ScratchFolder scratch;
            const auto path = makeMaterialFile(scratch.path(), Format::newest, secondLink);
            leaveWriteMark(path, "swmr");
            ASSERT_EQ(superblockFlags(path), 5);
            const std::string left = wholeFile(path);
            EXPECT_EQ(materialNames(path, readOnly),
                "not opened: File could not be opened: another program has the file open for "
                "writing as a single writer with concurrent readers (SWMR); if none has, "
                "h5clear -s clears the mark it left (object \"/\" in file \""
                    + path.string() + "\")");
            EXPECT_EQ(wholeFile(path), left);
            std::size_t entries = 0;
            for ([[maybe_unused]] const auto& entry :
                std::filesystem::directory_iterator(scratch.path()))
                ++entries;
            EXPECT_EQ(entries, secondLink ? 3u : 2u);
        }
    }
}

// While another program has a file of the newest format open for writing
// through HDF5, and its mark in the superblock is live, the file is neither
// read nor saved: the lock that program holds says so before the mark is
// looked at.
TEST(KilledSave, AFileAnHdf5ProgramHoldsOpenForWritingIsStillRefused)
{
    struct Case {
        const char* name;
        bool readOnly;
        bool secondLink;
    };
    for (const Case& opening : { Case { "reading", true, false },
             Case { "saving by a copy", false, false }, Case { "saving in place", false, true } }) {
        SCOPED_TRACE(opening.name);
        ScratchFolder scratch;
        const auto path = makeMaterialFile(scratch.path(), Format::newest, opening.secondLink);
        {
            LiveHdf5Writer other(path, scratch);
            ASSERT_TRUE(other.holds());
            ASSERT_EQ(superblockFlags(path), 1);
            const std::string named = materialNames(path, opening.readOnly);
            EXPECT_NE(
                named.find("another program has the file open for writing"), std::string::npos)
                << named;
            EXPECT_EQ(other.finish(), 0);
        }
        EXPECT_EQ(superblockFlags(path), 0);
        EXPECT_EQ(materialNames(path, true), "kept ");
    }
}
