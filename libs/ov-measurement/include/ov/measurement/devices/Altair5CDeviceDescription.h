#pragma once

#include <ov/color/MatrixT.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/PlaneTypes.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ov::measurement {

/// The two editions of the Altair5C compact multi-angle instrument.
struct OV_MEASUREMENT_EXPORT Altair5CInstrumentTypeBase {
    enum value_type : std::int32_t {
        Altair5C_YV,
        Altair5C_OV,
    };
    static constexpr const char* texts[] = { "Altair5C_YV", "Altair5C_OV" };
};
using Altair5CInstrumentType = ov::SmartEnum<Altair5CInstrumentTypeBase>;

/// A compact multi-angle instrument that measures spectra at the 45° series
/// of geometries, and trichromatic values (CIE XYZ) and images at the 15°
/// series, all named like "r45as15" or "r15as-45" and lit by
/// "M0_Incandescent". Spectral and trichromatic geometries are alike (6 mm
/// bidirectional spots in one list): the description keeps the names of
/// each kind to tell them apart. Images are 400 x 320 pixels over
/// 10 x 8 mm.
///
/// The list holds the image geometries, then the trichromatic, then the
/// spectral ones; the trichromatic "r15as-45" is the preview. Not
/// synchronised: emplaceGeometry and the setters must not run while other
/// threads use the description.
class OV_MEASUREMENT_EXPORT Altair5CDeviceDescription : public MultiAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;
    using ImageGeometryPtr = ov::not_null<std::shared_ptr<const ImageGeometry>>;

    /// Throws std::runtime_error "invalid instrument type" for a type other
    /// than the two known ones.
    Altair5CDeviceDescription(Altair5CInstrumentType type, const std::wstring& serialNumber);
    /// Everything empty, unset type.
    explicit Altair5CDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair5CDeviceDescription() override;

    const Altair5CInstrumentType& getInstrumentType() const { return m_instrumentType; }

    /// The trichromatic geometry of the name, else the first geometry known
    /// by it; empty when there is none.
    std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const override;
    using FixedGeometryDeviceDescription::getGeometry;
    /// The first image geometry known by the name, or empty.
    std::shared_ptr<const ImageGeometry> getImageGeometry(const std::wstring& name) const;
    /// The first spot geometry known by the name that is also known by one
    /// of the spectral names, or empty.
    std::shared_ptr<const SpotGeometry> getSpectralGeometry(const std::wstring& name) const;
    /// The same with the trichromatic names.
    std::shared_ptr<const SpotGeometry> getTrichromaticGeometry(const std::wstring& name) const;

    /// Image and spot geometries only; throws std::runtime_error "invalid
    /// geometry type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    ImageGeometryPtr emplaceGeometry(ImageGeometryPtr geometry);
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// A new 6 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// "Alphard", "Altair-5C", or "Unidentified Altair-5C".
    static std::wstring getModelName(const Altair5CInstrumentType& type);
    /// The edition whose display name the model text is, else the first
    /// whose code the model text begins with ("-" read as "_"); both without
    /// regard to case.
    static std::optional<Altair5CInstrumentType> guessInstrumentType(const std::wstring& modelText);
    /// Bidirectional spots through a new 6 mm disc; throw std::runtime_error
    /// "unknown spectral geometry name \"...\"" or "unknown trichromatic
    /// geometry name \"...\"" for a name that is no theta-aspecular text.
    static SpotGeometryPtr createSpectralGeometryFromName(const std::wstring& name);
    static SpotGeometryPtr createTrichromaticGeometryFromName(const std::wstring& name);
    /// Throws std::runtime_error "unknown image geometry name \"...\"".
    static ImageGeometryPtr createImageGeometryFromName(const std::wstring& name,
        const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM);
    /// The identity: the trichromatic values are CIE XYZ already.
    static ov::MatrixT<float, 3, 3> getTrichromaticColorSpaceToXYZ();

private:
    Altair5CInstrumentType m_instrumentType;
    std::vector<std::wstring> m_spectralGeometryNames;
    std::vector<std::wstring> m_trichromaticGeometryNames;
};

/// The maker's own edition, "Altair-5C".
class OV_MEASUREMENT_EXPORT Altair5CGenericDeviceDescription final
    : public Altair5CDeviceDescription {
public:
    explicit Altair5CGenericDeviceDescription(const std::wstring& serialNumber);
    explicit Altair5CGenericDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair5CGenericDeviceDescription() override;
};

/// The "Alphard" edition for "QXJ": no trichromatic geometries, and so no
/// preview geometry.
class OV_MEASUREMENT_EXPORT QXJAlphardDeviceDescription final : public Altair5CDeviceDescription {
public:
    explicit QXJAlphardDeviceDescription(const std::wstring& serialNumber);
    explicit QXJAlphardDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~QXJAlphardDeviceDescription() override;
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::Altair5CInstrumentTypeBase>;
