#pragma once

#include <QLabel>

namespace Libraries::View::Widgets {

/// A label of one line that a layout may squeeze to 10 pixels: text that
/// does not fit is shortened with an ellipsis at the side the elide mode
/// names, drawn with the label's current alignment. Plain text only; no
/// frame, background or pixmap of its own.
class ElideLabel : public QLabel {
public:
    ElideLabel(Qt::TextElideMode elideMode, QWidget* parent);
    ~ElideLabel() override;

    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::TextElideMode m_elideMode;
};

} // namespace Libraries::View::Widgets
