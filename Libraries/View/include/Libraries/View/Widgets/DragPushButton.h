#pragma once

#include <Libraries/View/Widgets/IncompressiblePushButton.h>

#include <QTimer>

namespace Libraries::View::Widgets {

/// A push button that clicks itself when a drag stays over it for 500 ms,
/// so a page behind it opens while something is dragged towards it. A
/// checked checkable button is left alone; a drop on it does nothing.
class DragPushButton : public IncompressiblePushButton {
    Q_OBJECT
public:
    explicit DragPushButton(const QString& text);
    ~DragPushButton() override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;

private slots:
    void onTimerTimeout();

private:
    QTimer m_hoverTimer;
};

} // namespace Libraries::View::Widgets
