/*
 * Exercises material loading, from a list of files or of descriptors to descriptors that carry
 * renderer material, name and thumbnail. MaterialLoaderDouble provides a loader and a clock under
 * the test's control, so decoding, previews and time are predictable. Most tests start a job on a
 * ScenesControl, drain the recorder, and compare statuses, errors and results, where a failed item
 * leaves a null at its own index. The last test runs the controller directly to see how results
 * are grouped into batches over time.
 */
#include "ScenesControlRecorder.h"

#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Materials/Files/LumfMaterialHandler.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <TestTools.h>
#include <miravel/mview/Material.h>

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <mutex>
#include <stdexcept>

namespace {

using namespace viewer_control_test;
using namespace Libraries::Basics::Exceptions;
using namespace Libraries::Materials::Descriptor;
using Controllers::LoadMaterialDataController;
using Controllers::MaterialDataLoading;
using Libraries::Materials::Thumbnails::EThumbnailType;
namespace fs = std::filesystem;

// The folder is set by the build through a macro. It must hold alpha.lumf, beta.lumf and
// empty.lumf, and must not hold the names the tests use as absent, such as missing.lumf or
// gone.lumf.
const fs::path materialFiles = VIEWER_CONTROL_MATERIAL_FILES;
const EThumbnailType defaultType(EThumbnailType::Default);

/// A renderer material without a name whose preview needs no GL: a grey
/// picture of the asked size (or none, with `makesPreview` off).
class PreviewMaterial final : public MIRAVEL::mview::Material {
public:
    explicit PreviewMaterial(bool preview)
        : m_makesPreview(preview)
    {
    }
    // Throws, so a job that cloned the material would be noticed as an error.
    std::shared_ptr<MIRAVEL::mview::Material> clone() const override
    {
        throw std::logic_error("This test material is not cloned");
    }
    // Needs room for three floats in `colorOut`; the second output is left untouched.
    void evaluate(float* colorOut, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
        std::fill_n(colorOut, 3, 0.5f);
    }
    // Returns null when no preview is wanted, which the job has to treat as a failure of the item.
    // Otherwise the picture takes its size from the arguments, so the 256 by 256 that
    // expectLoaded() looks for is the size the job asked for.
    std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm) override
    {
        if (!m_makesPreview)
            return nullptr;
        lumf::resource::PreviewImage::Texture pixels(
            static_cast<std::size_t>(widthPixel), static_cast<std::size_t>(heightPixel), 1, 3);
        return lumf::resource::makePreviewImage(std::move(pixels),
            { static_cast<float>(widthMm), static_cast<float>(heightMm) },
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E());
    }

private:
    bool m_makesPreview;
};

/// Stands for the file-backed renderer material: records what it was asked
/// to load and makes a preview material, fails, or makes one without a
/// preview.
struct MaterialLoaderDouble {
    // Throw fails inside the loader itself. NoPreview passes the loader and fails later, when the
    // preview is asked for.
    enum Behaviour { Load, Throw, NoPreview };

    struct Call {
        fs::path file;
        std::string materialName;
        int representationKey;
    };

    // Both functions capture `this`, so the double must outlive every control or controller that
    // was given the result. Later changes to `behaviour` or the clock take effect in a result
    // already handed out.
    MaterialDataLoading loading()
    {
        MaterialDataLoading result;
        result.materialLoader = [this](const fs::path& file, const std::string& name, int key,
                                    Libraries::Control::Progress::ProgressHandler&) {
            {
                // Guards `calls` while a loader may run off the test thread. The tests read the
                // vector without the lock, but only after drain() has returned.
                const std::lock_guard lock(mutex);
                calls.push_back({ file, name, key });
            }
            // The call is recorded and the clock moved before the failure is raised, so a failing
            // load is counted and takes time as well.
            if (advanceClockMilliseconds)
                clockMilliseconds += advanceClockMilliseconds;
            if (behaviour == Throw)
                throw std::runtime_error("decoder creation failed");
            return std::make_shared<PreviewMaterial>(behaviour == Load);
        };
        // Time is a counter in milliseconds and stands still unless the loader or a test moves it.
        // With the default advance of 0 no time passes during a job, so the speed of the machine
        // has no say in the batches.
        result.clock = [this] {
            return std::chrono::steady_clock::time_point(
                std::chrono::milliseconds(clockMilliseconds.load()));
        };
        return result;
    }

