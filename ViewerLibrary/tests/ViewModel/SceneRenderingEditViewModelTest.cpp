// The edit view-model's requests and the hand-off of their results: the
// scene control's signals emitted from a test thread, the relays that wait
// while the scene is locked, the material results queued behind the lock
// and replayed in arrival order, the object question that holds the
// control thread until the GUI thread has answered it.
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QMetaType>
#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorListPtr;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Materials::Descriptor::SingleMaterialDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::PathListPtr;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::Control::Data::SceneRequest;
using Libraries::ViewerLibrary::Control::Data::SceneRequestPtr;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessage;
using Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;

namespace {

// Each test gets a ready edit view-model from SetUp, and a slot collects every material batch the
// model announces. Results are emitted by a second thread and take effect when the test pumps the
// event loop, or, for material batches that met the lock, when the scene is unlocked. What matters
// in these tests is the order of posting, locking and pumping, since it decides whether a result
// waits in the relay, is queued or is ignored. Requests are checked through the recorder's lines
// and request objects.
const QString editSettingsGroup = QStringLiteral("RenderingEdit");

/// A batch of `count` loaded materials, each of a node of its own.
MaterialDescriptorListPtr batch(int count)
{
    // Counts on across calls, so nodes differ between batches too: batch(2) followed by batch(1)
    // as the first calls gives m1, m2 and m3. The counter is a plain int, so two threads must not
    // call this at the same time.
    static int made = 0;
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    for (int i = 0; i < count; ++i)
        materials->push_back(fileMaterial("/m/batch.lumf", "m" + std::to_string(++made)));
    return materials;
}

// The file list is a null pointer; only the kind matters for the results emitted with it.
SceneRequestPtr request(int kind)
{
    return std::make_shared<SceneRequest>(kind, PathListPtr());
}

PathListPtr paths(std::initializer_list<const char*> names)
{
    auto list = PathListPtr(new PathListPtr::element_type);
    for (const char* name : names)
        list->push_back(std::make_shared<boost::filesystem::path>(name));
    return list;
}

// Unlike the base fixture, the model exists from SetUp on, so tests can emit straight away. It is
// declared after the control and the recorder it points to and is therefore destroyed before them.
class SceneRenderingEditViewModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneConfiguration configuration;
        configuration.settingsGroup = editSettingsGroup;
        m_viewModel
            = std::make_unique<SceneRenderingEditViewModel>(&m_control, &m_requests, configuration);
        // Keeps the announced batches in order of arrival and ignores the two flags. The slot runs
        // in the model's thread, so m_added needs no lock.
        QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::materialsAdded,
            m_viewModel.get(), [this](const MaterialDescriptorListPtr& materials, bool, bool) {
                m_added.push_back(materials);
            });
    }
    void TearDown() override
    {
        m_viewModel.reset();
        QSettings().remove(editSettingsGroup);
    }

    void installScene()
    {
        QSignalSpy loaded(m_viewModel.get(), &SceneRenderingBaseViewModel::sceneLoaded);
        EmittingThread([this] {
            m_control.sceneDataLoaded()(sceneData(), std::make_shared<SceneObjectDescriptorList>(),
                std::make_shared<std::vector<MaterialDescriptorPtr>>());
        });
        // A fatal assertion needs a function returning void, and it leaves only this function:
        // after a failure here the calling test still goes on.
        ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    }

    /// Emitted and posted while unlocked; the GUI thread sees it later.
    void postMaterials(const MaterialDescriptorListPtr& materials, const SceneRequestPtr& request)
    {
        // To be called only while the scene is unlocked; otherwise the relay would hold the
        // emitting thread until somebody unlocks it. No events are pumped here, so the caller
        // decides whether the lock is taken before the batch arrives.
        EmittingThread([&] { m_control.materialDataLoaded()(materials, 0, request); });
    }

    ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<SceneRenderingEditViewModel> m_viewModel;
    std::vector<MaterialDescriptorListPtr> m_added;
};

} // namespace

TEST_F(SceneRenderingEditViewModelTest, RelayedTypeNamesAreRegistered)
{
    // SetUp has already constructed the model, so the names are looked up after its construction.
    for (const char* name :
        { "std::shared_ptr<MIRAVEL::mview::TextureMetaData>", "boost::filesystem::path",
            "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr",
            "Libraries::ViewerLibrary::Control::Messages::LoadObjectMessagePtr",
            "Libraries::Materials::Descriptor::MaterialDescriptorListPtr",
            "Libraries::ViewerLibrary::Control::Data::SceneRequestPtr" })
        EXPECT_NE(QMetaType::type(name), QMetaType::UnknownType) << name;
}

