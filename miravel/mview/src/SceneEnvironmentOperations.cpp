/*
 * Installs an environment picture in the scene and derives light sources, spherical-harmonics
 * channels and prefiltered maps from it. Setting a picture first discards what came from the
 * previous one. The derived data are then produced by separate calls, which read the picture back
 * from m_sceneEnvironment, so the picture has to be set before them.
 */
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/EnvironmentLights.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/PrefilteredEnvironmentMaps.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneColorData.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/SphericalHarmonics.h>

#include <miravel/utils/Texture.h>

#include <ov/base/PathText.h>
#include <ov/base/ProgressListener.h>

#include <algorithm>

namespace MIRAVEL::mview {

void Scene::setEnvironmentMap(const TextureMetaData& environment, const std::filesystem::path& path)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    // The GL texture is released while its object still exists; the name kept in
    // m_environmentCubeMap is zeroed with it, which makes drawBackground skip the picture until a
    // new cube map is made.
    if (m_environmentTexture)
        m_environmentTexture->releaseGL();
    m_environmentTexture.reset();
    m_environmentCubeMap = 0;
    m_shChannels.clear();
    m_shLevels = -1;
    m_prefilteredMaps->release(false, {});
    removeEnvironmentLights();
    m_needsPreparation = true;
    try {
        m_sceneEnvironment->setEnvironmentMap(environment, path);
    } catch (...) {
        // An invalid colour space is reported after the spectra have been replaced, so the light
        // table takes the spectra now stored before the error travels on.
        m_pseudoSpectralLightTables[1] = m_sceneEnvironment->getResampledSpectra();
        throw;
    }
    useLightColorData(1, m_sceneEnvironment->getColorData());
}

void Scene::setEnvironmentMap(
    std::shared_ptr<const EnvironmentPicture> picture, const std::wstring& path)
{
    // A null picture leaves this record empty, which removes the current environment picture.
    TextureMetaData environment;
    if (picture)
        environment.floatImage = picture->image;
    setEnvironmentMap(environment, ov::to_path(path));
}

void Scene::computeLightsFromEnvironment(
    std::uint64_t lightCount, std::uint64_t shadowCount, ov::ProgressListener* progress)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    const utils::Texture<float>& picture = m_sceneEnvironment->getMap().getLatLong();
    if (picture.getElementCount() == 0)
        lightCount = 0;
    // No more lights can cast shadows than exist: 16 lights with a shadow count of 20 give 16.
    const std::uint64_t casting = std::min(lightCount, shadowCount);
    // Equal counts mean the present lights can stay, because setEnvironmentMap removes them
    // whenever the picture changes. Otherwise they are all replaced, and a light count of 0 just
    // removes them.
    if (lightCount != m_environmentLights.size() || casting != m_environmentShadowLightCount) {
        removeEnvironmentLights();
        if (lightCount != 0) {
            const auto lights = lightsFromEnvironment(picture, m_lightCacheFolder,
                m_sceneEnvironment->getCacheName(), lightCount, shadowCount, progress);
            setEnvironmentLights(
                std::vector<std::shared_ptr<const Light>>(lights.begin(), lights.end()), casting);
        }
    }
    if (progress)
        progress->setProgress(1.0);
}

void Scene::projectEnvironmentSH(int levels)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    constexpr std::uint64_t kWidth = 512;
    constexpr std::uint64_t kHeight = 256;
    const SphericalHarmonics<float> harmonics(levels, 0);
    const utils::Texture<float>& picture = m_sceneEnvironment->getMap().getLatLong();
    utils::Texture<float> shrunk;
    // Exceeding one limit is enough: 1024 x 256 is shrunk, 512 x 256 is used as it is.
    const bool large = picture.getWidth() > kWidth || picture.getHeight() > kHeight;
    if (large)
        picture.downsampleBox(kWidth, kHeight, shrunk);
    const utils::Texture<float>& source = large ? shrunk : picture;
    // Without a picture the projection of one channel raises its error.
    m_shChannels.assign(std::max<std::uint64_t>(source.getChannels(), 1), {});
    for (std::size_t c = 0; c < m_shChannels.size(); ++c)
        harmonics.projectLatLong(m_shChannels[c], source, int(c));
}

// The cache name includes a hash of the pixel values, so a changed picture with the same file name
// leads to a different cache path.
void Scene::requestPrefilteredEnvironmentMap(int kind, ov::ProgressListener* progress)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_prefilteredMaps->request(kind, m_sceneEnvironment->getMap(),
        m_lightCacheFolder / m_sceneEnvironment->getCacheName(), progress);
}

// The lock ends with the return and does not cover the caller's use of the reference.
CubeMapTexture& Scene::getPrefilteredEnvironmentMap(int kind) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_prefilteredMaps->get(kind);
}

} // namespace MIRAVEL::mview
