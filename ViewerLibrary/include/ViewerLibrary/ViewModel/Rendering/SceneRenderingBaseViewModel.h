#pragma once

#include <miravel/mview/Camera.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <QObject>

#include <memory>
#include <mutex>

namespace MIRAVEL::mview {
class Scene;
struct RenderSettings;
} // namespace MIRAVEL::mview

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

/// The current scene as the 3D view reads it: the renderer scene and the
/// renderer camera stored with it (valid when its screen size is not 0).
struct SceneData {
    std::shared_ptr<MIRAVEL::mview::Scene> scene;
    MIRAVEL::mview::Camera camera;
};

/// The scene view-model as far as the scene rendering base view reads it:
/// the current scene, its lock and the rendering options, with their change
/// signals. Loading, saving, the scene lists and the tone-mapping settings
/// model come with the full view-model; until then a scene is installed
/// with `setSceneData` and the tone-mapping block is the default one with
/// the view's size. GUI thread, except for the lock.
class SceneRenderingBaseViewModel : public QObject {
    Q_OBJECT

public:
    explicit SceneRenderingBaseViewModel(QObject* parent = nullptr);
    ~SceneRenderingBaseViewModel() override;

    /// Null for "no scene".
    void setSceneData(std::shared_ptr<SceneData> data);
    std::shared_ptr<SceneData> getSceneData() const { return m_sceneData; }
    /// The renderer scene of the scene data, or null.
    std::shared_ptr<MIRAVEL::mview::Scene> getSceneWithoutContext() const;
    bool hasScene() const;

    bool isSceneLocked() const;
    /// Emits sceneLockStateChanged.
    void setSceneLocked(bool locked);

    bool getPointLightMode() const { return m_pointLightMode; }
    void setPointLightMode(bool on);
    bool getPseudoSpectralRendering() const { return m_pseudoSpectralRendering; }
    void setPseudoSpectralRendering(bool on);
    bool getAntiAliasing() const { return m_antiAliasing; }
    void setAntiAliasing(bool on);
    int getTessellationQuality() const { return m_tessellationQuality; }
    void setTessellationQuality(int quality);
    /// False: the scene configuration names no environment-objects file.
    bool hasEnvironmentObjects() const { return false; }

    /// The tone-mapping block for this scene, these settings and the view's
    /// size in pixels.
    MIRAVEL::mview::ToneMappingParameters getToneMappingParameters(
        const MIRAVEL::mview::Scene& scene, const MIRAVEL::mview::RenderSettings& settings,
        int width, int height) const;
    /// Emits toneMappingSettingsChanged.
    void setExposure(float scale);

Q_SIGNALS:
    void contextRequested();
    void toneMappingSettingsChanged();
    void sceneAboutToBeSaved();
    void pointLightModeChanged();
    void pseudoSpectralRenderingChanged();
    void cieIlluminantChanged();
    void antiAliasingChanged();
    void tessellationQualityChanged();
    void sceneLockStateChanged(bool locked);

private:
    std::shared_ptr<SceneData> m_sceneData;
    mutable std::mutex m_lockMutex;
    bool m_sceneLocked = false;
    bool m_pointLightMode = false;
    bool m_pseudoSpectralRendering = false;
    bool m_antiAliasing = true;
    int m_tessellationQuality = 1;
    float m_exposure = 1.0f;
};

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