TEST_F(SceneRenderingEditViewModelTest, MaterialBatchesMeetingTheLockAreReplayedInArrivalOrder)
{
    installScene();
    const auto first = batch(2);
    const auto second = batch(1);
    postMaterials(first, request(SceneRequest::Materials));
    postMaterials(nullptr, request(SceneRequest::Materials));
    postMaterials(second, request(SceneRequest::Materials));
    // Taken after the three emissions have passed the relay but before any of them is handled, so
    // all three meet the lock in the GUI thread.
    m_viewModel->setSceneLocked(true);
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_added.empty()) << "nothing reaches a locked scene";

    m_viewModel->setSceneLocked(false);
    // Checked without pumping events: the replay happens inside the unlocking call. Three batches
    // were posted and the null one vanished, leaving 2 in their original order.
    ASSERT_EQ(m_added.size(), 2u) << "the null batch was dropped, not queued";
    EXPECT_EQ(*m_added[0], *first);
    EXPECT_EQ(*m_added[1], *second);
    // Being announced is not enough; the materials of the first batch must also have been added to
    // the scene itself.
    const auto& materials = m_viewModel->getSceneWithoutContext()->getMaterials().getMaterials();
    for (const auto& descriptor : *first)
        EXPECT_NE(
            std::find(materials.begin(), materials.end(),
                std::static_pointer_cast<SingleMaterialDescriptor>(descriptor)->getMaterialData()),
            materials.end());
    EXPECT_TRUE(m_viewModel->isSceneModified());

    // A second round of locking and unlocking would announce the batches again if the replay had
    // left them in the queue.
    m_viewModel->setSceneLocked(true);
    m_viewModel->setSceneLocked(false);
    EXPECT_EQ(m_added.size(), 2u) << "the queue was emptied";
}

TEST_F(SceneRenderingEditViewModelTest, MaterialResultsOfOtherKindsOrWithoutSceneAreIgnored)
{
    postMaterials(batch(1), request(SceneRequest::Materials));
    // Lets the batch arrive while there is no scene. Pumping only after installScene would test
    // something else.
    QCoreApplication::processEvents();
    installScene();
    EXPECT_TRUE(m_added.empty()) << "no scene when it came";
    postMaterials(batch(1), request(SceneRequest::ObjectFiles));
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_added.empty()) << "kind 4";
    // The same emission with the right kind and a scene present gets through, which shows that the
    // two silent cases above were not caused by a missing connection.
    postMaterials(batch(1), request(SceneRequest::Materials));
    ASSERT_TRUE(processEventsUntil([&] { return m_added.size() == 1; }));
}

TEST_F(SceneRenderingEditViewModelTest, ResultRelaysWaitOnTheControlThreadWhileLocked)
{
    // Pairs a name for the failure trace with an emission, which runs on the emitting thread and
    // blocks there.
    struct Case {
        const char* relay;
        std::function<void(ScenesControl&)> emitResult;
    };
    const Case cases[] = {
        { "material data",
            [](ScenesControl& control) {
                control.materialDataLoaded()(batch(1), 0, request(SceneRequest::Materials));
            } },
        { "objects",
            [](ScenesControl& control) {
                control.objectsLoaded()(std::make_shared<SceneObjectDescriptorList>(), false, true,
                    request(SceneRequest::ObjectFiles));
            } },
        { "environment map",
            [](ScenesControl& control) { control.environmentMapLoaded()(nullptr, "sky.exr"); } },
    };
    installScene();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relay);
        m_viewModel->setSceneLocked(true);
        // A new capture for each relay, so that the wait line printed by the previous one cannot
        // satisfy the search below.
        StdoutCapture output;
        std::atomic<bool> returned { false };
        EmittingThread emitter([&] {
            c.emitResult(m_control);
            returned = true;
        });
        ASSERT_TRUE(processEventsUntil([&] {
            return output.text().find("*** Wait while scene is locked...") != std::string::npos;
        }));
        EXPECT_FALSE(returned);
        // Must precede the join, because the emitting thread can finish only after the unlock.
        m_viewModel->setSceneLocked(false);
        emitter.join();
        EXPECT_TRUE(returned);
        EXPECT_NE(output.text().find("*** Scene unlocked"), std::string::npos);
    }
}

