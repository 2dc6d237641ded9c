/*
 * Shows the properties of the one selected scene object and sends the user's edits to the view
 * model. Edits go through editSelected, which marks the control in use; updates from the view
 * model come back through loadObjectValues, which fills the other controls and leaves that one
 * alone. Signals are blocked while values or ranges are set, so that a refresh is not taken for an
 * edit. With no object or several selected, the page shows default values and its controls are
 * disabled. A delayed direction code separately drives the view model's indicator and the
 * highlighted labels.
 */
#include <ViewerLibrary/View/Settings/ObjectsSettingsPage.h>

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectList.h>
#include <Libraries/Scenes/ObjectLists/SceneObjectListEntry.h>
#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneObject.h>

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <cmath>
#include <numbers>

namespace Libraries::ViewerLibrary::View::Settings {

namespace {

using Libraries::View::Widgets::DoubleSlider;

constexpr int directionDelayMilliseconds = 300;
// Multiplying by it turns radians into degrees and dividing turns them back: pi / 2 becomes 90.
constexpr double degreesPerRadian = 180.0 / std::numbers::pi;

/// A slider with its spin box in the next column.
DoubleSlider* addSlider(double minimum, double maximum, double value, QGridLayout* grid, int row)
{
    // The fourth argument is a tenth of the span, so it grows with the range: 20 for -100 to 100,
    // 36 for -180 to 180.
    DoubleSlider* slider = Libraries::View::Helpers::addDoubleSlider(
        minimum, maximum, 0.01, 0.1 * (maximum - minimum), value, grid, row, 1);
    Libraries::View::Helpers::addSliderSpinBox(slider, 2, grid, row, 2);
    return slider;
}

// Qt does not apply style sheet rules again when a dynamic property changes. Unpolishing and
// polishing the label makes the style pick up the rules for its new state.
void setLabelState(QLabel* label, bool activated)
{
    label->setProperty("state", activated ? "activated" : "deactivated");
    label->style()->unpolish(label);
    label->style()->polish(label);
    label->update();
}

} // namespace

ObjectsSettingsPage::ObjectsSettingsPage(
    ViewModel::Rendering::SceneRenderingEditViewModel* viewModel)
    : m_viewModel(viewModel)
    , m_nameField(new QLineEdit())
    , m_flipBox(new QCheckBox(tr("Flip Texture Coordinates")))
    , m_doubleSidedBox(new QCheckBox(tr("Double-Sided")))
    , m_materialTransformBox(new QCheckBox(tr("Use Material Texture Transform")))
    , m_visibilityBox(new QCheckBox(tr("Visible")))
    , m_protectedBox(new QCheckBox(tr("Protected")))
{
    using Libraries::View::Helpers::addLabel;
    // The row stays the same while a label is added and moves on with its control, so that both
    // share one line of the grid.
    int row = 0;
    addLabel(tr("Name:"), m_gridLayout, row, 0);
    m_gridLayout->addWidget(m_nameField, row++, 1, 1, 2);
    const char* axes[] = { "X:", "Y:", "Z:" };
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m_positionLabels[axis] = addLabel(tr("Position %1").arg(axes[axis]), m_gridLayout, row, 0);
        m_position[axis] = addSlider(-100.0, 100.0, 0.0, m_gridLayout, row++);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        m_rotationLabels[axis] = addLabel(tr("Rotation %1").arg(axes[axis]), m_gridLayout, row, 0);
        m_rotation[axis] = addSlider(-180.0, 180.0, 0.0, m_gridLayout, row++);
    }
    addLabel(tr("Scale:"), m_gridLayout, row, 0);
    m_scale = addSlider(0.01, 10.0, 1.0, m_gridLayout, row++);
    addLabel(tr("Texture Size:"), m_gridLayout, row, 0);
    m_textureUnitSize = addSlider(0.01, 10.0, 1.0, m_gridLayout, row++);
    addLabel(tr("Texture Rotation:"), m_gridLayout, row, 0);
    m_textureRotation = addSlider(-180.0, 180.0, 0.0, m_gridLayout, row++);
    for (QCheckBox* box :
        { m_flipBox, m_doubleSidedBox, m_materialTransformBox, m_visibilityBox, m_protectedBox })
        m_gridLayout->addWidget(box, row++, 1, 1, 2);
    // The stretch goes to the empty row after the last check box, which keeps the controls packed
    // at the top.
    m_gridLayout->setRowStretch(row, 1);

