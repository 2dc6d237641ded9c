#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SmartEnum.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/StandardEnumerations.h>

#include <cstdint>
#include <optional>

namespace ov::measurement {

/// The instruments of the Pollux family, by code.
struct OV_MEASUREMENT_EXPORT PolluxInstrumentTypeBase {
    enum value_type : std::int32_t {
        POLLUX4UV,
        POLLUX4UV_TEN,
        POLLUX4LUV,
        POLLUX4L,
        POLLUX4L_TEN,
        POLLUX4,
        POLLUX4_TEN,
        POLLUX2L,
        POLLUX2L_TEN,
        POLLUX2L_RTL,
        POLLUX2S,
        POLLUX2S_TEN,
        POLLUX2,
        POLLUX2_TEN,
        POLLUX1,
        POLLUX1_RTL,
        POLLUX0,
    };
    static constexpr const char* texts[] = {
        "POLLUX4UV",
        "POLLUX4UV_TEN",
        "POLLUX4LUV",
        "POLLUX4L",
        "POLLUX4L_TEN",
        "POLLUX4",
        "POLLUX4_TEN",
        "POLLUX2L",
        "POLLUX2L_TEN",
        "POLLUX2L_RTL",
        "POLLUX2S",
        "POLLUX2S_TEN",
        "POLLUX2",
        "POLLUX2_TEN",
        "POLLUX1",
        "POLLUX1_RTL",
        "POLLUX0",
    };
};
using PolluxInstrumentType = ov::SmartEnum<PolluxInstrumentTypeBase>;

/// The three measuring apertures of the Pollux family: 4, 8 and 14 mm.
struct OV_MEASUREMENT_EXPORT PolluxDefaultApertureBase {
    enum value_type : std::int32_t {
        SMALL,
        MEDIUM,
        LARGE,
    };
    static constexpr const char* texts[] = { "SMALL", "MEDIUM", "LARGE" };
};
using PolluxDefaultAperture = ov::SmartEnum<PolluxDefaultApertureBase>;

/// A Pollux d/8 sphere instrument. For each of its default apertures
/// (discs named "SMALL", "MEDIUM" and "LARGE") it measures reflectance with
/// the specular component excluded and included, and 60° gloss, under
/// "M0_Incandescent" and "M2_UVExcluded" (18 geometries); SMALL/M0
/// "d/8/spex" is the preview. The type only names the model and is not kept.
///
/// The get-or-create operations answer with a held geometry when one
/// matches, and otherwise with a new one that the description does not
/// keep. Each throws std::invalid_argument "'<key>' is not a valid aperture"
/// for an unset or unknown aperture. Not synchronised: emplaceGeometry and
/// the setters must not run while other threads use the description.
class OV_MEASUREMENT_EXPORT PolluxxDeviceDescription final : public SphereDeviceDescription {
public:
    using GlossGeometryPtr = ov::not_null<std::shared_ptr<const GlossGeometry>>;
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    PolluxxDeviceDescription(const PolluxInstrumentType& type, const std::wstring& serialNumber);
    /// Empty fields and list, sphere radius 75 mm, opening radius 20 mm, no
    /// preview; for the archive reader.
    explicit PolluxxDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~PolluxxDeviceDescription() override;

    /// "Pollux4L", "Pollux4 UV", "Pollux2L+RTL" ... ("_TEN" editions share
    /// the name of their base model), or "Unidentified Polluxx".
    static std::wstring getModelName(const PolluxInstrumentType& type);
    /// The type whose code the model text begins with, longest code first,
    /// without regard to case, after reading "+" as "_" and dropping blanks
    /// ("Pollux2L+RTL" gives "POLLUX2L_RTL").
    static std::optional<PolluxInstrumentType> guessInstrumentType(const std::wstring& modelText);
    /// 400 to 700 nm in steps of 10 nm.
    static VectorXf getWavelengths();

    SpotGeometryPtr getOrCreateSpexGeometry(
        const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const;
    SpotGeometryPtr getOrCreateSpinGeometry(
        const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const;
    GlossGeometryPtr getOrCreateGlossGeometry(
        const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const;

    /// Sphere and gloss geometries; throws std::runtime_error "invalid
    /// geometry type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    using SphereDeviceDescription::emplaceGeometry;
    GlossGeometryPtr emplaceGeometry(GlossGeometryPtr geometry);

    /// The default aperture of exactly that text ("SMALL" gives a 4 mm disc
    /// named "SMALL"), or empty for any other text ("small" included).
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::PolluxInstrumentTypeBase>;
extern template class ov::SmartEnum<ov::measurement::PolluxDefaultApertureBase>;
