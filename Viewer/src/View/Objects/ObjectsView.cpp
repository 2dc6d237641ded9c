/*
 * Puts an ObjectsListView on a list page. The first constructor creates it and delegates, so that
 * the second can pass it to ListPage and also keep it in m_listView.
 */
#include <Viewer/View/Objects/ObjectsView.h>

#include <Viewer/View/Objects/ObjectsListView.h>

namespace Vistrel::Viewer::View::Objects {

ObjectsView::ObjectsView(
    ViewModel::Objects::ObjectsViewModel* objectsViewModel, Lists::SceneActions* sceneActions)
    : ObjectsView(new ObjectsListView(objectsViewModel, sceneActions))
{
}

ObjectsView::ObjectsView(ObjectsListView* listView)
    : ListPage(listView)
    , m_listView(listView)
{
}

ObjectsView::~ObjectsView() = default;

} // namespace Vistrel::Viewer::View::Objects
