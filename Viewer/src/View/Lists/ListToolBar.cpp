#include <Viewer/View/Lists/ListToolBar.h>

#include "ListsResources.h"

#include <Libraries/View/Helpers/StyleSheets.h>

namespace Vistrel::Viewer::View::Lists {

ListToolBar::ListToolBar(int firstSharedColumn, ThumbnailRange range)
    : ThumbnailListToolBar(
        firstSharedColumn, range, Libraries::View::Widgets::ThumbnailSizeLabels::Shown)
{
    registerListsResources();
    // The toolbar brings its own pictures; the application's sheet still
    // styles the rest.
    Libraries::View::Helpers::appendStyleSheetFile(
        this, QStringLiteral(":/Viewer/Lists/ListToolBar.qss"));
}

ListToolBar::~ListToolBar() = default;

} // namespace Vistrel::Viewer::View::Lists
