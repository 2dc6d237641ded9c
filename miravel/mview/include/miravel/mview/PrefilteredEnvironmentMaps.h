#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace MIRAVEL::mview {

class CubeMapTexture;

/// The prefiltered maps a scene holds for its environment, one per kind
/// (CubeMapBase::PrefilterKind), with the source pyramid they share and the
/// kinds the materials asked for in the current preparation. Materials
/// request kinds while the scene pre-prepares and read the maps when they
/// are drawn. The scene calls it under its mutex.
class PrefilteredEnvironmentMaps {
public:
    PrefilteredEnvironmentMaps();
    ~PrefilteredEnvironmentMaps();
    PrefilteredEnvironmentMaps(const PrefilteredEnvironmentMaps&) = delete;
    PrefilteredEnvironmentMaps& operator=(const PrefilteredEnvironmentMaps&) = delete;

    /// Forgets the requests of the last preparation; the maps stay.
    void beginRequests();
    /// Records `kind` and computes its map (or reads it from the cache
    /// files beside `cacheBase`) unless one is held; the source pyramid is
    /// made once from `environment`. Nothing when the environment has
    /// neither pixels nor a GL texture. Passes on the filter's errors.
    void request(int kind, CubeMapTexture& environment, const std::filesystem::path& cacheBase,
        ov::ProgressListener* progress);
    /// Uploads the requested maps (with environment lighting only) and
    /// releases the GL textures of the maps nobody requested; every map
    /// stays on the host. Needs the scene's GL context.
    void prepareGL(bool environmentLighting);
    /// The map of `kind`; throws ov::ErrorOf<std::runtime_error>
    /// "Prefiltered environment map <kind> requested, but it was not
    /// prepared" when none is held.
    CubeMapTexture& get(int kind) const;
    /// Releases every map's GL texture; the maps stay on the host.
    void releaseGL();
    bool holds(int kind) const { return m_maps.count(kind) != 0; }
    const std::set<int>& getRequestedKinds() const { return m_requested; }
    /// Releases every map's GL texture and drops the maps, the requests and
    /// the pyramid; with `removeCacheFiles` also the maps' cache files.
    void release(bool removeCacheFiles, const std::filesystem::path& cacheBase);

private:
    std::map<int, std::unique_ptr<CubeMapTexture>> m_maps;
    std::set<int> m_requested;
    std::unique_ptr<std::vector<utils::Texture<float>>> m_pyramid;
};

} // namespace MIRAVEL::mview
