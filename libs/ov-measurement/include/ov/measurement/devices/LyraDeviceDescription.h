#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/SingleAngleDeviceDescription.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>
#include <optional>

namespace ov {
struct Spectrum;
}

namespace ov::measurement {

/// The instruments of the Lyra family.
struct OV_MEASUREMENT_EXPORT LyraInstrumentTypeBase {
    enum value_type : std::int32_t {
        LY3100,
        LY3200,
    };
    static constexpr const char* texts[] = { "LY3100", "LY3200" };
};
using LyraInstrumentType = ov::SmartEnum<LyraInstrumentTypeBase>;

/// A Lyra single-angle imaging instrument. It measures 45°/0° ring-light
/// spectra and 60° gloss through 2 mm "SAV", 6 mm "MAV" and 12 mm "LAV"
/// apertures (any diameter from 2 to 12 mm is supported), and images of a
/// 14.2609 mm square field of 164 x 164 pixels under ring light and lit from
/// three single directions (azimuths 90°, 330° and 210°). The ring-light
/// image is the preview. The type only picks the model name.
///
/// The get-or-create operations answer with a held geometry when one
/// matches, and otherwise with a new one that the description does not keep.
class OV_MEASUREMENT_EXPORT LyraDeviceDescription : public SingleAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;
    using GlossGeometryPtr = ov::not_null<std::shared_ptr<const GlossGeometry>>;
    using ImageGeometryPtr = ov::not_null<std::shared_ptr<const ImageGeometry>>;

    LyraDeviceDescription(const LyraInstrumentType& type, const std::wstring& serialNumber);
    /// Empty fields and list, for the archive reader.
    explicit LyraDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~LyraDeviceDescription() override;

    /// The 45°/0° spot geometry of the aperture diameter. Throws
    /// std::invalid_argument "%f mm is outside the supported aperture range"
    /// for a diameter no held geometry has that is outside 2 to 12 mm.
    SpotGeometryPtr getOrCreateSpectralGeometry(double diameterMM) const;
    /// The 60° gloss geometry of the aperture diameter; throws as above.
    GlossGeometryPtr getOrCreateGlossGeometry(double diameterMM) const;
    /// The first image geometry held, else a new ring-light image.
    ImageGeometryPtr getOrCreateImageGeometry() const;
    /// The image lit from the direction of normal index 0, 1 or 2; throws
    /// std::invalid_argument "normal index %d is outside the supported
    /// range" for any other.
    ImageGeometryPtr getOrCreateNormalImageGeometry(std::uint64_t normalIndex) const;
    /// A ring-light image of the centred square of `sizeMM` at the
    /// instrument's resolution; throws as getOrCreateSpectralGeometry for a
    /// size outside 2 to 12 mm.
    ImageGeometryPtr createCroppedImageGeometry(double sizeMM) const;

    /// Image, gloss and spot geometries; throws std::runtime_error "invalid
    /// geometry type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    ImageGeometryPtr emplaceGeometry(ImageGeometryPtr geometry);
    GlossGeometryPtr emplaceGeometry(GlossGeometryPtr geometry);
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// The aperture of a label ("mav" gives a 6 mm disc named "mav"), or
    /// empty for a text that is no label.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// "Lyra", "Lyra LY3200", or "Unidentified Lyra" for an unset or unknown
    /// type.
    static std::wstring getModelName(const LyraInstrumentType& type);
    /// "LY3200" for a text holding it, "LY3100" for another text holding
    /// "Lyra" or "LY3100", nothing otherwise (all case-sensitive).
    static std::optional<LyraInstrumentType> guessInstrumentType(const std::wstring& modelText);
    /// Whether the description could be one of this family: a single-angle
    /// description by the maker whose geometries all are Lyra geometries.
    static bool couldBeLyraDeviceDescription(const DeviceDescription& description);
    /// The spectral response of the normal images: CIE 1931 y-bar on
    /// getWavelengths.
    static ov::Spectrum getNormalImageSystemResponse();
    /// 31 wavelengths from 400 to 700 nm.
    static VectorXf getWavelengths();
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::LyraInstrumentTypeBase>;