    Behaviour behaviour = Load;
    std::atomic<long> clockMilliseconds { 0 };
    // Added to the clock on each load. Unlike the clock it is not atomic, so set it before the job
    // starts.
    long advanceClockMilliseconds = 0;
    std::mutex mutex;
    std::vector<Call> calls;
};

// Keeps the order of `files`; the indexes in statuses and results refer to it.
Data::PathListPtr pathsOf(const std::vector<fs::path>& files)
{
    auto paths = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    for (const fs::path& file : files)
        paths->push_back(std::make_shared<boost::filesystem::path>(file.string()));
    return paths;
}

Data::SceneRequestPtr fileRequest(const std::vector<fs::path>& files)
{
    return std::make_shared<Data::SceneRequest>(Data::SceneRequest::Materials, pathsOf(files));
}

// Reads the file on the calling thread and gives a descriptor that has no renderer material yet.
// Call it after the fixture's SetUp, because the handler needs the data root. A failed selection
// is reported without stopping the function.
MaterialDescriptorPtr descriptorOf(const fs::path& file)
{
    Libraries::Materials::Files::LumfMaterialHandler handler(file, true, false);
    EXPECT_TRUE(handler.selectDefaultMaterial(false));
    return handler.createDescriptor();
}

/// The delivered lists joined by their first indexes; fails on a gap or an
/// overlap.
std::vector<MaterialDescriptorPtr> joined(const std::vector<Event>& events)
{
    std::vector<MaterialDescriptorPtr> all;
    for (const Event& event : events) {
        if (event.signal != "materialDataLoaded")
            continue;
        // Each list must begin where the previous one ended: lists of 1, 2 and 1 items need the
        // first indexes 0, 1 and 3. Null results count as items too.
        EXPECT_EQ(event.firstIndex, static_cast<int>(all.size()));
        all.insert(all.end(), event.materials->begin(), event.materials->end());
    }
    return all;
}

// The result points into `events`, so the vector must outlive it and stay unchanged; a temporary
// must not be passed.
std::vector<const Event*> errorsOf(const std::vector<Event>& events)
{
    std::vector<const Event*> errors;
    for (const Event& event : events)
        if (event.signal == "errorOccurred")
            errors.push_back(&event);
    return errors;
}

// A null `result` fails the first assertion instead of crashing, since the cast of a null pointer
// is null. The assertions leave only this helper, and the calling test goes on.
void expectLoaded(const MaterialDescriptorPtr& result, const std::wstring& name)
{
    const auto* single = dynamic_cast<const SingleMaterialDescriptor*>(result.get());
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(single->getTypeCode(), MaterialDescriptor::SingleMaterial);
    ASSERT_NE(single->getMaterialData(), nullptr);
    // PreviewMaterial is created without a name, so a matching name proves that the job has set
    // it.
    EXPECT_EQ(single->getMaterialData()->getName(), name) << "named after the descriptor";
    const ThumbnailListPtr thumbnails = single->getThumbnails(defaultType);
    ASSERT_NE(thumbnails, nullptr);
    ASSERT_EQ(thumbnails->size(), 1u);
    EXPECT_EQ(thumbnails->front()->getWidth(), 256);
    EXPECT_EQ(thumbnails->front()->getHeight(), 256);
}

class MaterialData : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler reads approvals through definitions under the data root.
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    // Controls are locals of the test bodies and are destroyed before this member, as the pointers
    // captured in loading() require.
    MaterialLoaderDouble m_loader;
};

