/*
 * Treats an editor made of several child widgets as one focus unit. The application's focusChanged
 * signal is turned into one FocusIn or FocusOut event for the whole widget when the focus crosses
 * its border. On FocusIn, event hands the focus on to a child that accepts it.
 */
#include <Libraries/View/Widgets/TreeViewEditorWidget.h>

#include <QApplication>
#include <QFocusEvent>
#include <QPainter>
#include <QStyleOption>

namespace Libraries::View::Widgets {

TreeViewEditorWidget::TreeViewEditorWidget()
{
    setProperty("style", QStringLiteral("treeViewEditorWidget"));
    connect(qApp, &QApplication::focusChanged, this, &TreeViewEditorWidget::onFocusChanged);
}

TreeViewEditorWidget::~TreeViewEditorWidget() = default;

bool TreeViewEditorWidget::event(QEvent* event)
{
    if (event->type() == QEvent::FocusIn) {
        // Looks at direct children only and takes the first whose policy accepts focus.
        for (QObject* child : children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget && widget->focusPolicy() != Qt::NoFocus) {
                widget->setFocus();
                break;
            }
        }
    }
    return QWidget::event(event);
}

void TreeViewEditorWidget::onFocusChanged(QWidget* oldFocusWidget, QWidget* newFocusWidget)
{
    const auto inside
        = [this](QWidget* widget) { return widget && (widget == this || isAncestorOf(widget)); };
    const bool before = inside(oldFocusWidget);
    const bool after = inside(newFocusWidget);
    // Moves between children do not count as a change. This also ends the nested signal when event
    // passes the focus from this widget to a child.
    if (before == after)
        return;
    QFocusEvent focusEvent(before ? QEvent::FocusOut : QEvent::FocusIn, Qt::NoFocusReason);
    QCoreApplication::sendEvent(this, &focusEvent);
}

void TreeViewEditorWidget::paintEvent(QPaintEvent*)
{
    // Style-sheet backgrounds apply only when the widget draws PE_Widget.
    QStyleOption option;
    option.initFrom(this);
    QPainter painter(this);
    style()->drawPrimitive(QStyle::PE_Widget, &option, &painter, this);
}

} // namespace Libraries::View::Widgets
