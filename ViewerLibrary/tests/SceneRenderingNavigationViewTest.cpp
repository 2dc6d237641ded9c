// The navigation and edit views shown on the test display over a lit scene
// of spheres: picking and selection by clicks, object and point-light drags
// through the manipulated frames, the navigation bar's shelter from camera
// handling, material drags with synthesised drag events, the environment
// map's effect on the point light, and the direction indicator.
#include "ViewerTestScene.h"
#include "ViewerTestTools.h"

#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>
#include <ViewerLibrary/View/Rendering/DirectionIndicator.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingEditView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <ViewerLibrary/Control/Environments/EnvironmentObjectDescriptor.h>
#include <ViewerLibrary/Control/ScenesControl.h>

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>
#include <Libraries/Materials/MaterialLists/MaterialListEntry.h>

#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <QGLViewer/manipulatedFrame.h>

#include <QApplication>
#include <QDragEnterEvent>
#include <QMouseEvent>
#include <QOpenGLContext>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>

using namespace Libraries::ViewerLibrary::View;
using namespace Libraries::ViewerLibrary::View::Rendering;
using Libraries::ViewerLibrary::View::Basics::NavigationModeType;
using Libraries::ViewerLibrary::View::Basics::TargetModeType;
using Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel;
namespace Descriptor = Libraries::Materials::Descriptor;
using Libraries::Materials::MaterialListViews::MaterialListMimeData;

namespace {

/// Records the queued drops instead of loading material files.
class RecordingEditView : public SceneRenderingEditView {
public:
    using SceneRenderingEditView::SceneRenderingEditView;

    // Overrides the handler that the view calls through the event loop after a drop. The base
    // version is not called, so no material file is needed and the tests can compare the exact
    // pointers that arrived.
    void onMaterialDropped(Descriptor::MaterialDescriptorPtr material,
        std::shared_ptr<MIRAVEL::mview::SceneObject> object) override
    {
        drops.emplace_back(std::move(material), std::move(object));
    }