TEST_F(MaterialData, ThreeFilesTheSecondMissing)
{
    const fs::path p0 = materialFiles / "alpha.lumf";
    const fs::path p1 = materialFiles / "missing.lumf";
    const fs::path p2 = materialFiles / "beta.lumf";
    ScenesControl control(m_loader.loading());
    ScenesControlRecorder recorder(control);
    // Kept in a variable so that the request in each delivered event can be compared with it by
    // pointer.
    const auto request = fileRequest({ p0, p1, p2 });
    control.loadMaterialData(request);
    const std::vector<Event> events = recorder.drain(control);

    // Only the statuses are compared as a sequence. How the results are split into lists is left
    // open here, and joined() checks that they fit together.
    std::vector<std::string> statuses;
    for (const Event& event : events)
        if (event.status)
            statuses.push_back(describe(event));
    EXPECT_EQ(statuses,
        (std::vector<std::string> { "loadStatusChanged(5, 0, \"\")",
            "loadStatusChanged(5, 1, \"" + p0.string() + "\", 0, 3)",
            "loadStatusChanged(5, 1, \"" + p1.string() + "\", 1, 3)",
            "loadStatusChanged(5, 1, \"" + p2.string() + "\", 2, 3)",
            "loadStatusChanged(5, 2, \"\")" }));

    const auto errors = errorsOf(events);
    // One missing file gives one error, and the third file is still loaded after it.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0]->error->allowAbort);
    EXPECT_TRUE(errors[0]->error->allowDoNotShowAgain);
    try {
        std::rethrow_exception(errors[0]->error->error);
    } catch (const FilesystemException& error) {
        EXPECT_EQ(error.code(), FileNotFound);
        EXPECT_EQ(error.path(), p1.wstring());
    } catch (...) {
        ADD_FAILURE() << "not a FilesystemException";
    }

    const auto results = joined(events);
    ASSERT_EQ(results.size(), 3u);
    expectLoaded(results[0], L"Alpha");
    // The failed item keeps its place as a null, so result 2 still belongs to file 2.
    EXPECT_EQ(results[1], nullptr);
    expectLoaded(results[2], L"Beta");
    for (const Event& event : events) {
        if (event.signal == "materialDataLoaded") {
            EXPECT_EQ(event.request, request);
        }
    }

    // Three items but two loader calls: the missing file is refused before the loader is reached,
    // and the second call is therefore for beta.
    ASSERT_EQ(m_loader.calls.size(), 2u);
    EXPECT_EQ(m_loader.calls[0].file, p0);
    EXPECT_EQ(m_loader.calls[0].materialName, "Alpha");
    EXPECT_EQ(m_loader.calls[1].materialName, "Beta");
}