    connect(
        m_nameField, &QLineEdit::editingFinished, this, &ObjectsSettingsPage::onObjectNameChanged);
    for (DoubleSlider* slider : m_position)
        connect(slider, &DoubleSlider::sliderValueChanged, this,
            &ObjectsSettingsPage::onPositionChanged);
    for (DoubleSlider* slider : m_rotation)
        connect(slider, &DoubleSlider::sliderValueChanged, this,
            &ObjectsSettingsPage::onRotationChanged);
    connect(m_scale, &DoubleSlider::sliderValueChanged, this,
        &ObjectsSettingsPage::onObjectScaleChanged);
    connect(m_textureUnitSize, &DoubleSlider::sliderValueChanged, this,
        &ObjectsSettingsPage::onTextureUnitSizeChanged);
    connect(m_textureRotation, &DoubleSlider::sliderValueChanged, this,
        &ObjectsSettingsPage::onTextureRotationChanged);
    // A click by the user emits clicked, but setChecked does not, so loading values into the boxes
    // never comes back as an edit. Visibility is connected apart from these because it has its own
    // setter in the view model.
    for (QCheckBox* box : { m_flipBox, m_doubleSidedBox, m_materialTransformBox, m_protectedBox })
        connect(box, &QCheckBox::clicked, this, &ObjectsSettingsPage::onOptionChanged);
    connect(m_visibilityBox, &QCheckBox::clicked, this, &ObjectsSettingsPage::onVisibilityChanged);

    using ViewModel::Rendering::SceneRenderingBaseViewModel;
    using ViewModel::Rendering::SceneRenderingEditViewModel;
    connect(m_viewModel, &SceneRenderingBaseViewModel::objectsSelectionChanged, this,
        &ObjectsSettingsPage::onObjectSelectionChanged);
    connect(m_viewModel, &SceneRenderingEditViewModel::objectUpdated, this,
        &ObjectsSettingsPage::onObjectUpdated);
    // A visibility change takes the same path as other updates, so the check box also follows a
    // change made outside this page.
    connect(m_viewModel, &SceneRenderingEditViewModel::objectVisibilityChanged, this,
        &ObjectsSettingsPage::onObjectUpdated);
    connect(m_viewModel, &SceneRenderingEditViewModel::objectsAdded, this,
        &ObjectsSettingsPage::onObjectsAdded);
    connect(m_viewModel, &SceneRenderingEditViewModel::objectsRemoved, this,
        &ObjectsSettingsPage::onObjectsRemoved);
    connect(m_viewModel, &SceneRenderingBaseViewModel::protectionModeChanged, this,
        &ObjectsSettingsPage::onProtectionModeChanged);
    connect(m_viewModel, &SceneRenderingBaseViewModel::sceneLockStateChanged, this,
        &ObjectsSettingsPage::onSceneLockStateChanged);
    m_delayTimer.setSingleShot(true);
    connect(&m_delayTimer, &QTimer::timeout, this, &ObjectsSettingsPage::onDelayTimerTimeout);

    // The signals above report later changes, so the state at construction is read by calling the
    // handlers directly.
    onProtectionModeChanged();
    onObjectSelectionChanged();
}

ObjectsSettingsPage::~ObjectsSettingsPage() = default;

