/*
 * Keeps one prefiltered cube map per kind and builds it when that kind is first asked for, with
 * one environment pyramid shared between them. A round starts with beginRequests, passes through
 * request for the kinds in use and ends in prepareGL, after which get hands the maps out. Maps
 * outlive a round, so a kind that comes back later needs no new filtering until release drops the
 * whole table.
 */
#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/PrefilteredEnvironmentMaps.h>

#include <ov/base/Error.h>

#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {

namespace {

/// The Gaussian angle (degrees) of every prefiltered map's first level.
constexpr float kPrefilteredBaseAngle = 0.125f;

} // namespace

PrefilteredEnvironmentMaps::PrefilteredEnvironmentMaps() = default;

PrefilteredEnvironmentMaps::~PrefilteredEnvironmentMaps() = default;

void PrefilteredEnvironmentMaps::beginRequests()
{
    m_requested.clear();
}

void PrefilteredEnvironmentMaps::request(int kind, CubeMapTexture& environment,
    const std::filesystem::path& cacheBase, ov::ProgressListener* progress)
{
    // With neither a texture nor a picture the kind stays unmarked, and get throws for it unless
    // an earlier round built its map.
    if (environment.getId() == 0 && environment.getLatLong().getElementCount() == 0)
        return;
    // Marked before the early return below, because prepareGL frees the GL side of a held map
    // whose kind is missing from this set.
    m_requested.insert(kind);
    if (holds(kind))
        return;
    if (!m_pyramid)
        m_pyramid = environment.createLatLongPyramid();
    auto map = std::make_unique<CubeMapTexture>(kPrefilteredBaseAngle);
    CubeMapTexture& held = *m_maps.emplace(kind, std::move(map)).first->second;
    if (m_pyramid)
        held.prefilterEnvironment(*m_pyramid, kind, cacheBase, false, progress);
}

void PrefilteredEnvironmentMaps::prepareGL(bool environmentLighting)
{
    for (auto& [kind, map] : m_maps) {
        if (m_requested.count(kind) == 0)
            map->releaseGL();
        else if (environmentLighting)
            map->upload();
    }
}

CubeMapTexture& PrefilteredEnvironmentMaps::get(int kind) const
{
    const auto found = m_maps.find(kind);
    if (found == m_maps.end())
        throw ov::ErrorOf<std::runtime_error>("Prefiltered environment map " + std::to_string(kind)
            + " requested, but it was not prepared");
    return *found->second;
}

void PrefilteredEnvironmentMaps::releaseGL()
{
    for (auto& entry : m_maps)
        entry.second->releaseGL();
}

void PrefilteredEnvironmentMaps::release(
    bool removeCacheFiles, const std::filesystem::path& cacheBase)
{
    for (auto& [kind, map] : m_maps) {
        map->releaseGL();
        if (removeCacheFiles && !cacheBase.empty())
            map->removePrefilteredCache(kind, cacheBase);
    }
    m_maps.clear();
    m_requested.clear();
    // While the pyramid is set, request reuses it, so it has to go before a different environment
    // can be filtered.
    m_pyramid.reset();
}

} // namespace MIRAVEL::mview
