// The scene view-model driven as the application drives it: the scene
// control's signals emitted from a thread of the test's own, the results
// reaching the GUI thread through the relays, the requests observed
// through a recorder. Scene life, the lock and its waiting control thread,
// environment objects around a save, options and their settings.
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QMetaType>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>

#include <Libraries/Basics/DataPaths.h>

#include <gtest/gtest.h>

#include <algorithm>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::MaterialSlotDescriptor;
using Libraries::Scenes::Descriptor::SceneDataDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Data::SceneStatus;
using Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptor;
using Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorPtr;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;

namespace {

// Tests here build the view-model on demand through the fixture, push results in by emitting the
// control's signals from a second thread, and pump the event loop until the GUI side has reacted.
// They then check the model's state, its signals and the request lines kept by the recorder. A
// save request is only recorded, so the scene stays locked until the test itself emits the save
// result. Spies have to exist before the emission they count. Stored options live in this one
// settings group, which the fixture empties around each test.
const QString settingsGroup = QStringLiteral("Rendering");

// Leaving the path out gives a model that never asks for environment objects, so the request lists
// of most tests hold scene requests alone.
SceneConfiguration configuration(const std::wstring& environmentObjectsPath = L"")
{
    SceneConfiguration result;
    result.settingsGroup = settingsGroup;
    result.sceneFileExtension = L".mvs";
    result.environmentObjectsPath = environmentObjectsPath;
    return result;
}

// Hands out an empty list rather than a null pointer, and a new one on each call, so a test can
// push into its list without changing another's.
auto noObjects()
{
    return std::make_shared<SceneObjectDescriptorList>();
}
auto noMaterials()
{
    return std::make_shared<std::vector<MaterialDescriptorPtr>>();
}

// Compares by equality, which for shared pointers means the same object and not equal content.
// Item is deduced from both arguments, so a pointer to a derived class has to be converted to the
// vector's element type first.
template <class Item> bool holds(const std::vector<Item>& items, const Item& item)
{
    return std::find(items.begin(), items.end(), item) != items.end();
}

class SceneRenderingBaseViewModelTest : public ::testing::Test {
protected:
    // Options outlive a view-model in QSettings; without this, a value left by an aborted run
    // could change what the next model starts with.
    void SetUp() override { QSettings().remove(settingsGroup); }
    void TearDown() override
    {
        // The model goes first, so that nothing it might still write can land in the group after
        // it has been removed.
        m_viewModel.reset();
        QSettings().remove(settingsGroup);
    }

    // Creates the model on the first call and returns the same one afterwards. The configuration
    // therefore counts only while no model exists: a test that wants another one, or wants
    // settings read again, has to reset m_viewModel first.
    SceneRenderingBaseViewModel& viewModel(const SceneConfiguration& config = configuration())
    {
        if (!m_viewModel)
            m_viewModel
                = std::make_unique<SceneRenderingBaseViewModel>(&m_control, &m_requests, config);
        return *m_viewModel;
    }

    /// A scene result emitted by the control thread and installed.
    SceneDataDescriptorPtr installFromThread(std::shared_ptr<MIRAVEL::mview::Scene> scene = nullptr)
    {
        auto data = sceneData(std::move(scene));
        // Calling viewModel() here also makes sure that the model exists and is connected before
        // the thread emits; a signal emitted earlier would be lost.
        QSignalSpy loaded(&viewModel(), &SceneRenderingBaseViewModel::sceneLoaded);
        EmittingThread([&] { m_control.sceneDataLoaded()(data, noObjects(), noMaterials()); });
        // The emission only posts the result to this thread, so the scene is installed during this
        // wait. Needs an unlocked scene, since the relay waits and the GUI side drops results
        // under the lock.
        EXPECT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
        return data;
    }

