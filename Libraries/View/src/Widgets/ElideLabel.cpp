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

QSize ElideLabel::minimumSizeHint() const
{
    return { 10, QLabel::minimumSizeHint().height() };
}

void ElideLabel::paintEvent(QPaintEvent*)
{
    // A frame option: the styles answer the contents rectangles below for
    // frame options only (an empty rectangle for any other).
    QStyleOptionFrame option;
    option.initFrom(this);
    const QRect textRect
        = style()->subElementRect(QStyle::SE_FrameContents, &option, this).adjusted(3, 0, -2, 0);
    const QString elided = option.fontMetrics.elidedText(text(), m_elideMode, textRect.width());
    QPainter painter(this);
    style()->drawItemText(
        &painter, textRect, static_cast<int>(alignment()), option.palette, true, elided);
}

} // namespace Libraries::View::Widgets
