#pragma once

#include <Viewer/View/Lists/SceneActions.h>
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
/// requests go straight to it. It is what the side-bar lists ask of the
/// scene. GUI thread.
class RenderingViewModel
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneRenderingEditViewModel,
      public View::Lists::SceneActions {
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
    void viewMaterial(const MaterialDescriptorPtr& descriptor) override;
    using SceneRenderingEditViewModel::loadObjectFiles;
    /// The edit view-model's object load with the files as shared paths;
    /// ignored without a scene or while it is locked.
    void loadObjectFiles(
        const std::vector<std::filesystem::path>& files, int row, bool skipThumbnails) override;
    /// The materials of the selected rows (getMaterialsOfObjects); empty
    /// while no row is selected.
    MaterialDescriptorListPtr getMaterialsOfSelectedObjects() override;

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
