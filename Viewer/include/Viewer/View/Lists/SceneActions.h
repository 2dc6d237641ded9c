#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <filesystem>
#include <vector>

namespace Vistrel::Viewer::View::Lists {

/// What the side-bar lists ask of the scene shown beside them: the
/// rendering view-model's part that they use, so the lists and pages do not
/// depend on the whole scene view-model. GUI thread only.
class SceneActions {
public:
    virtual ~SceneActions() = default;

    /// Brings a listed material into the scene.
    virtual void viewMaterial(
        const Libraries::Materials::Descriptor::MaterialDescriptorPtr& material)
        = 0;
    /// Loads object files into the scene's object list at `row`.
    virtual void loadObjectFiles(
        const std::vector<std::filesystem::path>& files, int row, bool skipThumbnails)
        = 0;
    /// The materials of the objects selected in the scene, one per object;
    /// empty while no object is selected.
    virtual Libraries::Materials::Descriptor::MaterialDescriptorListPtr
    getMaterialsOfSelectedObjects()
        = 0;
};

} // namespace Vistrel::Viewer::View::Lists
