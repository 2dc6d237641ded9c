#include <ViewerLibrary/ViewModel/Rendering/SceneRenderingBaseViewModel.h>

#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

namespace Libraries::ViewerLibrary::ViewModel::Rendering {

SceneRenderingBaseViewModel::SceneRenderingBaseViewModel(QObject* parent)
    : QObject(parent)
{
}

SceneRenderingBaseViewModel::~SceneRenderingBaseViewModel() = default;

void SceneRenderingBaseViewModel::setSceneData(std::shared_ptr<SceneData> data)
{
    m_sceneData = std::move(data);
}

std::shared_ptr<MIRAVEL::mview::Scene> SceneRenderingBaseViewModel::getSceneWithoutContext() const
{
    return m_sceneData ? m_sceneData->scene : nullptr;
}

bool SceneRenderingBaseViewModel::hasScene() const
{
    return m_sceneData && m_sceneData->scene;
}

bool SceneRenderingBaseViewModel::isSceneLocked() const
{
    const std::lock_guard lock(m_lockMutex);
    return m_sceneLocked;
}

void SceneRenderingBaseViewModel::setSceneLocked(bool locked)
{
    {
        const std::lock_guard lock(m_lockMutex);
        m_sceneLocked = locked;
    }
    Q_EMIT sceneLockStateChanged(locked);
}

void SceneRenderingBaseViewModel::setPointLightMode(bool on)
{
    m_pointLightMode = on;
    Q_EMIT pointLightModeChanged();
}

void SceneRenderingBaseViewModel::setPseudoSpectralRendering(bool on)
{
    m_pseudoSpectralRendering = on;
    Q_EMIT pseudoSpectralRenderingChanged();
}

void SceneRenderingBaseViewModel::setAntiAliasing(bool on)
{
    m_antiAliasing = on;
    Q_EMIT antiAliasingChanged();
}

void SceneRenderingBaseViewModel::setTessellationQuality(int quality)
{
    m_tessellationQuality = quality;
    Q_EMIT tessellationQualityChanged();
}

MIRAVEL::mview::ToneMappingParameters SceneRenderingBaseViewModel::getToneMappingParameters(
    const MIRAVEL::mview::Scene&, const MIRAVEL::mview::RenderSettings&, int width,
    int height) const
{
    MIRAVEL::mview::ToneMappingParameters parameters;
    parameters.scale = m_exposure;
    parameters.screenWidth = width;
    parameters.screenHeight = height;
    return parameters;
}

void SceneRenderingBaseViewModel::setExposure(float scale)
{
    m_exposure = scale;
    Q_EMIT toneMappingSettingsChanged();
}

} // namespace Libraries::ViewerLibrary::ViewModel::Rendering
