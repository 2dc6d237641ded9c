#pragma once

#include <ov/color/EigenFwd.h>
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

/// The instruments of the Rigel imaging family and its editions for other
/// firms, by code. The codes are also the archive's names of the types.
struct OV_MEASUREMENT_EXPORT RigelxInstrumentTypeBase {
    enum value_type : std::int32_t {
        ANK11_MH,
        ANK6_TK,
        ANK6_HT,
        ANK6_JN,
        ANK6_PU,
        ANK6_SK,
        ANK6_FN,
        ANK6_EB,
        ANK6_WX,
        ANK11_QC,
        ANK6_QC,
    };
    static constexpr const char* texts[] = {
        "ANK11_MH",
        "ANK6_TK",
        "ANK6_HT",
        "ANK6_JN",
        "ANK6_PU",
        "ANK6_SK",
        "ANK6_FN",
        "ANK6_EB",
        "ANK6_WX",
        "ANK11_QC",
        "ANK6_QC",
    };
};
using RigelxInstrumentType = ov::SmartEnum<RigelxInstrumentTypeBase>;

/// A multi-angle imaging instrument of the Rigel family. It measures
/// spectra through a 6 mm disc at bidirectional geometries ("r15as-45"), and
/// images, 480 x 360 pixels over 12 x 9 mm unless a model says otherwise, at
/// bidirectional geometries and, on some models, under diffuse light
/// ("r15d": seen 15° from the normal). Every geometry is lit by
/// "M0_Incandescent". The list holds the image geometries, then the spectral
/// ones; the preview is "r15d" when there is one, else "r15as-45".
///
/// The models below only fix the constructor's arguments. Not synchronised:
/// emplaceGeometry and the setters must not run while other threads use the
/// description.
class OV_MEASUREMENT_EXPORT RigelxDeviceDescription : public MultiAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;
    using ImageGeometryPtr = ov::not_null<std::shared_ptr<const ImageGeometry>>;

    /// Geometry names in Latin-1, in the order the list takes them.
    struct SpectralGeometryList {
        std::vector<std::string> names;
    };
    struct ImageGeometryList {
        std::vector<std::string> names;
    };

    /// Throws what createImageGeometryFromName and
    /// createSpectralGeometryFromName throw for a name they cannot read.
    RigelxDeviceDescription(RigelxInstrumentType type, const std::wstring& serialNumber,
        const SpectralGeometryList& spectralGeometries, const ImageGeometryList& imageGeometries);
    /// Empty fields and list, unset type; for the archive reader.
    explicit RigelxDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~RigelxDeviceDescription() override;

    const RigelxInstrumentType& getInstrumentType() const { return m_instrumentType; }
    /// Gives the type read from an archive to a description made by the
    /// archive constructor.
    void setInstrumentType(
        const RigelxInstrumentType& type, const ov::serialization::UnarchivingKey& key);

    /// The first image geometry known by the name, or empty.
    std::shared_ptr<const ImageGeometry> getImageGeometry(const std::wstring& name) const;
    /// The first spot geometry known by the name, or empty.
    std::shared_ptr<const SpotGeometry> getSpectralGeometry(const std::wstring& name) const;
    /// The spectral geometry of the name, else the first geometry known by
    /// it; empty when there is none.
    std::shared_ptr<const Geometry> getGeometry(const std::wstring& name) const override;
    using FixedGeometryDeviceDescription::getGeometry;

    /// Image and spot geometries only; throws std::runtime_error "invalid
    /// geometry type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    ImageGeometryPtr emplaceGeometry(ImageGeometryPtr geometry);
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// A new 6 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// "r<angle>d" gives a diffuse image seen at that polar angle (degrees);
    /// a theta-aspecular name a bidirectional image. Throws
    /// std::invalid_argument or std::out_of_range for an angle that is no
    /// float, std::runtime_error "unknown image geometry name \"...\"" for
    /// any other name.
    static ImageGeometryPtr createImageGeometryFromName(const std::wstring& name,
        const ov::SizeT<std::uint64_t>& sizePixel, const ov::SizeT<double>& sizeMM);
    /// A bidirectional spot through a new 6 mm disc; throws
    /// std::runtime_error "unknown spectral geometry name \"...\"" for a name
    /// that is no theta-aspecular text ("r15d" included).
    static SpotGeometryPtr createSpectralGeometryFromName(const std::wstring& name);
    /// The display name, or "Unidentified Rigelx" for an unset or unknown
    /// type.
    static std::wstring getModelName(const RigelxInstrumentType& type);
    /// The type whose display name the model text is (the first in the
    /// display-name table), else the first, in value order, whose code the
    /// model text begins with ("-" read as "_"); both without regard to case.
    static std::optional<RigelxInstrumentType> guessInstrumentType(const std::wstring& modelText);
    /// Linear RGB of the instrument's images to CIE XYZ (equal-energy white).
    static ov::MatrixT<float, 3, 3> getImageColorSpaceToXYZ();
    /// 400 to 700 nm, 31 wavelengths.
    static ov::VectorXf getWavelengths();

