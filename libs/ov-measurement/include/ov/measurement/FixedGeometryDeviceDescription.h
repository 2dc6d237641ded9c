#pragma once

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/archive/RecordFwd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace ov::measurement {

namespace detail {
class GeometryNameCache;
}

/// The description of an instrument that measures with a fixed set of
/// geometries: it holds the list of those geometries, in the order they were
/// added, and answers the lookups by name from it (a geometry is known by a
/// name when its isKnownBy accepts it).
///
/// The list only shares its geometries; no element is null. Geometries are
/// never removed. Adding must not overlap with any other use; concurrent
/// reads are safe. The lookups by name remember their answers until the list
/// or a name in it changes.
class OV_MEASUREMENT_EXPORT FixedGeometryDeviceDescription : public DeviceDescription {
public:
    using GeometryList = std::vector<GeometryPtr>;

    using DeviceDescription::DeviceDescription;
    ~FixedGeometryDeviceDescription() override;

    /// The geometries known by the name, in list order; empty when none is.
    std::vector<GeometryPtr> getGeometries(const std::wstring& name) const override;
    /// The first geometry known by the name, or empty.
    std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const override;

    /// Adds the geometry unless the list holds one that counts as the same
    /// (the held geometry's isSameGeometry, from the front); returns the
    /// geometry of the list that stands for it.
    virtual GeometryPtr emplaceGeometry(GeometryPtr geometry);
    /// The aperture to assume for a measurement of this instrument that gives
    /// no aperture size; `key` is the aperture's name in the measurement,
    /// possibly empty. Empty here: the caller chooses one itself.
    virtual std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const;

    const GeometryList& getGeometries() const { return m_geometries; }
    /// Throws std::out_of_range "geometry index N is out of range".
    const GeometryPtr& getGeometry(std::uint64_t position) const;
    std::uint64_t getNumGeometries() const { return m_geometries.size(); }
    bool hasGeometry(const std::wstring& name) const;

protected:
    /// Replaces the whole list, element for element (no search for equal
    /// geometries).
    void setGeometries(GeometryList geometries);

    /// Adds through FixedGeometryDeviceDescription::emplaceGeometry and hands
    /// back the held geometry as a T. Throws std::runtime_error "invalid
    /// geometry type" when the held geometry that counts as the same is of
    /// another class.
    template <typename T>
    ov::not_null<std::shared_ptr<const T>> emplaceGeometryAs(
        ov::not_null<std::shared_ptr<const T>> geometry);

    /// The geometry as a T, or std::runtime_error "invalid geometry type".
    template <typename T>
    static ov::not_null<std::shared_ptr<const T>> requireGeometryType(const GeometryPtr& geometry);
    [[noreturn]] static void throwInvalidGeometryType();

private:
    friend struct ov::measurement::archive::Record<FixedGeometryDeviceDescription>;

    /// The answers of the lookups by name; every description has its own,
    /// which a copy does not take over.
    class NameCacheSlot {
    public:
        NameCacheSlot();
        NameCacheSlot(const NameCacheSlot&);
        NameCacheSlot& operator=(const NameCacheSlot&);
        ~NameCacheSlot();
        detail::GeometryNameCache& operator*() const { return *m_cache; }

    private:
        std::unique_ptr<detail::GeometryNameCache> m_cache;
    };

    GeometryList m_geometries;
    NameCacheSlot m_nameCache;
};

template <typename T>
ov::not_null<std::shared_ptr<const T>> FixedGeometryDeviceDescription::emplaceGeometryAs(
    ov::not_null<std::shared_ptr<const T>> geometry)
{
    return requireGeometryType<T>(
        FixedGeometryDeviceDescription::emplaceGeometry(GeometryPtr(geometry)));
}

template <typename T>
ov::not_null<std::shared_ptr<const T>> FixedGeometryDeviceDescription::requireGeometryType(
    const GeometryPtr& geometry)
{
    auto typed = std::dynamic_pointer_cast<const T>(geometry.get());
    if (!typed)
        throwInvalidGeometryType();
    return ov::not_null<std::shared_ptr<const T>>(std::move(typed));
}

} // namespace ov::measurement