    // Material and target object of each drop in order of arrival. The shared pointers keep both
    // alive until the test has looked at them.
    std::vector<
        std::pair<Descriptor::MaterialDescriptorPtr, std::shared_ptr<MIRAVEL::mview::SceneObject>>>
        drops;
};

/// A bar of three buttons over the top-left corner of the view.
std::shared_ptr<Basics::ScrollableNavigationBar> threeButtonBar(QWidget* host)
{
    auto bar = std::make_shared<Basics::ScrollableNavigationBar>(host);
    for (const char* name : { "zoomIn", "zoomOut", "home" })
        bar->addButton(bar->createPushButton(name, QString::fromLatin1(name)));
    // Called after all three buttons are in the bar, so that the sizes take each of them into
    // account before a test asks for the bounding rectangle.
    bar->updateButtonSizes();
    return bar;
}

// Turns the position into a vector type that can be subtracted and scaled, as the tests do to
// obtain shifts and centres.
Vector3f positionOf(const MIRAVEL::mview::SceneObject& object)
{
    const auto p = object.getPosition();
    return Vector3f { p[0], p[1], p[2] };
}

float distance(const Vector3f& a, const Vector3f& b)
{
    const Vector3f d = a - b;
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

// Shows an edit view with a prepared scene and feeds it mouse events directly, so the tests do not
// depend on the real pointer. The helpers translate between scene points and view positions and
// read the result back from the scene objects.
class NavigationViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lit by the point light in trichromatic colours: the spheres'
        // materials carry no spectra.
        m_viewModel.setPointLightMode(true);
        m_viewModel.setPseudoSpectralRendering(false);
        m_view = std::make_unique<RecordingEditView>(&m_viewModel);
        m_view->resize(400, 300);
        m_view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_view.get()));
        // The events sent by the tests do not move the real pointer, so the attribute that Qt
        // would set when the mouse enters is set by hand.
        m_view->setAttribute(Qt::WA_UnderMouse, true);
        // The modes follow the application's keyboard state, which key
        // clicks of earlier tests may have left with modifiers held.
        QTest::keyRelease(m_view.get(), Qt::Key_Shift);
        // A modifier still held would turn the plain clicks and drags below into different
        // actions, so the test stops here if the release did not help.
        ASSERT_EQ(QApplication::keyboardModifiers(), Qt::NoModifier);
        // Called when the view exists but the scene does not yet, the point at which a derived
        // fixture can deliver what has to be known before a scene arrives.
        beforeSceneLoads();
        m_scene = makeViewerTestScene();
        ASSERT_TRUE(installViewerTestScene(m_scenesControl, m_viewModel, m_scene));
        // The load's preparation may wait for the next frame to start.
        ASSERT_TRUE(QTest::qWaitFor(
            [this] { return !m_viewModel.isSceneLocked() && !m_scene.scene->needsPreparation(); },
            60000));
        // Reports a drawing problem with its text here, where the cause is visible, and not as a
        // puzzling failure in a later check.
        ASSERT_FALSE(m_view->isErrorShown()) << m_view->errorText().toStdString();
    }

    virtual void beforeSceneLoads() { }

    void TearDown() override
    {
        // The GL resources go while the view still exists, and the view goes before the view model
        // whose address it holds.
        m_view->releaseGLResources();
        m_view.reset();
    }

    // Returns false if the scene is still busy after 60 seconds, so callers have to assert the
    // result.
    bool waitUntilUnlocked()
    {
        // A preparation waiting for a composed frame has not locked the scene yet.
        return QTest::qWaitFor(
            [this] { return !m_viewModel.isSceneLocked() && !m_view->isPreparationPending(); },
            60000);
    }

    /// Where a scene point shows in the view.
    QPoint screenPoint(const Vector3f& point) const
    {
        // The projection below works with the camera's stored matrices. Without recomputing them,
        // a test that has just moved the camera would get the position from before the move.
        m_view->camera()->computeModelViewMatrix();
        m_view->camera()->computeProjectionMatrix();
        const qglviewer::Vec projected = m_view->camera()->projectedCoordinatesOf(
            qglviewer::Vec(point[0], point[1], point[2]));
        return QPoint(qRound(projected.x), qRound(projected.y));
    }

    // The third object is aimed at half a unit to the right of its position, the others at the
    // position itself. Clicks and drags on objects go through here, so the offset applies to them
    // all.
    QPoint objectOnScreen(std::size_t index) const
    {
        return screenPoint(positionOf(*m_scene.objects[index])
            + (index == 2 ? Vector3f { 0.5f, 0.0f, 0.0f } : Vector3f { 0.0f, 0.0f, 0.0f }));
    }

    void mouse(QEvent::Type type, Qt::MouseButton button, const QPoint& position,
        Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // Follows Qt's rule for mouse events: the held buttons are those after the event, so a
        // release has none, while a move names no button of its own but lists the held one. Views
        // tell a drag from a plain move by that list.
        const Qt::MouseButtons held
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, position, m_view->mapToGlobal(position),
            type == QEvent::MouseMove ? Qt::NoButton : button, held, modifiers);
        // Sent and not posted, so the view has handled the event when this returns and the event
        // can live on the stack.
        QApplication::sendEvent(m_view.get(), &event);
    }

    // Press and release at the same position, with the same modifiers, so that the view sees a
    // click and no drag.
    void click(const QPoint& position, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, position, modifiers);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, position, modifiers);
    }

    /// A left drag in steps; the frames stop spinning after it.
    void drag(const QPoint& from, const QPoint& to)
    {
        mouse(QEvent::MouseButtonPress, Qt::LeftButton, from);
        // Four equal steps: a drag of 60 pixels sends moves at 15, 30, 45 and 60.
        for (int step = 1; step <= 4; ++step)
            mouse(QEvent::MouseMove, Qt::LeftButton, from + (to - from) * step / 4);
        // Repeats the end position, so the last move before the release covers no distance.
        mouse(QEvent::MouseMove, Qt::LeftButton, to);
        mouse(QEvent::MouseButtonRelease, Qt::LeftButton, to);
        // A manipulated frame can go on turning by a timer after the release. Stopping both frames
        // keeps the positions fixed while the test compares them.
        m_view->sceneFrame().stopSpinning();
        m_view->pointLightFrame().stopSpinning();
    }

    // Lists the selected objects in scene order and not in the order of the clicks, which is what
    // lets the tests compare with a fixed list.
    std::vector<const MIRAVEL::mview::SceneObject*> selection() const
    {
        std::vector<const MIRAVEL::mview::SceneObject*> selected;
        for (const auto& object : m_scene.objects)
            if (object->selected)
                selected.push_back(object.get());
        return selected;
    }

    // Five pixels inside the bottom right corner, at (395, 295) for the 400 x 300 view; the
    // spheres do not reach that far.
    QPoint emptySpot() const { return QPoint(m_view->width() - 5, m_view->height() - 5); }

    Libraries::ViewerLibrary::Control::ScenesControl m_scenesControl;
    // No request handler is passed and the configuration is left at its defaults. The scene
    // control is declared above, so it outlives the view model that points to it.
    SceneRenderingEditViewModel m_viewModel { &m_scenesControl, nullptr, {} };
    std::unique_ptr<RecordingEditView> m_view;
    ViewerTestScene m_scene;
};

} // namespace

TEST_F(NavigationViewTest, ClicksSelectAndCtrlClicksToggleOnlyTheObjectHit)
{
    m_view->setNavigationMode(NavigationModeType::Select);
    const auto red = m_scene.objects[0].get();
    const auto green = m_scene.objects[1].get();
    QSignalSpy selectionChanges(
        &m_viewModel, &SceneRenderingEditViewModel::objectsSelectionChanged);

    click(objectOnScreen(0));
    EXPECT_EQ(selection(), (std::vector<const MIRAVEL::mview::SceneObject*> { red }));
    // Follows the selection step by step: red, then red and green, then only green once red has
    // been toggled off.
    click(objectOnScreen(1), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<const MIRAVEL::mview::SceneObject*> { red, green }));
    click(objectOnScreen(0), Qt::ControlModifier);
    EXPECT_EQ(selection(), (std::vector<const MIRAVEL::mview::SceneObject*> { green }));
    // Ctrl on empty space keeps the selection; a plain click there clears it.
    click(emptySpot(), Qt::ControlModifier);
    EXPECT_EQ(selection().size(), 1u);
    click(emptySpot());
    EXPECT_TRUE(selection().empty());
    // The protected object is not listable in protection mode: no hit.
    click(objectOnScreen(2));
    // With Ctrl held, the protected object counts like empty space, so the third object stays
    // selected.
    click(objectOnScreen(3), Qt::ControlModifier);
    EXPECT_EQ(selection(),
        (std::vector<const MIRAVEL::mview::SceneObject*> { m_scene.objects[2].get() }));
    // Five clicks change the selection: red on, green on, red off, the clearing, and the third
    // object on. More signals are tolerated, fewer are not.
    EXPECT_GE(selectionChanges.count(), 5);
}

