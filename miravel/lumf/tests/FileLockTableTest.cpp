/*
 * Checks how openings of one file through LumfFile exclude each other: readers share it, while a
 * writer tolerates no other holder. A conflicting opening on another thread waits until the holder
 * is destroyed; on the holding thread it fails at once. Opener runs an opening on a second thread,
 * and expectOpeningWaitsFor uses it to show that a hold is still in force, destroying the holder
 * in the process. Several tests therefore end with that call, to prove that earlier openings left
 * the hold alone.
 */
#include "CoreFixtures.h"
#include "LogCapture.h"

#include <lumf/FileLockTable.h>
#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

using lumf::FileLockTable;
using lumf::LumfFile;
using lumf::test::copyFixture;
using lumf::test::LogCapture;
using MIRAVEL::utils::test::ScratchFolder;
using namespace std::chrono_literals;

namespace {

/// How long an opening that should wait is given to (wrongly) return.
constexpr auto settle = 200ms;

/// Opens `path` on another thread and notes whether `released` was already
/// set when the constructor returned.
struct Opener {
    // The path is copied into the thread, but released is captured by reference and must outlive
    // it.
    Opener(const std::filesystem::path& path, bool readOnly, const std::atomic<bool>& released)
        : result(std::async(std::launch::async, [path, readOnly, &released] {
            LumfFile file(path.string(), false, readOnly, false);
            // The pair is built while file is open; file is destroyed before the future becomes
            // ready, so get() also means this opening is over.
            return std::make_pair(file.isOpen(), released.load());
        }))
    {
    }
    bool returnsWithin(std::chrono::milliseconds time) const
    {
        return result.wait_for(time) == std::future_status::ready;
    }
    // Comes from std::async, so its destructor blocks until the thread ends; a waiting opening
    // needs its holder released first.
    std::future<std::pair<bool, bool>> result;
};

/// An opening of `path` on another thread waits while `holder` lives, and
/// opens once it is destroyed (which this does).
void expectOpeningWaitsFor(
    std::unique_ptr<LumfFile>& holder, const std::filesystem::path& path, bool readOnly)
{
    // Declared before opener, so it is destroyed after the thread that reads it has finished.
    std::atomic<bool> released { false };
    Opener opener(path, readOnly, released);
    EXPECT_FALSE(opener.returnsWithin(settle));
    // Set before the destruction starts, so the flag is never late.
    released = true;
    holder.reset();
    // The pair is (opened, released beforehand): (true, false) would mean the file opened while
    // holder still lived, and (false, true) that the wait ended in a refusal.
    EXPECT_EQ(opener.result.get(), std::make_pair(true, true));
}

} // namespace

TEST(FileLocks, ASecondWriterWaitsUntilTheFirstObjectIsDestroyed)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "version-1.9.0.lumf");
    for (const bool secondReadOnly : { false, true }) {
        SCOPED_TRACE(secondReadOnly);
        // Made anew in each round, since the helper leaves the pointer empty.
        auto first = std::make_unique<LumfFile>(path.string(), false, false, false);
        ASSERT_TRUE(first->isOpen());
        expectOpeningWaitsFor(first, path, secondReadOnly);
    }
}

TEST(FileLocks, TwoReadersOpenTogetherAndAWriterWaits)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "version-1.9.0.lumf");
    auto first = std::make_unique<LumfFile>(path.string(), false, true, false);
    std::atomic<bool> released { false };
    Opener reader(path, true, released);
    // The limit is generous because a passing run goes on as soon as the reader returns.
    ASSERT_TRUE(reader.returnsWithin(30s));
    // After get() the second reader is gone, which leaves first as the only holder for the writer
    // below to wait on.
    EXPECT_TRUE(reader.result.get().first);

    expectOpeningWaitsFor(first, path, false);
}

