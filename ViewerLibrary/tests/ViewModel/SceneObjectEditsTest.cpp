// Single object edits of the edit view-model on box meshes that are never
// uploaded: the turn about the bounding box's centre, the protected name
// rule, and every edit refused while the scene is locked. The Euler
// conversion is checked by angles away from the gimbal lock and by
// matrices at it.
#include "SceneViewModelTestRig.h"

#include <ViewerLibrary/ViewModel/Basics/EulerRotation.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

using namespace ViewModelTesting;
using Libraries::Materials::Descriptor::MaterialDescriptorPtr;
using Libraries::Scenes::Descriptor::SceneObjectDescriptor;
using Libraries::Scenes::Descriptor::SceneObjectDescriptorList;
using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneConfiguration;
using Libraries::ViewerLibrary::ViewModel::Basics::eulerDegreesFromRotation;
using Libraries::ViewerLibrary::ViewModel::Basics::rotate;
using Libraries::ViewerLibrary::ViewModel::Basics::rotationFromEulerDegrees;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingBaseViewModel;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
using MIRAVEL::mview::Matrix3f;

namespace {

// Compares within a tolerance, since the values have passed through float sines and cosines.
void expectNear(const std::array<float, 3>& actual, const std::array<float, 3>& expected)
{
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "component " << i;
}

void expectNear(const Matrix3f& actual, const Matrix3f& expected)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// Holds one scene with a single object, loaded through the control as in the running program. The
// descriptor and the renderer object are kept apart because several edits treat their names
// differently.
class SceneObjectEditsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SceneConfiguration configuration;
        // A settings group of its own keeps the test away from other stored settings, and TearDown
        // removes it.
        configuration.settingsGroup = QStringLiteral("ObjectEdits");
        m_viewModel
            = std::make_unique<SceneRenderingEditViewModel>(&m_control, &m_requests, configuration);
        auto scene = std::make_shared<MIRAVEL::mview::Scene>();
        // The box is centred at (1, 0, 0) while the object's position is still the origin. This
        // offset makes a turn about the centre differ from one about the origin.
        m_object = box(1.0f, 0.0f, 0.0f);
        scene->addObject(m_object);
        m_descriptor = std::make_shared<SceneObjectDescriptor>();
        // Only the descriptor is named. The renderer object stays nameless until an edit writes
        // its name, which later tests use to tell whether one did.
        m_descriptor->name = L"Lamp";
        m_descriptor->sceneObject = m_object;
        auto objects = std::make_shared<SceneObjectDescriptorList>();
        objects->push_back(m_descriptor);
        // The spy has to exist before the emission, or the signal could be missed.
        QSignalSpy loaded(m_viewModel.get(), &SceneRenderingBaseViewModel::sceneLoaded);
        EmittingThread([&] {
            m_control.sceneDataLoaded()(
                sceneData(scene), objects, std::make_shared<std::vector<MaterialDescriptorPtr>>());
        });
        // The data arrives from another thread, so events are handled until the scene is loaded. A
        // fatal failure in SetUp keeps the test body from running on a half-built scene.
        ASSERT_TRUE(processEventsUntil([&] { return loaded.count() == 1; }));
    }
    void TearDown() override
    {
        // The view-model goes first, so that settings it may still write while being destroyed are
        // removed as well.
        m_viewModel.reset();
        QSettings().remove(QStringLiteral("ObjectEdits"));
    }

    // The view-model holds the addresses of these two, so they are declared before it and
    // destroyed after it.
    ScenesControl m_control;
    RecordedRequests m_requests;
    std::unique_ptr<SceneRenderingEditViewModel> m_viewModel;
    std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> m_object;
    std::shared_ptr<SceneObjectDescriptor> m_descriptor;
};

} // namespace

TEST(EulerRotation, AnglesComeBackAwayFromTheGimbalLock)
{
    // Each y angle lies strictly between -90 and 90, where x and z within a half turn either way
    // are the only solution. The pose with y at -89 comes close to the lock, where rounding errors
    // grow, hence the wider tolerance.
    const std::array<double, 3> poses[] = { { 0, 0, 0 }, { 30, 0, 0 }, { 0, 45, 0 }, { 0, 0, 90 },
        { 10, -20, 30 }, { -170, 80, 135 }, { 45, -89, -45 } };
    for (const auto& pose : poses) {
        const auto angles
            = eulerDegreesFromRotation(rotationFromEulerDegrees(pose[0], pose[1], pose[2]));
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(angles[i], pose[i], 2e-3) << pose[0] << " " << pose[1] << " " << pose[2];
    }
}

