#pragma once

#include <Viewer/View/Lists/ListPage.h>

namespace Vistrel::Viewer::ViewModel::Objects {
class ObjectsViewModel;
}
namespace Vistrel::Viewer::View::Lists {
class SceneActions;
}

namespace Vistrel::Viewer::View::Objects {

class ObjectsListView;

/// The "Objects" side bar: the objects list alone. Neither view-model is
/// owned; both outlive the page.
class ObjectsView final : public Lists::ListPage {
public:
    ObjectsView(
        ViewModel::Objects::ObjectsViewModel* objectsViewModel, Lists::SceneActions* sceneActions);
    ~ObjectsView() override;

    ObjectsListView* listView() const { return m_listView; }

private:
    ObjectsView(ObjectsListView* listView);

    ObjectsListView* m_listView;
};

} // namespace Vistrel::Viewer::View::Objects
