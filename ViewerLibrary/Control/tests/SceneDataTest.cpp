/*
 * Checks how ScenesControl loads and saves whole scene files, on real files in a scratch folder.
 * The tests build a scene in memory, write it with saveSceneFile or through the control, and then
 * compare two views of the outcome: the recorder gives the order of the signals, and Results keeps
 * the descriptors the signals carried. Requests are followed by a drain before the results are
 * read. Both successful and failing paths are covered, down to the type and code of the reported
 * error.
 */
#include "ScenesControlRecorder.h"

#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>

#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Scenes/Files/SceneFiles.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>

#include <TestTools.h>

#include <QCoreApplication>
#include <QVariant>

#include <gtest/gtest.h>

#include <fstream>
#include <mutex>

namespace {

using namespace viewer_control_test;
using namespace Libraries::Basics::Exceptions;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::Descriptor::FileSceneOrigin;
using Libraries::Scenes::Descriptor::SceneDataDescriptor;
using Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr;
using Libraries::Scenes::Descriptor::SceneSyncParameters;
namespace fs = std::filesystem;

/// Thumbnails without GL: a 256 x 256 bitmap per object, an empty preview
/// per material.
Controllers::SceneThumbnailing plainThumbnails()
{
    Controllers::SceneThumbnailing thumbnailing;
    thumbnailing.objectThumbnail = [](const auto&) {
        auto bitmap = std::make_shared<Libraries::Basics::Images::Bitmap>();
        bitmap->allocate(256, 256);
        return bitmap;
    };
    // The preview holds no image, but the thumbnail object itself is not null, and that is what
    // the loading test asks for.
    thumbnailing.materialThumbnail = [](const auto&) {
        return std::make_shared<Libraries::Materials::Thumbnails::Thumbnail>(nullptr);
    };
    return thumbnailing;
}

/// An axis-aligned box of the given extents from the origin, as an OBJ file.
std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> box(
    const fs::path& folder, const std::string& name, float x, float y, float z)
{
    const fs::path path = folder / (name + ".obj");
    std::ofstream obj(path);
    // The bits of i pick the corner, bit 0 for x, bit 1 for y and bit 2 for z. OBJ numbers
    // vertices from 1, so i = 0, the origin, is vertex 1 in the faces below.
    for (int i = 0; i < 8; ++i)
        obj << "v " << (i & 1 ? x : 0.0f) << ' ' << (i & 2 ? y : 0.0f) << ' ' << (i & 4 ? z : 0.0f)
            << '\n';
    obj << "f 1 2 4\nf 1 4 3\nf 5 6 8\nf 5 8 7\nf 1 2 6\nf 1 6 5\nf 3 4 8\nf 3 8 7\n"
           "f 1 3 7\nf 1 7 5\nf 2 4 8\nf 2 8 6\n";
    // The file is read back in this same function, so the buffered text has to be on disk before
    // the loader opens it.
    obj.close();
    auto objects = MIRAVEL::mview::loadTriangleMeshObjects(path);
    EXPECT_EQ(objects.size(), 1u);
    // at() throws on an empty list, so a failed load ends the test with an exception instead of
    // reading past the end.
    return objects.at(0);
}

// Gives the three channels the same value. The greys used by the tests, 0.25, 0.5 and 0.75, are
// exact as floats and can be compared without a tolerance.
std::shared_ptr<MIRAVEL::mview::DiffuseMaterial> diffuse(const std::wstring& name, float grey)
{
    auto material = MIRAVEL::mview::DiffuseMaterial::create();
    material->setName(name);
    material->setAlbedo(grey, grey, grey);
    return material;
}

/// A scene with an environment of its own, so loading needs no default map.
SceneDataDescriptorPtr sceneDescriptor()
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = MIRAVEL::utils::Texture<float>(8, 4, 1, 3);
    // The picture is handed over in memory and Sky.exr is just the name that goes with it; no such
    // file is written here.
    scene->setEnvironmentMap(picture, L"Sky.exr");
    auto descriptor = std::make_shared<SceneDataDescriptor>();
    descriptor->setScene(scene);
    return descriptor;
}

/// The arguments of the scene results, next to the recorder's order.
struct Results {
    // Taken by the signal handlers when they store and by the tests when they read.
    std::mutex mutex;
    // Stays null until sceneDataLoaded arrives, which is how a test sees that a failed load
    // delivered no scene.
    SceneDataDescriptorPtr loaded;
    SceneObjectDescriptorListPtr objects;
    MaterialDescriptorListPtr materials;
    // A list rather than a single value, so that a save announced twice would show up in its size.
    std::vector<std::pair<SceneDataDescriptorPtr, bool>> saved;
};

