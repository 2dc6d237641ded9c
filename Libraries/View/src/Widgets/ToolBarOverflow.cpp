/*
 * Moves groups of controls from a one-row bar into a popup when the bar gets too narrow, and puts
 * them back when there is room. Each resize of the bar reaches fit through the event filter. It
 * restores the full bar, then moves groups out from the right until the rest fits, and finally
 * arranges the popup. m_moved holds what is needed to undo the moves, with the rightmost group
 * first. The extension button shows while groups are out and opens the popup.
 */
#include <Libraries/View/Widgets/ToolBarOverflow.h>

#include <Libraries/View/Helpers/GridUtilities.h>

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QScreen>
#include <QStyle>
#include <QToolButton>

#include <algorithm>

namespace Libraries::View::Widgets {

namespace {

constexpr int kRow = 0;

} // namespace

// The place of a widget in the bar's grid, with absolute columns so that restoreAll can return it
// to the same cell. hidden holds its own hidden flag, which does not depend on whether the bar is
// on screen.
struct ToolBarOverflow::MovedWidget {
    QWidget* widget;
    int column;
    int columnSpan;
    Qt::Alignment alignment;
    bool hidden;
};

// Minimum width and stretch belong to the grid's columns, not to the widgets, so they are saved
// separately. This also covers columns that are mere gaps.
struct ToolBarOverflow::MovedColumn {
    int column;
    int minimumWidth;
    int stretch;
};

struct ToolBarOverflow::MovedGroup {
    int firstColumn;
    std::vector<MovedWidget> widgets;
    std::vector<MovedColumn> columns;
};

ToolBarOverflow::ToolBarOverflow(QWidget* bar, QGridLayout* grid)
    : QObject(bar)
    , m_bar(bar)
    , m_grid(grid)
    , m_button(new QToolButton())
    , m_popup(new QFrame(bar, Qt::Popup))
    , m_popupGrid(new QGridLayout(m_popup))
{
    // The bar decides itself what it shows at its width: a grid that set
    // the bar's minimum size would keep it as wide as all its controls.
    m_grid->setSizeConstraint(QLayout::SetNoConstraint);
    m_button->setAutoRaise(true);
    m_button->setIcon(m_bar->style()->standardIcon(QStyle::SP_ToolBarHorizontalExtensionButton));
    m_button->setToolTip(tr("Show the controls that do not fit"));
    m_button->hide();
    // The first free column puts the button behind the controls already in the grid. moveOut takes
    // only columns before the button, so controls should be placed before this object is created.
    m_grid->addWidget(m_button, kRow, m_grid->columnCount());

    m_popup->setFrameShape(QFrame::StyledPanel);
    m_popupGrid->setHorizontalSpacing(m_grid->horizontalSpacing());
    connect(m_button, &QToolButton::clicked, this, &ToolBarOverflow::showPopup);
    m_bar->installEventFilter(this);
}

ToolBarOverflow::~ToolBarOverflow() = default;

void ToolBarOverflow::addGroup(QWidget* first)
{
    // A group reaches from this widget's column to the next group's start or to the button. Calls
    // may come in any order, since fit sorts the columns.
    m_groupStarts.push_back(first);
}

int ToolBarOverflow::minimumWidth() const
{
    int firstGroup = Helpers::getGridColumn(m_grid, m_button);
    for (QWidget* start : m_groupStarts)
        if (const int column = Helpers::getGridColumn(m_grid, start); column >= 0)
            firstGroup = std::min(firstGroup, column);
    // The start widgets of moved groups have left the grid, so their columns come from the
    // records. The result is thus the same whether or not groups are out.
    for (const MovedGroup& group : m_moved)
        firstGroup = std::min(firstGroup, group.firstColumn);

    // The grid's own sum over the columns that stay: each column as wide as
    // its minimum or its widest shown widget, spacing between those that
    // hold one, and the extension button last.
    std::vector<int> widths(std::size_t(std::max(firstGroup, 0)), 0);
    std::vector<bool> filled(widths.size(), false);
    for (int column = 0; column < firstGroup; ++column)
        widths[std::size_t(column)] = m_grid->columnMinimumWidth(column);
    for (int index = 0; index < m_grid->count(); ++index) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QLayoutItem* item = m_grid->itemAt(index);
        // Hidden widgets count as empty and add neither width nor spacing. Items that span several
        // columns are left out, as their width belongs to no single column.
        if (row != kRow || column >= firstGroup || columnSpan != 1 || item->isEmpty())
            continue;
        widths[std::size_t(column)]
            = std::max(widths[std::size_t(column)], item->minimumSize().width());
        filled[std::size_t(column)] = true;
    }
    int width = m_button->sizeHint().width();
    // With a 30 wide control, an empty gap column of 9, a spacing of 2 and a button of 16, the sum
    // is 16 + 30 + 2 + 9 = 57 before the margins.
    for (std::size_t column = 0; column < widths.size(); ++column)
        width += widths[column] + (filled[column] ? m_grid->horizontalSpacing() : 0);
    const QMargins layoutMargins = m_grid->contentsMargins();
    const QMargins barMargins = m_bar->contentsMargins();
    return width + layoutMargins.left() + layoutMargins.right() + barMargins.left()
        + barMargins.right();
}

int ToolBarOverflow::requiredWidth() const
{
    // Drops the grid's cached sizes, so that the loop in fit measures the row as it is after each
    // move.
    m_grid->invalidate();
    const QMargins margins = m_bar->contentsMargins();
    return m_grid->minimumSize().width() + margins.left() + margins.right();
}