// Returns null when nothing or more than one object is selected. Callers treat both cases alike,
// as having no object to edit.
ObjectsSettingsPage::DescriptorPtr ObjectsSettingsPage::singleSelection() const
{
    const auto& selected = m_viewModel->getObjectList().getSelectedEntries();
    return selected.size() == 1 ? selected.front()->getDescriptor() : nullptr;
}

// Runs an edit on the selected object, or does nothing without a single selection. While it runs,
// m_editedControl names the control being used: if the view model answers with objectUpdated
// during the call, loadObjectValues skips that control and updatePositionRange leaves the sliders'
// limits alone. The mark is cleared afterwards, so an update that arrives later refreshes every
// control.
template <class Edit> void ObjectsSettingsPage::editSelected(QWidget* control, Edit edit)
{
    const DescriptorPtr descriptor = singleSelection();
    if (!descriptor)
        return;
    m_editedControl = control;
    edit(descriptor, descriptor->sceneObject.get());
    m_editedControl = nullptr;
}

// Connected to editingFinished, so the name is sent when the user presses Return or leaves the
// field, not at each keystroke.
void ObjectsSettingsPage::onObjectNameChanged()
{
    editSelected(m_nameField, [&](const DescriptorPtr& descriptor, MIRAVEL::mview::SceneObject*) {
        m_viewModel->setObjectName(descriptor, m_nameField->text().toStdWString());
    });
}

// One handler serves the three axes. The position is set as a whole, so the two axes that did not
// move are read from their own sliders, and sender() tells which slider to mark as edited.
void ObjectsSettingsPage::onPositionChanged()
{
    editSelected(qobject_cast<QWidget*>(sender()),
        [&](const DescriptorPtr&, MIRAVEL::mview::SceneObject* object) {
            m_viewModel->setObjectPosition(object,
                { float(m_position[0]->doubleValue()), float(m_position[1]->doubleValue()),
                    float(m_position[2]->doubleValue()) });
        });
}

void ObjectsSettingsPage::onRotationChanged()
{
    editSelected(qobject_cast<QWidget*>(sender()),
        [&](const DescriptorPtr&, MIRAVEL::mview::SceneObject* object) {
            const std::array<double, 3> angles { m_rotation[0]->doubleValue(),
                m_rotation[1]->doubleValue(), m_rotation[2]->doubleValue() };
            // The angles are recorded before the rotation is set. If setting it leads to
            // objectUpdated at once, loadObjectValues asks the view model for the angles when
            // these are already in place.
            m_viewModel->setRotationAnglesShown(angles);
            m_viewModel->setObjectRotation(object, angles[0], angles[1], angles[2]);
        });
}

void ObjectsSettingsPage::onObjectScaleChanged()
{
    editSelected(m_scale, [&](const DescriptorPtr&, MIRAVEL::mview::SceneObject* object) {
        m_viewModel->setObjectScale(object, m_scale->doubleValue());
    });
}

void ObjectsSettingsPage::onTextureUnitSizeChanged()
{
    editSelected(m_textureUnitSize, [&](const DescriptorPtr&, MIRAVEL::mview::SceneObject* object) {
        m_viewModel->setObjectTextureScale(object, m_textureUnitSize->doubleValue());
    });
}

void ObjectsSettingsPage::onTextureRotationChanged()
{
    editSelected(m_textureRotation, [&](const DescriptorPtr&, MIRAVEL::mview::SceneObject* object) {
        // The slider works in degrees and the view model takes radians: 90 is sent as about 1.571.
        m_viewModel->setObjectTextureRotation(
            object, m_textureRotation->doubleValue() / degreesPerRadian);
    });
}

