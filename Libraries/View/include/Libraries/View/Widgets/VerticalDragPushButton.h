#pragma once

#include <Libraries/View/Widgets/DragPushButton.h>

namespace Libraries::View::Widgets {

/// A drag push button drawn turned by 90 degrees, its label reading from
/// top to bottom: the expansion buttons of the side bars.
class VerticalDragPushButton : public DragPushButton {
public:
    explicit VerticalDragPushButton(const QString& text);
    ~VerticalDragPushButton() override;

    /// The text's size transposed plus what the style adds around a
    /// push-button content, not transposed.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace Libraries::View::Widgets
