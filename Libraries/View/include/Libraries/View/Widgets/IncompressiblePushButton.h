#pragma once

#include <QPushButton>

namespace Libraries::View::Widgets {

/// A push button that no layout can shrink below its size hint: asking for
/// the hint also makes it the minimum size.
class IncompressiblePushButton : public QPushButton {
public:
    IncompressiblePushButton() = default;
    explicit IncompressiblePushButton(const QString& text);

    QSize sizeHint() const override;
};

} // namespace Libraries::View::Widgets
