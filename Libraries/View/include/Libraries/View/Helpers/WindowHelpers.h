#pragma once

class QMainWindow;
class QScreen;
class QSize;
class QWidget;
class QWindow;

namespace Libraries::View::Helpers {

/// The first top-level widget that is a QMainWindow, or null.
QMainWindow* getMainWindow();
/// The outermost parent of the widget (itself without one); null for null.
QWidget* getTopLevelParent(QWidget* widget);
/// The QWindow of the widget's window, or null (also for null).
QWindow* getWindowHandle(QWidget* widget);
/// The screen of that window, or null.
QScreen* getScreen(QWidget* widget);
/// Alerts the main window (every top-level window when there is none) until
/// it is activated, then beeps if asked.
void alertMainWindow(bool beep);
/// Centres the widget at the given fractions of its screen's available size.
void resizeToScreen(QWidget* widget, double widthFraction, double heightFraction);
/// Centres the widget's frame in its screen's available area, at most as
/// large as that area.
void setCenteredGeometry(QWidget* widget, const QSize& size);

} // namespace Libraries::View::Helpers