TEST(FileLocks, AConflictingOpeningOnTheHoldingThreadFailsAtOnce)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "version-1.9.0.lumf");
    // Of the four combinations, only reader with reader may open.
    const struct {
        bool firstReadOnly;
        bool secondReadOnly;
        bool secondOpens;
    } cases[] = {
        { false, false, false },
        { false, true, false },
        { true, false, false },
        { true, true, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.firstReadOnly) + std::to_string(c.secondReadOnly));
        auto first = std::make_unique<LumfFile>(path.string(), false, c.firstReadOnly, false);
        ASSERT_TRUE(first->isOpen());
        {
            // Starts after first is open, so it captures just what the second opening logs.
            LogCapture log;
            const auto start = std::chrono::steady_clock::now();
            {
                // Waiting here could never end, because the hold belongs to this same thread.
                LumfFile second(path.string(), false, c.secondReadOnly, false);
                EXPECT_EQ(second.isOpen(), c.secondOpens);
                // A successful opening must leave the failure text empty.
                EXPECT_EQ(lumf::getLastFailure(),
                    c.secondOpens ? ""
                                  : "File is already open in this thread in a conflicting mode. "
                                    "(object \"/\" in file \""
                            + path.string() + "\")");
            }
            EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);
            const auto errors = log.texts(base::logging::Severity::error);
            if (c.secondOpens) {
                EXPECT_TRUE(errors.empty());
            } else {
                // Fatal, because errors[0] is read next.
                ASSERT_EQ(errors.size(), 1u);
                EXPECT_EQ(errors[0],
                    L"Lumf file \"" + path.wstring()
                        + L"\": File is already open in this thread in a conflicting mode.");
            }
        }
        // The refused opening must leave the first object's hold intact.
        expectOpeningWaitsFor(first, path, false);
    }
}

TEST(FileLocks, TwoSpellingsOfOneFileShareALock)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "version-1.9.0.lumf");
    // The directory has to exist for "d/.." to resolve to the scratch folder.
    std::filesystem::create_directory(scratch / "d");
    std::filesystem::create_symlink(path, scratch / "link.lumf");
    const std::filesystem::path spellings[]
        = { scratch / "d" / ".." / "version-1.9.0.lumf", scratch / "link.lumf" };
    for (const auto& spelling : spellings) {
        SCOPED_TRACE(spelling.string());
        EXPECT_EQ(FileLockTable::makeKey(spelling.string()), FileLockTable::makeKey(path.string()));
        LumfFile first(path.string(), false, false, false);
        ASSERT_TRUE(first.isOpen());
        // Opened on the same thread on purpose: a shared lock then shows as an immediate refusal
        // instead of a wait.
        LumfFile second(spelling.string(), false, false, false);
        EXPECT_FALSE(second.isOpen());
    }
    // A file that does not exist yet is keyed by where it will be.
    EXPECT_EQ(FileLockTable::makeKey((scratch / "d" / ".." / "new.lumf").string()),
        FileLockTable::makeKey((scratch / "new.lumf").string()));
}

TEST(FileLocks, AFailedOpeningReleasesOnlyItsOwnHold)
{
    ScratchFolder scratch;
    const auto path = copyFixture(scratch, "version-1.9.0.lumf");
    const auto tooNew = copyFixture(scratch, "version-2.0.0.lumf");
    auto holder = std::make_unique<LumfFile>(path.string(), false, true, false);
    {
        // Fails after taking its shared hold: create is refused read-only.
        LumfFile failed(path.string(), true, true, false);
        EXPECT_FALSE(failed.isOpen());
    }
    {
        LumfFile failed(tooNew.string(), false, false, false);
        EXPECT_FALSE(failed.isOpen());
        // A second writer on this thread is no conflict: the failed object
        // holds nothing.
        LogCapture log;
        // The object failed is still alive here; had it kept its write hold, this opening would be
        // refused as conflicting instead of for the file itself.
        LumfFile again(tooNew.string(), false, false, false);
        EXPECT_FALSE(again.isOpen());
        const auto errors = log.texts(base::logging::Severity::error);
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors[0].find(L"conflicting"), std::wstring::npos) << errors[0];
    }
    // The read hold of holder must have survived the failed opening of the same path; had that
    // released too much, this writer would open at once.
    expectOpeningWaitsFor(holder, path, false);
}
