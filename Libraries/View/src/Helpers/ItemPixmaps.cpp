/*
 * Paints the visible items of a view into one half-transparent pixmap, keeping their arrangement
 * on screen.
 */
#include <Libraries/View/Helpers/ItemPixmaps.h>

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QPainter>
#include <QStyleOptionViewItem>

namespace Libraries::View::Helpers {

QPixmap renderItemsToPixmap(QAbstractItemView* view, const QModelIndexList& indexes,
    const QStyleOptionViewItem& option, QRect* rect)
{
    const QRect viewport = view->viewport()->rect();
    QModelIndexList drawn;
    QRect united;
    for (const QModelIndex& index : indexes) {
        const QRect visual = view->visualRect(index);
        // Skipping items out of sight keeps the pixmap from growing with a long list; an item that
        // is partly visible is still painted whole.
        if (!visual.intersects(viewport))
            continue;
        drawn.push_back(index);
        united |= visual;
    }
    // Set before the early return, so the caller gets an empty rectangle when nothing is visible.
    if (rect)
        *rect = united;
    if (drawn.isEmpty())
        return {};
    QPixmap pixmap(united.size());
    pixmap.fill(Qt::transparent);
    QStyleOptionViewItem itemOption = option;
    itemOption.state |= QStyle::State_Selected;
    QPainter painter(&pixmap);
    QFont font(itemOption.font.family(), itemOption.font.pointSize(), itemOption.font.weight(),
        itemOption.font.italic());
    painter.setFont(font);
    painter.setPen(itemOption.palette.color(QPalette::Text));
    painter.setOpacity(0.5);
    for (const QModelIndex& index : drawn) {
        // Visual rectangles are relative to the viewport, the painter to the pixmap: with the
        // united area at (10, 40), an item at (10, 60) is painted at (0, 20).
        itemOption.rect = view->visualRect(index).translated(-united.topLeft());
        view->itemDelegate(index)->paint(&painter, itemOption, index);
    }
    return pixmap;
}

} // namespace Libraries::View::Helpers
