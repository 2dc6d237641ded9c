#pragma once

#include <ViewerLibrary/View/Rendering/SceneRenderingEditView.h>

#include <Viewer/Control/Environments/EnvironmentDescriptor.h>

#include <Libraries/Scenes/Descriptor/SceneObjectDescriptor.h>

#include <boost/filesystem/path.hpp>

#include <memory>

class QMimeData;

namespace Vistrel::Viewer::ViewModel::Rendering {
class RenderingViewModel;
}

namespace Vistrel::Viewer::View::Rendering {

class NavigationBar;

/// The application's 3D view: the library's edit view with the navigation
/// bar over it, and drops of one scene object from the objects list, of one
/// environment (or the point-light entry) from the environments list, and
/// of one ".obj", ".exr" or ".hdr" file from the desktop. Drops are taken
/// only while the scene exists and is unlocked, and start their loads
/// through queued calls so that the drag-and-drop loop ends first. The home
/// position also puts every object back in its initial place. The
/// view-model is not owned. GUI thread only.
class SceneRenderingView
    : public Libraries::ViewerLibrary::View::Rendering::SceneRenderingEditView {
    Q_OBJECT

public:
    SceneRenderingView(ViewModel::Rendering::RenderingViewModel* viewModel, QWidget* parent);
    ~SceneRenderingView() override;

    void restoreInitialState() override;

    /// The scene exists, is unlocked, and the mime data carries exactly one
    /// scene object, one environment or one object or environment-map file.
    bool isDroppableHere(const QMimeData* mimeData) const;

    NavigationBar* navigationBarWidget() const { return m_navigationBar.get(); }

public Q_SLOTS:
    void onPreparationCompleted(
        Libraries::ViewerLibrary::View::Rendering::PreparationType preparationType, bool success,
        std::wstring errorMessage, bool warning) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private Q_SLOTS:
    void onPointLightModeChanged();
    void onObjectDropped(Libraries::Scenes::Descriptor::SceneObjectDescriptorPtr object);
    void onEnvironmentDropped(
        Vistrel::Viewer::Control::Environments::EnvironmentDescriptorPtr environment);
    void onFileDropped(boost::filesystem::path path);

private:
    bool isSceneOpen() const;
    void loadObjectFile(const boost::filesystem::path& path);

    ViewModel::Rendering::RenderingViewModel* m_renderingViewModel;
    std::shared_ptr<NavigationBar> m_navigationBar;
};

} // namespace Vistrel::Viewer::View::Rendering
