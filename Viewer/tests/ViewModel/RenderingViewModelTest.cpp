// The application's scene view-model over the real scene controllers and a
// data root of its own holding the default scene: the settings it fixes at
// every start, the default scene opened by initialize, a file given before
// that scene exists waiting for it, later ones replacing it; loaded objects
// replacing the listed ones in the materials those wore, and the memory
// limit of one material.
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <ViewerLibrary/Control/Controllers/LoadMaterialDataController.h>
#include <ViewerLibrary/Control/Controllers/SceneThumbnailing.h>
#include <ViewerLibrary/Control/Data/SceneStatus.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Materials/Thumbnails/Thumbnail.h>
#include <Libraries/Scenes/Descriptor/SceneDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>
#include <Libraries/Scenes/Files/SceneFiles.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <lumf/resource/PreviewImage.h>

#include "SceneFiles.h"

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QSettings>
#include <QSignalSpy>

#include <fstream>
#include <functional>
#include <memory>
#include <vector>

namespace {

using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
using Vistrel::Viewer::ViewModel::Rendering::RenderingViewModel;
namespace fs = std::filesystem;
namespace Controllers = Libraries::ViewerLibrary::Control::Controllers;
using viewer_test::writeBox;
using viewer_test::writeDefaultScene;

/// Thumbnails without GL.
Controllers::SceneThumbnailing plainThumbnails()
{
    Controllers::SceneThumbnailing thumbnailing;
    // Both hooks are replaced, so neither objects nor materials are rendered for their thumbnails.
    // Objects get a 16 x 16 bitmap, materials a thumbnail made from a null pointer.
    thumbnailing.objectThumbnail = [](const auto&) {
        auto bitmap = std::make_shared<Libraries::Basics::Images::Bitmap>();
        bitmap->allocate(16, 16);
        return bitmap;
    };
    thumbnailing.materialThumbnail = [](const auto&) {
        return std::make_shared<Libraries::Materials::Thumbnails::Thumbnail>(nullptr);
    };
    return thumbnailing;
}

/// A named renderer material whose preview needs no GL: a black picture of
/// the asked size.
class PreviewMaterial final : public MIRAVEL::mview::Material {
public:
    explicit PreviewMaterial(const std::wstring& name) { setName(name); }
    std::shared_ptr<MIRAVEL::mview::Material> clone() const override
    {
        // The name is the only state of this class, so a new instance with the same name is a full
        // copy.
        return std::make_shared<PreviewMaterial>(getName());
    }
    // Answers the same mid grey, 0.5 in three channels, for all directions and positions. The
    // second output pointer is left untouched.
    void evaluate(float* colorOut, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
        std::fill_n(colorOut, 3, 0.5f);
    }
    std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm) override
    {
        // One layer of three channels at the asked pixel size. The sizes must not be negative,
        // since the cast to an unsigned type would turn them into huge ones.
        lumf::resource::PreviewImage::Texture pixels(
            static_cast<std::size_t>(widthPixel), static_cast<std::size_t>(heightPixel), 1, 3);
        return lumf::resource::makePreviewImage(std::move(pixels),
            { static_cast<float>(widthMm), static_cast<float>(heightMm) },
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E());
    }
};

/// Renderer materials without GL, named after the file's material.
Controllers::MaterialDataLoading previewLoading()
{
    Controllers::MaterialDataLoading loading;
    // The file is never opened: path, number and last argument are ignored, and the name passed in
    // is all the material gets. Tests can therefore tell materials apart by name alone. The name
    // is taken as UTF-8 and widened through QString.
    loading.materialLoader = [](const fs::path&, const std::string& name, int, auto&) {
        std::shared_ptr<MIRAVEL::mview::Material> material
            = std::make_shared<PreviewMaterial>(QString::fromStdString(name).toStdWString());
        return material;
    };
    return loading;
}

/// The names of the materials the listed objects wear, in list order.
std::vector<std::wstring> wornMaterials(const RenderingViewModel& viewModel)
{
    std::vector<std::wstring> names;
    for (const auto& entry : viewModel.getObjectList().getEntries()) {
        const auto& object = entry->getDescriptor()->sceneObject;
        // "-" stands for an entry without a scene object or without a material, so the result
        // always has one name per listed entry and positions can be compared.
        names.push_back(object && object->material ? object->material->getName() : L"-");
    }
    return names;
}