TEST_F(NavigationViewTest, ObjectDragMovesTheSelectedObjectsAsOneRigidBody)
{
    m_view->setNavigationMode(NavigationModeType::Select);
    click(objectOnScreen(0));
    click(objectOnScreen(1), Qt::ControlModifier);
    ASSERT_EQ(selection().size(), 2u);
    const Vector3f red0 = positionOf(*m_scene.objects[0]);
    const Vector3f green0 = positionOf(*m_scene.objects[1]);
    const Vector3f blue0 = positionOf(*m_scene.objects[2]);
    // The frame sits at the common centre of the two.
    const auto framePosition = m_view->sceneFrame().position();
    // Red is at x = -2 and green at x = 2, so their common centre is the origin.
    EXPECT_NEAR(framePosition.x, 0.0, 1e-5);
    EXPECT_NEAR(framePosition.y, 0.0, 1e-5);

    // With the object target, drags go to the scene frame and through it to the selected objects;
    // otherwise they would move the camera and leave the positions unchanged.
    m_view->setTargetMode(TargetModeType::Object);
    m_view->setNavigationMode(NavigationModeType::Move);
    const QPoint centre(m_view->width() / 2, m_view->height() / 2);
    drag(centre, centre + QPoint(60, 0));
    const Vector3f shift = positionOf(*m_scene.objects[0]) - red0;
    EXPECT_GT(shift[0], 0.3f) << "the drag moved the group to the right";
    // Both shifts have to agree within 1e-4, which holds only if one transform is applied to the
    // whole group.
    EXPECT_LT(distance(positionOf(*m_scene.objects[1]) - green0, shift), 1e-4f);
    // Compared exactly, because an object that is not moved must not even pick up a rounding
    // error.
    EXPECT_EQ(positionOf(*m_scene.objects[2]), blue0) << "unselected objects stay";

    // Turning: both keep their distance and their common centre, and turn
    // alike.
    const Vector3f red1 = positionOf(*m_scene.objects[0]);
    const Vector3f green1 = positionOf(*m_scene.objects[1]);
    const Vector3f centre1 = 0.5f * (red1 + green1);
    m_view->setNavigationMode(NavigationModeType::Roll);
    drag(centre + QPoint(-40, -40), centre + QPoint(30, 20));
    const Vector3f red2 = positionOf(*m_scene.objects[0]);
    const Vector3f green2 = positionOf(*m_scene.objects[1]);
    EXPECT_GT(distance(red2, red1), 0.1f) << "the drag turned the group";
    // A rotation of the group about its centre keeps both the distance and the midpoint. Turning
    // each sphere about itself would leave the positions alone and fail the check before.
    EXPECT_NEAR(distance(red2, green2), distance(red1, green1), 1e-3f);
    EXPECT_LT(distance(0.5f * (red2 + green2), centre1), 1e-3f);
    const auto redRotation = m_scene.objects[0]->getRotation();
    const auto greenRotation = m_scene.objects[1]->getRotation();
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(redRotation[i], greenRotation[i], 1e-5f) << i;
    // Two equal rotations could also both be the identity; this rules out that the objects were
    // only carried round without being turned.
    EXPECT_NE(redRotation, MIRAVEL::mview::identityMatrix3f());
    EXPECT_TRUE(m_viewModel.isSceneModified()) << "the edit view-model took the transforms";
}

TEST_F(NavigationViewTest, WithoutSelectionEveryListableObjectMoves)
{
    std::vector<Vector3f> before;
    for (const auto& object : m_scene.objects)
        before.push_back(positionOf(*object));
    m_view->setTargetMode(TargetModeType::Object);
    m_view->setNavigationMode(NavigationModeType::Move);
    const QPoint centre(m_view->width() / 2, m_view->height() / 2);
    // View rows count downwards while the scene's y axis points up, so a drag by +50 pixels has to
    // give a negative shift in y.
    drag(centre, centre + QPoint(0, 50));
    const Vector3f shift = positionOf(*m_scene.objects[0]) - before[0];
    EXPECT_LT(shift[1], -0.3f) << "moved down";
    // Object 0 supplied the shift and object 3 is protected, which leaves 1 and 2 to be compared.
    for (std::size_t i = 1; i < 3; ++i)
        EXPECT_LT(distance(positionOf(*m_scene.objects[i]) - before[i], shift), 1e-4f) << i;
    EXPECT_EQ(positionOf(*m_scene.objects[3]), before[3]) << "the protected object stays";
    // Three of the four objects: the protected one is not even in the manipulated set.
    EXPECT_EQ(m_view->manipulatedObjects().size(), 3u);
}

