/*
 * Joins the environment list view to its view model on a list page. The first constructor builds
 * the list view and delegates to the second, which places it through ListPage and connects the two
 * sides. Load status flows from the view model to the list view, while refresh and abort requests
 * flow back.
 */
#include <Viewer/View/Environments/EnvironmentsView.h>

#include <Viewer/View/Environments/EnvironmentsListView.h>
#include <Viewer/ViewModel/Environments/EnvironmentsViewModel.h>

namespace Vistrel::Viewer::View::Environments {

using ViewModel::Environments::EnvironmentsViewModel;

EnvironmentsView::EnvironmentsView(EnvironmentsViewModel* environmentsViewModel,
    Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel* scene)
    : EnvironmentsView(
        new EnvironmentsListView(environmentsViewModel->getEnvironmentList().get(), scene),
        environmentsViewModel)
{
}

// Delegation gives the new list view a name here, so that it can go both to the base class and
// into m_listView.
EnvironmentsView::EnvironmentsView(
    EnvironmentsListView* listView, EnvironmentsViewModel* environmentsViewModel)
    : ListPage(listView)
    , m_listView(listView)
{
    connect(environmentsViewModel, &EnvironmentsViewModel::loadStatusChanged, listView,
        &EnvironmentsListView::onLoadStatusChanged);
    connect(listView, &EnvironmentsListView::refreshRequested, environmentsViewModel,
        &EnvironmentsViewModel::loadEnvironments);
    connect(listView, &EnvironmentsListView::abortRequested, environmentsViewModel,
        &EnvironmentsViewModel::abort);
}

EnvironmentsView::~EnvironmentsView() = default;

} // namespace Vistrel::Viewer::View::Environments
