/*
 * Puts a tool bar above a 3D scene view and keeps both, together with a popup menu, in step with a
 * view model. Menu and tool bar signals become edits on the target objects, which are the selected
 * ones or, without a selection, all of them; signals of the view model and its object list come
 * back to refresh the controls. The object selection and the material selection follow each other,
 * with m_selectionSyncInProgress breaking the loop between them. Updates of single objects are
 * gathered through m_objectsUpdatePending into one queued refresh.
 */
#include <Viewer/View/Rendering/RenderingView.h>

#include "RenderingResources.h"

#include <Viewer/View/Rendering/SceneRenderingView.h>
#include <Viewer/View/Rendering/SceneToolBar.h>
#include <Viewer/ViewModel/Materials/MaterialsViewModel.h>
#include <Viewer/ViewModel/Rendering/RenderingViewModel.h>

#include <ViewerLibrary/Control/Data/SceneStatus.h>

#include <Libraries/Materials/MaterialLists/MaterialList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/ShrinkBox.h>

#include <miravel/mview/SceneObject.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace Vistrel::Viewer::View::Rendering {

namespace {

// Key under which onLoadStatusChanged() starts, labels and stops its progress entry; the three
// calls have to use the same one.
constexpr int kLoadProgress = 1;
constexpr int kLoadProgressDelayMilliseconds = 1000;
// Lower bound for a shifted texture scale, so that a downward shift cannot bring an object to zero
// or below.
constexpr double kMinimumTextureScale = 0.001;

// Kinds 0 and 2 to 6 drive the progress display; kind 1, negative kinds and kinds above 6 are
// passed over.
bool isShownLoadKind(int kind)
{
    return kind == 0 || (kind >= 2 && kind <= 6);
}

/// The mean of `value` over the targets' renderer objects (0 without any).
template <class Value>
double meanOf(
    const std::vector<std::shared_ptr<Libraries::Scenes::ObjectLists::SceneObjectListEntry>>&
        targets,
    Value value)
{
    // Entries without a renderer object count neither in the sum nor in the divisor: scales 1.0
    // and 3.0 plus one such entry give 4.0 / 2 = 2.0.
    double sum = 0.0;
    int count = 0;
    for (const auto& entry : targets) {
        if (const auto& object = entry->getDescriptor()->sceneObject) {
            sum += value(*object);
            ++count;
        }
    }
    return count > 0 ? sum / count : 0.0;
}

double textureScaleOf(const MIRAVEL::mview::SceneObject& object)
{
    return object.getTextureScale();
}

// In radians, the unit in which the tool bar's setter and getter exchange the angle.
double textureRotationOf(const MIRAVEL::mview::SceneObject& object)
{
    return object.getTextureRotationAngle();
}

} // namespace

