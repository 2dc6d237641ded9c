/*
 * Turns mouse input in the 3D view into scene changes: a drag moves objects or the point light,
 * and a press can select an object or set the pivot. Two manipulated frames carry these drags and
 * report them through their modified signals. The scene frame's handler compares the new pose with
 * the stored one and applies the difference to the objects, while the light frame's pose places
 * the light directly. Code that positions a frame itself blocks those signals, so that placing the
 * frame does not move the objects. Object and light changes are skipped while the scene is locked.
 */
#include <ViewerLibrary/View/Basics/ExtendedCamera.h>
#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>
#include <ViewerLibrary/View/Rendering/ScenePicking.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingNavigationView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include "ObjectPose.h"

#include <miravel/mview/Camera.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <QGLViewer/manipulatedFrame.h>

#include <QMouseEvent>
#include <QScopeGuard>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

using MIRAVEL::mview::SceneObject;

constexpr float kPickDistance = 1e10f;

/// The rotation and translation of a frame's matrix (OpenGL order).
void readFramePose(const qglviewer::Frame& frame, Matrix3x3f& rotation, Vector3f& translation)
{
    // The matrix is stored column by column, so row r, column c sits at m[4 * c + r]: row 0,
    // column 2 is m[8]. The translation fills the fourth column, m[12] to m[14].
    const double* m = frame.matrix();
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            rotation(r, c) = static_cast<float>(m[4 * c + r]);
    translation = Vector3f { static_cast<float>(m[12]), static_cast<float>(m[13]),
        static_cast<float>(m[14]) };
}

// Expects a pure rotation, without scale or shear. setFromRotationMatrix takes the matrix by rows,
// unlike the column order of Frame::matrix(), so the indices are copied here without a transpose.
qglviewer::Quaternion toQuaternion(const Matrix3x3f& rotation)
{
    qreal m[3][3];
    for (std::size_t r = 0; r < 3; ++r)
        for (std::size_t c = 0; c < 3; ++c)
            m[r][c] = rotation(r, c);
    qglviewer::Quaternion q;
    q.setFromRotationMatrix(m);
    return q;
}

// Puts the frame at the origin with the identity quaternion, whose w comes last. Both setters
// would emit modified, and the scene frame's handler would then drag the objects along, hence the
// blocker. Because nothing is signalled, callers must refresh whatever they keep of the pose.
void resetFrame(qglviewer::ManipulatedFrame& frame)
{
    const QSignalBlocker blocker(&frame);
    frame.setPosition(qglviewer::Vec(0.0, 0.0, 0.0));
    frame.setOrientation(qglviewer::Quaternion(0.0, 0.0, 0.0, 1.0));
}

float length(const std::array<float, 3>& v)
{
    return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
}

} // namespace

SceneRenderingNavigationView::SceneRenderingNavigationView(
    ViewModel::Rendering::SceneRenderingBaseViewModel* viewModel, QWidget* parent)
    : SceneRenderingBaseView(viewModel, parent)
    , m_sceneFrame(std::make_shared<qglviewer::ManipulatedFrame>())
    , m_pointLightFrame(std::make_shared<qglviewer::ManipulatedFrame>())
{
    // These connections make each frame change take effect at once, during the drag and not just
    // at its end.
    connect(m_sceneFrame.get(), &qglviewer::Frame::modified, this,
        &SceneRenderingNavigationView::onSceneFrameChanged);
    connect(m_pointLightFrame.get(), &qglviewer::Frame::modified, this,
        &SceneRenderingNavigationView::onPointLightFrameChanged);
    // The frames move only through the target modes: as mouse grabbers they
    // would take every press near their centre away from the camera.
    m_sceneFrame->removeFromMouseGrabberPool();
    m_pointLightFrame->removeFromMouseGrabberPool();
    // The scene frame is the default target of a drag. mousePressEvent swaps in the point light
    // frame for one drag and mouseReleaseEvent puts this one back.
    setManipulatedFrame(m_sceneFrame.get());

    setAcceptDrops(false);

    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    connect(viewModel, &SceneRenderingBaseViewModel::sceneLoaded, this,
        &SceneRenderingNavigationView::onSceneLoaded);
    connect(viewModel, &SceneRenderingBaseViewModel::sceneCleared, this,
        &SceneRenderingNavigationView::onSceneCleared);
    connect(viewModel, &SceneRenderingBaseViewModel::objectsSelectionChanged, this,
        &SceneRenderingNavigationView::onObjectsSelectionChanged);
    connect(viewModel, &SceneRenderingBaseViewModel::protectionModeChanged, this,
        &SceneRenderingNavigationView::onProtectionModeChanged);
}

