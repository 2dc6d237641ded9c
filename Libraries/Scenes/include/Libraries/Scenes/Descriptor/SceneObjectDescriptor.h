#pragma once

#include <boost/filesystem/path.hpp>

#include <QMetaType>

#include <array>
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

/// One object of a scene as the object list shows it; copies share the
/// thumbnail and the renderer object. A plain value; no locks.
class SceneObjectDescriptor {
public:
    /// True only when both hold a renderer object and it is the same one.
    bool isSameObject(const SceneObjectDescriptor& other) const noexcept;

    std::wstring name;
    /// Empty for objects of a scene file.
    boost::filesystem::path filePath;
    /// Null when no thumbnail was made.
    std::shared_ptr<Libraries::Basics::Images::Bitmap> thumbnail;
    /// Extents of the bounding box along x, y and z in millimetres.
    std::array<double, 3> size { 0.0, 0.0, 0.0 };
    /// The name in the scene began with "#Protected#" (stored without it).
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
