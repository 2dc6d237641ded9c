#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/GeometryFwd.h>
#include <ov/measurement/Illumination.h>
#include <ov/measurement/archive/RecordFwd.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement {

/// How a measurement was taken: from where the sample is lit (emitter), from
/// where it is seen (pickup), through which aperture, under which
/// illumination and under which name. A geometry has one spot or a grid of
/// rows x columns pixels, each with its own emitter, pickup and aperture.
///
/// Geometries are created through shared pointers (they hand out shared
/// pointers to themselves) and do not change after construction apart from
/// setName and setIllumination, which must not run while other threads use
/// the object.
class OV_MEASUREMENT_EXPORT Geometry : public std::enable_shared_from_this<Geometry> {
public:
    virtual ~Geometry();

    virtual std::wstring getName() const;
    /// The lookups by name of the device descriptions notice a rename through
    /// this function: an override calls it.
    virtual void setName(const std::wstring& name);
    /// Whether the text names this geometry: isKnownBy of the text read as a
    /// GeometryName.
    virtual bool isKnownBy(const std::wstring& text) const;
    /// Whether the name names this geometry; here: its text equals the name
    /// without regard to case (upper-cased by the global locale). Subclasses
    /// accept further forms. A lookup over many geometries reads the text once
    /// and asks each geometry with the same GeometryName.
    virtual bool isKnownBy(const GeometryName& name) const;

    virtual std::uint64_t getRows() const = 0;
    virtual std::uint64_t getColumns() const = 0;
    virtual bool hasSpatiallyConstantEmitter() const = 0;
    virtual bool hasSpatiallyConstantPickup() const = 0;
    virtual geometry::SampleSourcePtr getEmitter(std::uint64_t row, std::uint64_t column) const = 0;
    virtual geometry::SampleSourcePtr getEmitter() const = 0;
    virtual geometry::SampleSourcePtr getPickup(std::uint64_t row, std::uint64_t column) const = 0;
    virtual geometry::SampleSourcePtr getPickup() const = 0;
    virtual geometry::AperturePtr getAperture(std::uint64_t row, std::uint64_t column) const = 0;
    virtual geometry::AperturePtr getAperture() const = 0;

    virtual Illumination getIllumination() const;
    virtual void setIllumination(Illumination illumination);
    /// The standard the geometry follows; unset here.
    virtual StandardGeometry getStandard() const;

    /// Whether both describe the same measurement geometry; here: the other
    /// geometry answers to this one's name and the illuminations agree.
    virtual bool isSameGeometry(const Geometry& other) const;
    /// Equal standard illuminations, or spectra that agree to 1e-8 in the
    /// values and 0.1 nm in the wavelengths.
    virtual bool hasSameIllumination(const Geometry& other) const;

    virtual ov::not_null<std::shared_ptr<Geometry>> clone() const = 0;

protected:
    Geometry(const std::wstring& name, const Illumination& illumination);
    /// Empty name, unset standard illumination; for the archive reader.
    explicit Geometry(const ov::serialization::UnarchivingKey&);
    Geometry(const Geometry&) = default;
    Geometry& operator=(const Geometry&) = default;

private:
    friend struct ov::measurement::archive::Record<Geometry>;
    std::wstring m_name;
    Illumination m_illumination;
};

} // namespace ov::measurement
