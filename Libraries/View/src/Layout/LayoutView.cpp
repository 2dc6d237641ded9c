/*
 * Lays out a central widget between two collapsible side panes, each with a bar of buttons that
 * choose the view it shows. A side's state is its current entry, and null means collapsed. Button
 * clicks and restoreSettings change that entry and call updateSideBars, which brings stacks,
 * buttons and handles into line and ends by setting widths and visibility in adjustSplitterSize.
 * Dragging a handle works the other way and writes the new width into the current entry. Views
 * must be added before restoreSettings, which matches the saved names against the entries present.
 */
#include <Libraries/View/Layout/LayoutView.h>

#include <Libraries/View/Helpers/WindowHelpers.h>
#include <Libraries/View/Widgets/VerticalDragPushButton.h>

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSettings>
#include <QSplitter>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace Libraries::View::Layout {

namespace {

constexpr SideViewPosition sides[] = { SideViewPosition::Left, SideViewPosition::Right };

// These names are part of the settings keys, so changing one would lose that side's stored state.
QString sideName(SideViewPosition position)
{
    return position == SideViewPosition::Left ? QStringLiteral("Left") : QStringLiteral("Right");
}

/// The splitter index of the side's pane: the centre sits at 1.
int paneIndex(SideViewPosition position)
{
    return position == SideViewPosition::Left ? 0 : 2;
}

} // namespace

LayoutView::LayoutView(QWidget* parent, QWidget* centralWidget, const QString& settingsPrefix,
    const QString& defaultSideView)
    : QWidget(parent)
    , m_centralWidget(centralWidget)
    , m_settingsPrefix(settingsPrefix)
    , m_defaultSideView(defaultSideView)
{
    qRegisterMetaType<SideViewPosition>("Libraries::View::Layout::SideViewPosition");
    setProperty("style", QStringLiteral("LayoutView"));

    m_splitter = new QSplitter(Qt::Horizontal, this);
    // An expanded pane can't be dragged down to nothing; updateSideBars lifts this for a collapsed
    // side.
    m_splitter->setChildrenCollapsible(false);
    connect(m_splitter, &QSplitter::splitterMoved, this, &LayoutView::onSplitterMoved);
    for (SideViewPosition position : sides) {
        auto* stack = new QStackedWidget;
        stack->setProperty("style", QStringLiteral("sideView"));
        side(position).viewStack = stack;
    }
    for (SideViewPosition position : sides) {
        auto* sideBar = new QFrame;
        sideBar->setProperty("style", QStringLiteral("sideBar"));
        auto* sideBarLayout = new QVBoxLayout(sideBar);
        sideBarLayout->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
        sideBarLayout->setContentsMargins(0, 0, 0, 0);
        sideBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Minimum);
        side(position).sideBar = sideBar;
    }
    // The order fixes the indices used elsewhere: left 0, centre 1, right 2. An empty widget
    // therefore takes the place of a missing centre.
    m_splitter->addWidget(side(SideViewPosition::Left).viewStack);
    m_splitter->addWidget(centralWidget ? centralWidget : new QWidget);
    m_splitter->addWidget(side(SideViewPosition::Right).viewStack);
    // Only the centre has a stretch factor, so it takes up the space gained or lost when the view
    // is resized.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(side(SideViewPosition::Left).sideBar);
    layout->addWidget(m_splitter, 1);
    layout->addWidget(side(SideViewPosition::Right).sideBar);

    // No buttons exist yet, so this hides both side bars; adding a button shows its bar again.
    updateSideBars();
}

LayoutView::~LayoutView() = default;

LayoutView::Side& LayoutView::side(SideViewPosition position)
{
    // The enumerator's value is the array index, so the values must stay within the size of
    // m_sides.
    return m_sides[static_cast<std::size_t>(position)];
}

const LayoutView::Side& LayoutView::side(SideViewPosition position) const
{
    return m_sides[static_cast<std::size_t>(position)];
}

QWidget* LayoutView::sidePane(SideViewPosition position) const
{
    const int index = paneIndex(position);
    return index < m_splitter->count() ? m_splitter->widget(index) : nullptr;
}

void LayoutView::addMenuButton(SideViewPosition position, int spacing, const QString& toolTip)
{
    Side& target = side(position);
    // A side has at most one menu button. A second call changes nothing, not even the tool tip.
    if (target.menuButton)
        return;
    auto* button = new QPushButton;
    button->setProperty("style", QStringLiteral("menuButton"));
    button->setToolTip(toolTip);
    target.menuButton = button;
    // Added before the button, the gap separates it from the top of the bar or from the buttons
    // already there.
    if (auto* boxLayout = qobject_cast<QVBoxLayout*>(target.sideBar->layout()))
        boxLayout->addSpacing(spacing);
    target.sideBar->layout()->addWidget(button);
    target.sideBar->show();
    connect(button, &QPushButton::clicked, this, &LayoutView::onMenuButtonClicked);
}