// Reads the names from the descriptors, in list order, not from the renderer's scene objects.
std::vector<std::wstring> listedObjects(const RenderingViewModel& viewModel)
{
    std::vector<std::wstring> names;
    for (const auto& entry : viewModel.getObjectList().getEntries())
        names.push_back(entry->getDescriptor()->name);
    return names;
}

/// Processes events until `done` holds; false after 10 s.
bool processEventsUntil(const std::function<bool()>& done)
{
    // The condition is checked before any event is processed, so one that already holds returns at
    // once. The time limit is looked at only between rounds, so a single slow handler can run past
    // the 10 s.
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > 10000)
            return false;
        // Handles what is pending for at most 20 ms and returns early when nothing is left, so the
        // loop polls rather than sleeps.
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Runs a scene view-model over a real scenes control, with thumbnails and material loading
// replaced by the helpers above. Each test makes its view-model itself, so it can first rewrite
// the default scene or the settings.
class RenderingViewModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { MIRAVEL::mview::registerMaterialClasses(); }

    RenderingViewModelTest()
    {
        QSettings().remove(QStringLiteral("Rendering"));
        // Called without materials, this writes a scene with no objects. Tests that need boxes
        // write the file again before they start the view-model.
        writeDefaultScene(m_dataRoot.path());
        qApp->setProperty("DataRootPath", QString::fromStdString(m_dataRoot.path().string()));
    }
    ~RenderingViewModelTest() override
    {
        // The view-models are locals of the test bodies and already gone here. The control is
        // stopped while the folders it reads from still exist.
        m_control.stop();
        qApp->setProperty("DataRootPath", QVariant());
    }

    /// The view-model with every load status it relays recorded.
    std::unique_ptr<RenderingViewModel> makeViewModel()
    {
        // The view-model gets a plain pointer to the fixture's control and must not outlive it.
        auto viewModel = std::make_unique<RenderingViewModel>(&m_control);
        // Connected after construction, so a status emitted by the constructor itself would not be
        // recorded.
        QObject::connect(viewModel.get(), &RenderingViewModel::loadStatusChanged,
            [this](const SceneStatusPtr& status) { m_statuses.push_back(status); });
        return viewModel;
    }

    /// Opens the default scene and waits for it.
    ::testing::AssertionResult start(RenderingViewModel& viewModel)
    {
        // The spy is set up before initialize(), so a signal emitted during that call is counted
        // as well.
        QSignalSpy loaded(&viewModel, &RenderingViewModel::sceneLoaded);
        viewModel.initialize();
        // Waits for exactly one load. A second sceneLoaded arriving in the same round would make
        // the count 2 and end in the failure after the time limit.
        if (!processEventsUntil([&] { return loaded.count() == 1; }))
            return ::testing::AssertionFailure() << "the default scene did not load";
        return ::testing::AssertionSuccess();
    }

    /// Loads the boxes named and waits for them to be listed.
    ::testing::AssertionResult loadBoxes(
        RenderingViewModel& viewModel, const std::vector<std::string>& names)
    {
        // This overload takes a shared list of shared boost paths. The boxes go to a folder of
        // their own, outside the data root.
        auto files = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
        for (const std::string& name : names)
            files->push_back(
                std::make_shared<boost::filesystem::path>(writeBox(m_objects.path(), name)));
        QSignalSpy added(&viewModel, &RenderingViewModel::objectsAdded);
        viewModel.loadObjectFiles(files, 0, true);
        if (!processEventsUntil([&] { return added.count() == 1; }))
            return ::testing::AssertionFailure() << "the objects were not added";
        return ::testing::AssertionSuccess();
    }

    // Looks through the statuses recorded since makeViewModel(). The paths must match exactly as
    // written, since nothing is normalized.
    bool statusNamed(const fs::path& file) const
    {
        for (const SceneStatusPtr& status : m_statuses) {
            if (status->path == boost::filesystem::path(file.native()))
                return true;
        }
        return false;
    }

    MIRAVEL::utils::test::ScratchFolder m_dataRoot;
    MIRAVEL::utils::test::ScratchFolder m_objects;
    // Declared after both folders, so it is destroyed before they are.
    ScenesControl m_control { previewLoading(), plainThumbnails() };
    std::vector<SceneStatusPtr> m_statuses;
};

