/*
 * Keeps the scene's shadow maps, and the GLSL text that reads them, in step with its lights.
 * assignShadowMaps gives the shadow-casting lights their maps, keyed by light type and index.
 * assembleLightingCode then asks the techniques for lookup code that fits the maps of their type,
 * so it has to run after the maps are assigned. Maps released by handle or by type move to a
 * waiting list, which the next assignment clears. One recursive mutex guards all of this state.
 */
#include <miravel/mview/BasicDirLightShadowMapping.h>
#include <miravel/mview/BasicPointLightShadowMapping.h>
#include <miravel/mview/BasicSpotLightShadowMapping.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneLightingCode.h>
#include <miravel/mview/ShadowMap.h>

#include <algorithm>

namespace MIRAVEL::mview {

// Does nothing once any technique exists, so a later call with another mapSize keeps the size
// chosen first.
void Scene::createShadowTechniques(int mapSize)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (m_shadowTechniques[Point] || m_shadowTechniques[Spot] || m_shadowTechniques[Directional])
        return;
    // The clamp comes before the cast: -5 becomes 1 here, where a direct cast to unsigned would
    // give a huge size.
    const auto size = static_cast<std::uint64_t>(std::max(1, mapSize));
    m_shadowTechniques[Point] = std::make_shared<BasicPointLightShadowMapping>(size);
    m_shadowTechniques[Spot] = std::make_shared<BasicSpotLightShadowMapping>(size);
    m_shadowTechniques[Directional] = std::make_shared<BasicDirLightShadowMapping>(size);
}

void Scene::assignShadowMaps(const RenderSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    m_shadowMaps.clear();
    m_shadowMapsToRelease.clear();
    m_shadowsPrepared = settings.shadowsEnabled;
    if (!settings.shadowsEnabled)
        return;
    // This call locks m_mutex a second time on the same thread, which only a recursive mutex
    // allows.
    createShadowTechniques(settings.shadowMapSize);
    for (std::size_t type = 0; type < m_lights.size(); ++type) {
        const std::shared_ptr<ShadowMappingTechnique>& technique = m_shadowTechniques[type];
        if (!technique)
            continue;
        // The key holds the light's position in its list, so lights without shadows leave gaps:
        // casters at 0 and 2 give the indices 0 and 2, not 0 and 1.
        for (std::size_t index = 0; index < m_lights[type].size(); ++index)
            if (m_lights[type][index]->castsShadows)
                m_shadowMaps[{ static_cast<int>(type), index }] = technique->createTextures();
    }
}

void Scene::assembleLightingCode(const RenderSettings& settings)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    std::string code = kLightingBasicsCode;
    // Names left empty here mark types that have no shadow function, which is all of them when
    // shadows are off.
    m_shadowFunctionNames = {};
    if (settings.shadowsEnabled)
        for (std::size_t type = 0; type < m_shadowTechniques.size(); ++type) {
            if (!m_shadowTechniques[type])
                continue;
            ShadowFunctionCode function
                = m_shadowTechniques[type]->getShaderCode(shadowMapsByType(static_cast<int>(type)));
            m_shadowFunctionNames[type] = std::move(function.functionName);
            code += function.code;
        }
    code += kShadowWeightingCode;
    code += kLightingCalculationsCode;
    // Stored only when complete, so an exception from a technique leaves the previous text in
    // place.
    m_lightingCode = std::move(code);
}

// An out-of-range type gives an empty string, the same answer as a type without a shadow function.
std::string Scene::getShadowFunctionName(int type) const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (type < 0 || type >= static_cast<int>(m_shadowFunctionNames.size()))
        return {};
    return m_shadowFunctionNames[static_cast<std::size_t>(type)];
}

void Scene::releaseLightShadowMap(const LightHandle& handle)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    if (handle.index < 0)
        return;
    const auto found = m_shadowMaps.find({ handle.type, static_cast<std::uint64_t>(handle.index) });
    if (found == m_shadowMaps.end())
        return;
    m_shadowMapsToRelease.push_back(std::move(found->second));
    m_shadowMaps.erase(found);
}

void Scene::releaseShadowMapsOfType(int type)
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    for (auto entry = m_shadowMaps.begin(); entry != m_shadowMaps.end();) {
        if (entry->first.first != type) {
            ++entry;
            continue;
        }
        m_shadowMapsToRelease.push_back(std::move(entry->second));
        // erase hands back the following entry; the erased iterator itself may no longer be
        // advanced.
        entry = m_shadowMaps.erase(entry);
    }
}

std::uint64_t Scene::getNumShadowMapsToRelease() const
{
    std::lock_guard<std::recursive_mutex> lock(m_mutex);
    return m_shadowMapsToRelease.size();
}

} // namespace MIRAVEL::mview
