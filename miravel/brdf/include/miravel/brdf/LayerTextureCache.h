#pragma once

#include <lumf/resource/Resource.h>

#include <boost/shared_ptr.hpp>

#include <cstddef>
#include <map>
#include <optional>
#include <shared_mutex>

namespace lumf::resource {
class LumfResourceItem;
} // namespace lumf::resource

namespace MIRAVEL::brdf {

/// The common form a renderer or decoder asks of a layer's textures; an
/// absent value leaves the resource's own.
struct TextureTargetSettings {
    std::optional<lumf::ImageOrigin> origin;
    std::optional<lumf::resource::PixelSize> pixelSize;
    std::optional<lumf::resource::PhysicalSize> sizeMM;
    lumf::resource::ColorSpecPtr colorSpec;

    TextureTargetSettings() = default;
    TextureTargetSettings(std::optional<lumf::ImageOrigin> targetOrigin,
        std::optional<lumf::resource::PixelSize> targetPixelSize,
        std::optional<lumf::resource::PhysicalSize> targetSizeMM,
        lumf::resource::ColorSpecPtr targetColorSpec);
    void reset();
};

/// Turns a coating layer's resource items into prepared resources once and
/// keeps them, so that every getter and every thread sees one object per
/// resource. Items that stand for the same resource (equal resource hash)
/// share one prepared resource.
///
/// Ownership: lives inside its coating layer; prepared resources are shared
/// with the callers and outlive the entries. Thread safety: `get` may run on
/// several threads at once; the settings operations and `clear` take no lock
/// and must not overlap a lookup. Exceptions: std::runtime_error "Layer
/// texture cache: ..." when a resource cannot be converted, and the standard
/// length and lock errors of the maps and the lock.
class LayerTextureCache {
public:
    using PreparedResource = lumf::resource::ResourcePtr;

    /// The prepared resource of `item`; empty for a null item or one
    /// without a resource.
    PreparedResource get(const lumf::resource::LumfResourceItem* item);
    void clear();

    /// @name Settings (each drops the entries that no longer fit)
    /// @{
    void setTargetSettings(const TextureTargetSettings& settings);
    TextureTargetSettings getTargetSettings() const { return m_target; }
    /// With `keep`, uniform resources stay single values.
    void keepUniformValues(bool keep);
    /// Uniform resources are expanded from now on, to `sizeMM` when it has
    /// an area.
    void setDefaultSize(const std::optional<lumf::resource::PhysicalSize>& sizeMM);
    /// @}

private:
    PreparedResource buildEntry(const lumf::resource::LumfResourceItem* item);
    PreparedResource prepareResource(const lumf::resource::LumfResourceItem& item) const;
    bool needsResampling(const lumf::resource::Resource& res) const;
    bool needsSizeChange(const lumf::resource::Resource& res) const;
    bool needsOriginChange(const lumf::resource::Resource& res) const;
    bool needsColorConversion(const lumf::resource::Resource& res) const;
    bool needsAnyChange(const lumf::resource::Resource& res) const;
    bool expandsUniform() const;
    void revalidate();
    void dropIdentityEntry(std::size_t hash);

    bool m_keepUniform = true;
    std::optional<lumf::resource::PhysicalSize> m_defaultSizeMM;
    TextureTargetSettings m_target;
    std::shared_mutex m_mutex;
    std::map<const lumf::resource::LumfResourceItem*, PreparedResource> m_itemMap;
    std::map<std::size_t, PreparedResource> m_identityMap;
};

} // namespace MIRAVEL::brdf