// The name identifies the view in the settings, so it must stay the same between runs and be
// unique within its side; two views sharing a name would share one stored width. Adding a view
// doesn't expand it.
void LayoutView::addSideView(
    QWidget* view, const QString& title, const QString& name, SideViewPosition position)
{
    Side& target = side(position);
    auto* button = new Widgets::VerticalDragPushButton(title);
    button->setCheckable(true);
    button->setProperty("style", QStringLiteral("sideBarExpansionButton"));
    target.sideBar->layout()->addWidget(button);
    target.sideBar->show();
    target.entries.push_back(
        std::make_shared<SideViewEntry>(SideViewEntry { view, title, name, button }));
    // The stack becomes the view's parent and from here on owns it.
    target.viewStack->addWidget(view);
    connect(button, &QPushButton::clicked, this, &LayoutView::onExpansionButtonClicked);
}

void LayoutView::setSideViewMinimumWidth(SideViewPosition position, int width)
{
    if (QWidget* pane = sidePane(position))
        pane->setMinimumWidth(width);
}

bool LayoutView::isSideBarExpanded(SideViewPosition position) const
{
    return side(position).current != nullptr;
}

QString LayoutView::settingsKey(SideViewPosition position, const QString& suffix) const
{
    // With the prefix "Main", the left side's current view is stored under
    // Main/SideViews/Left/Current.
    return m_settingsPrefix + QStringLiteral("/SideViews/") + sideName(position)
        + QStringLiteral("/") + suffix;
}

QString LayoutView::sideViewSettingsKey(
    SideViewPosition position, const SideViewEntry& entry, const QString& suffix) const
{
    // With the same prefix, a left view named "Files" keeps its width under
    // Main/SideViews/Left/Files/ExpandedWidth.
    return settingsKey(position, entry.name + QStringLiteral("/") + suffix);
}

int LayoutView::defaultExpandedWidth()
{
    const QWidget* topLevel = Helpers::getTopLevelParent(this);
    // A quarter of the outermost window's width, but at least 200: a window of 1600 gives 400,
    // while one of 600 gives 200 instead of 150.
    return topLevel ? std::max(topLevel->width() / 4, 200) : 200;
}

void LayoutView::restoreSettings()
{
    QSettings settings;
    for (SideViewPosition position : sides) {
        Side& target = side(position);
        const QString currentKey = settingsKey(position, QStringLiteral("Current"));
        QString savedName = settings.value(currentKey).toString();
        // A stored empty name means collapsed; only a missing one takes the
        // default.
        if (savedName.isEmpty() && !settings.contains(currentKey))
            savedName = m_defaultSideView;
        // A name without a match leaves the side collapsed. The default name is tried on both
        // sides, so it expands just a side that holds a view of that name.
        target.current = nullptr;
        for (const SideViewEntryPtr& entry : target.entries)
            if (entry->name == savedName)
                target.current = entry;
        for (const SideViewEntryPtr& entry : target.entries)
            entry->expandedWidth
                = settings
                      .value(sideViewSettingsKey(position, *entry, QStringLiteral("ExpandedWidth")),
                          defaultExpandedWidth())
                      .toInt();
    }
    m_settingsRestored = true;
    updateSideBars();
}

void LayoutView::saveSettings()
{
    // Defaults computed before the first restore must not replace the
    // stored values.
    if (!m_settingsRestored)
        return;
    QSettings settings;
    for (SideViewPosition position : sides) {
        const Side& target = side(position);
        settings.setValue(settingsKey(position, QStringLiteral("Current")),
            target.current ? target.current->name : QString());
        for (const SideViewEntryPtr& entry : target.entries)
            settings.setValue(
                sideViewSettingsKey(position, *entry, QStringLiteral("ExpandedWidth")),
                entry->expandedWidth);
    }
}