TEST(EulerRotation, GimbalLockPoseIsKeptAsAMatrix)
{
    // At the lock x and z turn about the same line, so only their combination is fixed. For y = 90
    // the pose equals a z turn of 40 - 25 = 15, for y = -90 one of 40 + 25 = 65. The angles read
    // back may therefore differ, and only the matrices are compared.
    for (const double y : { 90.0, -90.0 }) {
        const Matrix3f rotation = rotationFromEulerDegrees(25.0, y, 40.0);
        const auto angles = eulerDegreesFromRotation(rotation);
        expectNear(rotationFromEulerDegrees(angles[0], angles[1], angles[2]), rotation);
    }
}

TEST(EulerRotation, RightHandedTurnsAboutEachAxis)
{
    // A quarter turn about one axis carries the next axis onto the one after it: z takes x to y, x
    // takes y to z, and y takes z to x. A left-handed turn would give the opposite sign.
    expectNear(rotate(rotationFromEulerDegrees(0, 0, 90), { 1, 0, 0 }), { 0, 1, 0 });
    expectNear(rotate(rotationFromEulerDegrees(90, 0, 0), { 0, 1, 0 }), { 0, 0, 1 });
    expectNear(rotate(rotationFromEulerDegrees(0, 90, 0), { 0, 0, 1 }), { 1, 0, 0 });
    // z after y after x.
    expectNear(rotate(rotationFromEulerDegrees(90, 0, 90), { 0, 1, 0 }), { 0, 0, 1 });
    // The x turn takes (0, 1, 0) to (0, 0, 1), and the y turn takes that to (1, 0, 0). In the
    // other order the y turn would leave the vector alone and the result would be (0, 0, 1).
    expectNear(rotate(rotationFromEulerDegrees(90, 90, 0), { 0, 1, 0 }), { 1, 0, 0 });
}

TEST_F(SceneObjectEditsTest, RotationTurnsAboutTheBoxCentre)
{
    int updated = 0;
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectUpdated,
        [&](const MIRAVEL::mview::SceneObject*) { ++updated; });
    m_viewModel->setObjectRotation(m_object.get(), 0, 0, 90);
    // The turn alone would carry the centre from (1, 0, 0) to (0, 1, 0). The position makes up the
    // difference, (1, 0, 0) - (0, 1, 0) = (1, -1, 0), so the centre stays in place.
    expectNear(m_object->getPosition(), { 1, -1, 0 });
    expectNear(m_object->getRotation(), rotationFromEulerDegrees(0, 0, 90));
    // Rotation and position both change, yet listeners hear of it once.
    ASSERT_EQ(updated, 1);
    EXPECT_TRUE(m_viewModel->isSceneModified());

    // The angles read back leave the pose as it is.
    m_viewModel->setObjectRotation(m_object.get(), 20, 30, 40);
    // Copies taken before the second call. The angles are absolute, so setting the same ones again
    // must neither add to the turn nor let the position drift.
    const auto position = m_object->getPosition();
    const Matrix3f rotation = m_object->getRotation();
    const auto angles = m_viewModel->getRotationAngles(m_object.get());
    m_viewModel->setObjectRotation(m_object.get(), angles[0], angles[1], angles[2]);
    expectNear(m_object->getPosition(), position);
    expectNear(m_object->getRotation(), rotation);
}

TEST_F(SceneObjectEditsTest, ProtectionNamesOnlyTheRendererObject)
{
    // The third option, the only one given as false, is the use of the material's texture
    // transform.
    m_viewModel->setObjectOptions(m_descriptor, true, true, false, true);
    EXPECT_EQ(m_object->getName(), L"#Protected#Lamp");
    EXPECT_EQ(m_descriptor->name, L"Lamp");
    EXPECT_TRUE(m_descriptor->isProtected);
    EXPECT_TRUE(m_object->getFlipTexCoords());
    EXPECT_TRUE(m_object->isDoubleSided());
    EXPECT_FALSE(m_object->getUseMaterialTextureTransform());

    // The prefix is put in front of the new plain name, so it appears once and does not pile up.
    m_viewModel->setObjectName(m_descriptor, L"Desk lamp");
    EXPECT_EQ(m_object->getName(), L"#Protected#Desk lamp");
    EXPECT_EQ(m_descriptor->name, L"Desk lamp");

    // Without protection the renderer object gets the plain name back from the descriptor, which
    // never held the prefix.
    m_viewModel->setObjectOptions(m_descriptor, false, false, true, false);
    EXPECT_EQ(m_object->getName(), L"Desk lamp");
    EXPECT_FALSE(m_descriptor->isProtected);
}

