/*
 * Declares the adapter through which the scene view-model reaches the scenes control without
 * depending on it directly. The view-model calls the SceneControlRequests interface, and each
 * override passes the call to the control held here.
 */
#pragma once

#include <ViewerLibrary/ViewModel/Rendering/SceneControlRequests.h>

namespace Libraries::ViewerLibrary::Control {
// A forward declaration is enough for the pointer below and keeps the control's header out of the
// files that include this one.
class ScenesControl;
}

namespace Vistrel::Viewer::ViewModel::Rendering {

/// The scene view-model's requests handed to the scenes control's
/// operations of the same name; the configuration's default environment
/// and loader flags become the scene files' options. The control is not
/// owned.
class RenderingSceneRequests final
    : public Libraries::ViewerLibrary::ViewModel::Rendering::SceneControlRequests {
public:
    explicit RenderingSceneRequests(Libraries::ViewerLibrary::Control::ScenesControl* control);

    // The configuration comes with each call and is not stored, so consecutive requests may use
    // different settings.
    void loadScene(const boost::filesystem::path& path,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration& configuration) override;
    void newScene(const boost::filesystem::path& templatePath, const std::wstring& displayName,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration& configuration) override;
    void saveScene(const std::shared_ptr<Libraries::Scenes::Descriptor::SceneDataDescriptor>& scene,
        const boost::filesystem::path& path,
        const Libraries::ViewerLibrary::Control::Data::SceneConfiguration& configuration) override;
    void loadEnvironmentObjects(const boost::filesystem::path& path) override;
    // The image is shared and read-only through this pointer, so it stays alive for as long as a
    // holder needs it.
    void saveScreenshot(
        std::shared_ptr<const ov::ImageBase> image, const boost::filesystem::path& path) override;
    void loadMaterialData(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
        override;
    void loadObjects(
        const std::shared_ptr<Libraries::ViewerLibrary::Control::Data::SceneRequest>& request)
        override;
    void loadEnvironmentMap(const boost::filesystem::path& path) override;

private:
    // Used by each request without a null check, so it must point to a live control whenever a
    // request is made.
    Libraries::ViewerLibrary::Control::ScenesControl* m_control;
};

} // namespace Vistrel::Viewer::ViewModel::Rendering
