/*
 * Lays out a vertical column of buttons on a host widget and scrolls it when the host is too low
 * to show them all. Derived bars create buttons, register them with addButton and addSeparator,
 * and then call updateButtonSizes, after which setPosition or a resize of the host runs
 * updateLayout. That either shows the whole column or hands over to updateScrolledLayout, which
 * shows a window of buttons starting at m_firstVisible between two half-height scroll boxes.
 * m_widgets and m_groupEnds run in parallel, one entry for each button. Whether a button is hidden
 * also serves as state: the scroll slots read it to see if there is more to scroll to.
 */
#include <ViewerLibrary/View/Navigation/ScrollableNavigationBar.h>

#include <ViewerLibrary/View/Resources.h>

#include <Libraries/View/Helpers/StyleSheets.h>

#include <QEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace Libraries::ViewerLibrary::View::Basics {

ScrollableNavigationBar::ScrollableNavigationBar(QWidget* host)
    : m_host(host)
{
    m_scrollUpButton = createPushButton("scrollUpButton", tr("Scroll buttons up"));
    m_scrollUpBox = createScrollBox(m_scrollUpButton);
    m_scrollDownButton = createPushButton("scrollDownButton", tr("Scroll buttons down"));
    m_scrollDownBox = createScrollBox(m_scrollDownButton);
    connect(m_scrollUpButton, &QPushButton::clicked, this,
        &ScrollableNavigationBar::onScrollUpButtonClicked);
    connect(m_scrollDownButton, &QPushButton::clicked, this,
        &ScrollableNavigationBar::onScrollDownButtonClicked);
    // The host's resize events arrive through eventFilter, so the layout follows its height
    // without the host knowing of the bar.
    m_host->installEventFilter(this);
    // The buttons' look: rules on their "style" and "button" properties,
    // with the icons beside them in the library's resources.
    registerResources();
    Libraries::View::Helpers::appendStyleSheetFile(
        m_host, QStringLiteral(":/Libraries/ViewerLibrary/Navigation/NavigationBar.qss"));
}

ScrollableNavigationBar::~ScrollableNavigationBar() = default;