// Connect before the request is sent, or its signals are missed. The handlers share ownership of
// the results, so these stay valid even if the caller lets go of them first.
std::shared_ptr<Results> collect(ScenesControl& control)
{
    auto results = std::make_shared<Results>();
    control.sceneDataLoaded().connect([results](auto descriptor, auto objects, auto materials) {
        std::lock_guard lock(results->mutex);
        results->loaded = descriptor;
        results->objects = objects;
        results->materials = materials;
    });
    control.sceneDataSaved().connect([results](auto descriptor, bool ok) {
        std::lock_guard lock(results->mutex);
        results->saved.emplace_back(descriptor, ok);
    });
    return results;
}

// Looks at the first error event and returns its exception if it is of the given type. It returns
// null if there is no error or the first one has another type; later errors are not looked at.
template <class Exception> const Exception* errorAs(const std::vector<Event>& events)
{
    for (const Event& event : events)
        if (event.signal == "errorOccurred") {
            try {
                std::rethrow_exception(event.error->error);
            } catch (const Exception& error) {
                // The exception is copied so that it can be read after the catch block has ended.
                // The copy belongs to this function, one for each exception type and thread, and
                // the next successful call for the same type replaces it, so do not keep the
                // pointer across calls.
                static thread_local std::unique_ptr<Exception> kept;
                kept = std::make_unique<Exception>(error);
                return kept.get();
            } catch (...) {
                return nullptr;
            }
        }
    return nullptr;
}

class SceneData : public ::testing::Test {
protected:
    // GoogleTest runs this once before the first test of the suite, so the registration is not
    // repeated for each test.
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }

    // The recorder and the results attach to the control, so it must be declared before them.
    // Every test gets a new fixture, and with it a control without earlier events and an empty
    // scratch folder.
    ScenesControl control { Controllers::MaterialDataLoading {}, plainThumbnails() };
    ScenesControlRecorder recorder { control };
    std::shared_ptr<Results> results = collect(control);
    MIRAVEL::utils::test::ScratchFolder folder;
};

