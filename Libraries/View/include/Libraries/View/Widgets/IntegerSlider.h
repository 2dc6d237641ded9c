#pragma once

#include <QSlider>

class QGridLayout;
class QSpinBox;

namespace Libraries::View::Widgets {

/// A slider over integer values: positions are values times the scale
/// factor (1). One change, from the slider or an attached spin box, gives one
/// `sliderValueChanged`. GUI thread only; built without a parent, the layout
/// that takes it owns it.
class IntegerSlider : public QSlider {
    Q_OBJECT
public:
    IntegerSlider(int minimum, int maximum, int singleStep, int pageStep, int value,
        Qt::Orientation orientation);

    /// A horizontal slider placed in the grid cell (row span 1).
    static IntegerSlider* addToGrid(int minimum, int maximum, int singleStep, int pageStep,
        int value, QGridLayout* grid, int row, int column, int columnSpan = 1);

    int integerValue() const;
    /// Moves the slider (and an attached spin box) without any signal.
    void setValueSilently(int value);

signals:
    void sliderValueChanged(int value);

private slots:
    void onSliderValueChanged(int value);
    void onSpinBoxValueChanged(int value);

private:
    int m_scaleFactor = 1;
    QSpinBox* m_spinBox = nullptr;
    bool m_updating = false;
};

} // namespace Libraries::View::Widgets
