// The places where the viewer takes a path, each with file and folder names
// of Latin accents, Greek, CJK and an emoji, and with names whose bytes are
// not UTF-8. The program registers this test once under the "C" locale and
// once under "C.UTF-8": none of these places may depend on the process's
// locale. HOME (so the settings, the thumbnail caches and the user's data)
// lies in such a folder too.
//
// A name that is not UTF-8 lies beside its twins, the UTF-8 names it would
// turn into if read as Latin-1 or as Qt shows it, which hold other content:
// each place opens the named file or refuses the name with the name error,
// and never reads or writes a twin.
#include "../../ViewerLibrary/Control/tests/ScenesControlRecorder.h"
#include "ListingRecorder.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Exceptions/LumfException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Basics/PathText.h>
#include <Libraries/Control/Progress/ProgressHandler.h>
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
#include <ov/base/StringConversion.h>
#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QVariant>

#include <boost/filesystem/path.hpp>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <set>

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

/// Names whose bytes are not UTF-8: a Latin-1 letter (whose UTF-8 twin is
/// "Café"), a cut UTF-8 sequence and two bytes no UTF-8 text holds.
const std::string nonUtf8Names[] = {
    "Caf\xe9",
    "Caf\xc3",
    "\xff\xfe",
};

/// The name as it is shown: U+FFFD for each byte that is not UTF-8.
std::wstring shown(const std::string& name)
{
    return ov::path_to_display_wstring(fs::path(name));
}

/// The name with its bytes that are not ASCII as "\xNN", for messages.
std::string printable(const std::string& name)
{
    std::string text;
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
        text += byte < 0x80 ? std::string(1, c) : std::string(escaped);
    }
    return text;
}

/// The UTF-8 names a text that is not UTF-8 would turn into: read as Latin-1
/// (as the program once did) and as Qt shows it. None for UTF-8.
std::vector<std::string> twinsOf(const std::string& text)
{
    if (ov::is_utf8_name(fs::path(text)))
        return {};
    return { ov::wstring_to_utf8(ov::latin1_to_wstring(text)),
        ov::wstring_to_utf8(ov::path_to_display_wstring(fs::path(text))) };
}

fs::path home()
{
    return std::getenv("HOME");
}

/// Files under the twins of a name that is not UTF-8, each holding "decoy":
/// a place that reads one fails on its content, and one that writes one, or
/// makes a file under a twin's name anywhere, is caught by
/// `expectUntouched`. A UTF-8 name has no twins.
class Decoys {
public:
    explicit Decoys(const std::string& name)
        : m_twinNames(twinsOf(name))
    {
    }
    // Those in HOME would outlive the run's scratch folder.
    ~Decoys()
    {
        std::error_code ignored;
        for (const fs::path& decoy : m_planted)
            fs::remove(decoy, ignored);
    }
    Decoys(const Decoys&) = delete;
    Decoys& operator=(const Decoys&) = delete;

    /// Twins of the whole path, each in its twin folder; for files a place
    /// finds by listing its folder, where twins beside them would be listed.
    void plantMirrored(const fs::path& file)
    {
        for (const std::string& twin : twinsOf(file.native()))
            plant(twin);
    }

    /// The mirrored twins and those of the file's name in its own folder.
    void plantAround(const fs::path& file)
    {
        plantMirrored(file);
        for (const std::string& twin : twinsOf(file.filename().native()))
            plant(file.parent_path() / twin);
    }

    /// Every decoy still holds its content, and no other file under `roots`
    /// carries a twin's name.
    void expectUntouched(const std::vector<fs::path>& roots) const
    {
        for (const fs::path& decoy : m_planted) {
            std::ifstream in(decoy, std::ios::binary);
            const std::string content { std::istreambuf_iterator<char>(in),
                std::istreambuf_iterator<char>() };
            EXPECT_EQ(content, decoyContent) << "a twin was written: " << decoy;
        }
        for (const fs::path& root : roots)
            for (const auto& entry : fs::recursive_directory_iterator(root)) {
                if (!entry.is_regular_file() || m_planted.count(entry.path()))
                    continue;
                for (const std::string& twin : m_twinNames)
                    EXPECT_EQ(entry.path().native().find(twin), std::string::npos)
                        << "a file under a twin's name was made: " << entry.path();
            }
    }

private:
    static constexpr const char* decoyContent = "decoy";

