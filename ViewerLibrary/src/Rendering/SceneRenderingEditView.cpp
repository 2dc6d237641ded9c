/*
 * Adds editing to the navigation view. When the view model reports a change of objects, materials
 * or environment, the slots bring bounds and camera radius up to date where needed and start the
 * matching preparation. For a single selected object a direction indicator is drawn over the
 * finished frame. A material drag passes through four handlers: entering decides whether the
 * material can be dropped, moving selects the object under the cursor, and leaving or dropping
 * ends the drag. They share m_materialDrag and m_hoveredObject.
 */
#include <ViewerLibrary/View/Basics/GizmosRenderer.h>
#include <ViewerLibrary/View/Basics/Transform4x4.h>
#include <ViewerLibrary/View/Rendering/DirectionIndicator.h>
#include <ViewerLibrary/View/Rendering/SceneRenderingEditView.h>
#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include "ObjectPose.h"

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>
#include <Libraries/Materials/DropHandling/MaterialDropHandler.h>
#include <Libraries/Materials/MaterialListViews/MaterialListMimeData.h>

#include <miravel/mview/Camera.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <algorithm>
#include <cmath>

namespace Libraries::ViewerLibrary::View::Rendering {

namespace {

using Libraries::Materials::MaterialListViews::MaterialListMimeData;

const MaterialListMimeData* materialMimeData(const QMimeData* mimeData)
{
    // Gives null for a drag that carries another kind of data, and callers test for that.
    return dynamic_cast<const MaterialListMimeData*>(mimeData);
}

Matrix4x4f toMatrix4x4(const MIRAVEL::mview::CameraMatrix& m)
{
    Matrix4x4f result {};
    // Copies the elements in their order, without transposing; the source must not hold more than
    // the 16 that fit.
    std::copy(m.begin(), m.end(), result.begin());
    return result;
}

} // namespace

SceneRenderingEditView::SceneRenderingEditView(
    ViewModel::Rendering::SceneRenderingEditViewModel* viewModel, QWidget* parent)
    : SceneRenderingNavigationView(viewModel, parent)
    , m_editViewModel(viewModel)
    , m_gizmosRenderer(std::make_unique<Basics::GizmosRenderer>())
{
    setAcceptDrops(true);

    using ViewModel::Rendering::SceneRenderingEditViewModel;
    connect(viewModel, &SceneRenderingEditViewModel::environmentMapUpdated, this,
        &SceneRenderingEditView::onEnvironmentMapUpdated);
    connect(viewModel, &SceneRenderingEditViewModel::objectsAdded, this,
        &SceneRenderingEditView::onObjectsAdded);
    connect(viewModel, &SceneRenderingEditViewModel::objectsRemoved, this,
        &SceneRenderingEditView::onObjectsRemoved);
    connect(viewModel, &SceneRenderingEditViewModel::objectUpdated, this,
        &SceneRenderingEditView::onObjectUpdated);
    connect(viewModel, &SceneRenderingEditViewModel::objectVisibilityChanged, this,
        &SceneRenderingEditView::onObjectVisibilityChanged);
    connect(viewModel, &SceneRenderingEditViewModel::materialsAdded, this,
        &SceneRenderingEditView::onMaterialsAdded);
    connect(viewModel, &SceneRenderingEditViewModel::materialsRemoved, this,
        &SceneRenderingEditView::onMaterialsRemoved);
    connect(viewModel, &SceneRenderingEditViewModel::materialsUpdated, this,
        &SceneRenderingEditView::onMaterialsUpdated);
    connect(viewModel, &SceneRenderingEditViewModel::directionIndicatorChanged, this,
        &SceneRenderingEditView::onDirectionIndicatorChanged);
}

SceneRenderingEditView::~SceneRenderingEditView()
{
    // Called here because the gizmos renderer still exists; the call in the base destructor no
    // longer reaches this override.
    releaseGLResources();
}

void SceneRenderingEditView::releaseGLResources()
{
    // The base goes first: it stops the preparation thread and so brings the context back, without
    // which makeCurrent() below would not be possible.
    SceneRenderingNavigationView::releaseGLResources();
    if (!m_gizmosRenderer->isPrepared() || !context() || !context()->isValid())
        return;
    makeCurrent();
    m_gizmosRenderer->unprepareGL();
    doneCurrent();
}

std::shared_ptr<MIRAVEL::mview::Scene> SceneRenderingEditView::currentScene() const
{
    return m_editViewModel->getSceneWithoutContext();
}

bool SceneRenderingEditView::isSceneOpenForEdits() const
{
    // While the scene is locked it belongs to the preparation thread, so drags must not change the
    // selection.
    return currentScene() && !m_editViewModel->isSceneLocked();
}

void SceneRenderingEditView::drawEditOverlay()
{
    const auto scene = currentScene();
    const int value = m_editViewModel->getDirectionIndicator();
    if (!scene || value == 0)
        return;
    const auto selected = scene->getSelectedObjects();
    // The indicator belongs to one object; with none or several selected, nothing is drawn.
    if (selected.size() != 1)
        return;
    const MIRAVEL::mview::SceneObject& object = *selected.front();

    const Vector3f centre = objectCentre(object);
    const MIRAVEL::mview::Camera frameCamera = currentRendererCamera();
    // Only the move to the object's centre goes into the matrix. The rotation is handed over
    // separately in the indicator.
    const Matrix4x4f modelView
        = multiply4x4(toMatrix4x4(frameCamera.getViewMatrix(false, 0)), translation4x4(centre));
    m_gizmosRenderer->beginDrawGL(
        modelView, toMatrix4x4(frameCamera.getProjectionMatrix(false, 0)));
    // The indicator is never hidden by the scene. A clear honours the depth
    // write mask, which the frame's passes change.
    QOpenGLFunctions* gl = context()->functions();
    gl->glDepthMask(GL_TRUE);
    // This discards the scene's depth, so whatever is drawn after it in this frame is no longer
    // hidden by objects.
    gl->glClear(GL_DEPTH_BUFFER_BIT);

    const auto [minimum, maximum] = scene->getBoundingBox();
    const float sceneDiagonal
        = std::hypot(maximum[0] - minimum[0], maximum[1] - minimum[1], maximum[2] - minimum[2]);
    DirectionIndicator indicator;
    indicator.value = value;
    indicator.rotation = objectRotation(object);
    indicator.rotationAngles = m_editViewModel->getRotationAngles(&object);
    indicator.shownYAngle = m_editViewModel->getRotationAnglesShown()[1];
    indicator.size
        = directionIndicatorSize(sceneDiagonal, object.getScale(), objectBoxDiagonal(object));
    drawDirectionIndicator(*m_gizmosRenderer, indicator);
    m_gizmosRenderer->endDrawGL();
}

void SceneRenderingEditView::followObjectChanges()
{
    // The bounds come first, because updateSceneRadius() reads the bounding box.
    if (const auto scene = currentScene())
        scene->updateBounds();
    updateSceneRadius();
    updateSceneFrame();
    updatePointLightDistance();
}

void SceneRenderingEditView::onEnvironmentMapUpdated()
{
    // Leaving point light mode reaches onPointLightModeChanged(), which starts a preparation
    // itself, so none is started here.
    if (m_editViewModel->getPointLightMode())
        m_editViewModel->setPointLightMode(false);
    else
        startPreparation(EnvironmentChanged);
}

void SceneRenderingEditView::onObjectsAdded()
{
    // Must precede startPreparation(), which may lock the scene and hand it to the thread.
    followObjectChanges();
    startPreparation(ObjectsAdded);
}

void SceneRenderingEditView::onObjectsRemoved()
{
    followObjectChanges();
    startPreparation(ObjectsRemoved);
}

void SceneRenderingEditView::onObjectUpdated()
{
    // A drag of the scene frame follows the bounds once for all its objects;
    // one follow-up per object would make a move quadratic in their number.
    if (!isTransformingObjects())
        followObjectChanges();
    update();
}

void SceneRenderingEditView::onObjectVisibilityChanged(const MIRAVEL::mview::SceneObject*)
{
    // When this preparation completes, the base view also brings the selection in line with it.
    startPreparation(ObjectVisibilityChanged);
}

void SceneRenderingEditView::onMaterialsAdded(
    Libraries::Materials::Descriptor::MaterialDescriptorListPtr, bool, bool)
{
    startPreparation(MaterialsAdded);
}

void SceneRenderingEditView::onMaterialsRemoved()
{
    startPreparation(MaterialsRemoved);
}

void SceneRenderingEditView::onMaterialsUpdated()
{
    startPreparation(MaterialsUpdated);
}

void SceneRenderingEditView::onDirectionIndicatorChanged()
{
    update();
}

void SceneRenderingEditView::onMaterialDropped(
    MaterialDescriptorPtr material, std::shared_ptr<MIRAVEL::mview::SceneObject> object)
{
    // The view model takes a list, so the one material is wrapped. The object goes as a raw
    // pointer, which the shared pointer parameter keeps valid during the call.
    auto materials = std::make_shared<std::vector<MaterialDescriptorPtr>>();
    materials->push_back(std::move(material));
    m_editViewModel->onMaterialDropped(materials, std::nullopt, object.get(), false);
}

void SceneRenderingEditView::dragEnterEvent(QDragEnterEvent* event)
{
    m_dragHovering = true;
    // Decided anew for each drag, so nothing carries over from one that ended before.
    m_materialDrag = false;
    const MaterialListMimeData* mimeData = materialMimeData(event->mimeData());
    if (mimeData && isSceneOpenForEdits()) {
        const Libraries::Materials::DropHandling::MaterialDropHandler filter(this);
        if (filter.canDrop(mimeData)) {
            const auto materials = filter.droppedMaterials(mimeData);
            // Every material must be acceptable. The test for an empty list is needed because
            // all_of is true for an empty range.
            m_materialDrag = materials && !materials->empty()
                && std::all_of(materials->begin(), materials->end(),
                    [this](const MaterialDescriptorPtr& descriptor) {
                        return m_editViewModel->canDropMaterial(descriptor);
                    });
        }
    }
    if (m_materialDrag) {
        // During the drag the selection marks the target, so it starts out empty.
        m_editViewModel->clearSelection();
        m_hoveredObject.reset();
        event->setDropAction(Qt::CopyAction);
    }
    update();
    // Accepted even when no material can be dropped: Qt sends no leave or drop event to a widget
    // that refused the enter, and m_dragHovering would stay set.
    event->accept();
}

void SceneRenderingEditView::dragMoveEvent(QDragMoveEvent* event)
{
    if (!m_materialDrag || !materialMimeData(event->mimeData()) || !isSceneOpenForEdits())
        return;
    const auto picked = pickObjectAt(event->pos(), true);
    // Move events come in quick succession, so the selection is changed only when the target does.
    if (picked != m_hoveredObject) {
        if (picked)
            m_editViewModel->selectObject(picked, true, true);
        else
            m_editViewModel->clearSelection();
        m_hoveredObject = picked;
    }
    // Ignoring the event tells Qt that nothing can be dropped at this position, as over the
    // background.
    if (picked)
        event->accept();
    else
        event->ignore();
}

void SceneRenderingEditView::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragHovering = false;
    if (m_materialDrag) {
        // Without a hovered object the drag has selected nothing that needs clearing.
        if (m_hoveredObject && isSceneOpenForEdits())
            m_editViewModel->clearSelection();
        m_hoveredObject.reset();
        m_materialDrag = false;
    } else {
        update();
    }
    // Queued, so that it runs after the handling of this event has finished.
    QMetaObject::invokeMethod(this, &SceneRenderingEditView::dropAborted, Qt::QueuedConnection);
}

void SceneRenderingEditView::dropEvent(QDropEvent* event)
{
    m_dragHovering = false;
    if (!m_materialDrag) {
        update();
        return;
    }
    const MaterialListMimeData* mimeData = materialMimeData(event->mimeData());
    // The target is the object of the last move, not a new pick at the drop position.
    if (mimeData && m_hoveredObject) {
        const Libraries::Materials::DropHandling::MaterialDropHandler filter(this);
        const auto materials = filter.resolveDrop(mimeData);
        // Only a drop that resolves to exactly one material is applied. The lambda holds shared
        // pointers, so material and object live until it runs.
        if (materials && materials->size() == 1) {
            // The drag-and-drop loop ends before any loading starts.
            QMetaObject::invokeMethod(
                this,
                [this, material = materials->front(), object = m_hoveredObject] {
                    onMaterialDropped(material, object);
                },
                Qt::QueuedConnection);
        }
        event->setDropAction(Qt::CopyAction);
        event->accept();
    }
    // The selection was only the marker of the target, so it goes once the drop is over, whether
    // or not a material was applied.
    if (m_hoveredObject && currentScene())
        m_editViewModel->clearSelection();
}

} // namespace Libraries::ViewerLibrary::View::Rendering
