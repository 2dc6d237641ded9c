#pragma once

#include <QLineEdit>

namespace Libraries::View::Widgets {

/// A read-only line of text that never scrolls: text that does not fit is
/// shortened with an ellipsis at the side the elide mode names. It paints
/// only the style sheet's background for its "style" and the text, 3 pixels
/// inside the contents rectangle (no frame, cursor or selection).
class ElideTextField : public QLineEdit {
public:
    ElideTextField(Qt::TextElideMode elideMode, QWidget* parent);
    ~ElideTextField() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elideMode;
};

} // namespace Libraries::View::Widgets