// Sends all four options together, whichever box was clicked, so the boxes have to hold the
// object's current values beforehand.
void ObjectsSettingsPage::onOptionChanged()
{
    editSelected(qobject_cast<QWidget*>(sender()),
        [&](const DescriptorPtr& descriptor, MIRAVEL::mview::SceneObject*) {
            m_viewModel->setObjectOptions(descriptor, m_flipBox->isChecked(),
                m_doubleSidedBox->isChecked(), m_materialTransformBox->isChecked(),
                m_protectedBox->isChecked());
        });
    // The options themselves decide what may be edited: using the material's transform disables
    // the object's own texture controls, and the protected flag can lock the object. The enabled
    // states are therefore worked out again.
    onSceneLockStateChanged();
}

void ObjectsSettingsPage::onVisibilityChanged()
{
    editSelected(
        m_visibilityBox, [&](const DescriptorPtr& descriptor, MIRAVEL::mview::SceneObject*) {
            m_viewModel->setObjectVisibility(descriptor, m_visibilityBox->isChecked());
        });
}

void ObjectsSettingsPage::onObjectSelectionChanged()
{
    // The range is brought up to date before the values are loaded, so that the new object's
    // position is set against the current scene's limits.
    updatePositionRange();
    loadObjectValues(singleSelection());
    onSceneLockStateChanged();
}

// Values are reloaded only if the updated object is the selected one, compared by address. The
// range is recomputed for any object, because each can change the scene's bounding box.
void ObjectsSettingsPage::onObjectUpdated(const MIRAVEL::mview::SceneObject* object)
{
    const DescriptorPtr descriptor = singleSelection();
    if (descriptor && descriptor->sceneObject.get() == object)
        loadObjectValues(descriptor);
    updatePositionRange();
}

void ObjectsSettingsPage::onObjectsAdded()
{
    updatePositionRange();
}

void ObjectsSettingsPage::onObjectsRemoved()
{
    updatePositionRange();
}

void ObjectsSettingsPage::onProtectionModeChanged()
{
    onSceneLockStateChanged();
    m_visibilityBox->setVisible(m_viewModel->isEditable());
    // The box is hidden in protection mode, the very mode in which the flag locks an object.
    m_protectedBox->setVisible(!m_viewModel->getProtectionMode());
}

// Works out which controls are enabled from the selection, the scene lock and the protection. A
// protected object is locked only while protection mode is on; with the mode off it can be edited
// like the others.
void ObjectsSettingsPage::onSceneLockStateChanged()
{
    const DescriptorPtr descriptor = singleSelection();
    const bool editable = descriptor && !m_viewModel->isSceneLocked()
        && !(descriptor->isProtected && m_viewModel->getProtectionMode());
    // Texture size, rotation and flipping are open only while the object does not take its
    // transform from the material. The object's own flag is read here, not the check box.
    const bool ownTexture = editable && descriptor->sceneObject
        && !descriptor->sceneObject->getUseMaterialTextureTransform();
    QList<QWidget*> objectControls { m_nameField, m_scale, m_doubleSidedBox, m_materialTransformBox,
        m_protectedBox };
    for (std::size_t axis = 0; axis < 3; ++axis)
        objectControls << m_position[axis] << m_rotation[axis] << m_positionLabels[axis]
                       << m_rotationLabels[axis];
    for (QWidget* control : objectControls)
        control->setEnabled(editable);
    for (QWidget* control : { static_cast<QWidget*>(m_textureUnitSize),
             static_cast<QWidget*>(m_textureRotation), static_cast<QWidget*>(m_flipBox) })
        control->setEnabled(ownTexture);
    m_visibilityBox->setEnabled(editable && m_viewModel->isEditable());
}

// Each call restarts the timer, so of several codes in quick succession only the last takes
// effect. With calls at 0 and 200 ms, the second code is applied at about 500 ms and the first is
// dropped.
void ObjectsSettingsPage::setDirectionCode(int code)
{
    m_directionCode = code;
    m_delayTimer.start(directionDelayMilliseconds);
}