// The frame members are destroyed after this body but before the base viewer, so the viewer has to
// let go of its raw pointer here.
SceneRenderingNavigationView::~SceneRenderingNavigationView()
{
    // libQGLViewer must not reach the frames once they are gone.
    setManipulatedFrame(nullptr);
}

// Null is accepted and means no bar; isOverNavigationBar then answers false, which keeps the mouse
// handlers from using the pointer.
void SceneRenderingNavigationView::setNavigationBar(
    std::shared_ptr<Basics::ScrollableNavigationBar> navigationBar)
{
    m_navigationBar = std::move(navigationBar);
    if (m_navigationBar)
        m_navigationBar->setPosition(20, 20);
}

// Gives the frame's pose by rows, so the column-ordered source is transposed: the translation in
// m[12], m[13] and m[14] lands in entries 3, 7 and 11.
Matrix4x4f SceneRenderingNavigationView::sceneFrameMatrix() const
{
    const double* m = m_sceneFrame->matrix();
    Matrix4x4f rows {};
    for (std::size_t r = 0; r < 4; ++r)
        for (std::size_t c = 0; c < 4; ++c)
            rows[4 * r + c] = static_cast<float>(m[4 * c + r]);
    return rows;
}

// The objects a drag of the scene frame acts on: the selection, or the whole scene when nothing is
// selected. Objects whose descriptor is not listable are dropped, while those without a descriptor
// stay. The filter runs after the fallback, so a selection of unlistable objects alone gives an
// empty list and not the whole scene.
std::vector<std::shared_ptr<SceneObject>> SceneRenderingNavigationView::manipulatedObjects() const
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene)
        return {};
    std::vector<std::shared_ptr<SceneObject>> objects = scene->getSelectedObjects();
    if (objects.empty())
        objects = scene->getObjects().getObjects();
    std::erase_if(objects, [this](const std::shared_ptr<SceneObject>& object) {
        const auto descriptor = viewModel()->findObjectDescriptor(object.get());
        return descriptor && !viewModel()->isObjectListable(descriptor);
    });
    return objects;
}

// Moves the frame to the middle of the objects it would drag, so that they turn about their common
// centre. The frame keeps its own rotation; just when there are no such objects does it take the
// scene's rotation and offset.
void SceneRenderingNavigationView::updateSceneFrame()
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene)
        return;
    const auto objects = manipulatedObjects();
    Matrix3x3f rotation = sceneRotation(*scene);
    Vector3f position = sceneOffset(*scene);
    if (!objects.empty()) {
        Matrix3x3f current;
        readFramePose(*m_sceneFrame, current, position);
        rotation = current;
        // Object centres are in scene coordinates, so their mean is taken there and then carried
        // to world space. Centres (0, 0, 0) and (4, 0, 0) give (2, 0, 0), which the scene's
        // rotation and offset then map.
        Vector3f sum { 0.0f, 0.0f, 0.0f };
        for (const auto& object : objects)
            sum += objectCentre(*object);
        const Vector3f mean = sum * (1.0f / static_cast<float>(objects.size()));
        position = sceneRotation(*scene) * mean + sceneOffset(*scene);
    }
    {
        // With signals on, this re-centring would count as a drag and shift the objects. The
        // stored pose is set below to match, so the next real drag is measured from here.
        const QSignalBlocker blocker(m_sceneFrame.get());
        m_sceneFrame->setRotation(toQuaternion(rotation));
        m_sceneFrame->setTranslation(qglviewer::Vec(position[0], position[1], position[2]));
    }
    m_sceneFrameRotation = rotation;
    m_sceneFramePosition = position;
}

// Applies the motion that takes the frame pose (r0, t0) to (r1, t1) to each manipulated object.
// The poses are in world space, so each object goes from scene to world coordinates, is moved, and
// is brought back through the inverse scene rotation.
void SceneRenderingNavigationView::transformSelectedObjects(
    const Matrix3x3f& r0, const Vector3f& t0, const Matrix3x3f& r1, const Vector3f& t1)
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene || viewModel()->isSceneLocked())
        return;
    const Matrix3x3f s = sceneRotation(*scene);
    const Matrix3x3f sInverse = ov::inverse(s);
    const Vector3f o = sceneOffset(*scene);
    // The rotation that turns r0 into r1, applied from the left and thus about world axes. With
    // equal rotations it is the identity, and a frame going from (1, 0, 0) to (3, 0, 0) takes an
    // object at (2, 0, 0) to (4, 0, 0).
    const Matrix3x3f motion = r1 * ov::inverse(r0);
    auto* editViewModel
        = dynamic_cast<ViewModel::Rendering::SceneRenderingEditViewModel*>(viewModel());
    m_transformingObjects = true;
    // Clears the flag on every way out of the function, exceptions included.
    const QScopeGuard endOfMove([this] { m_transformingObjects = false; });
    for (const auto& object : manipulatedObjects()) {
        const Matrix3x3f worldRotation = s * objectRotation(*object);
        const Vector3f worldPosition = s * objectPosition(*object) + o;
        const Matrix3x3f movedRotation = motion * worldRotation;
        const Vector3f movedPosition = motion * (worldPosition - t0) + t1;
        const Matrix3x3f rotation = sInverse * movedRotation;
        const Vector3f position = sInverse * (movedPosition - o);
        setObjectPose(*object, rotation, position);
        // The edit view-model gets the same pose as the renderer's object, so the two stay in
        // step. Other view-models have no such record to update, and the cast gives null for them.
        if (editViewModel)
            editViewModel->setObjectTransform(
                object.get(), toArray(position), toRendererMatrix(rotation));
    }
    // The bounds must be renewed first, since the light distance below is read from the bounding
    // box.
    scene->updateBounds();
    updateSceneRadius();
    updatePointLightDistance();
}

