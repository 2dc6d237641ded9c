#pragma once

#include <QSlider>
#include <QString>

class QDoubleSpinBox;
class QMouseEvent;

namespace Libraries::View::Widgets {

/// A slider over double values. Values map to integer positions through the
/// virtual `positionFromValue` and back through `valueFromPosition` (fixed
/// point, 1000 positions per unit), which a subclass may replace. An
/// attached spin box stays in step; the spin box keeps a value as typed,
/// while `sliderValueChanged` carries the value quantised to the slider.
/// GUI thread only; built without a parent, the layout that takes it owns
/// it (and the spin box, once placed).
class DoubleSlider : public QSlider {
    Q_OBJECT
public:
    DoubleSlider(double minimum, double maximum, double singleStep, double pageStep, double value,
        Qt::Orientation orientation);

    /// A spin box (rounded: `RoundedDoubleSpinBox`) over the slider's range
    /// and value; the caller places it.
    QDoubleSpinBox* createSpinBox(int decimals, const QString& suffix, bool rounded);

    double doubleValue() const;
    /// Moves the slider and sets an attached spin box to `value` exactly,
    /// without any signal.
    void setDoubleValue(double value);
    void setMinimumValue(double value);
    void setMaximumValue(double value);

    /// While set, the mouse x position of a drag is taken modulo the
    /// slider's width, so dragging past one end continues from the other.
    bool wrapAround() const noexcept { return m_wrapAround; }
    void setWrapAround(bool on) noexcept { m_wrapAround = on; }

    virtual double valueFromPosition(int position) const;
    /// Rounds half away from zero; non-finite values give 0 and values past
    /// the int range saturate.
    virtual int positionFromValue(double value) const;

signals:
    void sliderValueChanged(double value);

protected:
    /// Only the value connection: for subclasses that set range and steps
    /// through their own mapping.
    DoubleSlider();

    int m_scaleFactor = 1000;

protected slots:
    void mouseMoveEvent(QMouseEvent* e) override;
    void onSliderValueChanged(int value);
    void onSpinBoxValueChanged(double value);
    void onCheckBoxStateChanged(int state);

private:
    QDoubleSpinBox* m_spinBox = nullptr;
    bool m_wrapAround = false;
};

} // namespace Libraries::View::Widgets
