#pragma once

#include <Libraries/Control/Messages/MetaTypes.h>
#include <Libraries/View/Base/GridPage.h>
#include <Libraries/View/Layout/SideViewEntry.h>

#include <QRect>
#include <QString>

#include <filesystem>
#include <memory>

class QFrame;

namespace Libraries::View::Layout {
class LayoutView;
}
namespace Libraries::ViewerLibrary::View::Scene::Elements {
class SceneInfoOverlay;
}
namespace Vistrel::Viewer::ViewModel {
class ViewerViewModel;
}
namespace Vistrel::Viewer::View::Materials {
class MaterialsView;
}
namespace Vistrel::Viewer::View::Objects {
class ObjectsView;
}
namespace Vistrel::Viewer::View::Environments {
class EnvironmentsView;
}
namespace Vistrel::Viewer::View::Rendering {
class RenderingView;
}

namespace Vistrel::Viewer::View {

/// The main window's central widget: the scene page in the centre with the
/// scene's information text over it, and the materials, objects and
/// environments pages in the collapsible left side bar, whose menu button
/// asks for the main menu. It owns the viewer view-model and with it every
/// view-model and control thread; background errors are shown over it. The
/// rendering frame's property "sidebars" names the expanded sides ("left",
/// "right", both or none) for the style sheets. GUI thread only.
class ViewerMainView : public Libraries::View::Base::GridPage {
    Q_OBJECT

public:
    /// Starts the control threads and restores the side bars' layout.
    ViewerMainView();
    /// Closes first when `close` was not called: every control thread ends
    /// before a view-model, a control or the 3D view goes.
    ~ViewerMainView() override;

    /// Once, from the main window's start step: lists the materials folder,
    /// starts the scene page, loads the default scene and lists the objects
    /// and environments folders. An error of one step is thrown once every
    /// step has run.
    void initialize();
    /// The file's materials go into the scene once the scene is ready.
    void openFile(const std::filesystem::path& path);
    /// Stores the side bars' layout, stops every control thread (no error
    /// reaches the view from the start of it) and releases the 3D view's GL
    /// resources. Safe to call again. Hides QWidget::close on purpose: the
    /// main view never closes as a window.
    void close();

    ViewModel::ViewerViewModel& viewModel() const { return *m_viewModel; }
    Libraries::View::Layout::LayoutView* layoutView() const { return m_layoutView; }
    Materials::MaterialsView* materialsView() const { return m_materialsView; }
    Objects::ObjectsView* objectsView() const { return m_objectsView; }
    Environments::EnvironmentsView* environmentsView() const { return m_environmentsView; }
    QFrame* renderingFrame() const { return m_renderingFrame; }
    Rendering::RenderingView* renderingView() const { return m_renderingView; }
    Libraries::ViewerLibrary::View::Scene::Elements::SceneInfoOverlay* infoOverlay() const
    {
        return m_infoOverlay;
    }

signals:
    /// The menu button's rectangle in global screen coordinates.
    void mainMenuButtonClicked(QRect menuButtonRect);

private slots:
    void onLayoutMenuButtonClicked(
        Libraries::View::Layout::SideViewPosition position, QRect menuButtonRect);
    void onLayoutSideBarExpanded(Libraries::View::Layout::SideViewPosition position, bool expanded);
    void onErrorOccurred(Libraries::Control::Messages::ErrorMessagePtr errorMessage);
    void onInfoLabelChanged(QString text);

private:
    void buildViews();
    void buildLayout();
    void updateSideBarsProperty();

    std::unique_ptr<ViewModel::ViewerViewModel> m_viewModel;
    Libraries::View::Layout::LayoutView* m_layoutView = nullptr;
    Materials::MaterialsView* m_materialsView = nullptr;
    Objects::ObjectsView* m_objectsView = nullptr;
    Environments::EnvironmentsView* m_environmentsView = nullptr;
    QFrame* m_renderingFrame = nullptr;
    Rendering::RenderingView* m_renderingView = nullptr;
    Libraries::ViewerLibrary::View::Scene::Elements::SceneInfoOverlay* m_infoOverlay = nullptr;
    bool m_closed = false;
};

} // namespace Vistrel::Viewer::View
