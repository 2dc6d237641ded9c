// The places where the viewer takes a path, each with file and folder names
// of Latin accents, Greek, CJK and an emoji. The program registers this test
// once under the "C" locale and once under "C.UTF-8": none of these places
// may depend on the process's locale. HOME (so the settings, the thumbnail
// caches and the user's data) lies in such a folder too.
#include "../../ViewerLibrary/Control/tests/ScenesControlRecorder.h"
#include "ListingRecorder.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/Descriptor/MaterialOrigin.h>
#include <Libraries/Materials/MetaData/DefinitionFolders.h>
#include <Libraries/Materials/MetaData/LumfMetaDataDefinitions.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>
#include <Libraries/View/Exceptions/ErrorHandler.h>
#include <Libraries/View/Helpers/TextConversions.h>
#include <Viewer/Control/Environments/EnvironmentsControl.h>
#include <Viewer/Control/Materials/MaterialsControl.h>
#include <Viewer/Control/Objects/ObjectsControl.h>
#include <Viewer/Control/ThumbnailLookup.h>
#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>

#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/utils/Texture.h>

#include <ov/base/PathText.h>
#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QVariant>

#include <boost/filesystem/path.hpp>

#include <clocale>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>

namespace {

namespace fs = std::filesystem;
using namespace Libraries::Basics;
using Libraries::Materials::Descriptor::FileOrigin;
using Libraries::Materials::Descriptor::MaterialDescriptor;

const fs::path demoRoot = OV_DEMO_ROOT;
const fs::path iniValueScript = OV_INI_VALUE_SCRIPT;

/// Names of each script the tests meet, UTF-8.
const std::string names[] = {
    "D\xc3\xa9mo Mat\xc3\xa9riaux", // Démo Matériaux
    "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1", // Ωμέγα
    "\xe6\x9d\x90\xe6\x96\x99", // 材料
    "\xf0\x9f\x98\x80 Smile", // 😀 Smile
};

std::wstring wide(const std::string& utf8)
{
    return ov::path_to_wstring(fs::path(utf8));
}

const char* const cube = "v -1 -1 -1\nv 1 -1 -1\nv 1 1 -1\nv -1 1 -1\n"
                         "v -1 -1 1\nv 1 -1 1\nv 1 1 1\nv -1 1 1\n"
                         "f 1 2 3 4\nf 5 8 7 6\nf 1 5 6 2\nf 2 6 7 3\nf 3 7 8 4\nf 5 1 4 8\n";

fs::path demoMaterial()
{
    return demoRoot / "Data/Materials/Demo Checker.lumf";
}

void writeSky(const fs::path& path)
{
    ov::Image<float> image(32, 16, 1, 3);
    for (std::uint64_t i = 0; i < 32 * 16 * 3; ++i)
        image.getData()[i] = 0.25f + static_cast<float>(i % 7) / 8.0f;
    ASSERT_TRUE(ov::writeImage(image, path, ov::ImageFormat::Exr));
}

std::vector<std::string> errorTexts(const std::vector<std::exception_ptr>& errors)
{
    std::vector<std::string> texts;
    for (const auto& error : errors)
        texts.push_back(
            Libraries::View::Exceptions::ErrorHandler::getErrorMessage(error).toStdString());
    return texts;
}

std::vector<std::string> errorTexts(const std::vector<viewer_control_test::Event>& events)
{
    std::vector<std::exception_ptr> errors;
    for (const auto& event : events)
        if (event.signal == "errorOccurred")
            errors.push_back(event.error->error);
    return errorTexts(errors);
}

template <class List, class Control, class Signal>
std::unique_ptr<viewer_test::ListingRecorder<List>> list(
    Control& control, Signal& signal, const std::function<void()>& request)
{
    auto recorder = std::make_unique<viewer_test::ListingRecorder<List>>();
    recorder->listenTo(control, signal);
    request();
    EXPECT_TRUE(recorder->waitForFinished());
    return recorder;
}

/// Thumbnails of scenes without rendering: scene loading only needs one.
Libraries::ViewerLibrary::Control::Controllers::SceneThumbnailing plainThumbnails()
{
    Libraries::ViewerLibrary::Control::Controllers::SceneThumbnailing thumbnailing;
    thumbnailing.objectThumbnail = [](const auto&) {
        auto bitmap = std::make_shared<Images::Bitmap>();
        bitmap->allocate(16, 16);
        return bitmap;
    };
    thumbnailing.materialThumbnail = [](const auto&) {
        return std::make_shared<Libraries::Materials::Thumbnails::Thumbnail>(nullptr);
    };
    return thumbnailing;
}

// --- the places ---------------------------------------------------------------

void commandLineFile(const fs::path& folder, const std::string& name)
{
    const fs::path file = folder / (name + ".lumf");
    fs::copy_file(demoMaterial(), file);
    // The start takes the file as Qt hands over the arguments' text.
    const QString argument = QString::fromUtf8(file.c_str());
    const fs::path taken = Libraries::View::Helpers::toPath(argument);
    EXPECT_EQ(taken, file);
    EXPECT_TRUE(fs::is_regular_file(taken));
    EXPECT_EQ(Libraries::View::Helpers::toQString(taken), argument);
}

void materialListing(const fs::path& folder, const std::string& name)
{
    fs::copy_file(demoMaterial(), folder / (name + ".lumf"));
    fs::create_directory(folder / name);
    using Vistrel::Viewer::Control::Materials::MaterialsControl;
    MaterialsControl control;
    const auto recorder = list<Libraries::Materials::Descriptor::MaterialDescriptorListPtr>(
        control, control.materialsLoaded(), [&] { control.loadMaterials(folder); });
    EXPECT_EQ(errorTexts(recorder->errors()), std::vector<std::string> {});
    int materials = 0;
    int folders = 0;
    for (const auto& batch : recorder->batches())
        for (const auto& descriptor : *batch) {
            const auto origin = std::dynamic_pointer_cast<FileOrigin>(descriptor->getOrigin());
            ASSERT_NE(origin, nullptr);
            if (descriptor->getTypeCode() == MaterialDescriptor::FileSystemFolder) {
                ++folders;
                EXPECT_EQ(origin->getPath(), folder / name);
            } else {
                ++materials;
                EXPECT_EQ(descriptor->getTypeCode(), MaterialDescriptor::SingleMaterial);
                EXPECT_EQ(origin->getPath(), folder / (name + ".lumf"));
            }
        }
    EXPECT_EQ(materials, 1);
    EXPECT_EQ(folders, 1);
    const auto events = recorder->events();
    EXPECT_NE(
        std::find(events.begin(), events.end(), "Processing " + name + ".lumf"), events.end());
}

void materialLoading(const fs::path& folder, const std::string& name)
{
    const fs::path file = folder / (name + ".lumf");
    fs::copy_file(demoMaterial(), file);
    const auto blob = MIRAVEL::mview::LumfMaterial::createBlobSource(
        ov::path_to_wstring(file), "Demo Checker", 0);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->getBytes().size(), fs::file_size(file));
    const std::shared_ptr<MIRAVEL::mview::LumfMaterial> material(
        MIRAVEL::mview::LumfMaterial::create());
    material->loadFromFileItem(ov::path_to_wstring(file), "", -1, nullptr, true, true);
    EXPECT_FALSE(material->getName().empty());
}

