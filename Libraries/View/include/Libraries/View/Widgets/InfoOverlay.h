#pragma once

#include <QMetaType>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QFrame;

namespace Libraries::View::Widgets {

class ElideLabel;

/// A one-line message laid over another widget: the overlay is transparent
/// and lets every mouse event through; only a framed label in its
/// bottom-right corner shows, and only while a message is shown. A delayed
/// show keeps messages that vanish quickly from flashing up. The slots act
/// on the message frame only. GUI thread only.
class InfoOverlay : public QWidget {
    Q_OBJECT
public:
    explicit InfoOverlay(QWidget* parent);
    ~InfoOverlay() override;

    /// Visibility does not change.
    void setText(const QString& text);
    /// 0 info, 1 warning, 2 error; other values change nothing.
    void setMessageType(int type);

public slots:
    void show();
    /// Restarts a pending wait.
    void showDelayed(std::chrono::milliseconds delay = std::chrono::milliseconds(100));
    /// Also cancels a pending show.
    void hide();

private:
    QTimer m_showTimer;
    QFrame* m_frame = nullptr;
    ElideLabel* m_label = nullptr;
};

} // namespace Libraries::View::Widgets

Q_DECLARE_METATYPE(std::chrono::milliseconds)