    void plant(const fs::path& twin)
    {
        fs::create_directories(twin.parent_path());
        std::ofstream(twin, std::ios::binary) << decoyContent;
        m_planted.insert(twin);
    }

    std::vector<std::string> m_twinNames;
    std::set<fs::path> m_planted;
};

/// Runs a step of a place; true when the step refused the place's name with
/// the name error, the one answer besides the named file a place may give,
/// and only for a name that is not UTF-8. Any other error fails the test.
bool refusesName(const std::string& name, const std::function<void()>& step)
{
    try {
        step();
        return false;
    } catch (const ov::NameNotUtf8Error& error) {
        EXPECT_FALSE(ov::is_utf8_name(fs::path(name))) << "refused: " << error.what();
        return true;
    }
}

/// The data root for places that read it from the application's property:
/// the folder itself when its name can be that text, else a sibling, after
/// the folder's name is refused as a data root.
fs::path dataRootFor(const fs::path& folder, const std::string& name)
{
    if (!refusesName(name, [&] { qApp->setProperty("DataRootPath", toQString(folder)); }))
        return folder;
    const fs::path sibling = folder.parent_path() / "Data root";
    fs::create_directories(sibling);
    qApp->setProperty("DataRootPath", toQString(sibling));
    return sibling;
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

void commandLineFile(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    const fs::path file = folder / (name + ".lumf");
    fs::copy_file(demoMaterial(), file);
    decoys.plantAround(file);
    // The file as an instance hands it over to the one already running: as
    // Qt's text of the argument, where a byte that is not UTF-8 shows as
    // U+FFFD. (The program itself opens it by the argument's own bytes.)
    const QString argument = QString::fromUtf8(file.c_str());
    fs::path taken;
    if (refusesName(name, [&] { taken = Libraries::View::Helpers::toPath(argument); }))
        return;
    EXPECT_EQ(taken, file);
    EXPECT_TRUE(fs::is_regular_file(taken));
    EXPECT_EQ(Libraries::View::Helpers::toQString(taken), argument);
}

void materialListing(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    fs::copy_file(demoMaterial(), folder / (name + ".lumf"));
    fs::create_directory(folder / name);
    decoys.plantMirrored(folder / (name + ".lumf"));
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

void materialLoading(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    const fs::path file = folder / (name + ".lumf");
    fs::copy_file(demoMaterial(), file);
    decoys.plantAround(file);
    const auto blob = MIRAVEL::mview::LumfMaterial::createBlobSource(
        ov::path_to_wstring(file), "Demo Checker", 0);
    ASSERT_NE(blob, nullptr);
    EXPECT_EQ(blob->getBytes().size(), fs::file_size(file));
    const std::shared_ptr<MIRAVEL::mview::LumfMaterial> material(
        MIRAVEL::mview::LumfMaterial::create());
    material->loadFromFileItem(ov::path_to_wstring(file), "", -1, nullptr, true, true);
    EXPECT_FALSE(material->getName().empty());
    // As the viewer's material loading calls it.
    Libraries::Control::Progress::ProgressHandler progress;
    const auto loaded = Libraries::ViewerLibrary::Control::Controllers::fileMaterialLoader()(
        file, "", -1, progress);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getName(), material->getName());
}

void thumbnailsAndTheirCache(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    const fs::path file = folder / (name + ".obj");
    std::ofstream(file) << cube;
    const fs::path cache = folder / ("Cache " + name);
    decoys.plantAround(folder / (name + ".obj.png"));
    decoys.plantAround(cache / (name + ".obj.png"));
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

void objects(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    std::ofstream(folder / (name + ".obj")) << cube;
    decoys.plantMirrored(folder / (name + ".obj"));
    const fs::path cached = getUserDataPath("Cache/Thumbnails/Objects") / (name + ".obj.png");
    decoys.plantAround(cached);
    using Vistrel::Viewer::Control::Objects::ObjectsControl;
    ObjectsControl control;
    const auto recorder = list<Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr>(
        control, control.objectsLoaded(), [&] { control.loadObjects(folder); });
    EXPECT_EQ(errorTexts(recorder->errors()), std::vector<std::string> {});
    ASSERT_EQ(recorder->batches().size(), 1u);
    ASSERT_EQ(recorder->batches()[0]->size(), 1u);
    const auto& object = recorder->batches()[0]->front();
    EXPECT_EQ(object->name, shown(name));
    EXPECT_EQ(toPath(object->filePath), folder / (name + ".obj"));
    EXPECT_NE(object->thumbnail, nullptr);
    EXPECT_TRUE(fs::is_regular_file(cached));
}

void environments(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    const fs::path file = folder / (name + ".exr");
    writeSky(file);
    decoys.plantMirrored(file);
    using namespace Vistrel::Viewer::Control::Environments;
    EnvironmentsControl control;
    const auto recorder = list<EnvironmentDescriptorListPtr>(
        control, control.environmentsLoaded(), [&] { control.loadEnvironments(folder); });
    EXPECT_EQ(errorTexts(recorder->errors()), std::vector<std::string> {});
    ASSERT_EQ(recorder->batches().size(), 1u);
    ASSERT_EQ(recorder->batches()[0]->size(), 1u);
    const auto& environment = recorder->batches()[0]->front();
    EXPECT_EQ(environment->name, shown(name));
    EXPECT_EQ(environment->path, file);

    // Chosen from the list, it becomes the scene's light; listed no more,
    // twins may lie beside it now.
    decoys.plantAround(file);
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

void sceneLoadAndSave(const fs::path& folder, const std::string& name, Decoys& decoys)
{
    // The demo's scene keeps no environment: loading adds the default one
    // from the data root, the folder itself where its name can be one.
    const fs::path root = dataRootFor(folder, name);
    fs::create_directories(root / "Data/Scenes");
    fs::copy_file(demoRoot / "Data/Scenes/Default Environment.exr",
        root / "Data/Scenes/Default Environment.exr");
    const fs::path scenes = folder / "Data/Scenes";
    fs::create_directories(scenes);
    const fs::path scene = scenes / (name + ".mvs");
    fs::copy_file(demoRoot / "Data/Scenes/Default Scene.mvs", scene);
    decoys.plantAround(scene);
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

void screenshots(const fs::path& folder, const std::string& name, Decoys&)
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

void dataRoot(const fs::path& folder, const std::string& name, Decoys&)
{
    fs::create_directories(folder / "Data/Lumf");
    QString root;
    if (refusesName(name, [&] { root = toQString(folder); })) {
        // Nor does the text Qt would show for it come back as another root.
        qApp->setProperty("DataRootPath", toDisplayQString(folder));
        EXPECT_TRUE(refusesName(name, [] { static_cast<void>(getDataRootPath()); }));
        qApp->setProperty("DataRootPath", QVariant());
        return;
    }
    qApp->setProperty("DataRootPath", root);
    EXPECT_EQ(getDataRootPath(), folder);
    EXPECT_EQ(getDataPath("Data\\Lumf"), folder / "Data/Lumf");
    EXPECT_TRUE(isWritablePath(getDataPath("Data/Lumf/new.mvs")));
    qApp->setProperty("DataRootPath", QVariant());
}

void settings(const fs::path& folder, const std::string& name, Decoys&)
{
    // As the start script writes the material list's folder...
    const std::string script = "'" + iniValueScript.string() + "' '" + folder.string() + "'";
    if (!ov::is_utf8_name(folder)) {
        // ... which it refuses for a name a setting cannot hold, as the
        // program does.
        EXPECT_FALSE(MIRAVEL::utils::test::run(script));
        EXPECT_TRUE(refusesName(name, [&] { toQString(folder); }));
        return;
    }
    const fs::path written = folder / (name + ".conf");
    const std::string value = MIRAVEL::utils::test::capture(script, folder);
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

void definitionsFolder(const fs::path& folder, const std::string& name, Decoys&)
{
    using namespace Libraries::Materials::MetaData;
    const fs::path definitions = dataRootFor(folder, name) / "Data/Lumf/Definitions";
    fs::create_directories(definitions);
    std::ofstream(definitions / (name + ".xml"))
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<LumfMetaDataDefinitions ID=\"S\" "
           "DisplayName=\"Set\" LumfNode=\"Meta\">\n</LumfMetaDataDefinitions>\n";
    resetLoadedDefinitionsForTesting();
    const auto sets = LumfMetaDataDefinitions::getInstance();
    qApp->setProperty("DataRootPath", QVariant());
    resetLoadedDefinitionsForTesting();
    ASSERT_EQ(sets->size(), 1u);
    EXPECT_EQ(toPath((*sets)[0]->getSourcePath()), definitions / (name + ".xml"));
}

void errorMessages(const fs::path& folder, const std::string& name, Decoys&)
{
    using namespace Libraries::Basics::Exceptions;
    const fs::path file = folder / (name + ".lumf");
    const QString shownPath = toDisplayQString(file);
    const auto messageOf = [](auto exception) {
        return Libraries::View::Exceptions::ErrorHandler::getErrorMessage(
            std::make_exception_ptr(exception));
    };
    EXPECT_TRUE(messageOf(FilesystemException(FileNotFound, file)).contains(shownPath));
    EXPECT_TRUE(messageOf(FileFormatException(toWString(file), L"")).contains(shownPath));
    EXPECT_TRUE(messageOf(LumfException(NotALumfFile, toWString(file))).contains(shownPath));
    EXPECT_TRUE(messageOf(ov::NameNotUtf8Error(file)).contains(shownPath));
}

struct Place {
    const char* name;
    void (*check)(const fs::path& folder, const std::string& name, Decoys& decoys);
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

    /// The place, in a folder of the name's own, among the twins of names
    /// that are not UTF-8.
    static void checkWith(const std::string& name)
    {
        SCOPED_TRACE(printable(name));
        const MIRAVEL::utils::test::ScratchFolder scratch;
        const fs::path folder = scratch / name;
        fs::create_directories(folder);
        Decoys decoys(name);
        GetParam().check(folder, name, decoys);
        decoys.expectUntouched({ scratch.path(), home() });
    }
};

TEST_P(PathNames, EveryScriptOfNamesIsTakenAsItIs)
{
    for (const std::string& name : names)
        checkWith(name);
}

TEST_P(PathNames, NamesThatAreNotUtf8OpenTheirOwnFileOrAreRefused)
{
    for (const std::string& name : nonUtf8Names)
        checkWith(name);
}

TEST(StartScript, TakesAFolderNameExactlyWhereTheProgramDoes)
{
    // The edges of well-formed UTF-8 and the forms a lax decoder takes.
    const std::string texts[] = {
        "s\xed\x9f\xbft", // U+D7FF, the last before the surrogates
        "s\xef\xbf\xbet", // U+FFFE, a noncharacter yet a scalar value
        "s\xf4\x8f\xbf\xbft", // U+10FFFF
        "s\xed\xa0\x80t", // an encoded surrogate
        "s\xf4\x90\x80\x80t", // above U+10FFFF
        "s\xf8\x88\x80\x80\x80t", // a 5-byte form
        "s\xc0\xaft", // an overlong form
        "Caf\xe9", // Latin-1
    };
    for (const std::string& text : texts) {
        const std::string script = "'" + iniValueScript.string() + "' '" + text + "' >/dev/null";
        EXPECT_EQ(MIRAVEL::utils::test::run(script), ov::is_utf8_name(fs::path(text)))
            << printable(text);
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