// Keeps the light outside the scene by scaling its distance with the bounding box corner farther
// from the origin. Corners (-1, -2, -2) and (3, 0, 4) have lengths 3 and 5, which gives 7.5. A
// distance that is not finite is ignored and the previous one stays; an unchanged one spares the
// light update.
void SceneRenderingNavigationView::updatePointLightDistance()
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene || viewModel()->isSceneLocked())
        return;
    const auto [minimum, maximum] = scene->getBoundingBox();
    const float distance = 1.5f * std::max(length(minimum), length(maximum));
    if (!std::isfinite(distance) || distance == m_pointLightDistance)
        return;
    m_pointLightDistance = distance;
    updatePointLight();
}

// Acts on light 0, and just when it is a point light; other scenes keep their lighting.
void SceneRenderingNavigationView::updatePointLight()
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene || viewModel()->isSceneLocked() || scene->getNumLights() == 0)
        return;
    const auto light = scene->getLightAt(0);
    if (!dynamic_cast<const MIRAVEL::mview::PointLight*>(light.get()))
        return;
    // The light is changed on a clone and then swapped in through replaceLight, not edited in
    // place. An unrotated frame at the origin puts it at (0, distance, 0); turning the frame
    // swings it around the frame's position.
    auto copy = light->clone();
    const Vector3f position = m_pointLightRotation * Vector3f { 0.0f, m_pointLightDistance, 0.0f }
        + m_pointLightPosition;
    copy->position = toArray(position);
    scene->replaceLight(0, copy);
}

void SceneRenderingNavigationView::resetManipulatedFrames()
{
    resetFrame(*m_sceneFrame);
    resetFrame(*m_pointLightFrame);
    m_sceneFrameRotation = Matrix3x3f::identity();
    m_sceneFramePosition = Vector3f { 0.0f, 0.0f, 0.0f };
}

void SceneRenderingNavigationView::readPointLightFramePose()
{
    readFramePose(*m_pointLightFrame, m_pointLightRotation, m_pointLightPosition);
}

// A locked scene gets its camera restored and nothing else. Otherwise the frames are reset first,
// because updateSceneFrame keeps the rotation it finds in the scene frame.
void SceneRenderingNavigationView::restoreInitialState()
{
    if (viewModel()->isSceneLocked()) {
        restoreCamera();
    } else {
        resetManipulatedFrames();
        viewModel()->clearSelection();
        updateSceneFrame();
        // The reset above was silent, so the stored light pose still holds the old values until it
        // is read again here; updatePointLight works from that stored pose.
        readPointLightFramePose();
        updatePointLight();
        restoreCamera();
        fitSceneInView();
        centerPivotOnScene();
    }
    update();
    Q_EMIT fieldOfViewChanged(camera()->fieldOfView());
}

// The light distance is worked out from the new scene's bounds before the preparation starts.
void SceneRenderingNavigationView::onSceneLoaded()
{
    updateSceneRadius();
    updatePointLightDistance();
    startPreparation(SceneLoaded);
}

void SceneRenderingNavigationView::onSceneCleared()
{
    resetManipulatedFrames();
    update();
    repaint();
}

void SceneRenderingNavigationView::onObjectsSelectionChanged()
{
    updateSceneFrame();
    update();
    repaint();
}

void SceneRenderingNavigationView::onProtectionModeChanged()
{
    onObjectsSelectionChanged();
}

void SceneRenderingNavigationView::onSceneFrameChanged()
{
    Matrix3x3f rotation;
    Vector3f position;
    readFramePose(*m_sceneFrame, rotation, position);
    // Copies: the edit view-model's object updates re-centre the frame and
    // overwrite the stored pose while the objects move.
    const Matrix3x3f previousRotation = m_sceneFrameRotation;
    const Vector3f previousPosition = m_sceneFramePosition;
    // While the scene is locked this returns without moving anything, yet the pose is still stored
    // below. Moves made during the lock are therefore not applied in one jump at the first drag
    // after it.
    transformSelectedObjects(previousRotation, previousPosition, rotation, position);
    m_sceneFrameRotation = rotation;
    m_sceneFramePosition = position;
}