TEST_F(RenderingViewModelTest, StartFixesTheConfigurationAndTheEnvironmentSwitches)
{
    struct Case {
        const char* title;
        QVariant storedMaximum;
        int maximum;
    };
    // An invalid QVariant means nothing is stored, and the limit is then 20. A stored 1 is kept,
    // unlike the two environment switches, which are reset in both cases.
    const Case cases[] = {
        { "fresh settings", QVariant(), 20 },
        { "a stored limit", QVariant(1), 1 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        QSettings settings;
        // The previous round's view-model wrote into this group, so it is emptied before every
        // case.
        settings.remove(QStringLiteral("Rendering"));
        if (c.storedMaximum.isValid())
            settings.setValue(
                QStringLiteral("Rendering/MaxNumberOfMaterialsInMemory"), c.storedMaximum);
        // An earlier run's opposite switches are overwritten.
        settings.setValue(QStringLiteral("Rendering/EnvironmentBrightnessNormalization"), false);
        settings.setValue(QStringLiteral("Rendering/EnvironmentChromaticAdaptation"), true);
        // Written out before the view-model is built, so that it starts from the values of this
        // case.
        settings.sync();

        const auto viewModel = makeViewModel();
        EXPECT_EQ(viewModel->getMaxNumberOfMaterialsInMemory(), c.maximum);
        EXPECT_TRUE(viewModel->getEnvironmentBrightnessNormalization());
        EXPECT_FALSE(viewModel->getEnvironmentChromaticAdaptation());
        // Read through a new settings object: the switches must have been stored, not only changed
        // in the view-model.
        QSettings written;
        EXPECT_TRUE(
            written.value(QStringLiteral("Rendering/EnvironmentBrightnessNormalization")).toBool());
        EXPECT_FALSE(
            written.value(QStringLiteral("Rendering/EnvironmentChromaticAdaptation")).toBool());

        const auto& configuration = viewModel->getConfiguration();
        EXPECT_EQ(configuration.settingsGroup, QStringLiteral("Rendering"));
        EXPECT_EQ(configuration.sceneFileExtension, L".mvs");
        EXPECT_EQ(configuration.defaultScenePath, L"Data/Scenes/Default Scene.mvs");
        EXPECT_EQ(configuration.defaultEnvironmentPath, L"Data/Scenes/Default Environment.exr");
        EXPECT_TRUE(configuration.environmentObjectsPath.empty());
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        EXPECT_EQ(configuration.loaderFlags, (std::array<std::uint8_t, 3> { 1, 0, 0 }));
    }
}

TEST_F(RenderingViewModelTest, InitializeOpensTheDefaultSceneOfTheDataRoot)
{
    const auto viewModel = makeViewModel();
    QSignalSpy aboutToLoad(viewModel.get(), &RenderingViewModel::sceneAboutToBeLoaded);
    QSignalSpy loaded(viewModel.get(), &RenderingViewModel::sceneLoaded);
    viewModel->initialize();
    // No events have been processed yet, so this signal has to come from within initialize(),
    // while sceneLoaded may follow later.
    EXPECT_EQ(aboutToLoad.count(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    ASSERT_TRUE(viewModel->hasScene());
    // The display name is the file's name without its extension.
    EXPECT_EQ(viewModel->getSceneData()->getDisplayName(), L"Default Scene");
    EXPECT_TRUE(statusNamed(m_dataRoot.path() / "Data/Scenes/Default Scene.mvs"));
}

TEST_F(RenderingViewModelTest, FileGivenBeforeTheSceneWaitsForItAndOnlyTheLastOneCounts)
{
    const fs::path fixtures = VIEWER_RENDERING_MATERIAL_FILES;
    const fs::path first = fixtures / "alpha.lumf";
    const fs::path second = fixtures / "beta.lumf";
    // This file is never written. The last check needs only a load status that names it, not a
    // successful load.
    const fs::path third = m_dataRoot.path() / "Missing.lumf";
    // One box without material replaces the fixture's empty scene, so there is an object that can
    // wear the opened material.
    writeDefaultScene(m_dataRoot.path(), { L"" });
    const auto viewModel = makeViewModel();
    QSignalSpy loaded(viewModel.get(), &RenderingViewModel::sceneLoaded);
    QSignalSpy added(viewModel.get(), &RenderingViewModel::materialsAdded);

    // An empty path is ignored and does not become a waiting file.
    viewModel->openFile(boost::filesystem::path());
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    viewModel->openFile(first.string());
    viewModel->openFile(second.string());
    EXPECT_EQ(viewModel->pendingFilePath(), boost::filesystem::path(second.string()));

    viewModel->initialize();
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    // The waiting path is already cleared by the time the loaded scene is reported, so the file
    // cannot be opened a second time.
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    ASSERT_TRUE(processEventsUntil([&] { return added.count() == 1; }))
        << "the waiting file was not loaded into the default scene";
    std::vector<std::wstring> listed;
    for (const auto& descriptor : viewModel->getMaterialDescriptors())
        listed.push_back(descriptor->getName());
    EXPECT_EQ(listed, std::vector<std::wstring> { L"Beta" }) << "only the later file is opened";
    EXPECT_EQ(wornMaterials(*viewModel), std::vector<std::wstring> { L"Beta" });
    // The replaced file was not merely dropped from the list: no load status ever named it.
    EXPECT_FALSE(statusNamed(first));

    // Once the scene exists a file is requested at once.
    viewModel->openFile(third.string());
    EXPECT_TRUE(viewModel->pendingFilePath().empty());
    ASSERT_TRUE(processEventsUntil([&] { return statusNamed(third); }));
}

TEST_F(RenderingViewModelTest, ViewedMaterialIsWornByTheNextObject)
{
    // One box wears B, while A is listed but worn by nothing, so viewing A has to change what the
    // box wears.
    writeDefaultScene(m_dataRoot.path(), { L"B" }, { L"A" });
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(start(*viewModel));
    ASSERT_EQ(wornMaterials(*viewModel), std::vector<std::wstring> { L"B" });
    std::shared_ptr<Libraries::Materials::Descriptor::MaterialDescriptor> a;
    for (const auto& descriptor : viewModel->getMaterialDescriptors()) {
        if (descriptor->getName() == L"A")
            a = descriptor;
    }
    ASSERT_NE(a, nullptr) << "the scene lists its unworn material";

    QSignalSpy added(viewModel.get(), &RenderingViewModel::materialsAdded);
    viewModel->viewMaterial(a);
    // Checked without processing events: viewing a material that is already loaded takes effect
    // within the call.
    ASSERT_EQ(added.count(), 1);
    EXPECT_TRUE(added.at(0).at(1).toBool()) << "assigned to an object";
    EXPECT_EQ(wornMaterials(*viewModel), std::vector<std::wstring> { L"A" });
}

TEST_F(RenderingViewModelTest, ObjectsLoadedIntoAnEmptyListAllWearTheDefaultMaterial)
{
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(start(*viewModel));
    ASSERT_EQ(viewModel->getObjectList().getObjectCount(), 0);
    ASSERT_TRUE(loadBoxes(*viewModel, { "p", "q", "r" }));

    const auto defaultMaterial = viewModel->getDefaultMaterial();
    ASSERT_NE(defaultMaterial, nullptr);
    ASSERT_EQ(viewModel->getObjectList().getObjectCount(), 3);
    // Compares pointers, so all three objects must share the one default material and not wear
    // copies of it.
    for (const auto& entry : viewModel->getObjectList().getEntries())
        EXPECT_EQ(entry->getDescriptor()->sceneObject->material, defaultMaterial);
    // The list and the renderer's scene are kept separately, so the objects are counted in both.
    EXPECT_EQ(viewModel->getSceneWithoutContext()->getObjects().getObjects().size(), 3u)
        << "the renderer scene holds the loaded objects";
}

TEST_F(RenderingViewModelTest, LoadedObjectsReplaceTheListedOnesInTheirMaterialsRoundRobin)
{
    // Three boxes share two materials. The list of worn ones keeps the repeated A, which the round
    // robin below depends on.
    writeDefaultScene(m_dataRoot.path(), { L"A", L"B", L"A" });
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(start(*viewModel));
    ASSERT_EQ(wornMaterials(*viewModel), (std::vector<std::wstring> { L"A", L"B", L"A" }));

    ASSERT_TRUE(loadBoxes(*viewModel, { "p", "q", "r", "s", "t" }));
    EXPECT_EQ(
        listedObjects(*viewModel), (std::vector<std::wstring> { L"p", L"q", L"r", L"s", L"t" }))
        << "the earlier objects leave the list";
    // New object i takes the material of old object i modulo 3: p, q and r get A, B, A, then s and
    // t start over with A, B.
    EXPECT_EQ(
        wornMaterials(*viewModel), (std::vector<std::wstring> { L"A", L"B", L"A", L"A", L"B" }));
}

TEST_F(RenderingViewModelTest, SideBarActionsReachTheSceneAndItsSelection)
{
    writeDefaultScene(m_dataRoot.path(), { L"A", L"B" });
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(start(*viewModel));
    // Called through the interface the side bars use, whose loadObjectFiles takes a plain list of
    // paths rather than shared pointers.
    Vistrel::Viewer::View::Lists::SceneActions& actions = *viewModel;

    // Without a selection the result is an empty list, not a null pointer, so callers may
    // dereference it.
    EXPECT_TRUE(actions.getMaterialsOfSelectedObjects()->empty()) << "nothing is selected";
    const auto entries = viewModel->getObjectList().getEntries();
    ASSERT_EQ(entries.size(), 2u);
    // Selects the second box, which wears B, so an answer taken from the first entry would be
    // noticed.
    viewModel->selectObjects({ entries[1]->getDescriptor() });
    const auto selected = actions.getMaterialsOfSelectedObjects();
    ASSERT_EQ(selected->size(), 1u);
    EXPECT_EQ(selected->at(0)->getName(), L"B");

    QSignalSpy added(viewModel.get(), &RenderingViewModel::objectsAdded);
    actions.loadObjectFiles(
        { writeBox(m_objects.path(), "p"), writeBox(m_objects.path(), "q") }, 0, true);
    ASSERT_TRUE(processEventsUntil([&] { return added.count() == 1; }));
    EXPECT_EQ(listedObjects(*viewModel), (std::vector<std::wstring> { L"p", L"q" }));
}

TEST_F(RenderingViewModelTest, WithRoomForOneMaterialEachNewOneFirstDropsTheUnwornOne)
{
    // Has to be stored before the view-model is built, as the limit is taken from the settings at
    // its start.
    QSettings().setValue(QStringLiteral("Rendering/MaxNumberOfMaterialsInMemory"), 1);
    writeDefaultScene(m_dataRoot.path(), { L"" });
    const auto viewModel = makeViewModel();
    ASSERT_TRUE(start(*viewModel));

    // A second file of the same material is a material of its own.
    const fs::path fixtures = VIEWER_RENDERING_MATERIAL_FILES;
    // The copy has the same material name but another path, so the third step shows that materials
    // are not merged by name.
    fs::copy_file(fixtures / "alpha.lumf", m_objects.path() / "alpha.lumf");
    struct Step {
        fs::path file;
        std::vector<std::wstring> listed;
    };
    // While a material is added, the one the object still wears stays; the
    // one it wore before that goes first.
    const Step steps[] = {
        { fixtures / "alpha.lumf", { L"Alpha" } },
        { fixtures / "beta.lumf", { L"Alpha", L"Beta" } },
        { m_objects.path() / "alpha.lumf", { L"Beta", L"Alpha" } },
    };
    // With a limit of 1 the list can still hold two. Beta arrives while the box wears the first
    // Alpha, so both stay and the box changes to Beta. The copied Alpha then pushes out the first
    // one, now unworn, which leaves Beta and the new Alpha.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.file.string());
        // A new spy for each step counts from zero, so each wait is for that step's own material.
        QSignalSpy added(viewModel.get(), &RenderingViewModel::materialsAdded);
        viewModel->openFile(step.file.string());
        ASSERT_TRUE(processEventsUntil([&] { return added.count() == 1; }));
        std::vector<std::wstring> listed;
        for (const auto& descriptor : viewModel->getMaterialDescriptors())
            listed.push_back(descriptor->getName());
        EXPECT_EQ(listed, step.listed);
        // The newest material is last in the list, and the box must be wearing it after every
        // step.
        EXPECT_EQ(wornMaterials(*viewModel).at(0), step.listed.back());
    }
}

} // namespace