void thumbnailsAndTheirCache(const fs::path& folder, const std::string& name)
{
    const fs::path file = folder / (name + ".obj");
    std::ofstream(file) << cube;
    const fs::path cache = folder / ("Cache " + name);
    int renders = 0;
    const auto render = [&renders] {
        ++renders;
        auto bitmap = std::make_shared<Images::Bitmap>();
        bitmap->allocate(8, 4);
        return bitmap;
    };
    using Vistrel::Viewer::Control::lookUpThumbnail;
    ASSERT_NE(lookUpThumbnail(file, cache, render), nullptr);
    EXPECT_TRUE(fs::is_regular_file(cache / (name + ".obj.png")));
    const auto cached = lookUpThumbnail(file, cache, render);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(cached->getWidth(), 8u);
    EXPECT_EQ(renders, 1);
}

void objects(const fs::path& folder, const std::string& name)
{
    std::ofstream(folder / (name + ".obj")) << cube;
    using Vistrel::Viewer::Control::Objects::ObjectsControl;
    ObjectsControl control;
    const auto recorder = list<Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr>(
        control, control.objectsLoaded(), [&] { control.loadObjects(folder); });
    EXPECT_EQ(errorTexts(recorder->errors()), std::vector<std::string> {});
    ASSERT_EQ(recorder->batches().size(), 1u);
    ASSERT_EQ(recorder->batches()[0]->size(), 1u);
    const auto& object = recorder->batches()[0]->front();
    EXPECT_EQ(object->name, wide(name));
    EXPECT_EQ(toPath(object->filePath), folder / (name + ".obj"));
    EXPECT_NE(object->thumbnail, nullptr);
    EXPECT_TRUE(
        fs::is_regular_file(getUserDataPath("Cache/Thumbnails/Objects") / (name + ".obj.png")));
}

