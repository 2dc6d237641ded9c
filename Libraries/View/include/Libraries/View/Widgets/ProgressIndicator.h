#pragma once

#include <QColor>
#include <QTimer>
#include <QWidget>

namespace Libraries::View::Widgets {

/// A busy indicator: a ring of 12 bars that turns by one bar every 40 ms
/// while animated and draws nothing while stopped. GUI thread only.
class ProgressIndicator : public QWidget {
    Q_OBJECT
public:
    explicit ProgressIndicator(QWidget* parent);
    ~ProgressIndicator() override;

    /// Restarts from step 0.
    void startAnimation();
    /// Keeps the step; the next paint draws nothing.
    void stopAnimation();
    bool isAnimated() const;
    void setColor(const QColor& color);
    /// The index of the opaque leading bar, 0 to 11.
    int currentStep() const { return m_currentStep; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private slots:
    void onTimerTimeout();

private:
    QColor m_color;
    int m_barCount = 12;
    int m_currentStep = 0;
    QTimer m_timer;
};

} // namespace Libraries::View::Widgets
