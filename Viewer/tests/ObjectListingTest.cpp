/*
 * Runs the object listing on real folders and checks the batches and errors it sends and the
 * pictures it leaves in the thumbnail cache. A test writes small OBJ files into a scratch folder,
 * starts a listing, waits until the recorder has seen it finish, and then looks at the results.
 * The cache lies in the user's data folder and outlives a test, so it is deleted before each one
 * that runs.
 */
#include "ListingRecorder.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Viewer/Control/Objects/ObjectsControl.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QImage>

#include <fstream>

namespace {

using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Vistrel::Viewer::Control::Objects::ObjectsControl;
using Recorder = viewer_test::ListingRecorder<SceneObjectDescriptorListPtr>;

// Eight corners and six four-sided faces in OBJ text; face indexes count from 1.
const char* const cube = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                         "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                         "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";

std::filesystem::path cacheFolder()
{
    return Libraries::Basics::getUserDataPath("Cache/Thumbnails/Objects");
}

class ObjectListing : public testing::Test {
protected:
    void SetUp() override
    {
        // Skipping in SetUp also skips the test body, and it returns before the cache folder is
        // touched.
        if (qEnvironmentVariableIsEmpty("DISPLAY"))
            GTEST_SKIP() << "object thumbnails render through OpenGL: no DISPLAY";
        std::filesystem::remove_all(cacheFolder());
        std::filesystem::create_directories(m_objects);
    }

    std::unique_ptr<Recorder> list()
    {
        auto recorder = std::make_unique<Recorder>();
        ObjectsControl control;
        // Listening starts before loading, so that no early batch or error is missed.
        recorder->listenTo(control, control.objectsLoaded());
        control.loadObjects(m_objects);
        EXPECT_TRUE(recorder->waitForFinished());
        return recorder;
    }

    // Joins all batches into one map, keyed by the name without its extension, such as "chair" for
    // chair.obj. If a name came twice, the later descriptor would replace the earlier one.
    static std::map<std::wstring, Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr> byName(
        const Recorder& recorder)
    {
        std::map<std::wstring, Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr> entries;
        for (const auto& batch : recorder.batches())
            for (const auto& descriptor : *batch)
                entries[descriptor->name] = descriptor;
        return entries;
    }

    MIRAVEL::utils::test::ScratchFolder m_root;
    // Built from m_root, so it has to be declared after it.
    std::filesystem::path m_objects = m_root / "Data/Objects";
};

TEST_F(ObjectListing, ASideCarPictureIsUsedAndOtherObjectsAreRenderedIntoTheCache)
{
    std::ofstream(m_objects / "chair.obj") << cube;
    std::ofstream(m_objects / "table.obj") << cube;
    std::ofstream(m_objects / "notes.txt") << "not listed";
    QImage sideCar(16, 8, QImage::Format_ARGB32);
    sideCar.fill(QColor(10, 20, 30));
    // One corner pixel differs from the rest, so a picture read upside down would give 10, 20, 30
    // at (0, 0) instead of 200, 100, 50.
    sideCar.setPixelColor(0, 0, QColor(200, 100, 50));
    ASSERT_TRUE(sideCar.save(QString::fromStdString((m_objects / "chair.obj.png").string())));

    const auto recorder = list();
    EXPECT_TRUE(recorder->errors().empty());
    const auto entries = byName(*recorder);
    // Four files lie in the folder, but the text file and the side-car picture are not objects of
    // their own.
    ASSERT_EQ(entries.size(), 2u);

    const auto& chair = entries.at(L"chair");
    EXPECT_EQ(chair->filePath, m_objects / "chair.obj");
    ASSERT_TRUE(chair->thumbnail);
    // The side-car keeps its width of 16, while a rendered thumbnail, as for the table below, is
    // 256 wide.
    EXPECT_EQ(chair->thumbnail->getWidth(), 16u);
    // The top row of the picture, as the thumbnail makers order rows.
    const auto corner = chair->thumbnail->getPixel(0, 0);
    EXPECT_EQ((std::array { corner.r, corner.g, corner.b }), (std::array { 200, 100, 50 }));
    EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "chair.obj.png"));

    const auto& table = entries.at(L"table");
    ASSERT_TRUE(table->thumbnail);
    EXPECT_EQ(table->thumbnail->getWidth(), 256u);
    const std::filesystem::path cached = cacheFolder() / "table.obj.png";
    ASSERT_TRUE(std::filesystem::exists(cached));
    // Four steps up from the picture pass Objects, Thumbnails and Cache and end at the
    // application's own folder.
    EXPECT_EQ(
        cached.parent_path().parent_path().parent_path().parent_path().filename(), "Lumf Viewer");
    const QImage written(QString::fromStdString(cached.string()));
    EXPECT_EQ(written.size(), QSize(256, 256));
}

TEST_F(ObjectListing, ASecondListingTakesEveryThumbnailFromTheCache)
{
    std::ofstream(m_objects / "table.obj") << cube;
    const auto first = byName(*list());
    ASSERT_TRUE(first.at(L"table")->thumbnail);

    // A mesh that no longer reads: the cache must answer without it.
    std::ofstream(m_objects / "table.obj") << "f 1 2 3\n";
    // The mesh was written after its cached picture, so this also fixes that a changed mesh does
    // not cause a new rendering.
    const auto second = list();
    EXPECT_TRUE(second->errors().empty());
    const auto entries = byName(*second);
    ASSERT_TRUE(entries.at(L"table")->thumbnail);
    const auto a = first.at(L"table")->thumbnail->getPixel(128, 128);
    const auto b = entries.at(L"table")->thumbnail->getPixel(128, 128);
    EXPECT_EQ(a, b);
}

TEST_F(ObjectListing, AnUnreadableMeshIsListedWithoutThumbnailAfterOneMessage)
{
    std::ofstream(m_objects / "broken.obj") << "v 0 0 0\nf 1 2 3\n";
    const auto recorder = list();
    EXPECT_EQ(recorder->errors().size(), 1u);
    const auto entries = byName(*recorder);
    ASSERT_EQ(entries.count(L"broken"), 1u);
    EXPECT_FALSE(entries.at(L"broken")->thumbnail);
    // A failed rendering leaves no file behind that a later listing could take for the thumbnail.
    EXPECT_FALSE(std::filesystem::exists(cacheFolder() / "broken.obj.png"));
}

TEST_F(ObjectListing, AnAbortAnswerEndsTheListingWithAnEmptyFirstList)
{
    std::ofstream(m_objects / "broken.obj") << "f 1 2 3\n";
    Recorder recorder;
    // The answer has to be chosen before loading starts, since the error arrives during the
    // listing.
    recorder.abortOnError();
    ObjectsControl control;
    recorder.listenTo(control, control.objectsLoaded());
    control.loadObjects(m_objects);
    ASSERT_TRUE(recorder.waitForFinished());
    const auto events = recorder.events();
    ASSERT_GE(events.size(), 3u);
    // An aborted listing still closes with a batch of zero entries marked as first, so a receiver
    // clears its list instead of keeping old entries. The size check above keeps this index in
    // range.
    EXPECT_EQ(events[events.size() - 2], "Batch 0 first");
    EXPECT_EQ(events.back(), "Finished");
    EXPECT_EQ(recorder.errors().size(), 1u);
}

} // namespace