TEST_F(NavigationViewTest, SetCenterClickOnAnObjectMovesThePivotAndSwitchesToRoll)
{
    m_view->setNavigationMode(NavigationModeType::SetCenter);
    const qglviewer::Vec pivot = m_view->camera()->pivotPoint();
    // A click that hits nothing leaves both the pivot and the mode alone, so the user can try
    // again without choosing the mode anew.
    click(emptySpot());
    EXPECT_EQ(m_view->camera()->pivotPoint(), pivot);
    EXPECT_EQ(m_view->navigationMode(), NavigationModeType::SetCenter);

    click(objectOnScreen(1));
    const qglviewer::Vec hit = m_view->camera()->pivotPoint();
    // On the green sphere's surface, facing the camera.
    EXPECT_NEAR((hit - qglviewer::Vec(2, 0, 0)).norm(), 0.8, 0.05);
    // The distance alone would also fit a point on the far side of the sphere; a positive z shows
    // that the nearest surface was hit.
    EXPECT_GT(hit.z, 0.3);
    EXPECT_EQ(m_view->navigationMode(), NavigationModeType::Roll);

    // Any object sets the centre, also one that cannot be selected.
    m_view->setNavigationMode(NavigationModeType::SetCenter);
    // Object 3 is the protected sphere at (0, -2, 0). Picking a centre uses another filter than
    // selecting, and the last check confirms that nothing got selected by the way.
    click(objectOnScreen(3));
    EXPECT_NEAR((m_view->camera()->pivotPoint() - qglviewer::Vec(0, -2, 0)).norm(), 0.8, 0.05);
    EXPECT_TRUE(selection().empty());
}

TEST_F(NavigationViewTest, ThePointLightSitsAboveTheSceneAndSwingsWithItsFrame)
{
    const auto [minimum, maximum] = m_scene.scene->getBoundingBox();
    const auto length = [](const std::array<float, 3>& v) {
        return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    };
    // The light's distance is one and a half times that of the farther box corner from the origin.
    // Corners at distances 3 and 4, for example, give 6.
    const float d = 1.5f * std::max(length(minimum), length(maximum));
    EXPECT_FLOAT_EQ(m_view->pointLightDistance(), d);
    // Fetches the light anew at each call, so the later checks see the position after the drag and
    // after the reset.
    auto lightPosition = [this] { return m_scene.scene->getLightAt(0)->position; };
    EXPECT_NEAR(lightPosition()[0], 0.0f, 1e-5f);
    EXPECT_NEAR(lightPosition()[1], d, 1e-4f);
    EXPECT_NEAR(lightPosition()[2], 0.0f, 1e-5f);

    m_view->setTargetMode(TargetModeType::PointLight);
    m_view->setNavigationMode(NavigationModeType::Roll);
    const QPoint centre(m_view->width() / 2, m_view->height() / 2);
    drag(centre + QPoint(0, -60), centre + QPoint(50, 0));
    const auto moved = lightPosition();
    EXPECT_GT(std::abs(moved[0]) + std::abs(moved[2]), 0.5f) << "the light swung";
    // The distance to the origin is unchanged, so the light was turned about the origin and not
    // shifted.
    EXPECT_NEAR(length(moved), d, 1e-3f) << "about the scene origin";
    // The light's frame takes the mouse only for the length of the drag. If it stayed in place,
    // the next object drag would move the light.
    EXPECT_EQ(m_view->manipulatedFrame(), &m_view->sceneFrame()) << "back after the release";
    // The drag must turn the light alone; the objects keep the identity rotation they started
    // with.
    for (const auto& object : m_scene.objects)
        EXPECT_EQ(object->getRotation(), MIRAVEL::mview::identityMatrix3f());

    // Home: the light is back on the +y axis.
    m_view->restoreInitialState();
    EXPECT_NEAR(lightPosition()[1], d, 1e-4f);
}

TEST_F(NavigationViewTest, MovesOverTheNavigationBarNeverReachTheCamera)
{
    const auto bar = threeButtonBar(m_view.get());
    m_view->setNavigationBar(bar);
    // The bar keeps a margin of 20 pixels to the left and top edges of the view.
    EXPECT_EQ(bar->getBoundingRect().topLeft(), QPoint(20, 20));
    m_view->setNavigationMode(NavigationModeType::Zoom);
    const QPoint overBar = bar->getBoundingRect().center();
    // At the same height as the bar but 100 pixels to the right of it, so only the horizontal
    // position decides between the two cases.
    const QPoint beside(bar->getBoundingRect().right() + 100, overBar.y());

    // The bar keeps the arrow cursor; beside it the view's mode cursor.
    mouse(QEvent::MouseMove, Qt::NoButton, beside);
    // Qt reports this shape for a cursor made from a picture, which is how the mode cursors can be
    // told from the standard arrow.
    EXPECT_EQ(m_view->cursor().shape(), Qt::BitmapCursor);
    mouse(QEvent::MouseMove, Qt::NoButton, overBar);
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor);
    mouse(QEvent::MouseMove, Qt::NoButton, beside);
    EXPECT_EQ(m_view->cursor().shape(), Qt::BitmapCursor);

    // A turn that starts beside the bar and passes over it turns the camera
    // all the way: moves with a button held are the camera's.
    m_view->setTargetMode(TargetModeType::Camera);
    m_view->setNavigationMode(NavigationModeType::Roll);
    const qglviewer::Quaternion before = m_view->camera()->orientation();
    // The press is beside the bar and both the move and the release are over it, so the camera has
    // to keep the drag that it began.
    mouse(QEvent::MouseButtonPress, Qt::LeftButton, beside);
    mouse(QEvent::MouseMove, Qt::LeftButton, overBar);
    mouse(QEvent::MouseButtonRelease, Qt::LeftButton, overBar);
    // Each orientation is reduced to its axis times its angle, which makes the two quaternions
    // comparable as vectors; a difference above 1e-3 means that the camera turned.
    EXPECT_GT((m_view->camera()->orientation().axis() * m_view->camera()->orientation().angle()
                  - before.axis() * before.angle())
                  .norm(),
        1e-3);
    EXPECT_EQ(m_view->cursor().shape(), Qt::ArrowCursor)
        << "the release over the bar resets the cursor";
}

