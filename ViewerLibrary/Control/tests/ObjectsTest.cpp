/*
 * Runs object loading jobs through ScenesControl and checks which questions, errors and batches of
 * objects come out. A test writes small OBJ boxes into a scratch folder, builds an ObjectsJob with
 * canned answers and calls its run, which sends the request and drains the events; the batches,
 * questions and file names are read afterwards. The signal handlers and the test share one
 * mutex-guarded State. Time is simulated: the clock handed to the loader stands still until a file
 * status moves it, so splitting into batches does not depend on the speed of the machine.
 */
#include "ScenesControlRecorder.h"

#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/SceneObject.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>

namespace {

using namespace viewer_control_test;
using namespace Libraries::Basics::Exceptions;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
namespace fs = std::filesystem;

/// One delivered batch.
struct Batch {
    std::vector<std::wstring> names;
    // True when an earlier batch of the same job was already delivered.
    bool continued;
    // True on the last batch of a job, which may hold no objects if it has only to close a job
    // whose earlier batch is out.
    bool completed;
    // Counts the objects that came with a non-null thumbnail, not the objects themselves.
    int thumbnails;
};

/// An objects job on a facade whose batch clock moves only when a file's
/// status arrives (by `millisecondsPerFile`), whose size questions get
/// `answer` and whose errors get `errorAnswer`.
class ObjectsJob {
public:
    using QuestionAnswer = std::function<void(Messages::LoadObjectMessage&)>;

    ObjectsJob(QuestionAnswer answer = {}, ScenesControlRecorder::ErrorAnswer errorAnswer = {},
        std::vector<long> millisecondsPerFile = {})
        : m_state(std::make_shared<State>())
        , m_control(loading(m_state), thumbnails())
        , m_recorder(m_control, std::move(errorAnswer))
    {
        // Filled before a job can start and not written afterwards, so the status handler reads it
        // without taking the mutex.
        m_state->millisecondsPerFile = std::move(millisecondsPerFile);
        auto state = m_state;
        m_control.loadStatusChanged().connect([state](const Data::SceneStatusPtr& status) {
            // Statuses that do not stand for a file, such as the opening and closing ones of the
            // job, must neither move the clock nor enter filesRead.
            if (status->state != Data::SceneStatus::Item)
                return;
            const auto index = static_cast<std::size_t>(status->index);
            // Files beyond the end of the list take no time: with { 600 } and two files the clock
            // reads 600 after the first status and still 600 after the second.
            if (index < state->millisecondsPerFile.size())
                state->clock += state->millisecondsPerFile[index];
            const std::lock_guard lock(state->mutex);
            // The name is noted when the status of the file arrives, so a file that turns out to
            // be missing is recorded too.
            state->filesRead.push_back(status->path.filename().string());
        });
        m_control.objectsLoaded().connect(
            [state](SceneObjectDescriptorListPtr objects, bool continued, bool completed, auto) {
                Batch batch { {}, continued, completed, 0 };
                for (const auto& object : *objects) {
                    batch.names.push_back(object->name);
                    // The comparison adds 1 for an object with a thumbnail and 0 for one without.
                    batch.thumbnails += object->thumbnail != nullptr;
                }
                const std::lock_guard lock(state->mutex);
                state->batches.push_back(batch);
            });
        m_control.objectQuestionOccurred().connect(
            [state, answer](const Messages::LoadObjectMessagePtr& message) {
                // An empty std::function throws when called, so a job built without an answer
                // leaves the message as it came. The answer runs before the copy is stored, so
                // questions() returns messages with the answer already written in, while kind,
                // path and size stay as asked unless the answer changes them.
                if (answer)
                    answer(*message);
                const std::lock_guard lock(state->mutex);
                state->questions.push_back(*message);
            });
    }

    // Starts one job and returns its events once the recorder has drained them; call the accessors
    // after it. Nothing is reset between calls: the clock and the recorded lists carry on, so the
    // tests build a new ObjectsJob for each job. Thumbnails are skipped unless the caller asks for
    // them.
    std::vector<Event> run(const std::vector<fs::path>& files, bool skipThumbnails = true)
    {
        auto list = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
        for (const auto& file : files)
            list->push_back(std::make_shared<boost::filesystem::path>(file.native()));
        auto request = std::make_shared<Data::SceneRequest>(Data::SceneRequest::ObjectFiles, list);
        request->skipThumbnails = skipThumbnails;
        m_control.loadObjects(request);
        return m_recorder.drain(m_control);
    }

