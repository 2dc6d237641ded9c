/*
 * Lists real folders and files through the materials control and checks the recorded order of
 * signals, the batches and the errors. Each test fills a scratch folder from fixture files, starts
 * a load and waits for the closing Finished before reading the recorder. Clocks with fixed
 * readings replace real time where batching matters, so the split into batches doesn't depend on
 * the speed of the machine.
 */
#include "ListingRecorder.h"

#include <Viewer/Control/Materials/MaterialsControl.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using Libraries::Materials::Descriptor::MaterialDescriptor;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Vistrel::Viewer::Control::Materials::MaterialsControl;
using Recorder = viewer_test::ListingRecorder<MaterialDescriptorListPtr>;
using Events = std::vector<std::string>;

// Set by the build. Tests copy from here into their scratch folder and leave the originals alone.
const std::filesystem::path fixtures = VIEWER_LISTING_FIXTURES;

class MaterialListing : public testing::Test {
protected:
    /// Lists `path` with batch clocks reading `start`, then `afterRestart`.
    void list(const std::filesystem::path& path, double start = 0.0, double afterRestart = 0.0)
    {
        // The factory gives each clock it makes the same two readings. The control is local, so
        // waiting for Finished also keeps it alive until the load is over.
        MaterialsControl control(
            [=] { return std::make_shared<viewer_test::SetClock>(start, afterRestart); });
        // Connected before the load starts, otherwise the first signals could be missed.
        m_recorder.listenTo(control, control.materialsLoaded());
        control.loadMaterials(path);
        ASSERT_TRUE(m_recorder.waitForFinished());
    }

    /// a, b, c, a corrupt x.lumf, old.LUMF.bak, the folder "sub" and the
    /// hidden folder ".h".
    void makeMixedFolder()
    {
        // Listing this folder must yield five entries: a, b, c, the corrupt x and the folder sub.
        // The .bak copy and the hidden folder are there to be left out.
        for (const char* name : { "a.lumf", "b.lumf", "c.lumf" })
            std::filesystem::copy_file(fixtures / name, m_folder / name);
        std::ofstream(m_folder / "x.lumf") << "not a material file";
        std::filesystem::copy_file(fixtures / "a.lumf", m_folder / "old.LUMF.bak");
        std::filesystem::create_directory(m_folder / "sub");
        std::filesystem::create_directory(m_folder / ".h");
    }

    /// Type code -> count over every batch.
    std::map<int, int> typeCounts() const
    {
        std::map<int, int> counts;
        // Batches are dereferenced unchecked, so this needs non-null lists, although the recorder
        // itself accepts null as size 0.
        for (const auto& batch : m_recorder.batches())
            for (const auto& descriptor : *batch)
                ++counts[descriptor->getTypeCode()];
        return counts;
    }

    MIRAVEL::utils::test::ScratchFolder m_folder;
    Recorder m_recorder;
};

TEST_F(MaterialListing, AFolderListedWithinTheBatchIntervalArrivesAsOneFirstBatch)
{
    makeMixedFolder();
    list(m_folder.path());

    Events events = m_recorder.events();
    ASSERT_GE(events.size(), 3u);
    EXPECT_EQ(events.front(), "Started");
    EXPECT_EQ(events[1], "Processing " + m_folder.path().filename().string());
    EXPECT_EQ(events[events.size() - 2], "Batch 5 first");
    EXPECT_EQ(events.back(), "Finished");
    // Cuts off Started and the folder's own entry in front, the batch and Finished behind. The
    // rest is sorted because a folder is read in no fixed order.
    Events files(events.begin() + 2, events.end() - 2);
    std::sort(files.begin(), files.end());
    // The corrupt x.lumf is announced like the others, whereas sub gets no Processing event
    // although it is listed.
    EXPECT_EQ(files,
        (Events {
            "Processing a.lumf", "Processing b.lumf", "Processing c.lumf", "Processing x.lumf" }));
    EXPECT_EQ(typeCounts(),
        (std::map<int, int> { { MaterialDescriptor::SingleMaterial, 3 },
            { MaterialDescriptor::UnsupportedMaterial, 1 },
            { MaterialDescriptor::FileSystemFolder, 1 } }));
    for (const auto& descriptor : *m_recorder.batches().front()) {
        if (descriptor->getTypeCode() == MaterialDescriptor::FileSystemFolder) {
            EXPECT_EQ(descriptor->getName(), L"sub");
        }
    }
    EXPECT_TRUE(m_recorder.errors().empty());
}

TEST_F(MaterialListing, WithTheIntervalAlreadyPastTheFirstDescriptorLeavesAlone)
{
    makeMixedFolder();
    // The clock reads 600 at the first descriptor, which is sent alone; after the restart it reads
    // 0, so the other four wait for the end and leave together.
    list(m_folder.path(), 600.0, 0.0);

    const auto batches = m_recorder.batches();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[0]->size(), 1u);
    EXPECT_EQ(batches[1]->size(), 4u);
    const Events events = m_recorder.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Batch 1 first"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Batch 4 continued"), 1);
    EXPECT_EQ(events.back(), "Finished");
}

