/*
 * Describes a family of multi-angle instruments whose geometries are generated from names such as
 * "r15as-45". A constructor hands lists of image and spectral names to setGeometriesFromNames,
 * which turns each name into a geometry and passes the result to the base class. Lookups go by
 * name and type, since one name can occur in both lists. Models with the common image size leave
 * this to the family constructor; the others give it empty lists and set model text, geometries
 * and preview in their own body, with the geometries before the preview that is looked up among
 * them.
 */
#include <ov/measurement/devices/RigelxDeviceDescription.h>

#include "devices/FamilyGeometryLookup.h"
#include "devices/FamilyGeometryNames.h"
#include "devices/TypeCodeMatching.h"

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>
#include <ov/color/RGBConversion.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <cmath>
#include <numbers>
#include <stdexcept>
#include <system_error>

template class ov::SmartEnum<ov::measurement::RigelxInstrumentTypeBase>;

namespace ov::measurement {

namespace {

using RigelxType = RigelxInstrumentTypeBase;
using Names = std::vector<std::string>;

constexpr double spectralApertureRadiusMM = 3.0;
// Pixel and millimetre sizes belong together: 480 / 12.0 and 360 / 9.0 are both 40 pixels per mm,
// as are 400 / 10.0 and 320 / 8.0 below.
constexpr ov::SizeT<std::uint64_t> rigelSizePixel { 480, 360 };
constexpr ov::SizeT<double> rigelSizeMM { 12.0, 9.0 };
constexpr ov::SizeT<std::uint64_t> sirius2SizePixel { 400, 320 };
constexpr ov::SizeT<double> sirius2SizeMM { 10.0, 8.0 };

// Not in value order: "Rigel5" must name the maker's own edition.
const detail::DisplayNameTable<RigelxInstrumentType>& rigelxModelNames()
{
    static const detail::DisplayNameTable<RigelxInstrumentType> table = {
        { RigelxInstrumentType(RigelxType::ANK6_WX), L"Rigel5" },
        { RigelxInstrumentType(RigelxType::ANK11_QC), L"Rigel12" },
        { RigelxInstrumentType(RigelxType::ANK6_QC), L"Rigel6" },
        { RigelxInstrumentType(RigelxType::ANK11_MH), L"Mirach XI" },
        { RigelxInstrumentType(RigelxType::ANK6_TK), L"Alnair 12/6" },
        { RigelxInstrumentType(RigelxType::ANK6_HT), L"Tarazed 12/6" },
        { RigelxInstrumentType(RigelxType::ANK6_JN), L"Hamal 12/6" },
        { RigelxInstrumentType(RigelxType::ANK6_PU), L"Menkar 12/6" },
        { RigelxInstrumentType(RigelxType::ANK6_SK), L"Rigel5" },
        { RigelxInstrumentType(RigelxType::ANK6_FN), L"Rigel5" },
        { RigelxInstrumentType(RigelxType::ANK6_EB), L"Nihal-6" },
    };
    return table;
}

// Built while the library loads, so that the table is only read afterwards.
[[maybe_unused]] const bool rigelxModelNamesBuilt = (rigelxModelNames(), true);

// Keyed by type and not by model name, because ANK6_WX, ANK6_SK and ANK6_FN share one name but
// have different makers.
std::wstring getRigelxManufacturer(const RigelxInstrumentType& type)
{
    switch (type.value()) {
    case RigelxType::ANK11_MH:
        return L"QXJ";
    case RigelxType::ANK6_TK:
    case RigelxType::ANK6_HT:
    case RigelxType::ANK6_JN:
    case RigelxType::ANK6_PU:
        return L"TEVK";
    case RigelxType::ANK6_SK:
        return L"Solvik";
    case RigelxType::ANK6_FN:
        return L"Fennik Paint";
    case RigelxType::ANK6_EB:
        return L"Ebrel Paint";
    case RigelxType::ANK6_WX:
    case RigelxType::ANK11_QC:
    case RigelxType::ANK6_QC:
        return L"Orvane";
    default:
        return L"Unknown";
    }
}

// Takes the first list by value, so a caller's list stays untouched unless it is moved in. Order
// and duplicates are kept.
Names joined(Names first, const Names& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The geometry series of the family.
Names r15Series6()
{
    return { "r15as-15", "r15as15", "r15as-30", "r15as-45", "r15as45", "r15as80" };
}

Names r15Series5()
{
    return { "r15as-15", "r15as15", "r15as-45", "r15as45", "r15as80" };
}

Names r45Series()
{
    return { "r45as-15", "r45as110", "r45as15", "r45as25", "r45as45", "r45as75" };
}

// The added "r15d" is both the preferred preview and the name that takes the diffuse path in
// createImageGeometryFromName.
Names r15SeriesWithDiffuse()
{
    return joined(r15Series6(), { "r15d" });
}

using SpectralGeometryList = RigelxDeviceDescription::SpectralGeometryList;
using ImageGeometryList = RigelxDeviceDescription::ImageGeometryList;

/// The view of a diffuse image name "r<angle>d", in the float precision in
/// which instruments state the angle.
geometry::Direction readDiffuseViewDirection(const std::wstring& angleText)
{
    const ov::NumberParseResult<float> parsed = ov::parseNumber<float>(angleText);
    // An incomplete number can come without an error code, as when text is left over after the
    // digits; 0 is passed on then.
    if (!parsed.isCompleteNumber())
        ov::throwNumberParseError<float>(
            parsed.error == std::errc {} ? 0 : static_cast<int>(parsed.error), angleText);
    // Rounding to float after the division and again after the product fixes the exact result, so
    // merging the steps or computing in double could shift the direction slightly. For 15 degrees:
    // 15 / 180 = 0.08333, times pi = 0.2618, giving the unit vector (0.2588, 0, 0.9659); 0 degrees
    // gives the z axis.
    const float halfTurns = parsed.value / 180.0f;
    const auto radians = static_cast<float>(halfTurns * std::numbers::pi);
    return { std::sin(static_cast<double>(radians)), 0.0, std::cos(static_cast<double>(radians)) };
}

bool isDiffuseImageName(const std::wstring& name)
{
    // The length test keeps front() and back() off an empty string and keeps size() - 2 in
    // createImageGeometryFromName from wrapping around. "rd" passes with an empty angle text,
    // which is left to the number parser.
    return name.size() >= 2 && name.front() == L'r' && name.back() == L'd';
}

} // namespace

RigelxDeviceDescription::RigelxDeviceDescription(RigelxInstrumentType type,
    const std::wstring& serialNumber, const SpectralGeometryList& spectralGeometries,
    const ImageGeometryList& imageGeometries)
    : MultiAngleDeviceDescription(getRigelxManufacturer(type), getModelName(type), serialNumber)
    , m_instrumentType(type)
{
    setGeometriesFromNames(imageGeometries, spectralGeometries, rigelSizePixel, rigelSizeMM);
    // Depends on the geometries set just above. Without "r15d" the choice falls to "r15as-45";
    // with empty lists neither exists, and a derived constructor has to set the preview
    // afterwards.
    auto preview = getGeometry(std::wstring(L"r15d"));
    if (!preview)
        preview = getGeometry(std::wstring(L"r15as-45"));
    setPreviewGeometry(preview);
}

RigelxDeviceDescription::RigelxDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : MultiAngleDeviceDescription(key)
{
}

RigelxDeviceDescription::~RigelxDeviceDescription() = default;

// The key is not read: asking for it limits the call to code that can supply one.
void RigelxDeviceDescription::setInstrumentType(
    const RigelxInstrumentType& type, const ov::serialization::UnarchivingKey&)
{
    m_instrumentType = type;
}

void RigelxDeviceDescription::setGeometriesFromNames(const ImageGeometryList& imageGeometries,
    const SpectralGeometryList& spectralGeometries, const ov::SizeT<std::uint64_t>& sizePixel,
    const ov::SizeT<double>& sizeMM)
{
    // The list is completed before it is handed over, so a name that makes the conversion throw
    // leaves the held geometries as they were. The image size has no effect on spectral
    // geometries, which use a fixed radius.
    GeometryList geometries;
    geometries.reserve(imageGeometries.names.size() + spectralGeometries.names.size());
    for (const std::string& name : imageGeometries.names)
        geometries.emplace_back(
            createImageGeometryFromName(ov::latin1_to_wstring(name), sizePixel, sizeMM));
    for (const std::string& name : spectralGeometries.names)
        geometries.emplace_back(createSpectralGeometryFromName(ov::latin1_to_wstring(name)));
    setGeometries(std::move(geometries));
}

// The geometry type is part of the search because "r15as-15" can name both an image and a spectral
// geometry on the same device.
std::shared_ptr<const ImageGeometry> RigelxDeviceDescription::getImageGeometry(
    const std::wstring& name) const
{
    return detail::findNamedGeometry<ImageGeometry>(*this, name);
}

std::shared_ptr<const SpotGeometry> RigelxDeviceDescription::getSpectralGeometry(
    const std::wstring& name) const
{
    return detail::findNamedGeometry<SpotGeometry>(*this, name);
}

std::shared_ptr<const Geometry> RigelxDeviceDescription::getGeometry(const std::wstring& name) const
{
    // Spectral wins when a name exists in both lists; the base class lookup serves names that have
    // no spectral geometry.
    if (auto spectral = getSpectralGeometry(name))
        return spectral;
    return FixedGeometryDeviceDescription::getGeometry(name);
}

// The converted pointer type picks the overload; passing the GeometryPtr on would call this
// function again. What is not an image has to be a spot geometry.
GeometryPtr RigelxDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    if (auto image = std::dynamic_pointer_cast<const ImageGeometry>(geometry.get()))
        return emplaceGeometry(ImageGeometryPtr(std::move(image)));
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

RigelxDeviceDescription::ImageGeometryPtr RigelxDeviceDescription::emplaceGeometry(
    ImageGeometryPtr geometry)
{
    return emplaceGeometryAs<ImageGeometry>(std::move(geometry));
}

RigelxDeviceDescription::SpotGeometryPtr RigelxDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

// Ignores the key: the result is an unnamed disc with the same 3 mm radius that
// createSpectralGeometryFromName uses.
std::shared_ptr<const geometry::Aperture> RigelxDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    return std::make_shared<geometry::DiscAperture>(spectralApertureRadiusMM, std::wstring());
}

RigelxDeviceDescription::ImageGeometryPtr RigelxDeviceDescription::createImageGeometryFromName(
    const std::wstring& name, const ov::SizeT<std::uint64_t>& sizePixel,
    const ov::SizeT<double>& sizeMM)
{
    if (isDiffuseImageName(name)) {
        // Strips the leading "r" and the trailing "d": "r15d" has four characters, so substr(1, 2)
        // leaves "15".
        const geometry::Direction view = readDiffuseViewDirection(name.substr(1, name.size() - 2));
        return DiffuseOrthoImageGeometry::fromCartesianCoordinates(
            sizePixel, sizeMM, view, name, detail::familyIllumination());
    }
    return detail::makeNamedImageGeometry(name, sizePixel, sizeMM);
}

RigelxDeviceDescription::SpotGeometryPtr RigelxDeviceDescription::createSpectralGeometryFromName(
    const std::wstring& name)
{
    return detail::makeNamedSpotGeometry(
        detail::GeometryNameKind::Spectral, name, spectralApertureRadiusMM);
}

std::wstring RigelxDeviceDescription::getModelName(const RigelxInstrumentType& type)
{
    return detail::findDisplayName(rigelxModelNames(), type).value_or(L"Unidentified Rigelx");
}

std::optional<RigelxInstrumentType> RigelxDeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // Display names are tried before type codes. Three types share one display name, so the name
    // alone cannot tell them apart.
    if (auto type = detail::findTypeByDisplayName(rigelxModelNames(), modelText))
        return type;
    return detail::findTypeByCodePrefix<RigelxInstrumentType>(modelText);
}