    std::vector<Batch> batches() const
    {
        // The copy is made while the lock is held, so the caller can walk through the result
        // without locking.
        const std::lock_guard lock(m_state->mutex);
        return m_state->batches;
    }
    std::vector<Messages::LoadObjectMessage> questions() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->questions;
    }
    std::vector<std::string> filesRead() const
    {
        const std::lock_guard lock(m_state->mutex);
        return m_state->filesRead;
    }

private:
    // Held by shared_ptr because the signal handlers and the clock function capture it as well; it
    // lives until the last of them is gone.
    struct State {
        std::mutex mutex;
        // Atomic because the loader's clock function reads it without the mutex.
        std::atomic<long> clock { 0 };
        std::vector<long> millisecondsPerFile;
        std::vector<Batch> batches;
        std::vector<Messages::LoadObjectMessage> questions;
        std::vector<std::string> filesRead;
    };

    static Controllers::MaterialDataLoading loading(const std::shared_ptr<State>& state)
    {
        Controllers::MaterialDataLoading result;
        // Replaces the real time with the simulated milliseconds, counted from the epoch of
        // steady_clock. Only differences between two readings carry meaning.
        result.clock = [state] {
            return std::chrono::steady_clock::time_point(
                std::chrono::milliseconds(state->clock.load()));
        };
        return result;
    }

    static Controllers::SceneThumbnailing thumbnails()
    {
        Controllers::SceneThumbnailing result;
        // A blank bitmap is enough here, since the tests check whether a thumbnail exists and not
        // what it shows.
        result.objectThumbnail = [](const auto&) {
            auto bitmap = std::make_shared<Libraries::Basics::Images::Bitmap>();
            bitmap->allocate(256, 256);
            return bitmap;
        };
        return result;
    }

    // The order of these members matters: m_control is built with a clock that captures m_state,
    // and m_recorder is attached to m_control. Members are initialised in the order of
    // declaration, so m_state has to stay first.
    std::shared_ptr<State> m_state;
    ScenesControl m_control;
    ScenesControlRecorder m_recorder;
};

/// An OBJ file of one box of the given extents per entry, each in its own
/// named group.
fs::path objFile(
    const fs::path& folder, const std::string& name, const std::vector<std::array<float, 3>>& boxes)
{
    const fs::path path = folder / name;
    std::ofstream obj(path);
    // OBJ vertex numbers start at 1 and run on through the whole file, so the faces of box b are
    // shifted by 8 * b: the first box uses 1 to 8, the second 9 to 16.
    int base = 0;
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        const auto& [x, y, z] = boxes[b];
        obj << "g part" << b << '\n';
        // The bits of i select the corner: bit 0 takes x, bit 1 y and bit 2 z. For i = 5 the
        // corner is (x, 0, z), which the faces call vertex 6.
        for (int i = 0; i < 8; ++i)
            obj << "v " << (i & 1 ? x : 0.0f) << ' ' << (i & 2 ? y : 0.0f) << ' '
                << (i & 4 ? z : 0.0f) << '\n';
        // Two triangles for each of the six sides, in the order z = 0, z, y = 0, y, x = 0, x.
        const int f[12][3]
            = { { 1, 2, 4 }, { 1, 4, 3 }, { 5, 6, 8 }, { 5, 8, 7 }, { 1, 2, 6 }, { 1, 6, 5 },
                  { 3, 4, 8 }, { 3, 8, 7 }, { 1, 3, 7 }, { 1, 7, 5 }, { 2, 4, 8 }, { 2, 8, 6 } };
        for (const auto& face : f)
            obj << "f " << base + face[0] << ' ' << base + face[1] << ' ' << base + face[2] << '\n';
        base += 8;
    }
    return path;
}

// Turns the error events into numbers in their order of arrival: the code of a
// FilesystemException, -1 for a FileFormatException and -2 for anything else. Comparing the whole
// list also catches surplus errors.
std::vector<int> errorCodes(const std::vector<Event>& events)
{
    std::vector<int> codes;
    for (const Event& event : events)
        if (event.signal == "errorOccurred") {
            try {
                std::rethrow_exception(event.error->error);
            } catch (const FilesystemException& error) {
                codes.push_back(error.code());
            } catch (const FileFormatException&) {
                codes.push_back(-1);
            } catch (...) {
                codes.push_back(-2);
            }
        }
    return codes;
}