namespace {

// Describes a material by a path that is never opened, since the recording view only stores the
// descriptor it is given.
std::shared_ptr<Descriptor::MaterialDescriptor> fileMaterial(const char* name)
{
    auto descriptor = std::make_shared<Descriptor::SingleMaterialDescriptor>();
    descriptor->setOrigin(std::make_shared<
        Descriptor::NamedMaterialOrigin<Descriptor::MaterialOrigin::LumfFileMaterial>>(
        std::filesystem::path("/materials") / name, name));
    return descriptor;
}

std::unique_ptr<MaterialListMimeData> mimeDataOf(
    const std::vector<Descriptor::MaterialDescriptorPtr>& descriptors)
{
    auto mimeData = std::make_unique<MaterialListMimeData>();
    // Announces the material format without any bytes; the entries themselves are added as objects
    // below.
    mimeData->setData(MaterialListMimeData::format(), QByteArray());
    int row = 0;
    for (const auto& descriptor : descriptors)
        mimeData->addEntry(
            std::make_shared<Libraries::Materials::MaterialLists::MaterialListEntry>(descriptor),
            row++);
    return mimeData;
}

} // namespace

// Sends drag events straight to the view, without a drag loop of the platform. The helpers return
// the view's answer, and the mime data must stay alive for the length of the call, as the event
// only points to it.
class EditViewDragTest : public NavigationViewTest {
protected:
    bool enter(const QMimeData* mimeData, const QPoint& position)
    {
        QDragEnterEvent event(position, Qt::CopyAction, mimeData, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &event);
        return event.isAccepted();
    }
    bool move(const QMimeData* mimeData, const QPoint& position)
    {
        QDragMoveEvent event(position, Qt::CopyAction, mimeData, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_view.get(), &event);
        return event.isAccepted();
    }
    Qt::DropAction drop(const QMimeData* mimeData, const QPoint& position)
    {
        QDropEvent event(position, Qt::CopyAction, mimeData, Qt::NoButton, Qt::NoModifier);
        // The action is set to ignore first, so a copy action in the result can only have been put
        // there by the view.
        event.setDropAction(Qt::IgnoreAction);
        QApplication::sendEvent(m_view.get(), &event);
        return event.isAccepted() ? event.dropAction() : Qt::IgnoreAction;
    }
    // A leave event carries neither data nor position, so the view has to clean up from the state
    // it kept since the enter event.
    void leave()
    {
        QDragLeaveEvent event;
        QApplication::sendEvent(m_view.get(), &event);
    }
};

TEST_F(EditViewDragTest, AMaterialDragHighlightsTheObjectUnderTheMouseAndDropsOnIt)
{
    m_view->setNavigationMode(NavigationModeType::Select);
    // Something is selected beforehand, so that the check after the enter event can see the drag
    // clear it.
    click(objectOnScreen(2));
    ASSERT_EQ(selection().size(), 1u);
    const auto material = fileMaterial("cloth.lumf");
    const auto mimeData = mimeDataOf({ material });

    // The drag is accepted even over an empty spot. Whether a drop is possible is decided for each
    // position by the move events.
    EXPECT_TRUE(enter(mimeData.get(), emptySpot()));
    EXPECT_TRUE(m_view->isDragHovering());
    EXPECT_TRUE(m_view->isMaterialDrag());
    EXPECT_TRUE(selection().empty()) << "the drag starts without selection";

    EXPECT_FALSE(move(mimeData.get(), emptySpot())) << "no object under the mouse";
    EXPECT_TRUE(move(mimeData.get(), objectOnScreen(0)));
    // The object under the mouse is marked by selecting it, so the selection doubles as the drag's
    // highlight.
    EXPECT_EQ(selection(),
        (std::vector<const MIRAVEL::mview::SceneObject*> { m_scene.objects[0].get() }));
    EXPECT_FALSE(move(mimeData.get(), objectOnScreen(3))) << "the protected object refuses";
    // Moving onto the protected object also takes the highlight off the previous one, so no sphere
    // looks like a target while the drop would be refused.
    EXPECT_TRUE(selection().empty());
    EXPECT_TRUE(move(mimeData.get(), objectOnScreen(1)));
    EXPECT_EQ(m_view->hoveredObject(), m_scene.objects[1]);

    EXPECT_EQ(drop(mimeData.get(), objectOnScreen(1)), Qt::CopyAction);
    EXPECT_FALSE(m_view->isDragHovering());
    EXPECT_TRUE(selection().empty()) << "the highlight ends with the drop";
    EXPECT_TRUE(m_view->drops.empty()) << "loading starts after the drag-and-drop loop";
    // Delivers the queued call. Until then the drop is only noted, which is why the list was still
    // empty one line above.
    QCoreApplication::processEvents();
    ASSERT_EQ(m_view->drops.size(), 1u);
    // Both pointers are the ones the test started with, so the drop passes on the dragged
    // descriptor and the hovered object themselves.
    EXPECT_EQ(m_view->drops[0].first, material);
    EXPECT_EQ(m_view->drops[0].second, m_scene.objects[1]);
}

