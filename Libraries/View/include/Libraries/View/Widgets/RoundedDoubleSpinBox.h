#pragma once

#include <QDoubleSpinBox>

namespace Libraries::View::Widgets {

/// The spin box a double slider attaches beside itself when asked for a
/// rounded one: style "roundedSpinBox", 20 pixels wider than a plain spin
/// box (room for the arrow buttons at its two ends), and an
/// editingFinished() after every step. GUI thread only; no parent at
/// construction, the layout that takes it owns it.
class RoundedDoubleSpinBox : public QDoubleSpinBox {
public:
    RoundedDoubleSpinBox();

    QSize sizeHint() const override;
    void stepBy(int steps) override;
};

} // namespace Libraries::View::Widgets
