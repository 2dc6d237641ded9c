/*
 * Checks how scene descriptors, file origins and object descriptors are copied, compared and
 * destroyed. The tests build a pair of objects, change one side and compare again, so a copy that
 * shares too much or too little shows up. Origins come from one helper whose optional time
 * separates an origin with a write time from one without. The paths are only text to compare; the
 * tests create no files.
 */
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <Libraries/Basics/Images/Bitmap.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <boost/date_time/posix_time/posix_time.hpp>

#include <gtest/gtest.h>

namespace {

using namespace Libraries::Scenes::Descriptor;
using boost::posix_time::ptime;
using boost::posix_time::time_from_string;

// With no time given the origin gets a default ptime, which Boost treats as not_a_date_time; the
// origin test relies on that. A given time must look like 2024-03-01 10:20:30, since
// time_from_string throws on text it cannot parse.
std::unique_ptr<FileSceneOrigin> fileOrigin(const char* path, const char* time = nullptr)
{
    return std::make_unique<FileSceneOrigin>(path, time ? time_from_string(time) : ptime());
}

TEST(SceneDescriptor, CloneGetsItsOwnOriginAndSyncParametersButSharesThePreview)
{
    SceneDescriptor source;
    source.setDisplayName(L"Living room");
    source.setOrigin(fileOrigin("/scenes/room.mvs", "2024-03-01 10:20:30"));
    source.setPreviewImage(std::make_shared<Libraries::Basics::Images::Bitmap>());
    source.setPreviewImagePath(L"/scenes/room.png");

    const SceneDescriptorPtr clone = source.clone();
    EXPECT_EQ(clone->getDisplayName(), L"Living room");
    // Compares the pointers, not the pixels: both descriptors must refer to the same Bitmap
    // instance.
    EXPECT_EQ(clone->getPreviewImage(), source.getPreviewImage());
    EXPECT_EQ(clone->getPreviewImagePath(), L"/scenes/room.png");
    // The source never had sync parameters set, so null is what the clone has to carry.
    EXPECT_EQ(clone->getSyncParameters(), nullptr);
    ASSERT_NE(clone->getOrigin(), nullptr);
    // The pointers must differ while the path and time below agree, which shows that the origin
    // was duplicated and not shared.
    EXPECT_NE(clone->getOrigin(), source.getOrigin());
    const auto* copied = dynamic_cast<const FileSceneOrigin*>(clone->getOrigin().get());
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->getPath(), "/scenes/room.mvs");
    EXPECT_EQ(copied->getLastWriteTime(), time_from_string("2024-03-01 10:20:30"));

    // Gives the clone another origin and then reads the source again, whose path must still be the
    // first one.
    clone->setOrigin(fileOrigin("/elsewhere/other.mvs"));
    const auto* kept = dynamic_cast<const FileSceneOrigin*>(source.getOrigin().get());
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(kept->getPath(), "/scenes/room.mvs");

    // With neither origin nor preview set, clone must carry the nulls over without dereferencing
    // them.
    const SceneDescriptor bare;
    EXPECT_EQ(bare.clone()->getOrigin(), nullptr);
    EXPECT_EQ(bare.clone()->getPreviewImage(), nullptr);
}

TEST(SceneDescriptor, CloneOfSceneDataIsAPlainDescriptorWithoutScene)
{
    auto source = std::make_shared<SceneDataDescriptor>();
    source->setDisplayName(L"Loaded");
    source->setOrigin(fileOrigin("/scenes/a.mvs"));
    source->setPreviewImage(std::make_shared<Libraries::Basics::Images::Bitmap>());
    source->setScene(std::make_shared<MIRAVEL::mview::Scene>());

    const SceneDescriptorPtr clone = source->clone();
    // The source is cloned through its derived type, yet the result must not be one. A copy that
    // was a SceneDataDescriptor with the same scene would empty that scene on its own destruction,
    // as the next test shows.
    EXPECT_EQ(dynamic_cast<SceneDataDescriptor*>(clone.get()), nullptr);
    EXPECT_EQ(clone->getDisplayName(), L"Loaded");
    EXPECT_EQ(clone->getPreviewImage(), source->getPreviewImage());
    EXPECT_TRUE(clone->getOrigin()->equals(source->getOrigin()));
    EXPECT_NE(clone->getOrigin(), source->getOrigin());
    // The monitor's copy follows the same rule.
    EXPECT_EQ(dynamic_cast<SceneDataDescriptor*>(source->cloneMonitorable().get()), nullptr);
}