ov::MatrixT<float, 3, 3> RigelxDeviceDescription::getImageColorSpaceToXYZ()
{
    // These are the sRGB primaries, but they are combined with the equal-energy white point
    // instead of D65. Equal R, G and B therefore map to equal X, Y and Z, and the usual sRGB
    // matrix cannot stand in for this one.
    const ov::Primaries primaries = { ov::Chromaticity { 0.64f, 0.33f },
        ov::Chromaticity { 0.30f, 0.60f }, ov::Chromaticity { 0.15f, 0.06f } };
    const ov::Chromaticity equalEnergyWhite { 1.0f / 3.0f, 1.0f / 3.0f };
    return ov::conversion_to_XYZ(primaries, equalEnergyWhite);
}

ov::VectorXf RigelxDeviceDescription::getWavelengths()
{
    return ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(31));
}

// Twelve spectral geometries, six r15 and six r45, and seven images including "r15d", which
// becomes the preview.
Rigel12DeviceDescription::Rigel12DeviceDescription(const std::wstring& serialNumber)
    : RigelxDeviceDescription(RigelxInstrumentType(RigelxType::ANK11_QC), serialNumber,
        SpectralGeometryList { joined(r15Series6(), r45Series()) },
        ImageGeometryList { r15SeriesWithDiffuse() })
{
}

