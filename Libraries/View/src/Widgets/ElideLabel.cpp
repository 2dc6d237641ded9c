#include <Libraries/View/Widgets/ElideLabel.h>

#include <QPainter>
#include <QStyleOption>

namespace Libraries::View::Widgets {

ElideLabel::ElideLabel(Qt::TextElideMode elideMode, QWidget* parent)
    : QLabel(parent)
    , m_elideMode(elideMode)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
}

ElideLabel::~ElideLabel() = default;

QSize ElideLabel::sizeHint() const
{
    // The space around the text is the same at any width; a wide probe keeps
    // the style from clamping it.
    QStyleOptionFrame option;
    const QRect probe(0, 0, 1000, 100);
    const int around = probe.width() - textRectangle(probe, option).width();
    return QLabel::sizeHint() + QSize(around, 0);
}

QSize ElideLabel::minimumSizeHint() const
{
    return { 10, QLabel::minimumSizeHint().height() };
}

void ElideLabel::paintEvent(QPaintEvent*)
{
    QStyleOptionFrame option;
    const QRect textRect = textRectangle(rect(), option);
    const QString elided = option.fontMetrics.elidedText(text(), m_elideMode, textRect.width());
    QPainter painter(this);
    style()->drawItemText(
        &painter, textRect, static_cast<int>(alignment()), option.palette, true, elided);
}

QRect ElideLabel::textRectangle(const QRect& bounds, QStyleOptionFrame& option) const
{
    // A frame option: the styles answer the contents rectangles below for
    // frame options only (an empty rectangle for any other).
    option.initFrom(this);
    option.rect = bounds;
    return style()->subElementRect(QStyle::SE_FrameContents, &option, this).adjusted(3, 0, -2, 0);
}

} // namespace Libraries::View::Widgets