TEST_F(MaterialData, DescriptorsOfTheRequestStayAsTheyWere)
{
    const MaterialDescriptorPtr withThumbnail = descriptorOf(materialFiles / "alpha.lumf");
    // Made without a picture, because the tests only need to recognise it by its pointer.
    const auto kept = std::make_shared<Libraries::Materials::Thumbnails::Thumbnail>(nullptr);
    withThumbnail->addThumbnail(kept, defaultType);
    // A set but empty list: appending to it would change this descriptor.
    const MaterialDescriptorPtr withEmptyList = descriptorOf(materialFiles / "beta.lumf");
    withEmptyList->addThumbnail(kept, defaultType);
    // Adding first makes the list exist, and clearing then empties that same list. This relies on
    // getThumbnails() handing out the descriptor's own list.
    withEmptyList->getThumbnails(defaultType)->clear();
    std::static_pointer_cast<SingleMaterialDescriptor>(withEmptyList)->setRepresentationIndex(1);
    const MaterialDescriptorPtr folder = std::make_shared<FileSystemFolderDescriptor>();
    // Built from a file that exists and then pointed at one that does not, so the failure happens
    // in the job and not while the test prepares its input.
    const MaterialDescriptorPtr moved = descriptorOf(materialFiles / "alpha.lumf");
    moved->setOrigin(
        std::make_shared<LumfFileMaterialOrigin>(materialFiles / "gone.lumf", "Alpha"));
    const auto descriptors = std::make_shared<std::vector<MaterialDescriptorPtr>>(
        std::vector<MaterialDescriptorPtr> { withThumbnail, withEmptyList, folder, moved });
    // These are pointers to the lists, not copies, so the checks at the end can see both a
    // replaced list and a changed one.
    const auto listsBefore = std::make_pair(
        withThumbnail->getThumbnails(defaultType), withEmptyList->getThumbnails(defaultType));

    ScenesControl control(m_loader.loading());
    ScenesControlRecorder recorder(control);
    control.loadMaterialData(
        std::make_shared<Data::SceneRequest>(Data::SceneRequest::Materials, descriptors));
    const std::vector<Event> events = recorder.drain(control);

    std::vector<std::string> statuses;
    // Start and finish are left out. Of the four descriptors, indexes 0, 1 and 3 must appear; the
    // folder at index 2 is skipped.
    for (const Event& event : events)
        if (event.status && event.status->state == Data::SceneStatus::Item)
            statuses.push_back(describe(event));
    EXPECT_EQ(statuses,
        (std::vector<std::string> {
            "loadStatusChanged(5, 1, \"" + (materialFiles / "alpha.lumf").string() + "\", 0, 4)",
            "loadStatusChanged(5, 1, \"" + (materialFiles / "beta.lumf").string() + "\", 1, 4)",
            "loadStatusChanged(5, 1, \"" + (materialFiles / "gone.lumf").string() + "\", 3, 4)" }))
        << "no item status for a descriptor of the wrong type";
    const auto errors = errorsOf(events);
    ASSERT_EQ(errors.size(), 2u);
    // Errors follow the order of the items: the folder descriptor first, then the descriptor whose
    // file is gone.
    EXPECT_THROW(std::rethrow_exception(errors[0]->error->error), InternalException);
    EXPECT_THROW(std::rethrow_exception(errors[1]->error->error), FilesystemException);

    const auto results = joined(events);
    ASSERT_EQ(results.size(), 4u);
    EXPECT_EQ(results[2], nullptr);
    EXPECT_EQ(results[3], nullptr);
    for (const auto& [result, source] :
        { std::pair(results[0], withThumbnail), std::pair(results[1], withEmptyList) }) {
        ASSERT_NE(result, nullptr);
        EXPECT_NE(result, source) << "a new descriptor";
        // The loaded material belongs to the new descriptor, and the one in the request must still
        // have none.
        EXPECT_EQ(
            std::static_pointer_cast<SingleMaterialDescriptor>(source)->getMaterialData(), nullptr);
    }
    EXPECT_EQ(withThumbnail->getThumbnails(defaultType), listsBefore.first);
    ASSERT_EQ(listsBefore.first->size(), 1u);
    EXPECT_EQ(withEmptyList->getThumbnails(defaultType), listsBefore.second);
    EXPECT_TRUE(listsBefore.second->empty());
    // Default thumbnails already there are kept; an empty list gets one.
    const auto first = results[0]->getThumbnails(defaultType);
    ASSERT_EQ(first->size(), 1u);
    // Item 0 is not given to expectLoaded(), because its one thumbnail is `kept` and not a new 256
    // by 256 preview.
    EXPECT_EQ(Libraries::Materials::Thumbnails::ThumbnailPtr(first->front()), kept);
    expectLoaded(results[1], L"Beta");
    // The folder and the absent file never get as far as the loader. The key 1 of the second call
    // is the representation index set on the beta descriptor above.
    ASSERT_EQ(m_loader.calls.size(), 2u);
    EXPECT_EQ(m_loader.calls[1].representationKey, 1);
}