    // Plays the control's answer to saveScene. The end of the lock is taken as the sign that the
    // result has arrived, so this has to follow a saveScene call; with the scene already unlocked
    // the wait would end at once and prove nothing.
    void saveResultFromThread(const SceneDataDescriptorPtr& data, bool success)
    {
        EmittingThread([&] { m_control.sceneDataSaved()(data, success); });
        EXPECT_TRUE(processEventsUntil([&] { return !viewModel().isSceneLocked(); }));
    }

    // The model is given pointers to the control and the recorder. Members are destroyed in
    // reverse order, so declaring it after them keeps both alive for as long as it exists.
    ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<SceneRenderingBaseViewModel> m_viewModel;
};

} // namespace

TEST_F(SceneRenderingBaseViewModelTest, RelayedTypeNamesAreRegistered)
{
    // The names are looked up only after a model has been constructed. Queued signals carry copies
    // of their arguments through the event loop, which Qt can do only for types it knows.
    viewModel();
    for (const char* name :
        { "Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorListPtr",
            "Libraries::Scenes::Descriptor::SceneDataDescriptorPtr",
            "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr",
            "Libraries::Materials::Descriptor::MaterialDescriptorListPtr",
            "Libraries::ViewerLibrary::Control::Data::SceneStatusPtr" })
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST_F(SceneRenderingBaseViewModelTest, EveryRelayReachesTheGUIThreadWithItsArguments)
{
    auto& model = viewModel();
    QSignalSpy loadStatus(&model, &SceneRenderingBaseViewModel::loadStatusChanged);
    QSignalSpy saveStatus(&model, &SceneRenderingBaseViewModel::saveStatusChanged);
    const auto loading = std::make_shared<SceneStatus>(0, SceneStatus::Started, "a.mvs");
    const auto saving = std::make_shared<SceneStatus>(1, SceneStatus::Finished, "b.mvs");
    std::vector<SceneStatusPtr> received;
    QThread* receivingThread = nullptr;
    // Passing the model as context makes the slot run in the model's thread. The vector and the
    // thread pointer are thus touched by the GUI thread alone and need no lock.
    QObject::connect(&model, &SceneRenderingBaseViewModel::loadStatusChanged, &model,
        [&](const SceneStatusPtr& status) {
            received.push_back(status);
            receivingThread = QThread::currentThread();
        });
    QObject::connect(&model, &SceneRenderingBaseViewModel::saveStatusChanged, &model,
        [&](const SceneStatusPtr& status) { received.push_back(status); });
    EmittingThread([&] {
        m_control.loadStatusChanged()(loading);
        m_control.saveStatusChanged()(saving);
    });
    // Both emissions come from one thread, and posted events for one receiver keep their order, so
    // index 0 is the load status and index 1 the save status.
    ASSERT_TRUE(processEventsUntil([&] { return received.size() == 2; }));
    EXPECT_EQ(received[0], loading);
    EXPECT_EQ(received[1], saving);
    EXPECT_EQ(receivingThread, QThread::currentThread());

    // Environment objects, then a scene that takes them in.
    auto environmentObject = std::make_shared<EnvironmentObjectDescriptor>();
    environmentObject->sceneObject = box();
    auto list = std::make_shared<std::vector<EnvironmentObjectDescriptorPtr>>();
    list->push_back(environmentObject);
    // Goes out before the scene, because the scene takes in the environment objects that the model
    // holds when it is installed.
    EmittingThread([&] { m_control.environmentObjectsLoaded()(list); });
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    auto objects = noObjects();
    objects->push_back(std::make_shared<Libraries::Scenes::Descriptor::SceneObjectDescriptor>());
    auto materials = noMaterials();
    materials->push_back(fileMaterial("/m/a.lumf", "A"));
    const auto slot = std::make_shared<MaterialSlotDescriptor>();
    // Placed behind the file material so that the two kinds arrive in one list and the model has
    // to separate them.
    materials->push_back(slot);
    QSignalSpy loaded(&model, &SceneRenderingBaseViewModel::sceneLoaded);
    EmittingThread([&] { m_control.sceneDataLoaded()(sceneData(scene), objects, materials); });
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(model.getSceneWithoutContext(), scene);
    EXPECT_EQ(
        scene->getLightCacheFolder(), Libraries::Basics::getUserDataPath("Cache/Environments"))
        << "environment-light caches go to the user's data, not the working folder";
    // One object came with the scene and one from the environment, 1 + 1 = 2, with the scene's own
    // in front.
    ASSERT_EQ(model.getObjectDescriptors().size(), 2u)
        << "the scene's object and the environment's";
    EXPECT_EQ(model.getObjectDescriptors()[0], objects->front());
    EXPECT_EQ(model.getObjectDescriptors()[1], environmentObject);
    EXPECT_EQ(
        model.getMaterialDescriptors(), std::vector<MaterialDescriptorPtr> { materials->front() })
        << "the slot is kept apart";
    ASSERT_EQ(model.getSlotMaterials().getMaterialCount(), 1);
    EXPECT_EQ(model.getSlotMaterials().getMaterials()[0]->getDescriptor(), slot);
    EXPECT_EQ(model.getListedMaterials(), model.getMaterialDescriptors());
    ASSERT_EQ(model.getObjectList().getObjectCount(), 1) << "the environment object has no row";
    EXPECT_EQ(model.getObjectList().getEntries()[0]->getDescriptor(), objects->front());
    // The descriptor's pointer is converted to the base class here, because holds() needs both
    // arguments to agree on one item type.
    EXPECT_TRUE(holds(scene->getObjects().getObjects(),
        std::shared_ptr<MIRAVEL::mview::SceneObject>(environmentObject->sceneObject)));
    EXPECT_EQ(scene->getNumLights(), 1u) << "the point light";

    // Set before saving, so that the cleared flag at the end can only come from the successful
    // save result.
    model.setSceneModified();
    QSignalSpy saved(&model, &SceneRenderingBaseViewModel::sceneSaved);
    model.saveScene("c.mvs");
    // Sends back the very descriptor that the model handed to the recorder.
    saveResultFromThread(m_requests.savedScene, true);
    EXPECT_EQ(saved.count(), 1);
    EXPECT_FALSE(model.isSceneModified());
}

TEST_F(SceneRenderingBaseViewModelTest, SceneResultWaitsOnTheControlThreadWhileTheSceneIsLocked)
{
    auto& model = viewModel();
    const auto first = installFromThread();
    model.setSceneLocked(true);
    QSignalSpy loaded(&model, &SceneRenderingBaseViewModel::sceneLoaded);
    const auto second = sceneData();
    StdoutCapture output;
    // Written by the emitting thread and read by this one while both run, hence atomic.
    std::atomic<bool> emitted { false };
    // A named thread object lets the test go on while the emission is blocked. Only this thread
    // can release the lock, so waiting for the emitter any earlier than the unlock below would
    // never end.
    EmittingThread emitter([&] {
        m_control.sceneDataLoaded()(second, noObjects(), noMaterials());
        emitted = true;
    });
    // The printed line is the proof that the relay has reached its wait. Checking the emitted flag
    // before it appears would also pass if the thread had not started yet.
    ASSERT_TRUE(processEventsUntil([&] {
        return output.text().find("*** Wait while scene is locked...\n") != std::string::npos;
    }));
    EXPECT_FALSE(emitted) << "the control thread waits";
    EXPECT_EQ(loaded.count(), 0);
    EXPECT_EQ(model.getSceneData(), first);

    // Has to come before the join: the emission returns only once the scene is unlocked.
    model.setSceneLocked(false);
    emitter.join();
    // After the join the result is merely posted; it still needs the event loop to be installed.
    ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    EXPECT_EQ(model.getSceneData(), second);
    // The whole text is compared, so a relay that printed its wait line repeatedly while polling
    // would fail here.
    EXPECT_EQ(output.text(), "*** Wait while scene is locked...\n*** Scene unlocked\n");
}

// The lock is checked twice, in the relay on the emitting thread and again on arrival in the GUI
// thread. This covers the second check: the relay saw an unlocked scene and let the result
// through, then the lock was taken before any event was processed.
TEST_F(SceneRenderingBaseViewModelTest, SceneResultAlreadyPostedWhileLockedIsDropped)
{
    auto& model = viewModel();
    const auto first = installFromThread();
    const auto second = sceneData();
    // Posted before the lock was taken: it reaches the GUI thread locked.
    EmittingThread([&] { m_control.sceneDataLoaded()(second, noObjects(), noMaterials()); });
    model.setSceneLocked(true);
    QCoreApplication::processEvents();
    EXPECT_EQ(model.getSceneData(), first);
    model.setSceneLocked(false);
    // Pumping once more after the unlock shows that the result was discarded and not put aside for
    // later.
    QCoreApplication::processEvents();
    EXPECT_EQ(model.getSceneData(), first);
}

TEST_F(SceneRenderingBaseViewModelTest, OpeningWhileASaveRunsDoesNothingAndWorksAfterIt)
{
    auto& model = viewModel();
    installFromThread();
    // No result is emitted yet, so the save counts as running and holds the lock through the calls
    // that follow.
    model.saveScene("saved.mvs");
    EXPECT_TRUE(model.isSceneLocked());
    QSignalSpy aboutToLoad(&model, &SceneRenderingBaseViewModel::sceneAboutToBeLoaded);
    model.openScene("other.mvs");
    model.newScene("template.mvs", L"New");
    EXPECT_FALSE(model.closeScene());
    EXPECT_EQ(aboutToLoad.count(), 0);
    // Still the one line from the save: open, new and close left no request behind, and the
    // refused ones are not made up for after the unlock.
    EXPECT_EQ(m_requests.lines, std::vector<std::string> { "saveScene saved.mvs" });

    saveResultFromThread(m_requests.savedScene, true);
    model.openScene("other.mvs");
    EXPECT_EQ(aboutToLoad.count(), 1);
    EXPECT_EQ(m_requests.lines.back(), "loadScene other.mvs");
    EXPECT_FALSE(model.hasScene()) << "the old scene was dropped with the request";
}

TEST_F(
    SceneRenderingBaseViewModelTest, FailedSaveUnlocksRestoresEnvironmentAndKeepsTheSceneModified)
{
    auto& model = viewModel();
    auto environmentObject = std::make_shared<EnvironmentObjectDescriptor>();
    environmentObject->sceneObject = box(0.0f, -3.0f, 0.0f);
    auto material = std::make_shared<MaterialSlotDescriptor>();
    material->setMaterial(MIRAVEL::mview::DiffuseMaterial::create());
    environmentObject->materialDescriptor = material;
    auto list = std::make_shared<std::vector<EnvironmentObjectDescriptorPtr>>();
    list->push_back(environmentObject);
    EmittingThread([&] { m_control.environmentObjectsLoaded()(list); });
    // The environment objects must have reached the model before the scene does, or the scene
    // would be installed without them.
    QCoreApplication::processEvents();
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    // An object of the scene's own makes the counts telling: 2 with the environment object, 1
    // while the save runs, 2 again after it failed.
    scene->addObject(box());
    installFromThread(scene);
    const std::shared_ptr<MIRAVEL::mview::SceneObject> object = environmentObject->sceneObject;
    ASSERT_TRUE(holds(scene->getObjects().getObjects(), object));
    ASSERT_TRUE(holds(scene->getMaterials().getMaterials(), material->getMaterial()));
    model.setSceneModified();

    // Created after the installation, so the two changes counted at the end are the lock taken by
    // saveScene and its release by the failed result.
    QSignalSpy lockChanges(&model, &SceneRenderingBaseViewModel::sceneLockStateChanged);
    QSignalSpy saved(&model, &SceneRenderingBaseViewModel::sceneSaved);
    model.saveScene("scene.mvs");
    EXPECT_FALSE(holds(scene->getObjects().getObjects(), object)) << "not written into the file";
    EXPECT_FALSE(holds(scene->getMaterials().getMaterials(), material->getMaterial()));
    EXPECT_EQ(scene->getObjects().getObjects().size(), 1u);

    // A failed save carries no descriptor, so the model has to restore the environment in the
    // scene it still holds.
    saveResultFromThread(nullptr, false);
    EXPECT_TRUE(holds(scene->getObjects().getObjects(), object));
    EXPECT_TRUE(holds(scene->getMaterials().getMaterials(), material->getMaterial()));
    EXPECT_EQ(scene->getObjects().getObjects().size(), 2u);
    EXPECT_TRUE(model.isSceneModified());
    EXPECT_EQ(saved.count(), 0);
    EXPECT_EQ(lockChanges.count(), 2);
}

TEST_F(SceneRenderingBaseViewModelTest, ClosingAsksBeforeDroppingAModifiedScene)
{
    auto& model = viewModel();
    int overwritten = 0;
    // The signal passes its flag by reference and the slots run directly, so a slot can write the
    // answer back before closeScene goes on. This one only counts and leaves the flag alone.
    QObject::connect(&model, &SceneRenderingBaseViewModel::sceneAboutToBeOverwritten,
        [&](bool&) { ++overwritten; });
    QSignalSpy cleared(&model, &SceneRenderingBaseViewModel::sceneCleared);
    QSignalSpy label(&model, &SceneRenderingBaseViewModel::infoLabelChanged);

    // Closing with nothing open still succeeds and still announces a cleared scene and an empty
    // label.
    EXPECT_TRUE(model.closeScene()) << "no scene";
    EXPECT_EQ(cleared.count(), 1);
    ASSERT_EQ(label.count(), 1);
    EXPECT_TRUE(label.at(0).at(0).toString().isEmpty());

    installFromThread();
    EXPECT_TRUE(model.closeScene()) << "a clean scene";
    EXPECT_EQ(overwritten, 0);

    installFromThread();
    QSignalSpy modified(&model, &SceneRenderingBaseViewModel::sceneModified);
    model.setSceneModified();
    // The second call finds the flag already set and emits nothing, so the count stays at 1.
    model.setSceneModified();
    EXPECT_EQ(modified.count(), 1);
    // The connection handle is kept so that this veto alone can be removed later, while the
    // counting slot stays connected.
    const auto keep = QObject::connect(&model,
        &SceneRenderingBaseViewModel::sceneAboutToBeOverwritten, [](bool& abort) { abort = true; });
    EXPECT_FALSE(model.closeScene());
    EXPECT_TRUE(model.hasScene());
    EXPECT_EQ(overwritten, 1);
    QObject::disconnect(keep);
    // The question is asked again, but no slot sets the flag any more, so the modified scene is
    // dropped and its flag cleared.
    EXPECT_TRUE(model.closeScene());
    EXPECT_FALSE(model.hasScene());
    EXPECT_FALSE(model.isSceneModified());
}

TEST_F(SceneRenderingBaseViewModelTest, EnvironmentObjectsAreRequestedOnceAndOnlyWithAFile)
{
    struct Case {
        std::wstring path;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        { L"", { "loadScene a.mvs", "newScene b.mvs" } },
        { L"booth.xml",
            { "loadEnvironmentObjects booth.xml", "loadScene a.mvs", "newScene b.mvs" } },
    };
    for (const Case& c : cases) {
        // Without the reset, viewModel() would return the model of the previous case and ignore
        // the new path. The recorder outlives the model, so its lines are cleared as well.
        m_viewModel.reset();
        m_requests.lines.clear();
        auto& model = viewModel(configuration(c.path));
        model.openScene("a.mvs");
        // A second scene request on the same model: with booth.xml the expected list has three
        // lines and not four, because the environment objects were already asked for.
        model.newScene("b.mvs", L"B");
        EXPECT_EQ(m_requests.lines, c.expected);
    }
}

TEST_F(SceneRenderingBaseViewModelTest, EnvironmentObjectsAreRequestedEvenWhileLocked)
{
    auto& model = viewModel(configuration(L"booth.xml"));
    model.setSceneLocked(true);
    // Only the scene part of the call is held back by the lock, so the environment request appears
    // without a loadScene line after it. The screenshot is not held back either.
    model.openScene("a.mvs");
    model.saveScreenshot(nullptr, "shot.png");
    EXPECT_EQ(m_requests.lines,
        (std::vector<std::string> {
            "loadEnvironmentObjects booth.xml", "saveScreenshot shot.png" }));
}

TEST_F(SceneRenderingBaseViewModelTest, IlluminantComesFromTheSettingsOrIsD65)
{
    using Illuminant = SceneRenderingBaseViewModel::Illuminant;
    struct Case {
        const char* stored;
        Illuminant::value_type expected;
    };
    // A null pointer leaves the key unset. FL11 is a known name and is taken over, while the
    // unknown D66 falls back to D65.
    const Case cases[] = {
        { nullptr, Illuminant::D65 },
        { "", Illuminant::D65 },
        { "FL11", Illuminant::FL11 },
        { "D66", Illuminant::D65 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored ? c.stored : "missing");
        m_viewModel.reset();
        QSettings().remove(settingsGroup);
        if (c.stored)
            QSettings().setValue(settingsGroup + "/PseudoSpectralIlluminant", c.stored);
        // The model is created by this call, after the setting was written, so it starts from the
        // stored value.
        EXPECT_EQ(viewModel().getCIEIlluminant().value(), c.expected);
    }
}

TEST_F(SceneRenderingBaseViewModelTest, OptionsAreStoredAndOnlyKnownIlluminantsAccepted)
{
    using Illuminant = SceneRenderingBaseViewModel::Illuminant;
    auto& model = viewModel();
    QSignalSpy illuminantChanged(&model, &SceneRenderingBaseViewModel::cieIlluminantChanged);
    // Of the three calls only this one is accepted; the default-constructed value and the unknown
    // name D66 change nothing, so the signal count stays at 1 and FL2 remains.
    model.setCIEIlluminant(Illuminant(Illuminant::FL2));
    model.setCIEIlluminant(Illuminant());
    model.setCIEIlluminant(Illuminant(std::wstring(L"D66")));
    EXPECT_EQ(illuminantChanged.count(), 1);
    EXPECT_EQ(model.getCIEIlluminant().value(), Illuminant::FL2);
    model.setPseudoSpectralRendering(true);

    const QSettings settings;
    EXPECT_EQ(settings.value(settingsGroup + "/PseudoSpectralIlluminant").toString(), "FL2");
    EXPECT_TRUE(settings.value(settingsGroup + "/PseudoSpectralRendering").toBool());
    // A second model on the same settings group shows that the options are read back and not just
    // kept in memory.
    m_viewModel.reset();
    EXPECT_TRUE(viewModel().getPseudoSpectralRendering());
    EXPECT_EQ(viewModel().getCIEIlluminant().value(), Illuminant::FL2);
}

TEST_F(SceneRenderingBaseViewModelTest, TessellationIsAnnouncedOnlyWithAScene)
{
    auto& model = viewModel();
    QSignalSpy enabled(&model, &SceneRenderingBaseViewModel::tessellationEnabled);
    model.updateTessellationEnabled();
    EXPECT_EQ(enabled.count(), 0);
    EXPECT_FALSE(model.usesTessellation());

    // Materials never prepared have no tessellation stage.
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    const auto object = box();
    object->material = MIRAVEL::mview::DiffuseMaterial::create();
    scene->addObject(object);
    installFromThread(scene);
    model.updateTessellationEnabled();
    // The spy was at 0 before the scene came, so this single signal belongs to the time with a
    // scene; its argument is the announced state.
    ASSERT_EQ(enabled.count(), 1);
    EXPECT_FALSE(enabled.at(0).at(0).toBool());
}
