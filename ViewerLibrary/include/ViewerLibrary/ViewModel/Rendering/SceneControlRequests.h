#pragma once

#include <boost/filesystem/path.hpp>

#include <memory>
#include <string>

namespace ov {
class ImageBase;
}
namespace Libraries::Scenes::Descriptor {
class SceneDataDescriptor;
}
namespace Libraries::ViewerLibrary::Control::Data {
struct SceneConfiguration;
struct SceneRequest;
} // namespace Libraries::ViewerLibrary::Control::Data

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

/// The scene control's requests as the scene view-models send them. Each
/// queues one controller on the scene control's thread and returns at once;
/// the results come back on the scene control's signals. The application
/// forwards each to the scene control's operation of the same name; tests
/// record them.
class SceneControlRequests {
public:
    virtual ~SceneControlRequests() = default;

    virtual void loadScene(
        const boost::filesystem::path& path, const Control::Data::SceneConfiguration& configuration)
        = 0;
    virtual void newScene(const boost::filesystem::path& templatePath,
        const std::wstring& displayName, const Control::Data::SceneConfiguration& configuration)
        = 0;
    virtual void saveScene(const std::shared_ptr<Scenes::Descriptor::SceneDataDescriptor>& scene,
        const boost::filesystem::path& path, const Control::Data::SceneConfiguration& configuration)
        = 0;
    virtual void loadEnvironmentObjects(const boost::filesystem::path& path) = 0;
    virtual void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path)
        = 0;
    /// A request of kind 5.
    virtual void loadMaterialData(const std::shared_ptr<Control::Data::SceneRequest>& request) = 0;
    /// A request of kind 4.
    virtual void loadObjects(const std::shared_ptr<Control::Data::SceneRequest>& request) = 0;
    virtual void loadEnvironmentMap(const boost::filesystem::path& path) = 0;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
