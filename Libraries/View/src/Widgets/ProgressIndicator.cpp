/*
 * Draws a spinning ring of bars while a timer runs and nothing while it is stopped. The timer is
 * the only running state: startAnimation and stopAnimation switch it, isAnimated reads it, and
 * paintEvent checks it before drawing. Each tick advances m_currentStep, which turns the whole
 * ring by one bar.
 */
#include <Libraries/View/Widgets/ProgressIndicator.h>

#include <QPainter>

namespace Libraries::View::Widgets {

ProgressIndicator::ProgressIndicator(QWidget* parent)
    : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setFocusPolicy(Qt::NoFocus);
    m_timer.setInterval(40);
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &ProgressIndicator::onTimerTimeout);
}

ProgressIndicator::~ProgressIndicator() = default;

void ProgressIndicator::startAnimation()
{
    m_currentStep = 0;
    m_timer.start();
    update();
}

void ProgressIndicator::stopAnimation()
{
    m_timer.stop();
    // This repaint clears the last frame, because paintEvent draws nothing once the timer is
    // stopped.
    update();
}

bool ProgressIndicator::isAnimated() const
{
    return m_timer.isActive();
}

void ProgressIndicator::setColor(const QColor& color)
{
    m_color = color;
    update();
}

QSize ProgressIndicator::sizeHint() const
{
    return { 20, 20 };
}

void ProgressIndicator::onTimerTimeout()
{
    m_currentStep = (m_currentStep + 1) % m_barCount;
    update();
}

void ProgressIndicator::paintEvent(QPaintEvent*)
{
    if (!isAnimated())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);

    // Integer divisions on purpose: the bar sizes step with the widget size.
    const int outerRadius = std::min(width(), height()) / 2;
    const int barWidth = outerRadius / 5;
    // At 20 x 20 the outer radius is 10, the bar width 2 and the length 10 - 3 - 1 = 6, so a bar
    // reaches from 9 to 3 pixels off the centre.
    const int barLength = outerRadius - outerRadius / 3 - 1;
    const qreal cornerRadius = barWidth / 2;
    for (int bar = 0; bar < m_barCount; ++bar) {
        QColor color = m_color;
        // Bar 0 is opaque and later bars fade towards 0.2, which forms the tail behind the leading
        // bar.
        color.setAlphaF(1.0 - (static_cast<double>(bar) / m_barCount) * 0.8);
        painter.setBrush(color);
        painter.save();
        painter.translate(QRectF(rect()).center());
        painter.rotate((m_currentStep - bar) * 360.0 / m_barCount);
        painter.drawRoundedRect(QRectF(-cornerRadius, 1 - outerRadius, barWidth, barLength),
            cornerRadius, cornerRadius, Qt::AbsoluteSize);
        painter.restore();
    }
}

} // namespace Libraries::View::Widgets
