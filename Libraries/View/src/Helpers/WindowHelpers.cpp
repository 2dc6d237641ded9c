/*
 * Finds the windows and screens of widgets and sizes windows against a screen's available area,
 * which leaves out task bars and docks. The lookups return null when there is nothing to find. The
 * sizing functions fall back to the primary screen instead, so they also work before a widget has
 * a native window.
 */
#include <Libraries/View/Helpers/WindowHelpers.h>

#include <QApplication>
#include <QMainWindow>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace Libraries::View::Helpers {

namespace {

QScreen* screenOf(QWidget* widget)
{
    QScreen* screen = getScreen(widget);
    return screen ? screen : QGuiApplication::primaryScreen();
}

} // namespace

QMainWindow* getMainWindow()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget))
            return window;
    return nullptr;
}

QWidget* getTopLevelParent(QWidget* widget)
{
    if (!widget)
        return nullptr;
    // Unlike QWidget::window(), this climbs past dialogs and other child windows to the outermost
    // ancestor.
    while (widget->parentWidget())
        widget = widget->parentWidget();
    return widget;
}

QWindow* getWindowHandle(QWidget* widget)
{
    if (!widget)
        return nullptr;
    QWidget* window = widget->window();
    return window ? window->windowHandle() : nullptr;
}

QScreen* getScreen(QWidget* widget)
{
    QWindow* window = getWindowHandle(widget);
    return window ? window->screen() : nullptr;
}

void alertMainWindow(bool beep)
{
    // A duration of 0 keeps the alert up until the window is activated.
    QApplication::alert(getMainWindow(), 0);
    if (beep)
        QApplication::beep();
}

void resizeToScreen(QWidget* widget, double widthFraction, double heightFraction)
{
    const QRect available = screenOf(widget)->availableGeometry();
    setCenteredGeometry(widget,
        QSize(static_cast<int>(available.width() * widthFraction),
            static_cast<int>(available.height() * heightFraction)));
}

void setCenteredGeometry(QWidget* widget, const QSize& size)
{
    const QRect available = screenOf(widget)->availableGeometry();
    const int width = std::clamp(size.width(), 0, available.width());
    const int height = std::clamp(size.height(), 0, available.height());
    QRect rectangle(available.x() + (available.width() - width) / 2,
        available.y() + (available.height() - height) / 2, width, height);
    const QRect client = widget->geometry();
    const QRect frame = widget->frameGeometry();
    // The size asked for includes the window frame, but setGeometry takes the client area. If the
    // client starts 8 right of and 30 below the frame's corner and the frame is 16 wider, the
    // rectangle moves by (8, 30) and loses 16 in width.
    if (client.isValid() && frame.isValid()) {
        rectangle.translate(client.x() - frame.x(), client.y() - frame.y());
        rectangle.setWidth(rectangle.width() - (frame.width() - client.width()));
        rectangle.setHeight(rectangle.height() - (frame.height() - client.height()));
    }
    widget->setGeometry(rectangle);
}

} // namespace Libraries::View::Helpers
