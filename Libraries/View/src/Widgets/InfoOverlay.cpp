/*
 * Shows a message in a frame in one corner of the area it covers, while mouse events pass through
 * to the widgets below. The outer widget paints no background; show and hide act on the inner
 * frame alone. A delayed show waits on a single-shot timer, which hide cancels.
 */
#include <Libraries/View/Widgets/InfoOverlay.h>

#include <Libraries/View/Helpers/StyleSheets.h>
#include <Libraries/View/Widgets/ElideLabel.h>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QVariant>

namespace Libraries::View::Widgets {

InfoOverlay::InfoOverlay(QWidget* parent)
    : QWidget(parent)
{
    // Queued and by-name invocations of showDelayed need the type known.
    qRegisterMetaType<std::chrono::milliseconds>("std::chrono::milliseconds");
    m_showTimer.setSingleShot(true);
    connect(&m_showTimer, &QTimer::timeout, this, &InfoOverlay::show);

    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(8);
    m_frame = new QFrame;
    m_frame->setObjectName(QStringLiteral("infoOverlay"));
    m_frame->hide();
    layout->addWidget(m_frame, 1, 1);
    // The empty first row and column take all the spare space and push the frame to the bottom
    // right.
    layout->setRowStretch(0, 1);
    layout->setColumnStretch(0, 1);

    auto* frameLayout = new QHBoxLayout(m_frame);
    frameLayout->setContentsMargins(0, 0, 0, 0);
    frameLayout->setSpacing(0);
    m_label = new ElideLabel(Qt::ElideRight, nullptr);
    m_label->setObjectName(QStringLiteral("messageLabel"));
    m_label->setProperty("style", QStringLiteral("textLabel"));
    m_label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    frameLayout->addWidget(m_label);
}

InfoOverlay::~InfoOverlay() = default;

void InfoOverlay::setText(const QString& text)
{
    m_label->setText(text);
}

void InfoOverlay::setMessageType(int type)
{
    static const char* const styles[] = { "info", "warning", "error" };
    // An unknown type leaves the current style in place.
    if (type < 0 || type > 2)
        return;
    m_label->setProperty("style", QString::fromLatin1(styles[type]));
    // Style sheet rules that select on the property take effect only once the label is polished
    // again.
    Helpers::repolish(m_label);
}

void InfoOverlay::show()
{
    m_frame->show();
}

void InfoOverlay::showDelayed(std::chrono::milliseconds delay)
{
    // Starting a running timer restarts it, so a repeated call postpones the frame.
    m_showTimer.start(delay);
}

void InfoOverlay::hide()
{
    // A pending delayed show would otherwise bring the frame back after it was hidden.
    m_showTimer.stop();
    m_frame->hide();
}

} // namespace Libraries::View::Widgets
