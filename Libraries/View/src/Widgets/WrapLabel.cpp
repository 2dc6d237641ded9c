/*
 * Wraps its text at no more than 80 average characters per line and derives its size hint by
 * measuring the text at that maximum width.
 */
#include <Libraries/View/Widgets/WrapLabel.h>

#include <QStyleOption>

namespace Libraries::View::Widgets {

WrapLabel::WrapLabel(const QString& text)
{
    setWordWrap(true);
    QStyleOption option;
    option.initFrom(this);
    setMaximumWidth(80 * option.fontMetrics.averageCharWidth());
    setText(text);
}

WrapLabel::~WrapLabel() = default;

QSize WrapLabel::sizeHint() const
{
    QStyleOption option;
    option.initFrom(this);
    // The height of 2000 only gives the wrapping room. The resulting bounds are those of the text,
    // so a short text yields a narrow hint instead of the full maximum width.
    const QRect bounds = option.fontMetrics.boundingRect(
        QRect(0, 0, maximumWidth(), 2000), Qt::TextWordWrap, text());
    const QMargins margins = contentsMargins();
    const int width = bounds.width() + 2 * option.fontMetrics.averageCharWidth() + indent()
        + margin() + margins.left() + margins.right();
    const int height = bounds.height() + margin() + margins.top() + margins.bottom();
    return { width, height };
}

} // namespace Libraries::View::Widgets
