#include <Libraries/View/Widgets/VerticalDragPushButton.h>

#include <QPainter>
#include <QStyleOptionButton>

namespace Libraries::View::Widgets {

VerticalDragPushButton::VerticalDragPushButton(const QString& text)
    : DragPushButton(text)
{
}

VerticalDragPushButton::~VerticalDragPushButton() = default;

QSize VerticalDragPushButton::sizeHint() const
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const int textWidth = option.fontMetrics.horizontalAdvance(option.text);
    const int textHeight = option.fontMetrics.height();
    // The style's padding, bevel and margins, measured on a large probe so
    // no minimum size of the style interferes.
    const QSize probe(1000, 1000);
    const QSize extra
        = style()->sizeFromContents(QStyle::CT_PushButton, &option, probe, this) - probe;
    return { textHeight + extra.width(), textWidth + extra.height() };
}

void VerticalDragPushButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect buttonRect = option.rect;
    const QRect contentsRect
        = style()->subElementRect(QStyle::SE_PushButtonContents, &option, this);

    QPainter painter(this);
    painter.rotate(90.0);
    // In the turned painter x runs down the button and y runs leftwards.
    option.rect = QRect(QPoint(buttonRect.top(), buttonRect.left()), buttonRect.size().transposed())
                      .translated(0, -buttonRect.width());
    style()->drawControl(QStyle::CE_PushButtonBevel, &option, &painter, this);
    option.rect
        = QRect(QPoint(contentsRect.top(), contentsRect.left()), contentsRect.size().transposed())
              .translated(0, -buttonRect.width());
    style()->drawControl(QStyle::CE_PushButtonLabel, &option, &painter, this);
}

} // namespace Libraries::View::Widgets