void ObjectsSettingsPage::onDelayTimerTimeout()
{
    // A code outside the position and rotation ranges is replaced by NoDirection before it reaches
    // the view model.
    if (m_directionCode < FirstPosition || m_directionCode > LastRotation)
        m_directionCode = NoDirection;
    m_viewModel->setDirectionIndicator(m_directionCode);
    const bool position = m_directionCode >= FirstPosition && m_directionCode <= LastPosition;
    const bool rotation = m_directionCode >= FirstRotation && m_directionCode <= LastRotation;
    for (std::size_t axis = 0; axis < 3; ++axis) {
        setLabelState(m_positionLabels[axis], position);
        setLabelState(m_rotationLabels[axis], rotation);
    }
}

// Fits the position sliders to the size of the scene, with the same limits for all three axes, or
// to 100 either way when there is no scene.
void ObjectsSettingsPage::updatePositionRange()
{
    // A range that moves under the user's hand would throw the slider.
    if (m_editedControl)
        return;
    setSignalsBlocked(true);
    double range = 100.0;
    if (const auto scene = m_viewModel->getSceneWithoutContext()) {
        const auto [minimum, maximum] = scene->getBoundingBox();
        double squared = 0.0;
        for (std::size_t i = 0; i < 3; ++i)
            squared += double(maximum[i] - minimum[i]) * double(maximum[i] - minimum[i]);
        // The range is the diagonal of the bounding box times the square root of two. A box of 3
        // by 4 by 12 has a diagonal of 13, which gives limits of about -18.4 and 18.4.
        range = std::sqrt(squared) * std::numbers::sqrt2;
    }
    for (DoubleSlider* slider : m_position) {
        slider->setMinimumValue(-range);
        slider->setMaximumValue(range);
    }
    setSignalsBlocked(false);
}

// Leaves the control being edited untouched, since writing to it would disturb the user's own
// input.
void ObjectsSettingsPage::show(DoubleSlider* slider, double value)
{
    if (slider != m_editedControl)
        slider->setDoubleValue(value);
}

void ObjectsSettingsPage::show(QCheckBox* box, bool checked)
{
    if (box != m_editedControl)
        box->setChecked(checked);
}

// Fills the controls from the object, or with defaults if there is none: an empty name, zero
// position and angles, scales of 1 and cleared boxes. Signals are blocked throughout, because a
// slider that reported its new value would start an edit of the object just being read.
void ObjectsSettingsPage::loadObjectValues(const DescriptorPtr& descriptor)
{
    setSignalsBlocked(true);
    const MIRAVEL::mview::SceneObject* object
        = descriptor ? descriptor->sceneObject.get() : nullptr;
    if (m_nameField != m_editedControl)
        m_nameField->setText(object ? QString::fromStdWString(descriptor->name) : QString());
    const std::array<float, 3> position = object ? object->getPosition() : std::array<float, 3> {};
    std::array<double, 3> angles {};
    if (object) {
        angles = m_viewModel->getRotationAngles(object);
        // The angles about to be displayed are handed back to the view model, as onRotationChanged
        // does for angles the user sets.
        m_viewModel->setRotationAnglesShown(angles);
    }
    for (std::size_t axis = 0; axis < 3; ++axis) {
        show(m_position[axis], position[axis]);
        show(m_rotation[axis], angles[axis]);
    }
    show(m_scale, object ? object->getScale() : 1.0);
    show(m_textureUnitSize, object ? object->getTextureScale() : 1.0);
    show(m_textureRotation, object ? object->getTextureRotationAngle() * degreesPerRadian : 0.0);
    show(m_flipBox, object && object->getFlipTexCoords());
    show(m_doubleSidedBox, object && object->isDoubleSided());
    show(m_materialTransformBox, object && object->getUseMaterialTextureTransform());
    show(m_visibilityBox, object && object->visible);
    // An object is found only through a descriptor, so testing the object also covers a null
    // descriptor.
    show(m_protectedBox, object && descriptor->isProtected);
    setSignalsBlocked(false);
}

} // namespace Libraries::ViewerLibrary::View::Settings