TEST(Objects, UnusualSizesAreAskedAboutWithTheirKind)
{
    struct Case {
        std::array<float, 3> size;
        int askedKind; // -1: no question
    };
    // A single extent does not decide: 10 x 10 x 500 is too small and 500 x 500 x 10 too large,
    // while 10 x 500 x 200 passes although it has both a short and a long side. The last two rows
    // probe the lower limit: 20 passes where 19.5 is asked about.
    const Case cases[] = {
        { { 10, 10, 500 }, Messages::LoadObjectMessage::TooSmall },
        { { 500, 500, 10 }, Messages::LoadObjectMessage::TooLarge },
        { { 10, 500, 200 }, -1 },
        { { 20, 20, 400 }, -1 },
        { { 19.5f, 19.5f, 19.5f }, Messages::LoadObjectMessage::TooSmall },
    };
    const MIRAVEL::utils::test::ScratchFolder folder;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.size));
        // Refusing the object shows that the answer is obeyed; in the rows without a question the
        // answer is not called and the box is delivered.
        ObjectsJob job([](auto& message) { message.load = false; });
        const fs::path file = objFile(folder.path(), "box.obj", { c.size });
        job.run({ file });
        const auto questions = job.questions();
        const auto batches = job.batches();
        if (c.askedKind < 0) {
            EXPECT_TRUE(questions.empty());
            ASSERT_EQ(batches.size(), 1u);
            EXPECT_EQ(batches[0].names.size(), 1u);
        } else {
            ASSERT_EQ(questions.size(), 1u);
            EXPECT_EQ(questions[0].kind, c.askedKind);
            EXPECT_EQ(questions[0].path, file.wstring());
            // The float extents used here, 19.5 included, are exact in binary, so they can be
            // compared as doubles without a tolerance.
            EXPECT_EQ(
                questions[0].size, (std::array<double, 3> { c.size[0], c.size[1], c.size[2] }));
            // Refused by the answer: a job without objects and without an
            // earlier batch delivers nothing.
            EXPECT_TRUE(batches.empty());
        }
    }
}

TEST(Objects, AMissingFileIsOneErrorAndTheOthersAreDelivered)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path a = objFile(folder.path(), "a.obj", { { 50, 50, 50 } });
    const fs::path c = objFile(folder.path(), "c.obj", { { 60, 60, 60 }, { 70, 70, 70 } });
    const fs::path text = folder / "notes.txt";
    // The temporary stream is destroyed at the end of the statement, which writes the text to disk
    // before the job starts. As the file exists, its failure counts as a format error, -1, and not
    // as FileNotFound.
    std::ofstream(text) << "v 0 0 0\n";
    ObjectsJob job;
    const auto events = job.run({ a, folder / "missing.obj", text, c });
    EXPECT_EQ(errorCodes(events), (std::vector<int> { FileNotFound, -1 }));
    const auto batches = job.batches();
    ASSERT_EQ(batches.size(), 1u);
    // A file with one object gives it the name of the file, "a"; a file with several objects keeps
    // their group names, "part0" and "part1".
    EXPECT_EQ(batches[0].names, (std::vector<std::wstring> { L"a", L"part0", L"part1" }));
    EXPECT_FALSE(batches[0].continued);
    EXPECT_TRUE(batches[0].completed);
    const auto texts = describe(events);
    // The job is framed by two statuses without a path even when files fail. The closing one is
    // the last event, so both errors arrive before it.
    EXPECT_EQ(texts.front(), "loadStatusChanged(4, 0, \"\")");
    EXPECT_EQ(texts.back(), "loadStatusChanged(4, 2, \"\")");
}

TEST(Objects, AnswersForAllAndCancelHoldForTheRestOfTheJob)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path big = objFile(folder.path(), "big.obj", { { 500, 500, 10 } });
    const fs::path mixed
        = objFile(folder.path(), "mixed.obj", { { 600, 600, 10 }, { 50, 50, 50 } });
    const fs::path last = objFile(folder.path(), "last.obj", { { 50, 50, 50 } });

    // The question about big.obj is the only one. Its answer also refuses part0 of mixed.obj, 600
    // x 600 x 10, silently, while part1, 50 x 50 x 50, needs no question and is delivered.
    ObjectsJob refuseAll([](auto& message) {
        message.load = false;
        message.applyToAll = true;
    });
    refuseAll.run({ big, mixed, last });
    EXPECT_EQ(refuseAll.questions().size(), 1u);
    ASSERT_EQ(refuseAll.batches().size(), 1u);
    EXPECT_EQ(refuseAll.batches()[0].names, (std::vector<std::wstring> { L"part1", L"last" }));

    // Cancelling at part0 of mixed.obj drops that object and stops before big.obj is read. What
    // was already loaded and part1 of the current file still arrive, in a batch marked as
    // completed.
    ObjectsJob cancelled([](auto& message) { message.cancel = true; });
    cancelled.run({ last, mixed, big });
    EXPECT_EQ(cancelled.filesRead(), (std::vector<std::string> { "last.obj", "mixed.obj" }));
    ASSERT_EQ(cancelled.batches().size(), 1u);
    EXPECT_EQ(cancelled.batches()[0].names, (std::vector<std::wstring> { L"last", L"part1" }));
    EXPECT_TRUE(cancelled.batches()[0].completed);
}

