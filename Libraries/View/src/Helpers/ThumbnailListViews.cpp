/*
 * Sets up a list view as a grid that fills row by row and is laid out again on resize.
 */
#include <Libraries/View/Helpers/ThumbnailListViews.h>

#include <QListView>
#include <QScrollBar>

namespace Libraries::View::Helpers {

void setUpThumbnailListView(QListView* view)
{
    view->setViewMode(QListView::ListMode);
    view->setWrapping(true);
    view->setResizeMode(QListView::Adjust);
    view->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    view->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // With per-pixel scrolling the bar counts in pixels, so one step moves 20 pixels.
    view->verticalScrollBar()->setSingleStep(20);
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setFlow(QListView::LeftToRight);
    view->setDropIndicatorShown(false);
    view->setAutoScrollMargin(100);
    view->setAttribute(Qt::WA_MacShowFocusRect, false);
}

} // namespace Libraries::View::Helpers
