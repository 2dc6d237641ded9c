#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>
#include <optional>

namespace ov::measurement {

/// The instruments of the Altair9x multi-angle family and their OEM
/// editions.
struct OV_MEASUREMENT_EXPORT Altair9xInstrumentTypeBase {
    enum value_type : std::int32_t {
        Altair91,
        Altair91_B,
        Altair91_OEM,
        Altair92,
        Altair94,
        Tureis94,
        Markeb94,
        Altair96,
        Tureis96,
        Altair98,
        Tureis98,
    };
    static constexpr const char* texts[] = {
        "Altair91",
        "Altair91_B",
        "Altair91_OEM",
        "Altair92",
        "Altair94",
        "Tureis94",
        "Markeb94",
        "Altair96",
        "Tureis96",
        "Altair98",
        "Tureis98",
    };
};
using Altair9xInstrumentType = ov::SmartEnum<Altair9xInstrumentTypeBase>;

/// A multi-angle spectrophotometer of the Altair9x family. The instrument
/// type picks the model name and the set of bidirectional spot geometries
/// (6 mm aperture, "M0_Incandescent"), named after theta, aspecular angle
/// and azimuth ("45as25", "45as60az-125.3"); "45as45" is the preview. The
/// type is not kept. An unset or unknown type, and "Altair92", whose
/// geometries are not known, give no geometries and no preview.
class OV_MEASUREMENT_EXPORT Altair9xDeviceDescription : public MultiAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    Altair9xDeviceDescription(const Altair9xInstrumentType& type, const std::wstring& serialNumber);
    /// Empty fields and list, for the archive reader.
    explicit Altair9xDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair9xDeviceDescription() override;

    /// Spot geometries only; throws std::runtime_error "invalid geometry
    /// type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// A 6 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// "Altair91", "Altair92", "Altair94", "Altair96", "Altair98", or
    /// "Unidentified Altair9x" for an unset or unknown type.
    static std::wstring getModelName(const Altair9xInstrumentType& type);
    /// The type whose text occurs in the model text (exactly, "+" read as
    /// "_"), longest type text first.
    static std::optional<Altair9xInstrumentType> guessInstrumentType(const std::wstring& modelText);
};

/// The Altair91 model; the type defaults to "Altair91".
class OV_MEASUREMENT_EXPORT Altair91DeviceDescription final : public Altair9xDeviceDescription {
public:
    explicit Altair91DeviceDescription(const std::wstring& serialNumber);
    Altair91DeviceDescription(const Altair9xInstrumentType& type, const std::wstring& serialNumber);
    explicit Altair91DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair91DeviceDescription() override;
};

/// The Altair94 model; the type defaults to "Altair94".
class OV_MEASUREMENT_EXPORT Altair94DeviceDescription final : public Altair9xDeviceDescription {
public:
    explicit Altair94DeviceDescription(const std::wstring& serialNumber);
    Altair94DeviceDescription(const Altair9xInstrumentType& type, const std::wstring& serialNumber);
    explicit Altair94DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair94DeviceDescription() override;
};

/// The Altair96 model; the type defaults to "Altair96".
class OV_MEASUREMENT_EXPORT Altair96DeviceDescription final : public Altair9xDeviceDescription {
public:
    explicit Altair96DeviceDescription(const std::wstring& serialNumber);
    Altair96DeviceDescription(const Altair9xInstrumentType& type, const std::wstring& serialNumber);
    explicit Altair96DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair96DeviceDescription() override;
};

/// The Altair98 model; the type defaults to "Altair98".
class OV_MEASUREMENT_EXPORT Altair98DeviceDescription final : public Altair9xDeviceDescription {
public:
    explicit Altair98DeviceDescription(const std::wstring& serialNumber);
    Altair98DeviceDescription(const Altair9xInstrumentType& type, const std::wstring& serialNumber);
    explicit Altair98DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair98DeviceDescription() override;
};

/// An Altair98 measuring three geometries beyond its official 19 (22 in
/// all). Its type text "Altair98 w/ unofficial geometries" is none of the
/// family's, so the model is "Unidentified Altair9x".
class OV_MEASUREMENT_EXPORT Altair98UnofficialGeometriesDeviceDescription final
    : public Altair9xDeviceDescription {
public:
    explicit Altair98UnofficialGeometriesDeviceDescription(const std::wstring& serialNumber);
    explicit Altair98UnofficialGeometriesDeviceDescription(
        const ov::serialization::UnarchivingKey& key);
    ~Altair98UnofficialGeometriesDeviceDescription() override;
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::Altair9xInstrumentTypeBase>;