TEST_F(SceneRenderingEditViewModelTest, ObjectQuestionHoldsTheControlThreadUntilAnswered)
{
    const auto message = std::make_shared<LoadObjectMessage>(1, L"a.obj");
    std::atomic<bool> returned { false };
    // Starts as true, the failing value, so the last check also fails if the question never
    // reaches the slot.
    bool returnedWhenAsked = true;
    LoadObjectMessagePtr asked;
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectQuestionOccurred,
        m_viewModel.get(), [&](const LoadObjectMessagePtr& question) {
            asked = question;
            returnedWhenAsked = returned;
        });
    // Asked also while the scene is locked: the question does not wait.
    m_viewModel->setSceneLocked(true);
    EmittingThread emitter([&] {
        m_control.objectQuestionOccurred()(message);
        returned = true;
    });
    // This thread has to keep pumping events: the question is answered here, and the emission
    // returns only afterwards. Joining the emitter instead would leave both threads waiting for
    // each other.
    ASSERT_TRUE(processEventsUntil([&] { return returned.load(); }));
    EXPECT_EQ(asked, message);
    EXPECT_FALSE(returnedWhenAsked);
}

TEST_F(
    SceneRenderingEditViewModelTest, RequestsAreIgnoredWithoutSceneOrWhileLockedExceptMaterialFiles)
{
    // A typed null pointer, so the comparison with targetObject further down has the same type on
    // both sides.
    MIRAVEL::mview::TriangleMeshObject* noObject = nullptr;
    m_viewModel->loadObjectFiles(paths({ "a.obj" }), 0, true);
    m_viewModel->loadEnvironmentMap("sky.exr");
    EXPECT_TRUE(m_requests.lines.empty()) << "no scene";

    installScene();
    m_viewModel->setSceneLocked(true);
    m_viewModel->loadObjectFiles(paths({ "a.obj" }), 0, true);
    m_viewModel->loadEnvironmentMap("sky.exr");
    const auto target = box();
    // The one request here that passes the lock. Its result can meet the lock without being lost,
    // since material batches are queued until the unlock.
    m_viewModel->loadFiles(paths({ "m.lumf" }), 3, target.get(), true);
    EXPECT_EQ(m_requests.lines, std::vector<std::string> { "loadMaterialData" });
    // The refused calls left no request objects either, so the material request sits at index 0
    // and the object request made later at index 1.
    const SceneRequestPtr materials = m_requests.sceneRequests.at(0);
    EXPECT_EQ(materials->kind, SceneRequest::Materials);
    ASSERT_TRUE(materials->files);
    EXPECT_EQ(*materials->files->at(0), "m.lumf");
    EXPECT_EQ(materials->targetIndex, 3);
    EXPECT_EQ(materials->targetObject, target.get());
    EXPECT_TRUE(materials->assignToObject);
    EXPECT_FALSE(materials->skipThumbnails);

    m_viewModel->setSceneLocked(false);
    // 2147483647 is the largest 32-bit int; the index must arrive unchanged in the request and not
    // be cut down to the number of objects in the scene.
    m_viewModel->loadObjectFiles(paths({ "a.obj", "b.obj" }), 2147483647, false);
    m_viewModel->loadEnvironmentMap("sky.exr");
    EXPECT_EQ(m_requests.lines,
        (std::vector<std::string> {
            "loadMaterialData", "loadObjects", "loadEnvironmentMap sky.exr" }));
    const SceneRequestPtr objects = m_requests.sceneRequests.at(1);
    EXPECT_EQ(objects->kind, SceneRequest::ObjectFiles);
    EXPECT_EQ(objects->files->size(), 2u);
    EXPECT_EQ(objects->targetIndex, 2147483647);
    EXPECT_EQ(objects->targetObject, noObject);
    EXPECT_FALSE(objects->assignToObject);
    EXPECT_FALSE(objects->skipThumbnails);
    EXPECT_FALSE(objects->descriptors);
}

TEST_F(SceneRenderingEditViewModelTest, NullEnvironmentMapChangesNothing)
{
    installScene();
    QSignalSpy updated(m_viewModel.get(), &SceneRenderingEditViewModel::environmentMapUpdated);
    EmittingThread([this] { m_control.environmentMapLoaded()(nullptr, "sky.exr"); });
    // The scene is unlocked, so the null result does reach the GUI thread; it must end there
    // without a signal and without marking the scene as modified.
    QCoreApplication::processEvents();
    EXPECT_EQ(updated.count(), 0);
    EXPECT_FALSE(m_viewModel->isSceneModified());
}
