#pragma once

#include <Libraries/View/Widgets/ThumbnailListToolBar.h>

namespace Vistrel::Viewer::View::Lists {

using ThumbnailRange = Libraries::View::Widgets::ThumbnailRange;

/// The application's list toolbar: the thumbnail list toolbar with the
/// pictures of the thumbnail-size ends and of the up-navigation button from
/// the lists' style sheet. GUI thread only.
class ListToolBar : public Libraries::View::Widgets::ThumbnailListToolBar {
    Q_OBJECT

public:
    ~ListToolBar() override;

protected:
    /// Lays out the menu button in column 0 and the rest from
    /// `firstSharedColumn` on, after a 9-pixel gap; the columns between are
    /// the concrete toolbar's.
    explicit ListToolBar(int firstSharedColumn, ThumbnailRange range = {});
};

} // namespace Vistrel::Viewer::View::Lists
