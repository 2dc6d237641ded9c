#pragma once

#include <Viewer/View/Lists/ListToolBar.h>

namespace Vistrel::Viewer::View::Environments {

/// The row above the environment list: the list toolbar with a thumbnail
/// width of 160 to 400, starting at 280, for the 16:9 environment tiles.
/// GUI thread only.
class EnvironmentsListToolBar final : public Lists::ListToolBar {
    Q_OBJECT

public:
    EnvironmentsListToolBar();
};

} // namespace Vistrel::Viewer::View::Environments
