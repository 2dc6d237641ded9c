#pragma once

#include <QLabel>

namespace Libraries::View::Widgets {

/// A word-wrapped label at most 80 average characters wide whose size hint
/// is the height the wrapped text really needs.
class WrapLabel : public QLabel {
public:
    explicit WrapLabel(const QString& text);
    ~WrapLabel() override;

    QSize sizeHint() const override;
};

} // namespace Libraries::View::Widgets