TEST_F(SceneData, LoadingListsObjectsAndMaterialsByTheirNames)
{
    auto saved = sceneDescriptor();
    auto& scene = *saved->getScene();
    auto wall = box(folder.path(), "wall", 10.0f, 20.0f, 30.0f);
    // The prefix #Protected# marks an object as protected. It is cut from the listed name but
    // stays in the name of the scene object.
    wall->setName(L"#Protected#Wall");
    auto almost = box(folder.path(), "almost", 1.0f, 1.0f, 1.0f);
    // Shorter than the full marker and equal to its beginning: such a name must be neither
    // shortened nor treated as protected.
    almost->setName(L"#Protecte");
    auto cube = box(folder.path(), "cube", 2.0f, 2.0f, 2.0f);
    cube->setName(L"Cube");
    for (const auto& object :
        std::initializer_list<std::shared_ptr<MIRAVEL::mview::TriangleMeshObject>> {
            wall, almost, cube })
        scene.addObject(object);
    auto defaultMaterial = diffuse(L"Default", 0.5f);
    // The flag, not the name, is meant to keep this material off the list: four materials are
    // saved and three are expected back.
    defaultMaterial->isDefault = true;
    // The three other names probe the slot rule. Slot becomes a slot with an empty name and Slot7
    // the slot "7", while slot8 with a small s is an ordinary material that keeps its full name.
    for (const auto& material : { diffuse(L"Slot", 0.25f), diffuse(L"Slot7", 0.75f),
             diffuse(L"slot8", 0.5f), defaultMaterial })
        scene.addMaterial(material);
    const fs::path path = folder / "Booth.mvs";
    Libraries::Scenes::saveSceneFile(path, saved, SceneSyncParameters {});

    control.loadSceneData(path.string(), SceneSyncParameters {});
    // The whole sequence is compared, so the scene must arrive between the opening status, which
    // carries the path, and the closing one, which carries none.
    EXPECT_EQ(describe(recorder.drain(control)),
        (std::vector<std::string> { "loadStatusChanged(0, 0, \"" + path.string() + "\")",
            "sceneDataLoaded", "loadStatusChanged(0, 2, \"\")" }));

    std::lock_guard lock(results->mutex);
    ASSERT_NE(results->loaded, nullptr);
    // Without a name in the request, the scene is called after the file, Booth.mvs without its
    // extension.
    EXPECT_EQ(results->loaded->getDisplayName(), L"Booth");
    ASSERT_NE(results->loaded->getOrigin(), nullptr);
    ASSERT_NE(results->objects, nullptr);
    struct ObjectCase {
        std::wstring name;
        bool isProtected;
        std::array<double, 3> size;
        std::wstring sceneName;
    };
    const std::vector<ObjectCase> objects {
        { L"Wall", true, { 10.0, 20.0, 30.0 }, L"#Protected#Wall" },
        { L"#Protecte", false, { 1.0, 1.0, 1.0 }, L"#Protecte" },
        { L"Cube", false, { 2.0, 2.0, 2.0 }, L"Cube" },
    };
    // Stops the test on a different count, because the loop below reads both lists by the same
    // index. The objects are expected in the order in which they were added.
    ASSERT_EQ(results->objects->size(), objects.size());
    for (std::size_t i = 0; i < objects.size(); ++i) {
        const auto& entry = *results->objects->at(i);
        SCOPED_TRACE(i);
        EXPECT_EQ(entry.name, objects[i].name);
        EXPECT_EQ(entry.isProtected, objects[i].isProtected);
        EXPECT_EQ(entry.size, objects[i].size);
        // The object came out of a scene and not from an object file of its own, so there is no
        // path to show.
        EXPECT_TRUE(entry.filePath.empty());
        ASSERT_NE(entry.thumbnail, nullptr);
        EXPECT_EQ(entry.thumbnail->getWidth(), 256u);
        ASSERT_NE(entry.sceneObject, nullptr);
        EXPECT_EQ(entry.sceneObject->getName(), objects[i].sceneName);
    }

    ASSERT_NE(results->materials, nullptr);
    ASSERT_EQ(results->materials->size(), 3u) << "the default material is not listed";
    // The descriptor class tells slots and materials apart. The cast gives null for the wrong
    // class, and the ASSERTs below stop the test before such a pointer is used.
    const auto* slot = dynamic_cast<const MaterialSlotDescriptor*>(results->materials->at(0).get());
    const auto* slot7
        = dynamic_cast<const MaterialSlotDescriptor*>(results->materials->at(1).get());
    const auto* single
        = dynamic_cast<const SingleMaterialDescriptor*>(results->materials->at(2).get());
    ASSERT_NE(slot, nullptr);
    ASSERT_NE(slot7, nullptr);
    ASSERT_NE(single, nullptr);
    EXPECT_EQ(slot->getName(), L"");
    EXPECT_EQ(slot7->getName(), L"7");
    EXPECT_EQ(single->getName(), L"slot8");
    EXPECT_EQ(slot->getAlbedo(), (std::array<float, 3> { 0.25f, 0.25f, 0.25f }));
    EXPECT_NE(slot->getMaterial(), nullptr);
    EXPECT_NE(single->getMaterialData(), nullptr);
    ASSERT_NE(single->getOrigin(), nullptr);
    EXPECT_EQ(single->getOrigin()->getTypeCode(),
        Libraries::Materials::Descriptor::MaterialOrigin::SceneFile);
    for (const auto& material : *results->materials)
        EXPECT_NE(material->getThumbnails(Libraries::Materials::Thumbnails::EThumbnailType(
                      Libraries::Materials::Thumbnails::EThumbnailType::Default)),
            nullptr);
}

TEST_F(SceneData, AFileBackedMaterialIsListedUnderItsSourceMaterialAndClass)
{
    auto saved = sceneDescriptor();
    auto fileBacked = std::make_shared<MIRAVEL::mview::LumfMaterial>();
    fileBacked->loadFromFileItem(
        fs::path(VIEWER_CONTROL_SVBRDF_FILE).wstring(), "coated", 0, nullptr, false, true);
    // Renamed on purpose, so that the name of the material in the scene differs from the item
    // "coated" in its file. With equal names the test could not tell which of the two ends up in
    // the list.
    fileBacked->setName(L"Glossy coat");
    saved->getScene()->addMaterial(fileBacked);
    saved->getScene()->addMaterial(diffuse(L"Matte", 0.5f));
    const fs::path path = folder / "Coated.mvs";
    Libraries::Scenes::saveSceneFile(path, saved, SceneSyncParameters {});

    control.loadSceneData(path.string(), SceneSyncParameters {});
    recorder.drain(control);
    std::lock_guard lock(results->mutex);
    ASSERT_NE(results->materials, nullptr);
    ASSERT_EQ(results->materials->size(), 2u);
    // The list shows the source item "coated" with its class SVBRDF, while the material data
    // behind it keeps the scene name "Glossy coat". The diffuse material has no source file, so
    // both names are "Matte" and the class is empty.
    const struct {
        std::wstring name;
        std::wstring representationClass;
        std::wstring materialName;
    } cases[] = {
        { L"coated", L"SVBRDF", L"Glossy coat" },
        { L"Matte", L"", L"Matte" },
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(i);
        const auto* single
            = dynamic_cast<const SingleMaterialDescriptor*>(results->materials->at(i).get());
        ASSERT_NE(single, nullptr);
        EXPECT_EQ(single->getName(), cases[i].name);
        ASSERT_NE(single->getMaterialData(), nullptr);
        EXPECT_EQ(single->getMaterialData()->getName(), cases[i].materialName);
        const auto* origin = dynamic_cast<const Libraries::Materials::Descriptor::SceneFileOrigin*>(
            single->getOrigin().get());
        ASSERT_NE(origin, nullptr);
        EXPECT_EQ(origin->getRepresentationClass().wstring(), cases[i].representationClass);
    }
}