TEST(Objects, AbortAndDoNotShowAgainAnswerTheErrors)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path good = objFile(folder.path(), "good.obj", { { 50, 50, 50 } });
    const std::vector<fs::path> files { folder / "x.obj", folder / "y.obj", good };

    // Aborting at x.obj ends the job before y.obj and good.obj get their turn; the one file read
    // is the missing one.
    ObjectsJob aborted({}, [](auto& message) { message.abortRequested = true; });
    EXPECT_EQ(errorCodes(aborted.run(files)), (std::vector<int> { FileNotFound }));
    EXPECT_EQ(aborted.filesRead().size(), 1u);
    EXPECT_TRUE(aborted.batches().empty()) << "no objects and no earlier batch";

    // Silencing hides the error of y.obj but does not stop the job, so good.obj is still
    // delivered.
    ObjectsJob silenced({}, [](auto& message) { message.doNotShowAgain = true; });
    EXPECT_EQ(errorCodes(silenced.run(files)), (std::vector<int> { FileNotFound }));
    ASSERT_EQ(silenced.batches().size(), 1u);
    EXPECT_EQ(silenced.batches()[0].names, (std::vector<std::wstring> { L"good" }));
}

TEST(Objects, BatchesFollowTheClockAndTheLastOneCompletesTheJob)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path a = objFile(folder.path(), "a.obj", { { 50, 50, 50 } });
    const fs::path b = objFile(folder.path(), "b.obj", { { 50, 50, 50 } });
    const fs::path missing = folder / "missing.obj";
    struct Case {
        const char* what;
        std::vector<fs::path> files;
        std::vector<long> millisecondsPerFile;
        std::vector<Batch> expected;
    };
    // The 600 ms are added when the status of a file arrives, which is enough for a batch to go
    // out after that file. Once a batch has been sent, the job must still be closed by a completed
    // one, even an empty one; without an earlier batch and without objects nothing is sent. The
    // thumbnail count in the expected batches is not compared.
    const std::vector<Case> cases {
        { "fast job: one batch at the end", { a, b }, {}, { { { L"a", L"b" }, false, true, 0 } } },
        { "every file late", { a, b }, { 600, 600 },
            { { { L"a" }, false, false, 0 }, { { L"b" }, true, true, 0 } } },
        { "a late first file, then nothing", { a, missing }, { 600 },
            { { { L"a" }, false, false, 0 }, { {}, true, true, 0 } } },
        { "late failures alone", { missing, missing }, { 600 },
            { { {}, false, false, 0 }, { {}, true, true, 0 } } },
        { "quick failures alone", { missing, missing }, {}, {} },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectsJob job({}, {}, c.millisecondsPerFile);
        job.run(c.files);
        const auto batches = job.batches();
        // An ASSERT, because the loop below indexes c.expected by the number of delivered batches.
        ASSERT_EQ(batches.size(), c.expected.size());
        for (std::size_t i = 0; i < batches.size(); ++i) {
            EXPECT_EQ(batches[i].names, c.expected[i].names) << i;
            EXPECT_EQ(batches[i].continued, c.expected[i].continued) << i;
            EXPECT_EQ(batches[i].completed, c.expected[i].completed) << i;
        }
    }
}

TEST(Objects, ThumbnailsAreMadeUnlessTheRequestSkipsThem)
{
    const MIRAVEL::utils::test::ScratchFolder folder;
    const fs::path file = objFile(folder.path(), "two.obj", { { 50, 50, 50 }, { 60, 60, 60 } });
    // Both settings run on the same file with two objects, so the expected count is 0 when
    // skipping and 2 otherwise.
    for (const bool skip : { true, false }) {
        ObjectsJob job;
        job.run({ file }, skip);
        ASSERT_EQ(job.batches().size(), 1u);
        EXPECT_EQ(job.batches()[0].thumbnails, skip ? 0 : 2) << skip;
    }
}

} // namespace