TEST_F(MaterialListing, EveryDescriptorPastTheIntervalIsABatchOfItsOwnOnlyTheFirstNotContinued)
{
    makeMixedFolder();
    // The clock reads 600 even after a restart, so no descriptor waits for another: five entries
    // make one first batch and four continued ones.
    list(m_folder.path(), 600.0, 600.0);

    const Events events = m_recorder.events();
    EXPECT_EQ(std::count(events.begin(), events.end(), "Batch 1 first"), 1);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Batch 1 continued"), 4);
}

TEST_F(MaterialListing, WhatHasNothingToListSendsOneEmptyFirstList)
{
    std::filesystem::create_directory(m_folder / "empty");
    std::filesystem::create_directory(m_folder / "other");
    // Three near misses for the extension: another one, a file named lumf without a dot, and a
    // trailing tilde.
    std::ofstream(m_folder / "other/notes.txt") << "text";
    std::ofstream(m_folder / "other/lumf") << "only the extension, without its dot";
    std::filesystem::copy_file(fixtures / "a.lumf", m_folder / "other/a.lumf~");
    // A missing path is expected to behave like an empty folder, without an error.
    const std::vector<std::filesystem::path> paths { m_folder / "missing", m_folder / "empty",
        m_folder / "other" };
    for (const auto& path : paths) {
        SCOPED_TRACE(path.filename().string());
        // A new recorder for each path, since events add up. Declared before the control, it is
        // destroyed after it.
        Recorder recorder;
        MaterialsControl control;
        recorder.listenTo(control, control.materialsLoaded());
        control.loadMaterials(path);
        ASSERT_TRUE(recorder.waitForFinished());
        Events events = recorder.events();
        // Processing events differ between the paths, so they are dropped; rfind at position 0
        // tests for the prefix.
        events.erase(std::remove_if(events.begin(), events.end(),
                         [](const std::string& e) { return e.rfind("Processing", 0) == 0; }),
            events.end());
        EXPECT_EQ(events, (Events { "Started", "Batch 0 first", "Finished" }));
        EXPECT_TRUE(recorder.errors().empty());
    }
}

TEST_F(MaterialListing, FilesOfAFolderAreOneEntryAFileAskedForItselfOneEntryPerMaterial)
{
    std::filesystem::copy_file(fixtures / "catalog3.lumf", m_folder / "catalog3.lumf");
    // The upper-case extension must be accepted too; the file then counts as one unsupported
    // entry.
    std::filesystem::copy_file(fixtures / "v05.lumf", m_folder / "V05.LUMF");
    list(m_folder.path());
    EXPECT_EQ(typeCounts(),
        (std::map<int, int> { { MaterialDescriptor::MaterialCatalog, 1 },
            { MaterialDescriptor::UnsupportedMaterial, 1 } }));

    Recorder direct;
    MaterialsControl control;
    direct.listenTo(control, control.materialsLoaded());
    // The same file that gave one catalog entry inside its folder now gives its three materials,
    // in order.
    control.loadMaterials(m_folder / "catalog3.lumf");
    ASSERT_TRUE(direct.waitForFinished());
    ASSERT_EQ(direct.batches().size(), 1u);
    std::vector<std::wstring> names;
    for (const auto& descriptor : *direct.batches().front())
        names.push_back(descriptor->getName());
    EXPECT_EQ(names, (std::vector<std::wstring> { L"m1", L"m2", L"m3" }));
}

// A file whose material cannot be described is one error message naming
// what is damaged and where; one that cannot be read as far as its
// material is an unsupported entry. Either way the files after it are
// listed.
TEST_F(MaterialListing, ADamagedFileAmongGoodOnesIsToldOnceAndTheOthersAreListed)
{
    for (const char* name :
        { "a.lumf", "b.lumf", "c.lumf", "damaged-resource.lumf", "damaged-representation.lumf" })
        std::filesystem::copy_file(fixtures / name, m_folder / name);
    list(m_folder.path());

    EXPECT_EQ(m_recorder.events().back(), "Finished");
    // Five files give four entries: damaged-resource becomes the error message and gets no entry,
    // while damaged-representation is the unsupported one.
    EXPECT_EQ(typeCounts(),
        (std::map<int, int> { { MaterialDescriptor::SingleMaterial, 3 },
            { MaterialDescriptor::UnsupportedMaterial, 1 } }));
    // Looking at the first batch is enough, because a clock that always reads 0 keeps the entries
    // together.
    for (const auto& descriptor : *m_recorder.batches().front()) {
        if (descriptor->getTypeCode() == MaterialDescriptor::UnsupportedMaterial) {
            EXPECT_EQ(descriptor->getName(), L"damaged-representation");
        }
    }
    const std::vector<std::exception_ptr> errors = m_recorder.errors();
    ASSERT_EQ(errors.size(), 1u);
    // Rethrowing is the way to reach the text behind an exception_ptr. Another exception type
    // would escape and fail the test.
    try {
        std::rethrow_exception(errors.front());
    } catch (const std::exception& error) {
        // The message must name the damaged object by its path inside the file as well as the file
        // by its full path.
        EXPECT_EQ(std::string(error.what()),
            "Damaged object header (object \"/com.orvane.Materials/Delta/"
            "com.orvane.Representations/0/com.orvane.Resources/Color\" in file \""
                + (m_folder / "damaged-resource.lumf").string() + "\")");
    }
}

} // namespace