void ToolBarOverflow::fit(int width)
{
    // Showing and moving widgets can resize the bar again; such a nested call must not touch
    // m_moved halfway through.
    if (m_fitting)
        return;
    m_fitting = true;
    m_popup->hide();
    // Starting from the full bar makes the result depend on the width alone, not on earlier fits.
    restoreAll();
    m_button->hide();

    std::vector<int> starts;
    for (QWidget* start : m_groupStarts)
        if (const int column = Helpers::getGridColumn(m_grid, start); column >= 0)
            starts.push_back(column);
    std::sort(starts.begin(), starts.end());
    int end = Helpers::getGridColumn(m_grid, m_button);
    // With groups at columns 4 and 9 and the button at 14, columns 9 to 13 go first, then 4 to 8.
    // Controls before the first group stay even if the bar is still too wide.
    while (!starts.empty() && requiredWidth() > width) {
        // Shown before the next measurement, so that the button's own width counts. The first
        // check runs without it, so a row that just fits needs no button.
        m_button->show();
        moveOut(starts.back(), end);
        end = starts.back();
        starts.pop_back();
    }
    layOutPopup();
    m_fitting = false;
}

void ToolBarOverflow::moveOut(int firstColumn, int endColumn)
{
    MovedGroup group { firstColumn, {}, {} };
    for (int column = firstColumn; column < endColumn; ++column) {
        group.columns.push_back(
            { column, m_grid->columnMinimumWidth(column), m_grid->columnStretch(column) });
        // An emptied column would otherwise still claim its minimum width and its share of the
        // stretch.
        m_grid->setColumnMinimumWidth(column, 0);
        m_grid->setColumnStretch(column, 0);
    }
    // Runs backwards because removing an item shifts the indexes of those behind it.
    for (int index = m_grid->count() - 1; index >= 0; --index) {
        int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
        m_grid->getItemPosition(index, &row, &column, &rowSpan, &columnSpan);
        QWidget* widget = m_grid->itemAt(index)->widget();
        if (!widget || row != kRow || column < firstColumn || column >= endColumn)
            continue;
        group.widgets.push_back(
            { widget, column, columnSpan, m_grid->itemAt(index)->alignment(), widget->isHidden() });
        m_grid->removeWidget(widget);
        // A new parent hides a widget; one the bar showed shows in the popup.
        widget->setParent(m_popup);
        widget->setVisible(!group.widgets.back().hidden);
    }
    m_moved.push_back(std::move(group));
}

void ToolBarOverflow::restoreAll()
{
    for (auto group = m_moved.rbegin(); group != m_moved.rend(); ++group) {
        for (const MovedColumn& column : group->columns) {
            m_grid->setColumnMinimumWidth(column.column, column.minimumWidth);
            m_grid->setColumnStretch(column.column, column.stretch);
        }
        for (const MovedWidget& moved : group->widgets) {
            m_popupGrid->removeWidget(moved.widget);
            moved.widget->setParent(m_bar);
            moved.widget->setVisible(!moved.hidden);
            m_grid->addWidget(
                moved.widget, kRow, moved.column, 1, moved.columnSpan, moved.alignment);
        }
    }
    m_moved.clear();
}

void ToolBarOverflow::layOutPopup()
{
    // Clears what the last layout left, since the maxima below could otherwise only grow.
    for (int column = 0; column < m_popupGrid->columnCount(); ++column) {
        m_popupGrid->setColumnMinimumWidth(column, 0);
        m_popupGrid->setColumnStretch(column, 0);
    }
    // One row per group, left to right as they stood in the bar, their
    // columns aligned as in a form.
    int row = 0;
    for (auto group = m_moved.rbegin(); group != m_moved.rend(); ++group, ++row) {
        for (const MovedColumn& column : group->columns) {
            // Columns count from the group's start: column 11 of a group that starts at 9 becomes
            // popup column 2.
            const int target = column.column - group->firstColumn;
            m_popupGrid->setColumnMinimumWidth(
                target, std::max(m_popupGrid->columnMinimumWidth(target), column.minimumWidth));
            m_popupGrid->setColumnStretch(
                target, std::max(m_popupGrid->columnStretch(target), column.stretch));
        }
        for (const MovedWidget& moved : group->widgets) {
            m_popupGrid->removeWidget(moved.widget);
            m_popupGrid->addWidget(moved.widget, row, moved.column - group->firstColumn, 1,
                moved.columnSpan, moved.alignment);
        }
    }
}

void ToolBarOverflow::showPopup()
{
    if (m_moved.empty())
        return;
    // The position below needs the popup's final size, so it is adjusted before the popup is moved
    // and shown.
    m_popup->adjustSize();
    // Below the button, its right edge under the button's, on the screen.
    const QPoint corner = m_button->mapToGlobal(QPoint(m_button->width(), m_button->height()));
    QPoint position(corner.x() - m_popup->width(), corner.y());
    if (const QScreen* screen = m_button->screen()) {
        const QRect available = screen->availableGeometry();
        // With the button's right edge at 100 and a popup 160 wide, x would be -60; it is raised
        // to the left edge of the available area.
        position.setX(std::max(available.left(), position.x()));
        position.setY(std::min(position.y(), available.bottom() - m_popup->height()));
    }
    m_popup->move(position);
    m_popup->show();
}

bool ToolBarOverflow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_bar && event->type() == QEvent::Resize)
        fit(m_bar->width());
    return QObject::eventFilter(watched, event);
}

} // namespace Libraries::View::Widgets
