#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <boost/filesystem/path.hpp>

#include <QMetaType>

#include <memory>
#include <optional>
#include <vector>

namespace MIRAVEL::mview {
class SceneObject;
}

namespace Libraries::ViewerLibrary::Control::Data {

using PathListPtr = std::shared_ptr<std::vector<std::shared_ptr<boost::filesystem::path>>>;

/// One request of the scene view-models to load objects (kind 4) or
/// materials (kind 5), from files or from material descriptors. It travels
/// to the controllers and back with their results; nobody changes it once
/// it is handed over.
struct SceneRequest {
    enum Kind : int { ObjectFiles = 4, Materials = 5 };

    /// Every other field cleared.
    SceneRequest(int requestKind, PathListPtr requestFiles);
    SceneRequest(int requestKind,
        Libraries::Materials::Descriptor::MaterialDescriptorListPtr requestDescriptors);

    int kind;
    /// Null when the request holds no paths.
    PathListPtr files;
    /// Null when the request holds no descriptors.
    Libraries::Materials::Descriptor::MaterialDescriptorListPtr descriptors;
    /// The list row at which the results go.
    std::optional<int> targetIndex;
    /// The object that receives the material; not owned, may be null.
    MIRAVEL::mview::SceneObject* targetObject = nullptr;
    bool assignToObject = false;
    /// Object descriptors are made without thumbnails.
    bool skipThumbnails = false;
};

using SceneRequestPtr = std::shared_ptr<SceneRequest>;

} // namespace Libraries::ViewerLibrary::Control::Data

Q_DECLARE_METATYPE(Libraries::ViewerLibrary::Control::Data::SceneRequestPtr)