TEST_F(EditViewDragTest, LeavingDuringAMaterialDragClearsTheHighlightAndReportsAfterTheEvent)
{
    const auto mimeData = mimeDataOf({ fileMaterial("paint.lumf") });
    QSignalSpy aborted(m_view.get(), &SceneRenderingEditView::dropAborted);
    ASSERT_TRUE(enter(mimeData.get(), emptySpot()));
    ASSERT_TRUE(move(mimeData.get(), objectOnScreen(0)));
    ASSERT_EQ(selection().size(), 1u);
    leave();
    // The view's own state is reset inside the event, while the signal follows from the event
    // loop. A receiver therefore finds the drag already over.
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(m_view->isMaterialDrag());
    EXPECT_FALSE(m_view->isDragHovering());
    EXPECT_FALSE(m_view->hoveredObject());
    EXPECT_EQ(aborted.count(), 0) << "queued behind the event";
    QCoreApplication::processEvents();
    EXPECT_EQ(aborted.count(), 1);
}

TEST_F(EditViewDragTest, DragsThatAreNoMaterialDragsDropNothing)
{
    // The mime data comes from a function, so each case builds a fresh object just before its
    // drag.
    struct Case {
        const char* what;
        std::function<std::unique_ptr<QMimeData>()> mimeData;
        bool locked;
    };
    const Case cases[] = {
        { "plain text",
            [] {
                auto data = std::make_unique<QMimeData>();
                data->setText(QStringLiteral("cloth"));
                return data;
            },
            false },
        { "two materials at once",
            [] {
                return mimeDataOf({ fileMaterial("a.lumf"), fileMaterial("b.lumf") });
            },
            false },
        { "a material of a scene file not in this scene",
            [] {
                auto descriptor = std::make_shared<Descriptor::SingleMaterialDescriptor>();
                descriptor->setOrigin(std::make_shared<Descriptor::SceneFileOrigin>());
                return mimeDataOf({ descriptor });
            },
            false },
        { "a material while the scene is locked",
            [] { return mimeDataOf({ fileMaterial("a.lumf") }); }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const auto mimeData = c.mimeData();
        // The lock is set before the enter event and lifted after the drop, so the complete drag
        // takes place in a locked scene.
        if (c.locked)
            m_viewModel.setSceneLocked(true);
        EXPECT_TRUE(enter(mimeData.get(), objectOnScreen(0))) << "accepted for derived views";
        EXPECT_TRUE(m_view->isDragHovering());
        EXPECT_FALSE(m_view->isMaterialDrag());
        // The answers to the move and the drop are not checked; what counts is that nothing is
        // highlighted and nothing is dropped.
        move(mimeData.get(), objectOnScreen(0));
        EXPECT_TRUE(selection().empty());
        drop(mimeData.get(), objectOnScreen(0));
        if (c.locked)
            m_viewModel.setSceneLocked(false);
        // A drop would arrive through the event loop, so it has to run before the empty list
        // proves anything.
        QCoreApplication::processEvents();
        EXPECT_TRUE(m_view->drops.empty());
    }
}

TEST_F(NavigationViewTest, AnEnvironmentMapSwitchesThePointLightOff)
{
    ASSERT_TRUE(m_viewModel.getPointLightMode());
    EXPECT_EQ(m_scene.scene->getLightHandleAt(0).type, MIRAVEL::mview::Scene::Point);
    // The signal is emitted directly, which triggers the view's reaction without loading an
    // environment map.
    Q_EMIT m_viewModel.environmentMapUpdated();
    EXPECT_FALSE(m_viewModel.getPointLightMode());
    EXPECT_TRUE(m_viewModel.isSceneLocked()) << "the mode change prepares the scene";
    // The light's type is read only after the preparation has ended, because the scene is being
    // changed until then.
    ASSERT_TRUE(waitUntilUnlocked());
    EXPECT_EQ(m_scene.scene->getLightHandleAt(0).type, MIRAVEL::mview::Scene::None)
        << "light 0 is off without the point-light mode";
    // Without the point light the new map only starts a preparation.
    Q_EMIT m_viewModel.environmentMapUpdated();
    EXPECT_FALSE(m_viewModel.getPointLightMode());
    EXPECT_TRUE(m_viewModel.isSceneLocked());
    ASSERT_TRUE(waitUntilUnlocked());
}

namespace {

// Counts pixels of an almost pure colour, with channel 0, 1 or 2 for red, green or blue. For
// channel 0, (255, 3, 0) counts while (255, 10, 0) does not, as the other two may be 6 at most.
// Shaded surfaces seldom reach this, the indicator does.
int countBright(const QImage& image, int channel)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor c = image.pixelColor(x, y);
            const int values[] = { c.red(), c.green(), c.blue() };
            bool match = values[channel] >= 250;
            for (int other = 0; other < 3; ++other)
                if (other != channel)
                    match = match && values[other] <= 6;
            count += match;
        }
    return count;
}

} // namespace

