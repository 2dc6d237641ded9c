#include <Libraries/View/Widgets/ElideTextField.h>

#include <QPainter>
#include <QStyleOption>

namespace Libraries::View::Widgets {

ElideTextField::ElideTextField(Qt::TextElideMode elideMode, QWidget* parent)
    : QLineEdit(parent)
    , m_elideMode(elideMode)
{
    setReadOnly(true);
}

ElideTextField::~ElideTextField() = default;

void ElideTextField::paintEvent(QPaintEvent*)
{
    // A frame option: the styles answer the contents rectangles below for
    // frame options only (an empty rectangle for any other).
    QStyleOptionFrame option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
    const QRect textRect
        = style()->subElementRect(QStyle::SE_LineEditContents, &option, this).adjusted(3, 0, -2, 0);
    const QString elided = option.fontMetrics.elidedText(text(), m_elideMode, textRect.width());
    style()->drawItemText(
        &painter, textRect, Qt::AlignLeft | Qt::AlignVCenter, option.palette, true, elided);
}

} // namespace Libraries::View::Widgets
