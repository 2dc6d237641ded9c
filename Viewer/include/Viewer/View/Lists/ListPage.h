#pragma once

#include <Libraries/View/Base/GridPage.h>

namespace Vistrel::Viewer::View::Lists {

/// A side-bar page that only frames one list: the list fills the page
/// below a 10-pixel top margin (row 1; row 0 stays empty) and grows with
/// it. GUI thread only.
class ListPage : public Libraries::View::Base::GridPage {
public:
    ~ListPage() override;

protected:
    /// The page takes `listView` as its child.
    explicit ListPage(QWidget* listView);
};

} // namespace Vistrel::Viewer::View::Lists