Rigel12DeviceDescription::Rigel12DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

Rigel12DeviceDescription::~Rigel12DeviceDescription() = default;

Rigel6DeviceDescription::Rigel6DeviceDescription(const std::wstring& serialNumber)
    : RigelxDeviceDescription(RigelxInstrumentType(RigelxType::ANK6_QC), serialNumber,
        SpectralGeometryList { r15Series6() }, ImageGeometryList { r15SeriesWithDiffuse() })
{
}

Rigel6DeviceDescription::Rigel6DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

Rigel6DeviceDescription::~Rigel6DeviceDescription() = default;

// Eleven spectral geometries (5 + 6) and five images. There is no "r15d", so the preview falls
// back to "r15as-45", for which getGeometry prefers the spectral one.
MirachXIDeviceDescription::MirachXIDeviceDescription(const std::wstring& serialNumber)
    : RigelxDeviceDescription(RigelxInstrumentType(RigelxType::ANK11_MH), serialNumber,
        SpectralGeometryList { joined(r15Series5(), r45Series()) },
        ImageGeometryList { r15Series5() })
{
}

MirachXIDeviceDescription::MirachXIDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

MirachXIDeviceDescription::~MirachXIDeviceDescription() = default;

Alnair12_6DeviceDescription::Alnair12_6DeviceDescription(const std::wstring& serialNumber)
    : RigelxDeviceDescription(RigelxInstrumentType(RigelxType::ANK6_TK), serialNumber,
        SpectralGeometryList { r15Series6() }, ImageGeometryList { r15Series6() })
{
}

