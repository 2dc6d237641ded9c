#pragma once

#include <QModelIndexList>
#include <QPixmap>

class QAbstractItemView;
class QRect;
class QStyleOptionViewItem;

namespace Libraries::View::Helpers {

/// The drag picture of a view's items: those of `indexes` whose visual
/// rectangles meet the viewport, painted by the view's item delegate as
/// selected, half transparent, on a transparent pixmap the size of the
/// union of their rectangles, which `rect` receives (viewport
/// coordinates). `option` is the view's item option (viewOptions()).
QPixmap renderItemsToPixmap(QAbstractItemView* view, const QModelIndexList& indexes,
    const QStyleOptionViewItem& option, QRect* rect);

} // namespace Libraries::View::Helpers