TEST_F(SceneData, LoadingUnderANameMakesANewSceneWithoutOrigin)
{
    const fs::path path = folder / "Template.mvs";
    Libraries::Scenes::saveSceneFile(path, sceneDescriptor(), SceneSyncParameters {});
    // The overload with a name treats the file as a template: the given name replaces "Template"
    // in the descriptor and in the scene, and the origin stays null, whereas a plain load sets
    // one.
    control.loadSceneData(path.string(), L"New Scene", SceneSyncParameters {});
    recorder.drain(control);
    std::lock_guard lock(results->mutex);
    ASSERT_NE(results->loaded, nullptr);
    EXPECT_EQ(results->loaded->getDisplayName(), L"New Scene");
    EXPECT_EQ(results->loaded->getScene()->getDisplayName(), L"New Scene");
    EXPECT_EQ(results->loaded->getOrigin(), nullptr);
}

TEST_F(SceneData, FilesThatCannotBeLoadedReportTheirErrorAndNoScene)
{
    const fs::path missing = folder / "missing.mvs";
    const fs::path garbage = folder / "garbage.mvs";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // load.
    std::ofstream(garbage) << "not a scene";
    for (const fs::path& path : { missing, garbage }) {
        SCOPED_TRACE(path.string());
        // Each path gets its own control, recorder and results, so the second round cannot see
        // events left over from the first.
        ScenesControl own { Controllers::MaterialDataLoading {}, plainThumbnails() };
        ScenesControlRecorder ownRecorder { own };
        const auto ownResults = collect(own);
        own.loadSceneData(path.string(), SceneSyncParameters {});
        const auto events = ownRecorder.drain(own);
        // The error comes after the closing status, and sceneDataLoaded does not appear at all. A
        // listener that reacts to the closing status does not yet know whether the load failed.
        EXPECT_EQ(describe(events),
            (std::vector<std::string> { "loadStatusChanged(0, 0, \"" + path.string() + "\")",
                "loadStatusChanged(0, 2, \"\")", "errorOccurred" }));
        if (path == missing) {
            const auto* error = errorAs<FilesystemException>(events);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->code(), FileNotFound);
        } else {
            // The reader's plain runtime error reaches the user as an
            // invalid format of the scene file.
            const auto* error = errorAs<FileFormatException>(events);
            ASSERT_NE(error, nullptr);
            EXPECT_EQ(error->path(), path.wstring());
        }
        std::lock_guard lock(ownResults->mutex);
        EXPECT_EQ(ownResults->loaded, nullptr);
    }
}

