/*
 * Reports the screen a widget's window is on, first when the window is found and then after each
 * change. A widget may have no window handle until it is shown, so the constructor either connects
 * at once or filters the widget's events until a show event finds a handle.
 */
#include <Libraries/View/Helpers/ScreenObserver.h>

#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace Libraries::View::Helpers {

ScreenObserver::ScreenObserver(QWidget* widget, QObject* parent)
    : QObject(parent)
    , m_widget(widget)
{
    // Receivers on other threads and signal spies need the argument type.
    qRegisterMetaType<QScreen*>();
    if (!m_widget)
        return;
    if (getWindowHandle(m_widget))
        connectToWindow();
    else
        m_widget->installEventFilter(this);
}

ScreenObserver::~ScreenObserver() = default;

bool ScreenObserver::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show && getWindowHandle(m_widget)) {
        connectToWindow();
        m_widget->removeEventFilter(this);
    }
    return QObject::eventFilter(watched, event);
}

void ScreenObserver::connectToWindow()
{
    QWindow* window = getWindowHandle(m_widget);
    // A second connection left beside this one would report each change twice.
    if (m_connection)
        disconnect(m_connection);
    m_connection = connect(window, &QWindow::screenChanged, this, &ScreenObserver::screenChanged,
        Qt::DirectConnection);
    emit screenChanged(window->screen());
}

} // namespace Libraries::View::Helpers