RenderingView::RenderingView(ViewModel::Rendering::RenderingViewModel* renderingViewModel,
    ViewModel::Materials::MaterialsViewModel* materialsViewModel)
    : SceneRenderingMainView(renderingViewModel)
    , m_renderingViewModel(renderingViewModel)
    , m_materialsViewModel(materialsViewModel)
{
    // Has to come first: the last connections of this constructor use the scene view that it
    // creates.
    buildWidgets();

    connect(&m_sceneMenu, &SceneMenu::antiAliasingOptionChanged, this,
        &RenderingView::onAntiAliasingOptionChanged);
    connect(&m_sceneMenu, &SceneMenu::flipTextureCoordinatesActionChanged, this,
        &RenderingView::onFlipTextureCoordinatesActionChanged);
    connect(&m_sceneMenu, &SceneMenu::doubleSidedOptionChanged, this,
        &RenderingView::onDoubleSidedOptionChanged);
    connect(&m_sceneMenu, &SceneMenu::screenshotActionTriggered, this,
        &RenderingView::onScreenshotActionTriggered);

    // The stored option wins over the action's own initial state.
    const QString antiAliasingKey = settingsKey("AntiAliasing");
    // Set with the action's signals blocked, so onAntiAliasingOptionChanged() does not run
    // although it is already connected; the view model is therefore told explicitly below. Without
    // a stored value the option starts off, and the write below stores that.
    m_sceneMenu.setAntiAliasingChecked(QSettings().value(antiAliasingKey, false).toBool());
    m_sceneMenu.updateEnabledState(m_renderingViewModel->getSceneWithoutContext() != nullptr,
        m_renderingViewModel->isSceneLocked());
    m_renderingViewModel->setAntiAliasing(m_sceneMenu.isAntiAliasingChecked());
    QSettings().setValue(antiAliasingKey, m_sceneMenu.isAntiAliasingChecked());

    using ViewModel::Rendering::RenderingViewModel;
    connect(m_renderingViewModel, &RenderingViewModel::sceneLoaded, this,
        &RenderingView::onSceneUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::sceneSaved, this,
        &RenderingView::onSceneUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::sceneCleared, this,
        &RenderingView::onSceneUpdated);
    // This signal has two slots, which Qt calls in the order of connection. onSceneUpdated() sets
    // all four menu actions first, then onObjectsUpdated() sets the two object options by whether
    // there are targets; swapped, an open scene without objects would end with these two enabled.
    connect(m_renderingViewModel, &RenderingViewModel::sceneLockStateChanged, this,
        &RenderingView::onSceneUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::objectsAdded, this,
        &RenderingView::onObjectsUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::objectsRemoved, this,
        &RenderingView::onObjectsUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::sceneLockStateChanged, this,
        &RenderingView::onObjectsUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::objectUpdated, this,
        &RenderingView::onObjectUpdated);
    using Libraries::Scenes::ObjectLists::SceneObjectList;
    SceneObjectList* objectList = &m_renderingViewModel->getObjectList();
    connect(objectList, &SceneObjectList::selectedObjectsChanged, this,
        &RenderingView::onObjectsUpdated);
    connect(
        objectList, &SceneObjectList::objectCountChanged, this, &RenderingView::onObjectsUpdated);
    connect(m_renderingViewModel, &RenderingViewModel::objectsSelectionChanged, this,
        &RenderingView::onObjectsSelectionChanged);
    connect(m_renderingViewModel, &RenderingViewModel::materialsAdded, this,
        &RenderingView::onMaterialsAdded);
    // onMaterialsSelectionChanged() reads the material list without a null check and relies on
    // this condition.
    if (m_materialsViewModel && m_materialsViewModel->getMaterialList())
        connect(m_materialsViewModel->getMaterialList().get(),
            &Libraries::Materials::MaterialLists::MaterialList::selectedMaterialsChanged, this,
            &RenderingView::onMaterialsSelectionChanged);
    using Libraries::ViewerLibrary::View::Rendering::SceneRenderingBaseView;
    connect(m_sceneRenderingView, &SceneRenderingBaseView::preparationStatusChanged, this,
        &RenderingView::onPreparationStatusChanged);
    connect(m_sceneRenderingView, &SceneRenderingView::fullScreenModeTriggered, this,
        &RenderingView::onFullScreenModeTriggered);
}

RenderingView::~RenderingView() = default;

