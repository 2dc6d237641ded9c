#pragma once

#include <QMetaObject>
#include <QObject>

class QEvent;
class QScreen;
class QWidget;

namespace Libraries::View::Helpers {

/// Tells on which screen a widget's top-level window is shown, once as soon
/// as the window has a native window (at construction when it already has
/// one, else at the widget's first Show event) and again whenever the window
/// moves to another screen.
class ScreenObserver final : public QObject {
    Q_OBJECT
public:
    /// A null widget is never observed.
    ScreenObserver(QWidget* widget, QObject* parent);
    ~ScreenObserver() override;

    /// Always false: events pass on.
    bool eventFilter(QObject* watched, QEvent* event) override;

signals:
    void screenChanged(QScreen* screen);

private:
    void connectToWindow();

    QWidget* m_widget;
    QMetaObject::Connection m_connection;
};

} // namespace Libraries::View::Helpers