void environments(const fs::path& folder, const std::string& name)
{
    const fs::path file = folder / (name + ".exr");
    writeSky(file);
    using namespace Vistrel::Viewer::Control::Environments;
    EnvironmentsControl control;
    const auto recorder = list<EnvironmentDescriptorListPtr>(
        control, control.environmentsLoaded(), [&] { control.loadEnvironments(folder); });
    EXPECT_EQ(errorTexts(recorder->errors()), std::vector<std::string> {});
    ASSERT_EQ(recorder->batches().size(), 1u);
    ASSERT_EQ(recorder->batches()[0]->size(), 1u);
    const auto& environment = recorder->batches()[0]->front();
    EXPECT_EQ(environment->name, wide(name));
    EXPECT_EQ(environment->path, file);

    // Chosen from the list, it becomes the scene's light.
    Libraries::ViewerLibrary::Control::ScenesControl scenes;
    viewer_control_test::ScenesControlRecorder scenesRecorder(scenes);
    scenes.loadEnvironmentMap(toBoostPath(file));
    const auto events = scenesRecorder.drain(scenes);
    EXPECT_EQ(errorTexts(events), std::vector<std::string> {});
    const auto loaded = std::find_if(events.begin(), events.end(),
        [](const auto& event) { return event.signal == "environmentMapLoaded"; });
    ASSERT_NE(loaded, events.end());
    EXPECT_EQ(toPath(loaded->path), file);
}

void sceneLoadAndSave(const fs::path& folder, const std::string& name)
{
    // The demo's scene keeps no environment: loading adds the default one
    // from the data root, here the folder itself.
    const fs::path scenes = folder / "Data/Scenes";
    fs::create_directories(scenes);
    fs::copy_file(
        demoRoot / "Data/Scenes/Default Environment.exr", scenes / "Default Environment.exr");
    const fs::path scene = scenes / (name + ".mvs");
    fs::copy_file(demoRoot / "Data/Scenes/Default Scene.mvs", scene);
    qApp->setProperty("DataRootPath", toQString(folder));
    Libraries::Scenes::Descriptor::SceneSyncParameters parameters;
    parameters.defaultEnvironmentMap = L"Data/Scenes/Default Environment.exr";

    Libraries::ViewerLibrary::Control::ScenesControl control(
        Libraries::ViewerLibrary::Control::Controllers::MaterialDataLoading {}, plainThumbnails());
    viewer_control_test::ScenesControlRecorder recorder(control);
    Libraries::Scenes::Descriptor::SceneDataDescriptorPtr loaded;
    control.sceneDataLoaded().connect(
        [&loaded](auto descriptor, auto, auto) { loaded = descriptor; });
    control.loadSceneData(toBoostPath(scene), parameters);
    EXPECT_EQ(errorTexts(recorder.drain(control)), std::vector<std::string> {});
    // The scene keeps the name stored in it, whatever its file is called.
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getDisplayName(), L"Demo Scene");

    const fs::path saved = scenes / (name + " 2.mvs");
    bool savedOk = false;
    control.sceneDataSaved().connect([&savedOk](auto, bool ok) { savedOk = ok; });
    control.saveSceneData(loaded, toBoostPath(saved), parameters);
    EXPECT_EQ(errorTexts(recorder.drain(control)), std::vector<std::string> {});
    qApp->setProperty("DataRootPath", QVariant());
    EXPECT_TRUE(savedOk);
    EXPECT_TRUE(fs::is_regular_file(saved));
}

void screenshots(const fs::path& folder, const std::string& name)
{
    Libraries::ViewerLibrary::Control::ScenesControl control;
    viewer_control_test::ScenesControlRecorder recorder(control);
    const std::pair<const char*, std::shared_ptr<const ov::ImageBase>> shots[] = {
        { ".png", std::make_shared<MIRAVEL::utils::Texture<unsigned char>>(4, 4, 1, 3) },
        { ".exr", std::make_shared<MIRAVEL::utils::Texture<float>>(4, 4, 1, 3) },
    };
    for (const auto& [extension, picture] : shots) {
        const fs::path file = folder / (name + extension);
        control.saveScreenshot(picture, toBoostPath(file));
        EXPECT_EQ(errorTexts(recorder.drain(control)), std::vector<std::string> {});
        EXPECT_TRUE(fs::is_regular_file(file)) << extension;
    }
}

void dataRoot(const fs::path& folder, const std::string&)
{
    fs::create_directories(folder / "Data/Lumf");
    qApp->setProperty("DataRootPath", toQString(folder));
    EXPECT_EQ(getDataRootPath(), folder);
    EXPECT_EQ(getDataPath("Data\\Lumf"), folder / "Data/Lumf");
    EXPECT_TRUE(isWritablePath(getDataPath("Data/Lumf/new.mvs")));
    qApp->setProperty("DataRootPath", QVariant());
}

