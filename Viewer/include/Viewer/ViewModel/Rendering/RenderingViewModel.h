#pragma once

#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingEditViewModel.h>

#include <boost/filesystem/path.hpp>

#include <memory>

namespace Vistrel::Viewer::ViewModel::Rendering {

class RenderingSceneRequests;

/// The application's scene view-model: the scene view-model chain of the
/// viewer library with the application's configuration (settings group
/// "Rendering", ".mvs" scenes, the default scene and environment under the
/// data root), at most "Rendering/MaxNumberOfMaterialsInMemory" materials
/// (default 20) kept, environment brightness normalisation on and chromatic
/// adaptation off at every start. A file given on the command line or by a
/// second instance before the first scene has loaded waits for it. The
/// scenes control is not owned and must outlive the view-model; the
/// requests go straight to it. GUI thread.
class RenderingViewModel
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel {
    Q_OBJECT

public:
    explicit RenderingViewModel(Libraries::ViewerLibrary::Control::ScenesControl* scenesControl);
    ~RenderingViewModel() override;

    /// The application's scene configuration.
    static Libraries::ViewerLibrary::Control::Data::SceneConfiguration sceneConfiguration();

    /// Opens the default scene under the data root.
    void initialize();
    /// Loads the file's materials into the scene, or remembers the file
    /// until the first scene has loaded (a later call replaces it). An
    /// empty path is ignored.
    void openFile(const boost::filesystem::path& path);
    const boost::filesystem::path& pendingFilePath() const { return m_pendingFilePath; }
    /// Brings one listed material into the scene, worn by the next object.
    void viewMaterial(const MaterialDescriptorPtr& descriptor);

protected:
    /// Loaded objects replace the listed ones and wear the materials the
    /// listed ones wore, in list order round robin, or the default material
    /// when none wore one.
    void onObjectsLoadedUI(
        Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr loadedObjects, bool continued,
        bool completed,
        Libraries::ViewerLibrary::Control::Data::SceneRequestPtr loadRequest) override;

private:
    RenderingViewModel(Libraries::ViewerLibrary::Control::ScenesControl* scenesControl,
        std::unique_ptr<RenderingSceneRequests> requests);
    void openPendingFile();

    std::unique_ptr<RenderingSceneRequests> m_requests;
    boost::filesystem::path m_pendingFilePath;
};

} // namespace Vistrel::Viewer::ViewModel::Rendering