void LayoutView::updateSideBars()
{
    for (SideViewPosition position : sides) {
        Side& target = side(position);
        const bool expanded = target.current != nullptr;
        // QStackedWidget::setCurrentWidget requires a widget that the stack contains, hence the
        // lookup first.
        if (expanded && target.viewStack->indexOf(target.current->view) >= 0)
            target.viewStack->setCurrentWidget(target.current->view);
        // The handle between the side and the centre: 1 left of the centre,
        // 2 right of it.
        const int handle = position == SideViewPosition::Left ? 1 : 2;
        if (m_splitter->count() > handle) {
            // A collapsed side has no width to drag, so its handle is disabled and its pane may
            // shrink to zero.
            m_splitter->handle(handle)->setEnabled(expanded);
            m_splitter->setCollapsible(paneIndex(position), !expanded);
        }
        // A click has already toggled its own button, so every button is set from the current
        // entry, which clears the one checked before. setChecked doesn't emit clicked, so this
        // can't lead back into onExpansionButtonClicked.
        for (const SideViewEntryPtr& entry : target.entries)
            entry->button->setChecked(entry == target.current);
    }
    for (SideViewPosition position : sides) {
        Side& target = side(position);
        if (target.entries.empty() && !target.menuButton)
            target.sideBar->hide();
    }
    adjustSplitterSize();
}

void LayoutView::adjustSplitterSize()
{
    const auto wantedWidth = [this](SideViewPosition position) {
        const Side& target = side(position);
        return target.current ? target.current->expandedWidth : 0;
    };
    const int leftWidth = wantedWidth(SideViewPosition::Left);
    const int rightWidth = wantedWidth(SideViewPosition::Right);
    const QList<int> sizes = m_splitter->sizes();
    if (sizes.size() >= 3) {
        // The centre gives or takes what the sides need: sizes of 0, 1000 and 0 with a left view
        // of 250 become 250, 750 and 0. The floor of 100 keeps wide sides from squeezing the
        // centre out; the splitter then fits the three sizes to its real width.
        const int centreWidth
            = std::max(sizes[0] + sizes[1] + sizes[2] - leftWidth - rightWidth, 100);
        // A collapsing side keeps the sizes: the splitter hands the hidden
        // pane's space to the others itself.
        const bool collapsing
            = (sizes[0] > 0 && leftWidth == 0) || (sizes[2] > 0 && rightWidth == 0);
        if (!collapsing)
            m_splitter->setSizes({ leftWidth, centreWidth, rightWidth });
    }
    // This runs even when the sizes were left alone, because hiding the pane is what frees the
    // space of a collapsing side.
    for (SideViewPosition position : sides) {
        const Side& target = side(position);
        if (QWidget* pane = sidePane(position))
            pane->setVisible(target.current && !target.entries.empty());
    }
}

void LayoutView::onSplitterMoved()
{
    // Both sides are recorded whichever handle moved, since dragging one far enough can push the
    // other. A collapsed side has no current entry, so its views keep the widths they will reopen
    // with.
    const QList<int> sizes = m_splitter->sizes();
    if (Side& left = side(SideViewPosition::Left); left.current && !sizes.empty())
        left.current->expandedWidth = sizes[0];
    if (Side& right = side(SideViewPosition::Right); right.current && sizes.size() >= 3)
        right.current->expandedWidth = sizes[2];
}

void LayoutView::onExpansionButtonClicked()
{
    // The button is known only through sender(), so this slot must be reached by a button's
    // signal.
    auto* button = qobject_cast<QPushButton*>(sender());
    for (SideViewPosition position : sides) {
        Side& target = side(position);
        const auto found = std::find_if(target.entries.begin(), target.entries.end(),
            [button](const SideViewEntryPtr& entry) { return entry->button == button; });
        if (found == target.entries.end())
            continue;
        // Clicking the current view's button collapses the side; clicking another button of that
        // side switches views and leaves it expanded.
        target.current = target.current == *found ? nullptr : *found;
        updateSideBars();
        // Emitted after the update, so receivers already find the new layout in place.
        emit sideBarExpanded(position, target.current != nullptr);
        return;
    }
}

void LayoutView::onMenuButtonClicked()
{
    for (SideViewPosition position : sides) {
        const Side& target = side(position);
        if (!target.menuButton || sender() != target.menuButton)
            continue;
        // The button's geometry is relative to the side bar, so the corner is mapped through the
        // bar. Receivers get a rectangle in global coordinates, as needed to place a popup menu.
        const QRect geometry = target.menuButton->geometry();
        emit menuButtonClicked(
            position, QRect(target.sideBar->mapToGlobal(geometry.topLeft()), geometry.size()));
        return;
    }
}

void LayoutView::resizeEvent(QResizeEvent*)
{
    // The queued call below finds adjustSplitterSize by its name at run time, so that method must
    // stay a slot or invokable, and renaming it means changing the string too.
    if (isVisible())
        adjustSplitterSize();
    else
        // Hidden widgets have no final sizes yet: fix them once the event
        // loop runs.
        QMetaObject::invokeMethod(this, "adjustSplitterSize", Qt::QueuedConnection);
}

} // namespace Libraries::View::Layout
