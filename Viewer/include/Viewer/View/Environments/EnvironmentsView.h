#pragma once

#include <Viewer/View/Lists/ListPage.h>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {
class SceneRenderingEditViewModel;
}
namespace Vistrel::Viewer::ViewModel::Environments {
class EnvironmentsViewModel;
}

namespace Vistrel::Viewer::View::Environments {

class EnvironmentsListView;

/// The "Environments" side bar: the environments list alone, whose
/// listing, refresh and abort the page hands to the view-model. Neither
/// view-model is owned; both outlive the page.
class EnvironmentsView final : public Lists::ListPage {
public:
    EnvironmentsView(ViewModel::Environments::EnvironmentsViewModel* environmentsViewModel,
        Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel* scene);
    ~EnvironmentsView() override;

    EnvironmentsListView* listView() const { return m_listView; }

private:
    EnvironmentsView(EnvironmentsListView* listView,
        ViewModel::Environments::EnvironmentsViewModel* environmentsViewModel);

    EnvironmentsListView* m_listView;
};

} // namespace Vistrel::Viewer::View::Environments