TEST(SceneDescriptor, DestroyingSceneDataClearsTheSceneItHolds)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    scene->addMaterial(MIRAVEL::mview::DiffuseMaterial::create());
    // One material has to be present beforehand, otherwise the check for an empty list at the end
    // would prove nothing.
    ASSERT_EQ(scene->getMaterials().getMaterials().size(), 1u);
    {
        // The inner scope ends the descriptor's life while the outer shared pointer keeps the
        // scene alive, so its materials can still be looked at afterwards.
        SceneDataDescriptor descriptor;
        descriptor.setScene(scene);
    }
    EXPECT_TRUE(scene->getMaterials().getMaterials().empty());
}

TEST(FileSceneOrigin, SameOriginComparesPathsIgnoringCaseAndNeverTimes)
{
    struct Case {
        const char* name;
        const char* a;
        const char* timeA;
        const char* b;
        const char* timeB;
        bool same;
    };
    // The second case must match although the write times lie more than three years apart, because
    // only the paths count. The last pair shares its file name and differs by the folder x, so
    // comparing file names alone would not do.
    const Case cases[] = {
        { "equal", "/s/Room.mvs", nullptr, "/s/Room.mvs", nullptr, true },
        { "letter case only", "/S/ROOM.MVS", "2020-01-01 00:00:00", "/s/room.mvs",
            "2023-06-07 08:09:10", true },
        { "other file", "/s/room.mvs", nullptr, "/s/hall.mvs", nullptr, false },
        { "more elements", "/s/room.mvs", nullptr, "/s/x/room.mvs", nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const SceneOriginPtr a = fileOrigin(c.a, c.timeA);
        const SceneOriginPtr b = fileOrigin(c.b, c.timeB);
        EXPECT_EQ(a->equals(b), c.same);
        // Asks the other way round and through the raw-pointer method, so both methods must agree
        // and the order of the two origins must not matter.
        EXPECT_EQ(b->isSameOrigin(a.get()), c.same);
    }
    const SceneOriginPtr origin = fileOrigin("/s/room.mvs");
    EXPECT_FALSE(origin->equals(SceneOriginPtr()));
    EXPECT_FALSE(origin->isSameOrigin(nullptr));
    EXPECT_EQ(origin->getTypeCode(), SceneOrigin::File);
    EXPECT_TRUE(fileOrigin("/s/room.mvs")->getLastWriteTime().is_not_a_date_time());
}

TEST(SceneObjectDescriptor, SameObjectOnlyForOneHeldRendererObject)
{
    const auto object = std::make_shared<MIRAVEL::mview::SceneObject>();
    SceneObjectDescriptor a;
    a.name = L"Cube";
    a.filePath = "/objects/cube.obj";
    a.size = { 1.0, 2.0, 3.0 };
    // Copied while sceneObject is still null, so b keeps a null pointer when a gets its object
    // below.
    SceneObjectDescriptor b = a;
    EXPECT_FALSE(a.isSameObject(b)); // neither holds an object, all else equal
    a.sceneObject = object;
    EXPECT_FALSE(a.isSameObject(b));
    b = a;
    EXPECT_TRUE(a.isSameObject(b));
    EXPECT_EQ(b.name, L"Cube");
    EXPECT_EQ(b.size[2], 3.0);
    // Another default-built object: equal content is not enough, the pointers have to be the same.
    b.sceneObject = std::make_shared<MIRAVEL::mview::SceneObject>();
    EXPECT_FALSE(a.isSameObject(b));

    // The doubles and the flag would hold indeterminate values if the descriptor did not
    // initialise them, so their defaults are checked too.
    const SceneObjectDescriptor fresh;
    EXPECT_TRUE(fresh.name.empty() && fresh.filePath.empty());
    EXPECT_EQ(fresh.thumbnail, nullptr);
    EXPECT_EQ(fresh.size, (std::array<double, 3> { 0.0, 0.0, 0.0 }));
    EXPECT_FALSE(fresh.isProtected);
}

} // namespace
