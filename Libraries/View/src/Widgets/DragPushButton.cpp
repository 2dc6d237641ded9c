#include <Libraries/View/Widgets/DragPushButton.h>

#include <QDragEnterEvent>
#include <QDragLeaveEvent>

namespace Libraries::View::Widgets {

DragPushButton::DragPushButton(const QString& text)
{
    setAcceptDrops(true);
    m_hoverTimer.setInterval(500);
    m_hoverTimer.setSingleShot(true);
    connect(&m_hoverTimer, &QTimer::timeout, this, &DragPushButton::onTimerTimeout);
    setText(text);
}

DragPushButton::~DragPushButton() = default;

void DragPushButton::dragEnterEvent(QDragEnterEvent* event)
{
    QWidget::dragEnterEvent(event);
    m_hoverTimer.start();
    // Accepted, so the leave event still arrives; the ignore action makes a
    // drop here a no-op.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void DragPushButton::dragLeaveEvent(QDragLeaveEvent* event)
{
    QWidget::dragLeaveEvent(event);
    m_hoverTimer.stop();
}

void DragPushButton::onTimerTimeout()
{
    if (!isCheckable() || !isChecked())
        click();
}

} // namespace Libraries::View::Widgets