void SceneRenderingNavigationView::onPointLightFrameChanged()
{
    readPointLightFramePose();
    updatePointLight();
}

// Returns null without a scene or a hit, and hitPoint is then left untouched. With listableOnly, a
// hit on an unlistable object also gives null; the ray is not continued to objects behind it.
std::shared_ptr<SceneObject> SceneRenderingNavigationView::pickObjectAt(
    const QPoint& position, bool listableOnly, Vector3f* hitPoint) const
{
    const auto scene = viewModel()->getSceneWithoutContext();
    if (!scene)
        return {};
    // Mouse positions are in logical pixels, while the ray is asked for in device pixels: at a
    // ratio of 2, (100, 50) becomes (200, 100).
    const double ratio = devicePixelRatioF();
    const MIRAVEL::mview::Camera rendererCamera = currentRendererCamera();
    const ScenePick pick = pickObject(*scene,
        rendererCamera.getRay(
            static_cast<float>(position.x() * ratio), static_cast<float>(position.y() * ratio)),
        kPickDistance);
    if (!pick.object)
        return {};
    if (listableOnly) {
        const auto descriptor = viewModel()->findObjectDescriptor(pick.object.get());
        if (descriptor && !viewModel()->isObjectListable(descriptor))
            return {};
    }
    if (hitPoint)
        *hitPoint = pick.point;
    return pick.object;
}

bool SceneRenderingNavigationView::isOverNavigationBar(const QPoint& position) const
{
    return m_navigationBar && m_navigationBar->getBoundingRect().contains(position);
}

void SceneRenderingNavigationView::mousePressEvent(QMouseEvent* event)
{
    updateModesFromKeyboard();
    const auto scene = viewModel()->getSceneWithoutContext();
    const bool locked = viewModel()->isSceneLocked();
    if (scene && !locked) {
        const Basics::NavigationModeType navigation = effectiveNavigationMode();
        if (navigation == Basics::NavigationModeType::Select) {
            const auto hit = pickObjectAt(event->pos(), true);
            // Without Ctrl, a press on empty space clears the selection. With Ctrl, a hit flips
            // that object's selected state and a miss leaves the selection alone.
            if (!(event->modifiers() & Qt::ControlModifier)) {
                if (hit)
                    viewModel()->selectObject(hit, true, true);
                else
                    viewModel()->clearSelection();
            } else if (hit) {
                viewModel()->selectObject(hit, !viewModel()->isObjectSelected(hit.get()), false);
            }
        } else if (navigation == Basics::NavigationModeType::SetCenter) {
            Vector3f hitPoint;
            // Unlistable objects count here too, as the pivot needs just a surface point. Success
            // switches to Roll, so one press sets one pivot; a miss stays in SetCenter for another
            // try.
            if (pickObjectAt(event->pos(), false, &hitPoint)) {
                setPivotPoint(hitPoint);
                setNavigationMode(Basics::NavigationModeType::Roll);
            }
        }
    }
    // Has to happen before the base handler, which starts the drag on whichever frame is current.
    if (effectiveTargetMode() == Basics::TargetModeType::PointLight && !locked)
        setManipulatedFrame(m_pointLightFrame.get());
    // Goes past the viewer's own handler, so no camera or frame drag begins in a locked scene.
    if (locked)
        QWidget::mousePressEvent(event);
    else
        ExtendedQGLViewer::mousePressEvent(event);
}

void SceneRenderingNavigationView::mouseReleaseEvent(QMouseEvent* event)
{
    // The base handler ends the drag first, while the frame that was dragged is still the current
    // one; only then does the scene frame return.
    ExtendedQGLViewer::mouseReleaseEvent(event);
    if (manipulatedFrame() != m_sceneFrame.get() && !viewModel()->isSceneLocked())
        setManipulatedFrame(m_sceneFrame.get());
    if (isOverNavigationBar(event->pos()))
        m_navigationBar->resetCursor();
}

void SceneRenderingNavigationView::mouseMoveEvent(QMouseEvent* event)
{
    // Just a hover is held back from the viewer. With a button down the move goes on, so a drag
    // that crosses the bar does not stall.
    if (event->buttons() == Qt::NoButton && isOverNavigationBar(event->pos())) {
        m_navigationBar->resetCursor();
        return;
    }
    ExtendedQGLViewer::mouseMoveEvent(event);
}

} // namespace Libraries::ViewerLibrary::View::Rendering