// Shared by the two creators below. The dynamic properties have to be set before the button is
// first styled, since the style sheet selects on them and Qt does not re-evaluate its rules when a
// property changes.
template <class Button>
Button* ScrollableNavigationBar::createButton(const char* name, const QString& toolTip)
{
    auto* button = new Button(m_host);
    button->setProperty("style", QStringLiteral("navigationButton"));
    button->setProperty("button", QString::fromUtf8(name));
    button->setToolTip(toolTip);
    button->setCursor(Qt::ArrowCursor);
    button->setAutoFillBackground(true);
    // Clicking a button must not take the keyboard focus away from the widget that has it.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

QPushButton* ScrollableNavigationBar::createPushButton(const char* name, const QString& toolTip)
{
    return createButton<QPushButton>(name, toolTip);
}

QRadioButton* ScrollableNavigationBar::createRadioButton(const char* name, const QString& toolTip)
{
    return createButton<QRadioButton>(name, toolTip);
}

QWidget* ScrollableNavigationBar::createScrollBox(QPushButton* button)
{
    // Replaces the style that createButton has set, so that the half-height rules apply.
    button->setProperty("style", QStringLiteral("navigationButtonHalf"));
    button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Holding the button down repeats clicked, which scrolls on one step at a time.
    button->setAutoRepeat(true);
    auto* box = new QWidget(m_host);
    box->setCursor(Qt::ArrowCursor);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(button);
    // Hidden until updateLayout finds that the buttons do not fit.
    box->hide();
    return box;
}

// Registers a widget at the end of the column. Both lists grow together, because the layout uses
// one index for both.
void ScrollableNavigationBar::addButton(QWidget* widget)
{
    widget->installEventFilter(this);
    m_widgets.append(widget);
    m_groupEnds.append(false);
}

void ScrollableNavigationBar::addSeparator()
{
    // Marks the last button as the end of its group instead of adding a widget. Before the first
    // button there is nothing to mark, and a second call in a row changes nothing.
    if (!m_groupEnds.isEmpty())
        m_groupEnds.last() = true;
}

void ScrollableNavigationBar::updateButtonSizes()
{
    for (QWidget* widget : std::as_const(m_widgets))
        widget->resize(m_buttonSize);
    const QSize halfSize(m_buttonSize.width(), m_buttonSize.height() / 2);
    m_scrollUpBox->resize(halfSize);
    m_scrollDownBox->resize(halfSize);
}

void ScrollableNavigationBar::setPosition(int x, int y)
{
    m_x = x;
    m_y = y;
    updateLayout();
}

// Unites the geometry of what is not hidden, so buttons scrolled out of the window do not count.
// The result is a null rectangle when nothing is shown.
QRect ScrollableNavigationBar::getBoundingRect() const
{
    QRect bounds;
    for (const QWidget* widget : m_widgets) {
        if (!widget->isHidden())
            bounds = bounds.united(widget->geometry());
    }
    for (const QWidget* box : { m_scrollUpBox, m_scrollDownBox }) {
        if (!box->isHidden())
            bounds = bounds.united(box->geometry());
    }
    return bounds;
}

void ScrollableNavigationBar::resetCursor()
{
    m_host->setCursor(Qt::ArrowCursor);
}

// Serves two kinds of watched objects: the host, for its resizes, and the registered buttons, for
// mouse moves.
bool ScrollableNavigationBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_host) {
        if (event->type() == QEvent::Resize)
            updateLayout();
    } else if (event->type() == QEvent::MouseMove) {
        // The host's camera handling must not see moves over the buttons,
        // and its mode cursor must not show over them.
        resetCursor();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void ScrollableNavigationBar::updateLayout()
{
    const int count = static_cast<int>(m_widgets.size());
    const int groupEnds
        = static_cast<int>(std::count(m_groupEnds.begin(), m_groupEnds.end(), true));
    // Button heights plus gaps: one spacing between neighbours and two more after each group. Nine
    // buttons of height 32 with two group ends and spacing 4 need 9 * 32 + (8 + 4) * 4 = 336.
    const int needed
        = count == 0 ? 0 : count * m_buttonSize.height() + (count - 1 + 2 * groupEnds) * m_spacing;
    // The top margin m_y is kept free at the bottom as well.
    const int available = m_host->height() - 2 * m_y;
    if (needed > available) {
        m_scrollUpBox->show();
        m_scrollDownBox->show();
        updateScrolledLayout();
    } else {
        m_scrollUpBox->hide();
        m_scrollDownBox->hide();
        // Starts at the top again the next time the host becomes too low.
        m_firstVisible = 0;
        QPoint point(m_x, m_y);
        for (int index = 0; index < count; ++index) {
            QWidget* widget = m_widgets[index];
            widget->move(point);
            widget->show();
            // The factors 3 and 1 must agree with the gaps counted in needed, or the column would
            // outgrow the space tested above.
            point.ry() += widget->height() + (m_groupEnds[index] ? 3 : 1) * m_spacing;
        }
    }
    if (count > 0) {
        // isHidden reports the explicit hide() and not whether the host is on screen, so this also
        // holds before the host is shown.
        m_scrollUpButton->setEnabled(m_widgets.first()->isHidden());
        m_scrollDownButton->setEnabled(m_widgets.last()->isHidden());
    }
}

// Expects both scroll boxes to have their final size. Group gaps are dropped here, so that each
// button takes the same height and the number that fits is a plain division.
void ScrollableNavigationBar::updateScrolledLayout()
{
    const int count = static_cast<int>(m_widgets.size());
    // With host height 200, m_y 10, spacing 4, buttons of 32 and boxes of 16 this gives (200 + 4 -
    // 20 - 8 - 16 - 16) / 36 = 4. Boxes, gaps and four buttons then fill 16 + 4 + 4 * 36 + 16 =
    // 180, the available height.
    int fitting = (m_host->height() + m_spacing - 2 * m_y - 2 * m_spacing - m_scrollUpBox->height()
                      - m_scrollDownBox->height())
        / (m_spacing + m_buttonSize.height());
    // One button stays reachable however low the host is.
    if (fitting <= 0)
        fitting = 1;
    // Keeps the window inside the list, also after the host has grown. With nine buttons and four
    // fitting, the largest start is 5. The outer max covers the case of more places than buttons.
    m_firstVisible = std::max(std::min(m_firstVisible, count - fitting), 0);

    QPoint point(m_x, m_y);
    m_scrollUpBox->move(point);
    point.ry() += m_scrollUpBox->height() + m_spacing;
    for (int index = 0; index < count; ++index) {
        QWidget* widget = m_widgets[index];
        if (index < m_firstVisible || index >= m_firstVisible + fitting) {
            widget->hide();
        } else {
            widget->move(point);
            widget->show();
            point.ry() += widget->height() + m_spacing;
        }
    }
    m_scrollDownBox->move(point);
}

// Moves the window by one button. A first button that is not hidden means the top is reached, or
// that nothing is scrolled at all.
void ScrollableNavigationBar::onScrollUpButtonClicked()
{
    if (m_widgets.isEmpty() || !m_widgets.first()->isHidden())
        return;
    if (m_firstVisible > 0) {
        --m_firstVisible;
        updateLayout();
    }
}

void ScrollableNavigationBar::onScrollDownButtonClicked()
{
    if (m_widgets.isEmpty() || !m_widgets.last()->isHidden())
        return;
    // Only a coarse bound; updateScrolledLayout clamps the start to the last full window.
    if (m_firstVisible < m_widgets.size() - 1) {
        ++m_firstVisible;
        updateLayout();
    }
}

} // namespace Libraries::ViewerLibrary::View::Basics
