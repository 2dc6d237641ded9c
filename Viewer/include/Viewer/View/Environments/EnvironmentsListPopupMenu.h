#pragma once

#include <Viewer/View/Lists/ListPopupMenu.h>

namespace Vistrel::Viewer::View::Environments {

/// The environment list's menu: View, Refresh and Abort.
class EnvironmentsListPopupMenu final : public Lists::ItemListPopupMenu {
    Q_OBJECT

public:
    EnvironmentsListPopupMenu();
    ~EnvironmentsListPopupMenu() override;
};

} // namespace Vistrel::Viewer::View::Environments
