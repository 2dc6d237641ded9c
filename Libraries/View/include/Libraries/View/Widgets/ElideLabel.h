#pragma once

#include <QLabel>

class QStyleOptionFrame;

namespace Libraries::View::Widgets {

/// A label of one line that a layout may squeeze to 10 pixels: text that
/// does not fit is shortened with an ellipsis at the side the elide mode
/// names, drawn with the label's current alignment. Plain text only; no
/// frame, background or pixmap of its own.
class ElideLabel : public QLabel {
public:
    ElideLabel(Qt::TextElideMode elideMode, QWidget* parent);
    ~ElideLabel() override;

    /// QLabel's size of the whole text, widened by the space the text is
    /// drawn inside of, so that a label given its size hint shows it whole.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    /// Where the text is drawn when the label covers `bounds`, together with
    /// the option the style is asked with.
    QRect textRectangle(const QRect& bounds, QStyleOptionFrame& option) const;

    Qt::TextElideMode m_elideMode;
};

} // namespace Libraries::View::Widgets