Alnair12_6DeviceDescription::Alnair12_6DeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

Alnair12_6DeviceDescription::~Alnair12_6DeviceDescription() = default;

// The family constructor gets empty lists because it would apply the common 480 x 360 pixels. The
// body then builds the geometries with the given resolution and replaces the model and
// manufacturer that were derived from the type.
QXJAlgolDeviceDescription::QXJAlgolDeviceDescription(
    const std::wstring& serialNumber, std::uint64_t widthPixel, std::uint64_t heightPixel)
    : RigelxDeviceDescription(
        RigelxInstrumentType(), serialNumber, SpectralGeometryList {}, ImageGeometryList {})
{
    if (!isValidAlgolResolution(widthPixel, heightPixel))
        throw std::runtime_error("invalid Algol resolution");
    setModel(L"Algol");
    setManufacturer(L"QXJ");
    // The size in millimetres stays 12.0 x 9.0 whatever the resolution, so the pixel density
    // follows the arguments: a width of 464 gives 38.7 pixels per mm, 478 gives 39.8.
    setGeometriesFromNames(ImageGeometryList { r15Series5() },
        SpectralGeometryList { joined(r15Series5(), r45Series()) }, { widthPixel, heightPixel },
        rigelSizeMM);
    setPreviewGeometry(getGeometry(std::wstring(L"r15as-45")));
}