void settings(const fs::path& folder, const std::string& name)
{
    // As the start script writes the material list's folder...
    const fs::path written = folder / (name + ".conf");
    const std::string value = MIRAVEL::utils::test::capture(
        "'" + iniValueScript.string() + "' '" + folder.string() + "'", folder);
    std::ofstream(written) << "[Materials]\nPath=" << value << "\n";
    EXPECT_EQ(toPath(QSettings(toQString(written), QSettings::IniFormat)
                         .value(QStringLiteral("Materials/Path"))
                         .toString()),
        folder);
    // ... and as the program keeps it itself.
    QSettings().setValue(QStringLiteral("Materials/Path"), toQString(folder));
    QSettings().sync();
    EXPECT_EQ(toPath(QSettings().value(QStringLiteral("Materials/Path")).toString()), folder);
}

void definitionsFolder(const fs::path& folder, const std::string& name)
{
    using namespace Libraries::Materials::MetaData;
    const fs::path definitions = folder / "Data/Lumf/Definitions";
    fs::create_directories(definitions);
    std::ofstream(definitions / (name + ".xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LumfMetaDataDefinitions ID=\"S\" "
           "DisplayName=\"Set\" LumfNode=\"Meta\">\n</LumfMetaDataDefinitions>\n";
    qApp->setProperty("DataRootPath", toQString(folder));
    resetLoadedDefinitionsForTesting();
    const auto sets = LumfMetaDataDefinitions::getInstance();
    qApp->setProperty("DataRootPath", QVariant());
    resetLoadedDefinitionsForTesting();
    ASSERT_EQ(sets->size(), 1u);
    EXPECT_EQ(toPath((*sets)[0]->getSourcePath()), definitions / (name + ".xml"));
}

void errorMessages(const fs::path& folder, const std::string& name)
{
    using namespace Libraries::Basics::Exceptions;
    const fs::path file = folder / (name + ".lumf");
    const QString shown = toQString(file);
    const auto messageOf = [](auto exception) {
        return Libraries::View::Exceptions::ErrorHandler::getErrorMessage(
            std::make_exception_ptr(exception));
    };
    EXPECT_TRUE(messageOf(FilesystemException(FileNotFound, file)).contains(shown));
    EXPECT_TRUE(messageOf(FileFormatException(toWString(file), L"")).contains(shown));
    EXPECT_TRUE(messageOf(LumfException(NotALumfFile, toWString(file))).contains(shown));
}

struct Place {
    const char* name;
    void (*check)(const fs::path& folder, const std::string& name);
};

const Place places[] = {
    { "CommandLineFile", commandLineFile },
    { "MaterialListing", materialListing },
    { "MaterialLoading", materialLoading },
    { "ThumbnailsAndTheirCache", thumbnailsAndTheirCache },
    { "Objects", objects },
    { "Environments", environments },
    { "SceneLoadAndSave", sceneLoadAndSave },
    { "Screenshots", screenshots },
    { "DataRoot", dataRoot },
    { "Settings", settings },
    { "DefinitionsFolder", definitionsFolder },
    { "ErrorMessages", errorMessages },
};

class PathNames : public ::testing::TestWithParam<Place> {
protected:
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }
};

TEST_P(PathNames, EveryScriptOfNamesIsTakenAsItIs)
{
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const MIRAVEL::utils::test::ScratchFolder scratch;
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        GetParam().check(folder, name);
    }
}

INSTANTIATE_TEST_SUITE_P(Places, PathNames, ::testing::ValuesIn(places),
    [](const auto& place) { return std::string(place.param.name); });

/// The one QApplication of the program, with HOME and the XDG folders in a
/// folder whose name holds every script of the names above.
class PathNamesEnvironment final : public ::testing::Environment {
public:
    void SetUp() override
    {
        m_root = std::make_unique<MIRAVEL::utils::test::ScratchFolder>();
        const std::string home
            = (m_root->path() / ("H\xc3\xb4me " + names[1] + " " + names[2] + " " + names[3]))
                  .string();
        fs::create_directories(home);
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
        QCoreApplication::setOrganizationName(QStringLiteral("Orvane"));
        QCoreApplication::setApplicationName(QStringLiteral("Lumf Viewer"));
        QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts, true);
        m_application = std::make_unique<QApplication>(m_argc, m_argv);
        // QApplication takes the C locale from the environment; the C++ one
        // stays "C" unless the program sets it, which the viewer does not.
        ASSERT_EQ(std::locale().name(), "C");
    }
    void TearDown() override
    {
        m_application.reset();
        m_root.reset();
    }

private:
    int m_argc = 1;
    char m_name[24] = "viewer-path-name-tests";
    char* m_argv[2] = { m_name, nullptr };
    std::unique_ptr<MIRAVEL::utils::test::ScratchFolder> m_root;
    std::unique_ptr<QApplication> m_application;
};

const auto* const registered = ::testing::AddGlobalTestEnvironment(new PathNamesEnvironment);

} // namespace