TEST_F(MaterialData, EachFailingItemIsReportedOnceAndLeavesAnEmptyResult)
{
    const fs::path junk = m_dataRoot / "junk.lumf";
    std::ofstream(junk) << "not a material file";
    struct Case {
        const char* name;
        fs::path file;
        MaterialLoaderDouble::Behaviour behaviour;
        bool fileBackedLoader; // the loader the program uses today
        std::function<void(const std::exception_ptr&)> check;
    };
    // Makes the check for one file. The inner lambda copies the path because it runs after this
    // call has returned. The cause does not come through as such: the std::runtime_error thrown by
    // the double must arrive as a LumfException with the code NotALumfFile and the path.
    const auto lumfCode0 = [](const fs::path& file) {
        return [file](const std::exception_ptr& error) {
            try {
                std::rethrow_exception(error);
            } catch (const LumfException& failure) {
                EXPECT_EQ(failure.code(), NotALumfFile);
                EXPECT_EQ(failure.path(), file.wstring());
            } catch (...) {
                ADD_FAILURE() << "not a LumfException";
            }
        };
    };
    const fs::path alpha = materialFiles / "alpha.lumf";
    // The first two rows fail while the file is read: one holds no material, the other is no
    // material file at all. The last three use the readable alpha.lumf and fail later, in the
    // loader or at the preview. In the last row the behaviour has no effect, since the double's
    // loader is replaced.
    const Case cases[] = {
        { "no material in the file", materialFiles / "empty.lumf", MaterialLoaderDouble::Load,
            false,
            [](const std::exception_ptr& error) {
                try {
                    std::rethrow_exception(error);
                } catch (const InternalException& failure) {
                    EXPECT_STREQ(failure.what(), "Internal error: Invalid material type");
                } catch (...) {
                    ADD_FAILURE() << "not an InternalException";
                }
            } },
        { "no material file", junk, MaterialLoaderDouble::Load, false,
            [](const std::exception_ptr& error) {
                EXPECT_THROW(std::rethrow_exception(error), LumfException);
            } },
        { "decoding fails", alpha, MaterialLoaderDouble::Throw, false, lumfCode0(alpha) },
        { "no preview", alpha, MaterialLoaderDouble::NoPreview, false, lumfCode0(alpha) },
        { "the file-backed material cannot decode it", alpha, MaterialLoaderDouble::Load, true,
            lumfCode0(alpha) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new double for each case, declared before the control so that it is destroyed after
        // it.
        MaterialLoaderDouble loader;
        loader.behaviour = c.behaviour;
        MaterialDataLoading loading = loader.loading();
        // Replaces the loader alone; the clock still comes from the double.
        if (c.fileBackedLoader)
            loading.materialLoader = Controllers::fileMaterialLoader();
        ScenesControl control(loading);
        ScenesControlRecorder recorder(control);
        control.loadMaterialData(fileRequest({ c.file }));
        const std::vector<Event> events = recorder.drain(control);
        const auto errors = errorsOf(events);
        ASSERT_EQ(errors.size(), 1u);
        c.check(errors[0]->error->error);
        const auto results = joined(events);
        // A failed item must still be delivered, as a list of one null, and not be left out.
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], nullptr);
    }
}