TEST(DirectionIndicatorSize, TheLargerOfAShareOfTheSceneAndAQuarterOfTheObject)
{
    struct Case {
        float sceneDiagonal, scale, objectDiagonal, expected;
    };
    // The expected size is the larger of 0.15 * scene diagonal and 0.25 * scale * object diagonal.
    // The second row compares 1.5 with 0.25 * 2 * 20 = 10; in the third both come to 1.5, the
    // point where the rule changes over.
    const Case cases[] = {
        { 100.0f, 1.0f, 1.0f, 15.0f }, // tiny object: 15 % of the scene
        { 10.0f, 2.0f, 20.0f, 10.0f }, // large object: a quarter of its scaled diagonal
        { 10.0f, 1.0f, 6.0f, 1.5f },
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(
            directionIndicatorSize(c.sceneDiagonal, c.scale, c.objectDiagonal), c.expected);
}

TEST_F(NavigationViewTest, TheDirectionIndicatorShowsOnTheOneSelectedObjectOnly)
{
    m_view->setNavigationMode(NavigationModeType::Select);
    click(objectOnScreen(0));
    // Counted with the object selected but no indicator yet, so bright green pixels that belong to
    // the scene are not credited to the arrow.
    const int greenWithout = countBright(m_view->grabFramebuffer(), 1);

    // Position with y highlighted: the bright green arrow; the scene's
    // box diagonal makes it long enough to leave the red sphere.
    m_viewModel.setDirectionIndicator(3);
    const QImage position = m_view->grabFramebuffer();
    // The margin of 40 pixels asks for a visible shape and not just a few stray pixels.
    EXPECT_GT(countBright(position, 1), greenWithout + 40);
    EXPECT_TRUE(
        matchesReference(QStringLiteral("edit-view-position-indicator"), position, 24, 0.01));

    // Rotation with x highlighted: the bright red ring.
    const int redWithout = countBright(position, 0);
    m_viewModel.setDirectionIndicator(6);
    EXPECT_GT(countBright(m_view->grabFramebuffer(), 0), redWithout + 40);

    // Two selected: nothing, whatever the value.
    click(objectOnScreen(1), Qt::ControlModifier);
    // Set back from 6 to 3, so the comparison uses the value that did draw a green arrow while one
    // object was selected.
    m_viewModel.setDirectionIndicator(3);
    EXPECT_LE(countBright(m_view->grabFramebuffer(), 1), greenWithout);
}

namespace {

/// Pixels near `colour` in the column band around x between rows y0 and y1.
int countInBand(const QImage& image, int x, int y0, int y1, const std::function<bool(QColor)>& test)
{
    // Covers five columns, x - 2 to x + 2, and the rows from y0 up to but not including y1. The
    // rows are clipped to the image but the columns are not, so x has to lie at least two pixels
    // inside it.
    int count = 0;
    for (int y = std::max(0, y0); y < std::min(image.height(), y1); ++y)
        for (int dx = -2; dx <= 2; ++dx)
            count += test(image.pixelColor(x + dx, y));
    return count;
}

} // namespace

TEST_F(NavigationViewTest, TheAxesOverlayDrawsTheSceneAxesAndTheLineToThePointLight)
{
    // Smoothed one-pixel lines spread over two pixels: half-bright colours.
    const auto grey = [](QColor c) {
        // Grey means that neighbouring channels differ by less than 8, and the lower limit of 90
        // keeps a dark background from matching.
        return c.red() > 90 && std::abs(c.red() - c.green()) < 8
            && std::abs(c.green() - c.blue()) < 8;
    };
    const auto green = [](QColor c) { return c.green() > 100 && c.red() < 40 && c.blue() < 40; };
    // Far enough back to see the light.
    m_view->camera()->setPosition(qglviewer::Vec(0.0, 0.0, 25.0));
    // Computed after the camera has moved back, as all the positions below depend on its place.
    const QPoint origin = screenPoint(Vector3f { 0.0f, 0.0f, 0.0f });
    // On the line to the light, above the blue sphere's axes and letters.
    ASSERT_GT(m_view->pointLightDistance(), 5.8f);
    // The higher scene point has the smaller row, so y = 5.8 gives the top of the band and 4.8 the
    // bottom.
    const int lineTop = screenPoint(Vector3f { 0.0f, 5.8f, 0.0f }).y();
    const int lineBottom = screenPoint(Vector3f { 0.0f, 4.8f, 0.0f }).y();
    // Guards the check itself: with only a few rows in the band, a count of grey pixels would say
    // little.
    ASSERT_GT(lineBottom - lineTop, 10);
    // Where only the green scene axes reach on +x (the red ones are half
    // as long), beside the green sphere's own axes.
    const auto [minimum, maximum] = m_scene.scene->getBoundingBox();
    // The largest distance of the box from the origin along one axis, on either side. Corners (-3,
    // -1, -1) and (2, 2, 1) give 3, from the negative side.
    const float e = std::max(*std::max_element(maximum.begin(), maximum.end()),
        -*std::min_element(minimum.begin(), minimum.end()));
    const QPoint greenOnly = screenPoint(Vector3f { 0.7f * e, 0.0f, 0.0f });

    // The picture without axes is taken first; the counts from it show what the scene alone
    // contributes to both bands.
    const QImage plain = m_view->grabFramebuffer();
    m_view->onShowAxes();
    const QImage withAxes = m_view->grabFramebuffer();
    EXPECT_EQ(countInBand(plain, origin.x(), lineTop, lineBottom, grey), 0);
    // On average at least one grey pixel in each row, which a line running through the whole band
    // supplies.
    EXPECT_GE(countInBand(withAxes, origin.x(), lineTop, lineBottom, grey), lineBottom - lineTop);
    // Five rows around the axis are compared with the same area before, so green from the sphere
    // nearby cancels out.
    EXPECT_GT(countInBand(withAxes, greenOnly.x(), greenOnly.y() - 2, greenOnly.y() + 3, green),
        countInBand(plain, greenOnly.x(), greenOnly.y() - 2, greenOnly.y() + 3, green));

    // Without the point-light mode no line (the settings kept, so that the
    // frame stays lit as before).
    {
        // The blocker keeps the view from hearing of the change, so no preparation starts. It ends
        // with this block, before the next picture is taken.
        const QSignalBlocker blocker(&m_viewModel);
        m_viewModel.setPointLightMode(false);
    }
    const QImage withoutLight = m_view->grabFramebuffer();
    EXPECT_EQ(countInBand(withoutLight, origin.x(), lineTop, lineBottom, grey), 0);
}

TEST_F(NavigationViewTest, TheDirectionIndicatorShowsThroughObjectsInFront)
{
    m_view->setNavigationMode(NavigationModeType::Select);
    click(objectOnScreen(0));
    ASSERT_EQ(selection().size(), 1u);
    // Looking along -x from close by: the green sphere hides the red one
    // and the head of its indicator's y arrow.
    m_view->camera()->setPosition(qglviewer::Vec(6.0, 0.0, 0.0));
    // Seen from x = 6, green at x = 2 is 4 units away and red at x = -2 is 8 units away on the
    // same line, so green covers red.
    m_view->camera()->setViewDirection(qglviewer::Vec(-1.0, 0.0, 0.0));
    m_view->camera()->setUpVector(qglviewer::Vec(0.0, 1.0, 0.0));
    const QPoint hidden = screenPoint(Vector3f { -2.0f, 0.0f, 0.0f });
    const QPoint front = screenPoint(Vector3f { 2.0f, 0.0f, 0.0f });
    // Both centres have to fall on nearly the same pixel; otherwise the camera is not looking
    // along the axis and the arrow would not be hidden.
    ASSERT_LE((hidden - front).manhattanLength(), 2);
    const auto brightGreen
        = [](QColor c) { return c.green() >= 250 && c.red() <= 6 && c.blue() <= 6; };

    // Makes sure that the 15 rows above the centre hold no bright green beforehand, so whatever is
    // found later comes from the indicator.
    EXPECT_EQ(countInBand(
                  m_view->grabFramebuffer(), hidden.x(), hidden.y() - 15, hidden.y(), brightGreen),
        0);
    m_viewModel.setDirectionIndicator(3);
    // The y arrow rises from the hidden centre over the sphere in front.
    EXPECT_GT(countInBand(
                  m_view->grabFramebuffer(), hidden.x(), hidden.y() - 15, hidden.y(), brightGreen),
        5);
}

namespace {

/// The test scene with an environment object behind its centre, as the
/// scene control delivers environment objects before a scene.
class EnvironmentObjectTest : public NavigationViewTest {
protected:
    // Runs from the base fixture's SetUp before the scene is installed, so the object is already
    // known when the scene arrives and can join it.
    void beforeSceneLoads() override
    {
        m_environmentObject = makeTestSphere({ 0.0f, 0.0f, -2.0f });
        auto descriptor = std::make_shared<
            Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptor>();
        descriptor->sceneObject = m_environmentObject;
        auto list = std::make_shared<std::vector<
            Libraries::ViewerLibrary::Control::Environments::EnvironmentObjectDescriptorPtr>>();
        list->push_back(descriptor);
        // Fires the control's own signal with the list, the way by which the view model learns of
        // environment objects, without reading a file.
        m_scenesControl.environmentObjectsLoaded()(list);
    }

    // Kept by the fixture, because the object is not among those of the test scene that the
    // helpers look at.
    std::shared_ptr<MIRAVEL::mview::TriangleMeshObject> m_environmentObject;
};

} // namespace

TEST_F(EnvironmentObjectTest, EnvironmentObjectsNeitherMoveNorGetSelected)
{
    const QPoint centre = screenPoint(Vector3f { 0.0f, 0.0f, -2.0f });
    // Four objects of the test scene and the one from the environment. Without this check, the
    // clicks below could pass simply because nothing is there.
    ASSERT_EQ(m_scene.scene->getObjects().getObjects().size(), 5u) << "the environment joined";
    m_view->setNavigationMode(NavigationModeType::Select);
    click(centre);
    EXPECT_TRUE(selection().empty());
    EXPECT_FALSE(m_environmentObject->selected);

    // A material drag over it highlights nothing.
    const auto mimeData = mimeDataOf({ fileMaterial("cloth.lumf") });
    // The events are built by hand here, since the helpers for drags belong to another fixture.
    QDragEnterEvent enter(centre, Qt::CopyAction, mimeData.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &enter);
    // The drag itself is recognised as a material drag, so the refusal of the move below is due to
    // the object and not to the data.
    ASSERT_TRUE(m_view->isMaterialDrag());
    QDragMoveEvent move(centre, Qt::CopyAction, mimeData.get(), Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(m_view.get(), &move);
    EXPECT_FALSE(move.isAccepted());
    EXPECT_FALSE(m_environmentObject->selected);
    // Ends the drag before the mouse is used again, so that the view is not left in its hovering
    // state for the next part.
    QDragLeaveEvent leave;
    QApplication::sendEvent(m_view.get(), &leave);

    // With nothing selected every object moves but the environment's.
    const auto before = m_environmentObject->getPosition();
    const auto redBefore = positionOf(*m_scene.objects[0]);
    m_view->setTargetMode(TargetModeType::Object);
    m_view->setNavigationMode(NavigationModeType::Move);
    drag(centre, centre + QPoint(50, 0));
    // The red sphere shows that the drag took effect; only then does the unchanged position of the
    // environment object mean anything.
    EXPECT_GT(positionOf(*m_scene.objects[0])[0], redBefore[0] + 0.3f);
    EXPECT_EQ(m_environmentObject->getPosition(), before);
}
