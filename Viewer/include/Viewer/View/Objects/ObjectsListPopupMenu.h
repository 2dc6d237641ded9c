#pragma once

#include <Viewer/View/Lists/ListPopupMenu.h>

namespace Vistrel::Viewer::View::Objects {

/// The objects list's menu: View, Refresh and Abort.
class ObjectsListPopupMenu final : public Lists::ItemListPopupMenu {
    Q_OBJECT

public:
    ObjectsListPopupMenu();
    ~ObjectsListPopupMenu() override;
};

} // namespace Vistrel::Viewer::View::Objects