void RenderingView::buildWidgets()
{
    // Must precede the style sheet call: the ":/" path can be read only once the resources of the
    // static library are registered.
    registerRenderingResources();
    Libraries::View::Helpers::appendStyleSheetFile(
        this, QStringLiteral(":/Viewer/Rendering/RenderingView.qss"));
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(0);
    m_gridLayout->setRowStretch(1, 1);
    m_gridLayout->setColumnStretch(0, 1);

    m_sceneToolBar = new SceneToolBar();
    QMargins margins = m_sceneToolBar->contentsMargins();
    margins.setTop(margins.top() + 1);
    m_sceneToolBar->setContentsMargins(margins);
    auto* toolBarFrame = new QFrame();
    // Style sheets can match such a dynamic property. It is set before the widget is shown, since
    // Qt does not restyle a widget by itself when a property changes later.
    toolBarFrame->setProperty("style", QStringLiteral("SceneToolBar"));
    auto* frameLayout = new QVBoxLayout(toolBarFrame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    frameLayout->addWidget(m_sceneToolBar);
    m_gridLayout->addWidget(new Libraries::View::Widgets::ShrinkBox<QFrame>(
                                toolBarFrame, QSizePolicy::Expanding, QSizePolicy::Minimum),
        0, 0);

    auto* viewHost = new QWidget();
    viewHost->setProperty("style", QStringLiteral("GLViewer"));
    auto* viewLayout = new QHBoxLayout(viewHost);
    // One pixel on each side leaves the host widget visible as a border around the scene view.
    viewLayout->setContentsMargins(1, 1, 1, 1);
    m_sceneRenderingView = new SceneRenderingView(m_renderingViewModel, viewHost);
    viewLayout->addWidget(m_sceneRenderingView);
    m_gridLayout->addWidget(viewHost, 1, 0);

    setToolBar(m_sceneToolBar);
    setSceneView(m_sceneRenderingView);
    connect(m_sceneToolBar, &SceneToolBar::menuButtonClicked, this,
        &RenderingView::onMenuButtonClicked);
    connect(m_sceneToolBar, &SceneToolBar::textureScaleChanged, this,
        &RenderingView::onTextureScaleChanged);
    connect(m_sceneToolBar, &SceneToolBar::textureRotationChanged, this,
        &RenderingView::onTextureRotationChanged);
    connect(
        m_sceneToolBar, &SceneToolBar::exposureChanged, this, &RenderingView::onExposureChanged);
}

RenderingView::EntryList RenderingView::targetObjects() const
{
    // The result is a copy, so callers can loop over it while their edits change the selection or
    // the list.
    const auto& objectList = m_renderingViewModel->getObjectList();
    return objectList.getSelectedEntries().empty() ? objectList.getEntries()
                                                   : objectList.getSelectedEntries();
}

void RenderingView::applyObjectOptions(const EntryList& targets,
    std::optional<bool> flipTextureCoordinates, std::optional<bool> doubleSided)
{
    // An empty optional means "keep": the object's own value is filled in, so one option can be
    // set on many objects without levelling the other.
    for (const auto& entry : targets) {
        const auto& descriptor = entry->getDescriptor();
        const auto& object = descriptor->sceneObject;
        if (!object)
            continue;
        const bool flip = flipTextureCoordinates.value_or(object->getFlipTexCoords());
        const bool twoSided = doubleSided.value_or(object->isDoubleSided());
        // Every object update walks all targets again: an object that
        // already has these options is left alone, or a drag of n objects
        // would edit n * n objects.
        if (object->getFlipTexCoords() == flip && object->isDoubleSided() == twoSided
            && !object->getUseMaterialTextureTransform() && !descriptor->isProtected)
            continue;
        // Also reached by an object whose two options already match, if it uses the material's
        // texture transform or its descriptor is protected.
        m_renderingViewModel->setObjectOptions(descriptor, flip, twoSided, false, false);
    }
}

void RenderingView::onSceneUpdated()
{
    m_sceneMenu.updateEnabledState(m_renderingViewModel->getSceneWithoutContext() != nullptr,
        m_renderingViewModel->isSceneLocked());
}

// With targets, the tool bar shows their means and the menu's double-sided state is imposed on
// them, so that added objects take it over; the flip option stays as each object has it. Without
// targets the sliders keep their last values and are disabled.
void RenderingView::onObjectsUpdated()
{
    const EntryList targets = targetObjects();
    if (!targets.empty()) {
        m_sceneToolBar->setTextureScale(meanOf(targets, textureScaleOf));
        m_sceneToolBar->setTextureRotation(meanOf(targets, textureRotationOf));
        // Without signals: the updates this causes would come back here.
        const bool wasBlocked = m_renderingViewModel->blockSignals(true);
        applyObjectOptions(targets, std::nullopt, m_sceneMenu.isDoubleSidedChecked());
        // Puts back the earlier state instead of plain false, so that a caller which had blocked
        // the signals still finds them blocked. Until here no receiver of the view model hears of
        // these edits, not just this view.
        m_renderingViewModel->blockSignals(wasBlocked);
    }
    m_sceneToolBar->setTextureControlsEnabled(!targets.empty());
    m_sceneMenu.setObjectOptionsEnabled(!targets.empty());
}

void RenderingView::onObjectUpdated()
{
    // A drag of n objects updates each of them: walking all targets at each
    // update would cost n * n.
    if (m_objectsUpdatePending)
        return;
    m_objectsUpdatePending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before the refresh, so that an update arriving during it queues another one
            // instead of being lost. When 50 objects are updated in one go, the first queues the
            // call, the other 49 return early, and a single walk over the targets follows.
            m_objectsUpdatePending = false;
            onObjectsUpdated();
        },
        Qt::QueuedConnection);
}

void RenderingView::onObjectsSelectionChanged()
{
    // Selections made while a drag hovers over the scene are not passed on to the materials.
    if (m_sceneRenderingView->isDragHovering() || m_selectionSyncInProgress
        || !m_materialsViewModel)
        return;
    const auto materials = m_renderingViewModel->getMaterialsOfObjects(
        m_renderingViewModel->getObjectList().getSelectedEntries());
    // selectedMaterialsChanged may come back during the call below; onMaterialsSelectionChanged()
    // then sees the flag and returns, instead of changing the object selection in turn.
    m_selectionSyncInProgress = true;
    m_materialsViewModel->selectMaterials(materials);
    m_selectionSyncInProgress = false;
}