TEST_F(SceneData, ASceneWithoutEnvironmentGetsTheDefaultMapFromTheDataRoot)
{
    // Relative paths of default maps are resolved against this property, here the scratch folder.
    // It belongs to the application object and not to the control, so an application must exist
    // and the value is visible to other tests until it is removed below.
    QCoreApplication::instance()->setProperty(
        "DataRootPath", QString::fromStdString(folder.path().string()));
    auto bare = std::make_shared<SceneDataDescriptor>();
    bare->setScene(std::make_shared<MIRAVEL::mview::Scene>());
    const fs::path path = folder / "Bare.mvs";
    Libraries::Scenes::saveSceneFile(path, bare, SceneSyncParameters {});
    SceneSyncParameters parameters;
    // Relative on purpose: joined with the data root it must give the path in map.
    parameters.defaultEnvironmentMap = L"Data/Scenes/Default Environment.exr";
    const fs::path map = folder / "Data/Scenes/Default Environment.exr";

    // Not there yet: the load fails naming the resolved path.
    control.loadSceneData(path.string(), parameters);
    fs::create_directories(map.parent_path());
    const auto events = recorder.drain(control);
    const auto* error = errorAs<FilesystemException>(events);
    ASSERT_NE(error, nullptr);
    // A missing default map is reported as FileNotReadable, unlike a missing scene file, which
    // gives FileNotFound.
    EXPECT_EQ(error->code(), FileNotReadable);
    EXPECT_NE(std::string(error->what()).find(map.string()), std::string::npos) << error->what();

    // A new control keeps the second attempt apart from the error recorded by the first. Scene
    // file and parameters are the same; what changes is that the map now exists.
    ScenesControl second { Controllers::MaterialDataLoading {}, plainThumbnails() };
    ScenesControlRecorder secondRecorder { second };
    const auto secondResults = collect(second);
    MIRAVEL::utils::Texture<float> picture(8, 4, 1, 3);
    // Gives the pixels a defined value before they are written to the file.
    std::fill_n(picture.getData(), picture.getElementCount(), 0.5f);
    ASSERT_TRUE(
        MIRAVEL::utils::writeImageWithHeader(map, picture, MIRAVEL::utils::ImageHeader {}, true));
    second.loadSceneData(path.string(), parameters);
    secondRecorder.drain(second);
    // Setting an invalid QVariant removes a dynamic property, so later tests do not inherit the
    // scratch folder as data root.
    QCoreApplication::instance()->setProperty("DataRootPath", QVariant());
    std::lock_guard lock(secondResults->mutex);
    ASSERT_NE(secondResults->loaded, nullptr);
    // The scene stores the resolved path, not the relative one from the parameters.
    EXPECT_EQ(fs::path(secondResults->loaded->getScene()->getEnvironmentPath()), map);
    EXPECT_NE(secondResults->loaded->getScene()->getEnvironmentPicture(), nullptr);
}

TEST_F(SceneData, SavingNamesTheDescriptorAfterTheFile)
{
    auto descriptor = sceneDescriptor();
    // A name unlike the file name, so that the change to "New Name" can be seen after the save.
    descriptor->setDisplayName(L"Old Name");
    const fs::path path = folder / "New Name.mvs";
    control.saveSceneData(descriptor, path.string(), SceneSyncParameters {});
    EXPECT_EQ(describe(recorder.drain(control)),
        (std::vector<std::string> { "saveStatusChanged(1, 0, \"" + path.string() + "\")",
            "sceneDataSaved", "saveStatusChanged(1, 2, \"\")" }));
    std::lock_guard lock(results->mutex);
    ASSERT_EQ(results->saved.size(), 1u);
    // The signal hands back the very descriptor that was passed in, and the save has changed it in
    // place: its name and its origin now follow the file.
    EXPECT_EQ(results->saved[0].first, descriptor);
    EXPECT_TRUE(results->saved[0].second);
    EXPECT_EQ(descriptor->getDisplayName(), L"New Name");
    const auto* origin = dynamic_cast<const FileSceneOrigin*>(descriptor->getOrigin().get());
    ASSERT_NE(origin, nullptr);
    // The origin stores a boost path, so the standard path is converted through its native string
    // before comparing.
    EXPECT_EQ(origin->getPath(), boost::filesystem::path(path.native()));
    EXPECT_TRUE(fs::exists(path));
}

TEST_F(SceneData, AFailedSaveAnnouncesNoDescriptorThenTheError)
{
    // The parent folder does not exist and saving does not create it, which makes the write fail.
    const fs::path path = folder / "missing" / "Scene.mvs";
    control.saveSceneData(sceneDescriptor(), path.string(), SceneSyncParameters {});
    const auto events = recorder.drain(control);
    // A failed save still sends sceneDataSaved, unlike a failed load, which leaves out its result
    // signal. The error follows after the closing status, as it does for loading.
    EXPECT_EQ(describe(events),
        (std::vector<std::string> { "saveStatusChanged(1, 0, \"" + path.string() + "\")",
            "sceneDataSaved", "saveStatusChanged(1, 2, \"\")", "errorOccurred" }));
    const auto* error = errorAs<FilesystemException>(events);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), FileNotWritable);
    std::lock_guard lock(results->mutex);
    ASSERT_EQ(results->saved.size(), 1u);
    // On failure the signal carries a null descriptor together with false, so a listener has to
    // check the flag before it uses the descriptor.
    EXPECT_EQ(results->saved[0].first, nullptr);
    EXPECT_FALSE(results->saved[0].second);
}

} // namespace