QXJAlgolDeviceDescription::QXJAlgolDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

QXJAlgolDeviceDescription::~QXJAlgolDeviceDescription() = default;

bool QXJAlgolDeviceDescription::isValidAlgolResolution(
    std::uint64_t widthPixel, std::uint64_t heightPixel)
{
    // The bounds are inclusive: 464 x 360 and 478 x 371 pass, while the family's common 480 x 360
    // fails on its width.
    return widthPixel >= 464 && widthPixel <= 478 && heightPixel >= 360 && heightPixel <= 371;
}

Sirius2BetaDeviceDescription::Sirius2BetaDeviceDescription(
    const std::wstring& serialNumber, bool includeR15SpectralGeometries)
    : RigelxDeviceDescription(RigelxInstrumentType(std::wstring(L"Sirius2Beta")), serialNumber,
        SpectralGeometryList {}, ImageGeometryList {})
{
    const Names r15Series = { "r15as-5", "r15as-15", "r15as15", "r15as45", "r15as80" };
    Names spectral = { "r45as110", "r45as15", "r45as25", "r45as45", "r45as75" };
    // Raises the spectral geometries from five to ten, reusing the names of the image list.
    if (includeR15SpectralGeometries)
        spectral = joined(std::move(spectral), r15Series);
    setModel(L"Sirius2Beta");
    setGeometriesFromNames(ImageGeometryList { r15Series }, SpectralGeometryList { spectral },
        sirius2SizePixel, sirius2SizeMM);
    // With the flag set, "r15as-15" exists in both lists and getGeometry prefers the spectral one;
    // without it the preview is the image geometry.
    setPreviewGeometry(getGeometry(std::wstring(L"r15as-15")));
}

Sirius2BetaDeviceDescription::Sirius2BetaDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

Sirius2BetaDeviceDescription::~Sirius2BetaDeviceDescription() = default;

bool Sirius2BetaDeviceDescription::isValidSirius2Resolution(
    std::uint64_t widthPixel, std::uint64_t heightPixel)
{
    // Accepts exactly 400 x 320, the size both Sirius constructors give their images, with no
    // tolerance as in isValidAlgolResolution.
    return widthPixel == sirius2SizePixel.width && heightPixel == sirius2SizePixel.height;
}

Sirius2AlphaDeviceDescription::Sirius2AlphaDeviceDescription(const std::wstring& serialNumber)
    : RigelxDeviceDescription(RigelxInstrumentType(std::wstring(L"Sirius2Alpha")), serialNumber,
        SpectralGeometryList {}, ImageGeometryList {})
{
    setModel(L"Sirius2Alpha");
    setGeometriesFromNames(ImageGeometryList { { "r15as-5", "r15as-15", "r15as15", "r15as-45",
                               "r15as45", "r15as80" } },
        SpectralGeometryList { r45Series() }, sirius2SizePixel, sirius2SizeMM);
    // The spectral list holds r45 names only, so this finds the image geometry.
    setPreviewGeometry(getGeometry(std::wstring(L"r15as-15")));
}

Sirius2AlphaDeviceDescription::Sirius2AlphaDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : RigelxDeviceDescription(key)
{
}

Sirius2AlphaDeviceDescription::~Sirius2AlphaDeviceDescription() = default;

} // namespace ov::measurement
