/*
 * Inserts texture scale and texture rotation controls into the grid of an existing tool bar, in
 * front of its exposure group. A slider change passes through a handler and leaves as a signal;
 * the receiver reads the value with the getters and may write values back with the setters.
 * m_sliderBeingEdited marks the slider whose signal is under way, so that its setter leaves it
 * alone. If the grid is not as expected the controls are not created, and the accessors cope with
 * null pointers.
 */
#include <Viewer/View/Rendering/SceneToolBar.h>

#include <Libraries/View/Helpers/GridBuilders.h>
#include <Libraries/View/Helpers/GridUtilities.h>
#include <Libraries/View/Widgets/DoubleSlider.h>
#include <Libraries/View/Widgets/LogarithmicSlider.h>
#include <Libraries/View/Widgets/ToolBarOverflow.h>

#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>

#include <numbers>

namespace Vistrel::Viewer::View::Rendering {

namespace {

constexpr int kRow = 0;
/// How far the exposure group moves to make room for the texture groups.
constexpr int kInsertedColumns = 12;

// Null for an empty cell and for a cell that holds something else.
QDoubleSpinBox* spinBoxAt(QGridLayout* grid, int column)
{
    QLayoutItem* item = grid->itemAtPosition(kRow, column);
    return item ? qobject_cast<QDoubleSpinBox*>(item->widget()) : nullptr;
}

/// The slider takes the look of the exposure slider's column; the gaps
/// beside it copy the exposure group's gaps, which now stand
/// `kInsertedColumns` further right.
void copyColumn(QGridLayout* grid, int from, int to)
{
    grid->setColumnMinimumWidth(to, grid->columnMinimumWidth(from));
    grid->setColumnStretch(to, grid->columnStretch(from));
}

} // namespace

SceneToolBar::SceneToolBar()
{
    namespace Helpers = Libraries::View::Helpers;
    auto* grid = qobject_cast<QGridLayout*>(layout());
    if (!grid)
        return;

    // The application shows the scene's name elsewhere.
    if (QLayoutItem* nameItem = grid->itemAtPosition(kRow, 2); nameItem && nameItem->widget())
        nameItem->widget()->hide();
    grid->setColumnMinimumWidth(1, 2);

    // The column before the shift; the exposure group begins two columns to its left. With e = 5,
    // shifting from column 3 frees columns 3 to 14: the scale group takes 3 to 8, the rotation
    // group 9 to 14, and the exposure slider lands in 17.
    const int e = Helpers::getGridColumn(grid, exposureSlider());
    if (e < 2)
        return;
    Helpers::shiftGridColumns(grid, kRow, e - 2, kInsertedColumns);
    // Sources for copyColumn(), at their places after the shift: the gap once at e - 1 is now at e
    // + 11.
    const int movedLabelGap = e + 11;
    const int movedSlider = e + 12;
    const int movedSliderGap = e + 13;
    const int sliderMaximumWidth = exposureSlider()->maximumWidth();

    overflow()->addGroup(Helpers::addLabel(
        tr("Texture Scale:"), Qt::AlignLeft | Qt::AlignVCenter, grid, kRow, e - 2));
    copyColumn(grid, movedLabelGap, e - 1);
    m_textureScaleSlider = Helpers::addLogarithmicSlider(0.1, 1000.0, 1.0, 1.2, 1.0, grid, kRow, e);
    m_textureScaleSlider->setMaximumWidth(sliderMaximumWidth);
    copyColumn(grid, movedSlider, e);
    copyColumn(grid, movedSliderGap, e + 1);
    Helpers::addSliderSpinBox(m_textureScaleSlider, 2, QStringLiteral(" mm"), grid, kRow, e + 2);
    m_textureScaleSpinBox = spinBoxAt(grid, e + 2);
    // Relies on addSliderSpinBox() having put a QDoubleSpinBox directly into this cell;
    // spinBoxAt() would give null otherwise.
    m_textureScaleSpinBox->setSingleStep(0.01);
    m_textureScaleSpinBox->setAccelerated(true);
    m_textureScaleSpinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnMinimumWidth(e + 3, 10);

    overflow()->addGroup(Helpers::addLabel(
        tr("Texture Rotation:"), Qt::AlignLeft | Qt::AlignVCenter, grid, kRow, e + 4));
    copyColumn(grid, movedLabelGap, e + 5);
    m_textureRotationSlider
        = Helpers::addDoubleSlider(-180.0, 180.0, 0.1, 15.0, 0.0, grid, kRow, e + 6);
    m_textureRotationSlider->setMaximumWidth(sliderMaximumWidth);
    // Past one end a drag continues from the other: a turn has no end.
    m_textureRotationSlider->setWrapAround(true);
    copyColumn(grid, movedSlider, e + 6);
    copyColumn(grid, movedSliderGap, e + 7);
    Helpers::addSliderSpinBox(
        m_textureRotationSlider, 1, QString::fromUtf8("\u00B0"), grid, kRow, e + 8);
    m_textureRotationSpinBox = spinBoxAt(grid, e + 8);
    // Matches the slider: stepping up from 180 goes on at -180.
    m_textureRotationSpinBox->setWrapping(true);
    m_textureRotationSpinBox->setAccelerated(true);
    m_textureRotationSpinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    grid->setColumnMinimumWidth(e + 9, 10);

    using Libraries::View::Widgets::DoubleSlider;
    connect(m_textureScaleSlider, &DoubleSlider::sliderValueChanged, this,
        &SceneToolBar::onTextureScaleChanged);
    connect(m_textureRotationSlider, &DoubleSlider::sliderValueChanged, this,
        &SceneToolBar::onTextureRotationChanged);
}

SceneToolBar::~SceneToolBar() = default;

double SceneToolBar::textureScale() const
{
    return m_textureScaleSlider ? m_textureScaleSlider->doubleValue() : 1.0;
}

double SceneToolBar::textureRotation() const
{
    // The slider works in degrees, callers in radians: 90 degrees are returned as about 1.571.
    return m_textureRotationSlider
        ? m_textureRotationSlider->doubleValue() * std::numbers::pi / 180.0
        : 0.0;
}

void SceneToolBar::setTextureScale(double value)
{
    // A value written back while textureScaleChanged is being emitted would move the slider under
    // the user's hand. A queued refresh arrives after the mark is cleared and does set it.
    if (m_textureScaleSlider && m_sliderBeingEdited != m_textureScaleSlider)
        m_textureScaleSlider->setDoubleValue(value);
}

void SceneToolBar::setTextureRotation(double radians)
{
    if (m_textureRotationSlider && m_sliderBeingEdited != m_textureRotationSlider)
        m_textureRotationSlider->setDoubleValue(radians * 180.0 / std::numbers::pi);
}

void SceneToolBar::setTextureControlsEnabled(bool enabled)
{
    // The list type is spelled out because sliders and spin boxes are of different classes, from
    // which no common type is deduced.
    for (QWidget* widget : std::initializer_list<QWidget*> { m_textureScaleSlider,
             m_textureScaleSpinBox, m_textureRotationSlider, m_textureRotationSpinBox }) {
        if (widget)
            widget->setEnabled(enabled);
    }
}

void SceneToolBar::onTextureScaleChanged()
{
    m_sliderBeingEdited = m_textureScaleSlider;
    Q_EMIT textureScaleChanged();
    m_sliderBeingEdited = nullptr;
}

void SceneToolBar::onTextureRotationChanged()
{
    // The mark covers receivers that run during the emit, and is taken back right after it.
    m_sliderBeingEdited = m_textureRotationSlider;
    Q_EMIT textureRotationChanged();
    m_sliderBeingEdited = nullptr;
}

} // namespace Vistrel::Viewer::View::Rendering