TEST_F(MaterialData, AbortEndsTheJobAndDoNotShowAgainSilencesOnlyThisJob)
{
    std::vector<fs::path> missing;
    for (int i = 0; i < 5; ++i)
        missing.push_back(materialFiles / ("missing-" + std::to_string(i) + ".lumf"));
    {
        ScenesControl control(m_loader.loading());
        // The handler answers by writing into the message it receives, so it must take it by
        // reference; a copy would lose the answer.
        ScenesControlRecorder recorder(
            control, [](auto& message) { message.abortRequested = true; });
        control.loadMaterialData(fileRequest(missing));
        const std::vector<Event> events = recorder.drain(control);
        // After the abort at item 0 the other four files get no status and no error. The result
        // collected so far, one null, and the finished status are still sent.
        EXPECT_EQ(describe(events),
            (std::vector<std::string> { "loadStatusChanged(5, 0, \"\")",
                "loadStatusChanged(5, 1, \"" + missing[0].string() + "\", 0, 5)", "errorOccurred",
                "materialDataLoaded", "loadStatusChanged(5, 2, \"\")" }));
        const auto results = joined(events);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0], nullptr);
    }
    ScenesControl control(m_loader.loading());
    ScenesControlRecorder recorder(control, [](auto& message) { message.doNotShowAgain = true; });
    // Both jobs are started on the same control before the events are drained. Five and two items
    // fail, but one error is shown for each job: the wish to see no more errors holds until its
    // job ends and does not reach the next.
    control.loadMaterialData(fileRequest(missing));
    control.loadMaterialData(fileRequest({ missing[0], missing[1] }));
    const std::vector<Event> events = recorder.drain(control);
    std::vector<std::string> reported;
    for (const Event& event : events)
        if (event.signal == "errorOccurred")
            reported.push_back("error");
        else if (event.status && event.status->state != Data::SceneStatus::Item)
            reported.push_back(describe(event));
    EXPECT_EQ(reported,
        (std::vector<std::string> { "loadStatusChanged(5, 0, \"\")", "error",
            "loadStatusChanged(5, 2, \"\")", "loadStatusChanged(5, 0, \"\")", "error",
            "loadStatusChanged(5, 2, \"\")" }));
    // Counts the results of the first job only, told apart by its five files.
    std::size_t served = 0;
    for (const Event& event : events)
        if (event.signal == "materialDataLoaded" && event.request->files->size() == 5)
            served += event.materials->size();
    EXPECT_EQ(served, 5u) << "silenced failures still go on to the next item";
}

TEST_F(MaterialData, EmptyDescriptorListLoadsNothingEvenWithFiles)
{
    // The descriptor list is set but empty, and files are given as well. The list counts because
    // it is set, not because it has entries; falling back to the files would load alpha.lumf and
    // leave a loader call.
    auto request = std::make_shared<Data::SceneRequest>(
        Data::SceneRequest::Materials, std::make_shared<std::vector<MaterialDescriptorPtr>>());
    request->files = pathsOf({ materialFiles / "alpha.lumf" });
    ScenesControl control(m_loader.loading());
    ScenesControlRecorder recorder(control);
    control.loadMaterialData(request);
    EXPECT_EQ(describe(recorder.drain(control)),
        (std::vector<std::string> {
            "loadStatusChanged(5, 0, \"\")", "loadStatusChanged(5, 2, \"\")" }));
    EXPECT_TRUE(m_loader.calls.empty());
}

/// The controller run on the test thread with a clock that the material
/// loading moves on by 300 ms per item, after it waited 600 ms in a queue.
TEST_F(MaterialData, BatchesGoOutEvery500MillisecondsCountedFromConstruction)
{
    auto holder = std::make_shared<ScenesControlSignals>();
    std::vector<std::pair<int, std::size_t>> batches; // first index, size
    // Capturing by reference is enough here, because process() emits the signal while this
    // function is still running.
    holder->materialDataLoaded.connect([&batches](auto materials, int index, auto) {
        batches.emplace_back(index, materials->size());
    });
    m_loader.advanceClockMilliseconds = 300;
    // The same file is used for all four items, so they differ in nothing but their index and the
    // time at which they finish.
    const fs::path alpha = materialFiles / "alpha.lumf";
    // The clock reads 0 at this moment and the batch interval counts from here, so the controller
    // must be built before the clock is moved.
    LoadMaterialDataController controller(fileRequest({ alpha, alpha, alpha, alpha }),
        shareSignal(holder, holder->materialDataLoaded),
        shareSignal(holder, holder->loadStatusChanged), shareSignal(holder, holder->errorOccurred),
        m_loader.loading());
    // The time spent in the queue. If the interval began with process() instead, the item at 900
    // would be only 300 ms in and would wait, and the batches would become { 0, 2 } and { 2, 2 }.
    m_loader.clockMilliseconds = 600;
    // Runs the whole job before it returns, so `batches` is complete afterwards without any
    // waiting.
    controller.process();
    // 900: first item at once; 1200 waits; 1500: items 1 and 2; 1800 and
    // the end: item 3.
    EXPECT_EQ(
        batches, (std::vector<std::pair<int, std::size_t>> { { 0, 1u }, { 1, 2u }, { 3, 1u } }));
}

} // namespace