void RenderingView::onMaterialsAdded()
{
    // An empty list leaves no object selected, after which the tool bar and the menu act on all
    // objects again. The sync flag stays down, so a resulting selection change still reaches the
    // materials.
    m_renderingViewModel->selectObjects({});
}

void RenderingView::onMaterialsSelectionChanged()
{
    if (m_selectionSyncInProgress || !m_materialsViewModel)
        return;
    auto materials
        = std::make_shared<std::vector<Libraries::Materials::Descriptor::MaterialDescriptorPtr>>();
    for (const auto& entry : m_materialsViewModel->getMaterialList()->getSelectedMaterials())
        materials->push_back(entry->getDescriptor());
    const auto entries = m_renderingViewModel->getEntriesWithMaterials(materials);
    m_selectionSyncInProgress = true;
    // A null result counts as no match and clears the object selection.
    m_renderingViewModel->selectObjects(entries
            ? *entries
            : std::vector<Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr>());
    m_selectionSyncInProgress = false;
}

void RenderingView::onLoadStatusChanged(
    Libraries::ViewerLibrary::Control::Data::SceneStatusPtr loadStatus)
{
    // Only that something loads: the base's texts with file names and counts
    // are not shown in the application.
    if (!loadStatus || !isShownLoadKind(loadStatus->kind))
        return;
    // State 0 starts the display and state 2 ends it; other states leave it as it is.
    if (loadStatus->state == 0) {
        m_sceneToolBar->startProgress(kLoadProgress, kLoadProgressDelayMilliseconds);
        m_sceneToolBar->setProgressText(kLoadProgress, tr("Loading..."));
    } else if (loadStatus->state == 2) {
        m_sceneToolBar->stopProgress(kLoadProgress);
    }
}

void RenderingView::onMenuButtonClicked(QRect menuButtonRect)
{
    // The rectangle is in tool bar coordinates. For a button at (10, 5) of size 24 x 24,
    // QRect::bottomLeft() is (10, 28), so the menu opens at (10, 32) mapped to the screen. The
    // call returns after the menu has closed.
    m_sceneMenu.showMenu(
        this, m_sceneToolBar->mapToGlobal(menuButtonRect.bottomLeft() + QPoint(0, 4)));
}

void RenderingView::onAntiAliasingOptionChanged()
{
    // Stored at once under the key that the constructor reads, so the choice holds for the next
    // start.
    const bool on = m_sceneMenu.isAntiAliasingChecked();
    m_renderingViewModel->setAntiAliasing(on);
    QSettings().setValue(settingsKey("AntiAliasing"), on);
}

void RenderingView::onFlipTextureCoordinatesActionChanged()
{
    applyObjectOptions(
        targetObjects(), m_sceneMenu.isFlipTextureCoordinatesChecked(), std::nullopt);
}

void RenderingView::onDoubleSidedOptionChanged()
{
    applyObjectOptions(targetObjects(), std::nullopt, m_sceneMenu.isDoubleSidedChecked());
}

// Moves the targets by the distance between the slider and their mean. Scales 1.0 and 3.0 have the
// mean 2.0; with the slider at 2.5 they become 1.5 and 3.5. With the slider at 0.5 the shift is
// -1.5: the first is held at kMinimumTextureScale, the second becomes 1.5, and their old
// difference is gone.
void RenderingView::onTextureScaleChanged()
{
    const EntryList targets = targetObjects();
    if (targets.empty())
        return;
    // A shift by the same amount keeps the differences between the objects.
    const double delta = m_sceneToolBar->textureScale() - meanOf(targets, textureScaleOf);
    // The shift is fixed before the loop: the edits below change the mean, so taking it anew for
    // each object would give them different shifts.
    for (const auto& entry : targets) {
        if (const auto& object = entry->getDescriptor()->sceneObject)
            m_renderingViewModel->setObjectTextureScale(
                object.get(), std::max(kMinimumTextureScale, object->getTextureScale() + delta));
    }
}

// Works like the scale shift, but in radians and without a bound. When the slider wraps from 180
// to -180 degrees the shift is -2 pi, a full turn, which leaves the textures looking the same.
void RenderingView::onTextureRotationChanged()
{
    const EntryList targets = targetObjects();
    if (targets.empty())
        return;
    const double delta = m_sceneToolBar->textureRotation() - meanOf(targets, textureRotationOf);
    for (const auto& entry : targets) {
        if (const auto& object = entry->getDescriptor()->sceneObject)
            m_renderingViewModel->setObjectTextureRotation(
                object.get(), object->getTextureRotationAngle() + delta);
    }
}

} // namespace Vistrel::Viewer::View::Rendering