TEST_F(SceneObjectEditsTest, EveryEditIsIgnoredWhileLocked)
{
    // The same table runs twice, locked and unlocked. The values differ from the object's initial
    // ones, so an edit that slips through the lock shows up below.
    const std::function<void(SceneRenderingEditViewModel&)> edits[] = {
        [this](auto& model) { model.setObjectName(m_descriptor, L"Other"); },
        [this](auto& model) { model.setObjectOptions(m_descriptor, true, true, false, true); },
        [this](auto& model) {
            model.setObjectPosition(m_object.get(), { 5, 5, 5 });
        },
        [this](auto& model) { model.setObjectRotation(m_object.get(), 0, 0, 90); },
        [this](auto& model) { model.setObjectScale(m_object.get(), 3.0); },
        [this](auto& model) { model.setObjectTextureRotation(m_object.get(), 1.0); },
        [this](auto& model) { model.setObjectTextureScale(m_object.get(), 3.0); },
        [this](auto& model) {
            model.setObjectTransform(
                m_object.get(), { 5, 5, 5 }, rotationFromEulerDegrees(0, 0, 90));
        },
        [this](auto& model) { model.updateObjectName(m_descriptor); },
        [this](auto& model) { model.setObjectVisibility(m_descriptor, false); },
    };
    // Set directly on the descriptor, so that updateObjectName would have a prefixed name to write
    // if the lock did not stop it.
    m_descriptor->isProtected = true;
    m_viewModel->setSceneLocked(true);
    int updated = 0;
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectUpdated,
        [&](const MIRAVEL::mview::SceneObject*) { ++updated; });
    QSignalSpy modified(m_viewModel.get(), &SceneRenderingBaseViewModel::sceneModified);
    for (const auto& edit : edits)
        edit(*m_viewModel);
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(modified.count(), 0);
    EXPECT_EQ(m_descriptor->name, L"Lamp");
    // Still empty as after loading: neither the plain nor the prefixed name has been written.
    EXPECT_EQ(m_object->getName(), std::wstring());
    EXPECT_EQ(m_object->getPosition(), (std::array<float, 3> { 0, 0, 0 }));
    EXPECT_EQ(m_object->getRotation(), MIRAVEL::mview::identityMatrix3f());
    EXPECT_EQ(m_object->getScale(), 1.0f);
    EXPECT_EQ(m_object->getTextureScale(), 1.0f);
    EXPECT_EQ(m_object->getTextureRotationAngle(), 0.0f);
    EXPECT_FALSE(m_object->getFlipTexCoords());
    EXPECT_TRUE(m_object->visible);

    // The second run shows that it was the lock that stopped the edits, and not edits that do
    // nothing.
    m_viewModel->setSceneLocked(false);
    for (const auto& edit : edits)
        edit(*m_viewModel);
    // Of the ten edits, the visibility change has its own signal and updateObjectName raises none
    // of this kind, which leaves eight.
    EXPECT_EQ(updated, 8) << "every edit but the renaming alone";
    // The scene becomes modified with the first edit, and the later ones do not announce it again.
    EXPECT_EQ(modified.count(), 1);
}

TEST_F(SceneObjectEditsTest, VisibilityIsAnnouncedApartFromOtherEdits)
{
    int updated = 0;
    std::vector<const MIRAVEL::mview::SceneObject*> visibilityChanged;
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectUpdated,
        [&](const MIRAVEL::mview::SceneObject*) { ++updated; });
    QObject::connect(m_viewModel.get(), &SceneRenderingEditViewModel::objectVisibilityChanged,
        [&](const MIRAVEL::mview::SceneObject* object) { visibilityChanged.push_back(object); });
    // Created after loading, so the single label change expected below comes from hiding the
    // object.
    QSignalSpy label(m_viewModel.get(), &SceneRenderingBaseViewModel::infoLabelChanged);
    m_descriptor->isProtected = true;

    m_viewModel->setObjectVisibility(m_descriptor, false);
    EXPECT_FALSE(m_object->visible);
    // SetUp leaves the object nameless, so the visibility edit must also have written the name
    // with its prefix.
    EXPECT_EQ(m_object->getName(), L"#Protected#Lamp");
    EXPECT_EQ(
        visibilityChanged, std::vector<const MIRAVEL::mview::SceneObject*> { m_object.get() });
    // Listeners to objectUpdated are not told, so they have to connect to objectVisibilityChanged
    // as well.
    EXPECT_EQ(updated, 0);
    EXPECT_EQ(label.count(), 1);
    EXPECT_TRUE(m_viewModel->isSceneModified());
    m_viewModel->setObjectVisibility(m_descriptor, true);
    EXPECT_TRUE(m_object->visible);
}
