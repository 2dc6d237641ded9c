#pragma once

#include <QMetaType>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace Libraries::Basics::Images {
class Bitmap;
}
namespace MIRAVEL::mview {
class SceneObject;
}

namespace Libraries::Scenes::Descriptor {

/// One object of a scene, or one object file of a listing, as the rest of
/// the program sees it without the renderer. Made on a control thread,
/// read on the GUI thread afterwards; no lock.
struct SceneObjectDescriptor {
    std::wstring name;
    /// Empty for objects that come from a scene file.
    std::filesystem::path filePath;
    /// Null when no thumbnail could be made.
    std::shared_ptr<Basics::Images::Bitmap> thumbnail;
    /// Extents of the bounding box along x, y and z (scene units).
    std::array<double, 3> size { 0.0, 0.0, 0.0 };
    bool isProtected = false;
    std::shared_ptr<MIRAVEL::mview::SceneObject> sceneObject;
};

using SceneObjectDescriptorPtr = std::shared_ptr<SceneObjectDescriptor>;
using SceneObjectDescriptorList = std::vector<SceneObjectDescriptorPtr>;
using SceneObjectDescriptorListPtr = std::shared_ptr<SceneObjectDescriptorList>;

/// Registers "Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr"
/// for queued calls. Safe to call again, from any thread.
void registerSceneObjectMetaTypes();

} // namespace Libraries::Scenes::Descriptor

Q_DECLARE_METATYPE(Libraries::Scenes::Descriptor::SceneObjectDescriptorListPtr)
