#pragma once

#include <Libraries/Scenes/Descriptor/SceneOrigin.h>
#include <Libraries/Scenes/Descriptor/SceneSyncParameters.h>

#include <Libraries/Monitoring/Descriptor/MonitorableDescriptor.h>

#include <miravel/mview/Camera.h>

#include <memory>
#include <string>

namespace Libraries::Basics::Images {
class Bitmap;
}
namespace MIRAVEL::mview {
class Scene;
}

namespace Libraries::Scenes::Descriptor {

class SceneDescriptor;
class SceneDataDescriptor;
using SceneDescriptorPtr = std::shared_ptr<SceneDescriptor>;
using SceneDataDescriptorPtr = std::shared_ptr<SceneDataDescriptor>;
using BitmapPtr = std::shared_ptr<Libraries::Basics::Images::Bitmap>;

/// The name, origin and preview picture of a scene. A copy shares the
/// preview bitmap but gets its own origin (a clone) and its own sync
/// parameters, so changing either on one leaves the other. Built on a
/// control thread, then passed on as a value; no locks.
class SceneDescriptor : public Libraries::Monitoring::Descriptor::MonitorableDescriptor {
public:
    SceneDescriptor() = default;
    SceneDescriptor(const SceneDescriptor& other);
    SceneDescriptor& operator=(const SceneDescriptor& other);
    ~SceneDescriptor() override;

    /// A plain SceneDescriptor copy, whatever the dynamic class.
    virtual SceneDescriptorPtr clone() const;
    Monitoring::Descriptor::MonitorableDescriptorPtr cloneMonitorable() const final
    {
        return clone();
    }

    const std::wstring& getDisplayName() const noexcept { return m_displayName; }
    void setDisplayName(const std::wstring& name) { m_displayName = name; }
    const SceneOriginPtr& getOrigin() const noexcept { return m_origin; }
    /// Null drops the origin. A newly created origin is handed over as a
    /// std::unique_ptr of its class, whose deleter the shared one keeps.
    void setOrigin(SceneOriginPtr origin) { m_origin = std::move(origin); }
    const BitmapPtr& getPreviewImage() const noexcept { return m_previewImage; }
    void setPreviewImage(BitmapPtr image) { m_previewImage = std::move(image); }
    const std::wstring& getPreviewImagePath() const noexcept { return m_previewImagePath; }
    void setPreviewImagePath(const std::wstring& path) { m_previewImagePath = path; }
    const std::shared_ptr<SceneSyncParameters>& getSyncParameters() const noexcept
    {
        return m_syncParameters;
    }

private:
    std::wstring m_displayName;
    SceneOriginPtr m_origin;
    BitmapPtr m_previewImage;
    std::wstring m_previewImagePath;
    std::shared_ptr<SceneSyncParameters> m_syncParameters;
};

/// A scene descriptor holding the loaded renderer scene and its camera.
/// Its clone is a plain SceneDescriptor without either. Destroying it
/// clears the scene (lights kept); a failing clear is dropped.
class SceneDataDescriptor final : public SceneDescriptor {
public:
    SceneDataDescriptor();
    ~SceneDataDescriptor() override;
    SceneDataDescriptor(const SceneDataDescriptor&) = delete;
    SceneDataDescriptor& operator=(const SceneDataDescriptor&) = delete;

    const std::shared_ptr<MIRAVEL::mview::Scene>& getScene() const noexcept { return m_scene; }
    void setScene(std::shared_ptr<MIRAVEL::mview::Scene> scene) { m_scene = std::move(scene); }
    MIRAVEL::mview::Camera& getCamera() noexcept { return m_camera; }
    const MIRAVEL::mview::Camera& getCamera() const noexcept { return m_camera; }
    void setCamera(const MIRAVEL::mview::Camera& camera) { m_camera = camera; }

private:
    std::shared_ptr<MIRAVEL::mview::Scene> m_scene;
    MIRAVEL::mview::Camera m_camera;
};

} // namespace Libraries::Scenes::Descriptor