protected:
    /// Replaces the list by the image geometries, then the spectral ones.
    void setGeometriesFromNames(const ImageGeometryList& imageGeometries,
        const SpectralGeometryList& spectralGeometries, const ov::SizeT<std::uint64_t>& sizePixel,
        const ov::SizeT<double>& sizeMM);

private:
    RigelxInstrumentType m_instrumentType;
};

/// "Rigel12" ("ANK11_QC").
class OV_MEASUREMENT_EXPORT Rigel12DeviceDescription final : public RigelxDeviceDescription {
public:
    explicit Rigel12DeviceDescription(const std::wstring& serialNumber);
    explicit Rigel12DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Rigel12DeviceDescription() override;
};

/// "Rigel6" ("ANK6_QC").
class OV_MEASUREMENT_EXPORT Rigel6DeviceDescription final : public RigelxDeviceDescription {
public:
    explicit Rigel6DeviceDescription(const std::wstring& serialNumber);
    explicit Rigel6DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Rigel6DeviceDescription() override;
};

/// "Mirach XI" ("ANK11_MH").
class OV_MEASUREMENT_EXPORT MirachXIDeviceDescription final : public RigelxDeviceDescription {
public:
    explicit MirachXIDeviceDescription(const std::wstring& serialNumber);
    explicit MirachXIDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~MirachXIDeviceDescription() override;
};

/// "Alnair 12/6" ("ANK6_TK").
class OV_MEASUREMENT_EXPORT Alnair12_6DeviceDescription final : public RigelxDeviceDescription {
public:
    explicit Alnair12_6DeviceDescription(const std::wstring& serialNumber);
    explicit Alnair12_6DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Alnair12_6DeviceDescription() override;
};

/// "Algol" by "QXJ", whose image size in pixels varies from unit to unit
/// (12 x 9 mm).
class OV_MEASUREMENT_EXPORT QXJAlgolDeviceDescription final : public RigelxDeviceDescription {
public:
    /// Throws std::runtime_error "invalid Algol resolution" for a size that
    /// isValidAlgolResolution rejects.
    QXJAlgolDeviceDescription(
        const std::wstring& serialNumber, std::uint64_t widthPixel, std::uint64_t heightPixel);
    explicit QXJAlgolDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~QXJAlgolDeviceDescription() override;

    /// 464 to 478 pixels wide and 360 to 371 high, bounds included.
    static bool isValidAlgolResolution(std::uint64_t widthPixel, std::uint64_t heightPixel);
};

/// "Sirius2Beta": images of 400 x 320 pixels over 10 x 8 mm, spectra at the
/// 45° series and, on request, at the 15° series too. Its type is set but
/// unknown ("Sirius2Beta"), its manufacturer "Unknown".
class OV_MEASUREMENT_EXPORT Sirius2BetaDeviceDescription final : public RigelxDeviceDescription {
public:
    Sirius2BetaDeviceDescription(
        const std::wstring& serialNumber, bool includeR15SpectralGeometries);
    explicit Sirius2BetaDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Sirius2BetaDeviceDescription() override;

    /// Exactly 400 x 320 pixels.
    static bool isValidSirius2Resolution(std::uint64_t widthPixel, std::uint64_t heightPixel);
};

/// "Sirius2Alpha": images of 400 x 320 pixels over 10 x 8 mm, spectra at the
/// 45° series. Its type is set but unknown ("Sirius2Alpha"), its
/// manufacturer "Unknown".
class OV_MEASUREMENT_EXPORT Sirius2AlphaDeviceDescription final : public RigelxDeviceDescription {
public:
    explicit Sirius2AlphaDeviceDescription(const std::wstring& serialNumber);
    explicit Sirius2AlphaDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Sirius2AlphaDeviceDescription() override;

    /// The one check of both Sirius2 models.
    static constexpr auto isValidSirius2Resolution
        = &Sirius2BetaDeviceDescription::isValidSirius2Resolution;
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::RigelxInstrumentTypeBase>;
