#pragma once

#include <Viewer/View/Lists/ListToolBar.h>

namespace Vistrel::Viewer::View::Objects {

/// The objects list's toolbar: the list toolbar as it is.
class ObjectsListToolBar final : public Lists::ListToolBar {
    Q_OBJECT

public:
    ObjectsListToolBar();
    ~ObjectsListToolBar() override;
};

} // namespace Vistrel::Viewer::View::Objects
