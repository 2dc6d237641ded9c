/*
 * Describes the Lyra instruments, which measure spectral spots, gloss and images. A new
 * description is filled with a spectral and a gloss geometry for each table aperture, one annular
 * image and three images lit from single directions. The getOrCreate operations prefer a geometry
 * the device holds and otherwise build one without adding it to the list; emplaceGeometry does the
 * adding. The same angles, field size and diameter limits that build the geometries also decide
 * whether a foreign description could be a Lyra.
 */
#include <ov/measurement/devices/LyraDeviceDescription.h>

#include "devices/ApertureTable.h"
#include "devices/HeldGeometryLookup.h"

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>
#include <ov/color/CIEData.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>

template class ov::SmartEnum<ov::measurement::LyraInstrumentTypeBase>;

namespace ov::measurement {

namespace {

constexpr detail::ApertureTableRow lyraApertures[]
    = { { 2.0, L"SAV" }, { 6.0, L"MAV" }, { 12.0, L"LAV" } };
// These limits equal the first and last table rows and must follow them. They also bound the edge
// length of cropped images.
constexpr double smallestDiameterMM = 2.0;
constexpr double largestDiameterMM = 12.0;

/// Azimuths (degrees) of the light of the normal images 0, 1 and 2.
constexpr double lyraNormalAzimuths[] = { 90.0, 330.0, 210.0 };

/// The image field.
constexpr std::uint64_t fieldPixels = 164;
constexpr double fieldMM = 14.2609;
// Written out as a number, so it has to be recalculated when the field's pixels or millimetres
// change.
constexpr double pixelsPerMM = 11.499975457369452; // fieldPixels / fieldMM

// In degrees from the sample normal. The test in isLyraGeometry for directional images uses cos(pi
// / 4) instead of this constant, so both must change together.
constexpr double lightAngle = 45.0;
constexpr double lyraGlossAngle = 60.0;
const wchar_t* const angleName = L"45°/0°";

StandardIllumination m0()
{
    return StandardIllumination(StandardIllumination::M0_Incandescent);
}

/// Any diameter from the smallest to the largest aperture; NaN is none.
bool isSupportedDiameter(double diameterMM)
{
    return diameterMM >= smallestDiameterMM && diameterMM <= largestDiameterMM;
}

// The limits themselves are allowed, without tolerance: 12.0 passes and 12.00001 throws.
void requireSupportedDiameter(double diameterMM)
{
    if (!isSupportedDiameter(diameterMM))
        throw MeasurementErrorOf<std::invalid_argument>(
            ov::formatText("%f mm is outside the supported aperture range", diameterMM));
}

ov::not_null<std::shared_ptr<AnnularSpotGeometry>> makeSpectralGeometry(
    const geometry::AperturePtr& aperture)
{
    return AnnularSpotGeometry::fromAngles(lightAngle, 0.0, aperture, angleName, m0());
}

ov::not_null<std::shared_ptr<GlossGeometry>> makeGlossGeometry(
    const geometry::AperturePtr& aperture)
{
    return GlossGeometry::fromGlossAngle(lyraGlossAngle, aperture, L"", m0());
}

// The image is square: one pixel count and one length serve for both width and height.
ov::not_null<std::shared_ptr<AnnularImageGeometry>> makeAnnularImageGeometry(
    std::uint64_t pixels, double sizeMM)
{
    return AnnularImageGeometry::fromAngles(
        { pixels, pixels }, { sizeMM, sizeMM }, lightAngle, 0.0, angleName, m0());
}

// One light at 45° from the normal and at the given azimuth, viewed straight along the normal over
// the full field. Unlike the other geometries here, it carries an unset standard illumination,
// which hasLyraIllumination must therefore accept beside M0.
ov::not_null<std::shared_ptr<BidirectionalImageGeometry>> makeNormalImageGeometry(double azimuth)
{
    auto aperture = ov::make_not_null_shared<geometry::RectangularAperture>(
        ov::SizeT<double> { fieldMM, fieldMM }, std::wstring());
    auto light = ov::make_not_null_shared<geometry::SingleDirection>(lightAngle, azimuth);
    auto view = ov::make_not_null_shared<geometry::SingleDirection>(
        geometry::Direction { 0.0, 0.0, 1.0 });
    const std::wstring name = L"Phi " + ov::latin1_to_wstring(ov::printNumber(azimuth)) + L"°";
    return ov::make_not_null_shared<BidirectionalImageGeometry>(
        ov::SizeT<std::uint64_t> { fieldPixels, fieldPixels }, std::move(aperture),
        std::move(light), std::move(view), name, StandardIllumination());
}

FixedGeometryDeviceDescription::GeometryList createStandardGeometries()
{
    FixedGeometryDeviceDescription::GeometryList geometries;
    for (const detail::ApertureTableRow& row : lyraApertures) {
        // Both geometries of a row share this disc. Since the diameter comes from the table
        // itself, its label is always found. The list becomes spectral and gloss for 2 mm, then
        // for 6 mm, then for 12 mm.
        const geometry::AperturePtr aperture
            = detail::makeTableAperture(lyraApertures, row.diameterMM);
        geometries.emplace_back(makeSpectralGeometry(aperture));
        geometries.emplace_back(makeGlossGeometry(aperture));
    }
    return geometries;
}

// --- recognising descriptions of the family ----------------------------------

bool isAlongNormal(const geometry::Direction& direction)
{
    return direction == geometry::Direction { 0.0, 0.0, 1.0 };
}

// Upper bounds alone are checked, so cropped images pass too: a 12 mm crop has 138 pixels, within
// 164.
bool fitsLyraImageField(const ImageGeometry& image)
{
    return image.getWidthMM() <= fieldMM && image.getHeightMM() <= fieldMM
        && image.getWidthPixel() <= fieldPixels && image.getHeightPixel() <= fieldPixels;
}

bool hasLyraIllumination(const Geometry& geometry)
{
    const Illumination illumination = geometry.getIllumination();
    const auto* standard = std::get_if<StandardIllumination>(&illumination);
    return standard && (!standard->isSet() || *standard == m0());
}

// Each known kind is held to its own angles and size limits, and a geometry of another kind is
// refused.
bool isLyraGeometry(const Geometry& geometry)
{
    if (!hasLyraIllumination(geometry))
        return false;
    // The third component of a unit light direction is the cosine of its angle to the normal,
    // about 0.7071 at 45° whatever the azimuth. The azimuth itself is not compared with the three
    // of the device.
    if (const auto* image = dynamic_cast<const BidirectionalImageGeometry*>(&geometry))
        return isAlongNormal(image->getViewDirection())
            && std::abs(image->getLightDirection()[2] - std::cos(std::numbers::pi / 4)) < 5e-5
            && fitsLyraImageField(*image);
    if (const auto* image = dynamic_cast<const AnnularImageGeometry*>(&geometry))
        return isAlongNormal(image->getViewDirection())
            && std::abs(image->getLightAngle() - lightAngle) < 5e-5 && fitsLyraImageField(*image);
    if (const auto* gloss = dynamic_cast<const GlossGeometry*>(&geometry))
        return std::abs(gloss->getGlossAngle() - lyraGlossAngle) < 5e-5
            && isSupportedDiameter(gloss->getApertureDiameter());
    if (const auto* spot = dynamic_cast<const AnnularSpotGeometry*>(&geometry))
        return isAlongNormal(spot->getViewDirection())
            && std::abs(spot->getLightAngle() - lightAngle) < 5e-5
            && isSupportedDiameter(spot->getApertureDiameter());
    return false;
}

} // namespace

LyraDeviceDescription::LyraDeviceDescription(
    const LyraInstrumentType& type, const std::wstring& serialNumber)
    : SingleAngleDeviceDescription(L"Orvane", getModelName(type), serialNumber)
{
    // Must come first, because setGeometries replaces the whole list and would discard images
    // added before it.
    setGeometries(createStandardGeometries());
    // The annular image goes in ahead of the directional ones, so that getOrCreateImageGeometry,
    // which takes the first image in the list, finds it for the preview.
    emplaceGeometry(ImageGeometryPtr(makeAnnularImageGeometry(fieldPixels, fieldMM)));
    for (const double azimuth : lyraNormalAzimuths)
        emplaceGeometry(ImageGeometryPtr(makeNormalImageGeometry(azimuth)));
    setPreviewGeometry(getOrCreateImageGeometry().get());
    setCalibrationStandard(L"OTHER");
}

// Adds no standard geometries, so the lookups below must cope with a list that lacks them.
LyraDeviceDescription::LyraDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : SingleAngleDeviceDescription(key)
{
}

LyraDeviceDescription::~LyraDeviceDescription() = default;

LyraDeviceDescription::SpotGeometryPtr LyraDeviceDescription::getOrCreateSpectralGeometry(
    double diameterMM) const
{
    // Kind and diameter decide here; the illumination is not compared.
    auto held = detail::findHeldGeometry<AnnularSpotGeometry>(
        *this, [diameterMM](const AnnularSpotGeometry& spot) {
            return detail::isSameApertureDiameter(spot.getApertureDiameter(), diameterMM);
        });
    if (held)
        return SpotGeometryPtr(std::move(held));
    // Checked after the search, so a diameter just past the limit can still succeed: 12.00003
    // finds a held 12 mm geometry, though the range check would refuse it. A new one, say for 8
    // mm, lies in range but gets no table label.
    requireSupportedDiameter(diameterMM);
    return makeSpectralGeometry(detail::makeTableAperture(lyraApertures, diameterMM));
}

LyraDeviceDescription::GlossGeometryPtr LyraDeviceDescription::getOrCreateGlossGeometry(
    double diameterMM) const
{
    // Works as the spectral lookup does, with the same tolerance and the same late range check.
    auto held
        = detail::findHeldGeometry<GlossGeometry>(*this, [diameterMM](const GlossGeometry& gloss) {
              return detail::isSameApertureDiameter(gloss.getApertureDiameter(), diameterMM);
          });
    if (held)
        return GlossGeometryPtr(std::move(held));
    requireSupportedDiameter(diameterMM);
    return makeGlossGeometry(detail::makeTableAperture(lyraApertures, diameterMM));
}

LyraDeviceDescription::ImageGeometryPtr LyraDeviceDescription::getOrCreateImageGeometry() const
{
    // Accepts an image of either kind; the full annular field is built only when the device holds
    // no image at all.
    if (auto held
        = detail::findHeldGeometry<ImageGeometry>(*this, [](const ImageGeometry&) { return true; }))
        return ImageGeometryPtr(std::move(held));
    return makeAnnularImageGeometry(fieldPixels, fieldMM);
}

LyraDeviceDescription::ImageGeometryPtr LyraDeviceDescription::getOrCreateNormalImageGeometry(
    std::uint64_t normalIndex) const
{
    // Checked before the array is read: indexes 0, 1 and 2 stand for 90°, 330° and 210°, and 3
    // throws.
    if (normalIndex >= std::size(lyraNormalAzimuths))
        throw MeasurementErrorOf<std::invalid_argument>(
            ov::formatText("normal index %d is outside the supported range", normalIndex));
    const double azimuth = lyraNormalAzimuths[normalIndex];
    // The geometry reports its polar coordinates in radians, so 330° becomes about 5.7596. The
    // tolerance of 0.001 is about 0.06°, far less than the 120° between neighbouring lights.
    const double azimuthRadians = azimuth / 180.0 * std::numbers::pi;
    auto held = detail::findHeldGeometry<BidirectionalImageGeometry>(
        *this, [azimuthRadians](const BidirectionalImageGeometry& image) {
            return std::abs(image.getPolarCoordinates()[3] - azimuthRadians) < 0.001;
        });
    if (held)
        return ImageGeometryPtr(std::move(held));
    return makeNormalImageGeometry(azimuth);
}

LyraDeviceDescription::ImageGeometryPtr LyraDeviceDescription::createCroppedImageGeometry(
    double sizeMM) const
{
    requireSupportedDiameter(sizeMM);
    // Adding 0.5 before the truncating cast rounds to the nearest pixel: 6 mm gives 68.99985, then
    // 69.49985, then 69. The range check above keeps NaN and negative sizes away from the cast.
    const auto pixels = static_cast<std::uint64_t>(sizeMM * pixelsPerMM + 0.5);
    return makeAnnularImageGeometry(pixels, sizeMM);
}

// Sorts a geometry of unknown kind into the typed overloads. The order matters for an object that
// passes more than one cast: image is tried before gloss, and gloss before the general spot. The
// last call always throws, so no return follows it.
GeometryPtr LyraDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    const std::shared_ptr<const Geometry>& shared = geometry.get();
    if (auto image = std::dynamic_pointer_cast<const ImageGeometry>(shared))
        return emplaceGeometry(ImageGeometryPtr(std::move(image)));
    if (auto gloss = std::dynamic_pointer_cast<const GlossGeometry>(shared))
        return emplaceGeometry(GlossGeometryPtr(std::move(gloss)));
    if (auto spot = std::dynamic_pointer_cast<const SpotGeometry>(shared))
        return emplaceGeometry(SpotGeometryPtr(std::move(spot)));
    throwInvalidGeometryType();
}

// The typed overloads return the kind they were given, which spares callers a cast.
LyraDeviceDescription::ImageGeometryPtr LyraDeviceDescription::emplaceGeometry(
    ImageGeometryPtr geometry)
{
    return emplaceGeometryAs<ImageGeometry>(std::move(geometry));
}

LyraDeviceDescription::GlossGeometryPtr LyraDeviceDescription::emplaceGeometry(
    GlossGeometryPtr geometry)
{
    return emplaceGeometryAs<GlossGeometry>(std::move(geometry));
}

LyraDeviceDescription::SpotGeometryPtr LyraDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> LyraDeviceDescription::createDefaultAperture(
    const std::wstring& key) const
{
    // The case of the key does not matter but is kept in the name: "mav" gives a disc of radius
    // 3.0 named "mav". An unknown label gives an empty pointer.
    return detail::makeLabelledAperture(lyraApertures, key);
}

std::wstring LyraDeviceDescription::getModelName(const LyraInstrumentType& type)
{
    switch (type.value()) {
    case LyraInstrumentType::LY3100:
        return L"Lyra";
    case LyraInstrumentType::LY3200:
        return L"Lyra LY3200";
    default:
        return L"Unidentified Lyra";
    }
}

// The search is case-sensitive and looks anywhere in the text.
std::optional<LyraInstrumentType> LyraDeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    const auto contains
        = [&modelText](const wchar_t* part) { return modelText.find(part) != std::wstring::npos; };
    // A model text names the family by name or by one of its type texts.
    if (!contains(L"Lyra") && !contains(L"LY3100") && !contains(L"LY3200"))
        return std::nullopt;
    // The LY3200 text decides; a text with the family name alone counts as LY3100, in line with
    // getModelName, which calls that type plain "Lyra".
    return LyraInstrumentType(
        contains(L"LY3200") ? LyraInstrumentType::LY3200 : LyraInstrumentType::LY3100);
}

// The manufacturer and the geometries decide; the model text is not consulted.
bool LyraDeviceDescription::couldBeLyraDeviceDescription(const DeviceDescription& description)
{
    const auto* singleAngle = dynamic_cast<const SingleAngleDeviceDescription*>(&description);
    if (!singleAngle || singleAngle->getManufacturer() != L"Orvane")
        return false;
    const auto& geometries = singleAngle->getGeometries();
    // One geometry that does not fit rules the device out, while an empty list passes, as all_of
    // is true for no elements.
    return std::all_of(geometries.begin(), geometries.end(),
        [](const GeometryPtr& geometry) { return isLyraGeometry(*geometry); });
}

ov::Spectrum LyraDeviceDescription::getNormalImageSystemResponse()
{
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();
    // The rows hold x-bar, y-bar and z-bar in that order, so row 1 is the luminosity curve. It is
    // then brought from the observer's own wavelengths to those of the device.
    const ov::Spectrum yBar = ov::makeSpectrum(observer.wavelengths, observer.values.row(1));
    return ov::resampled(yBar, getWavelengths());
}

VectorXf LyraDeviceDescription::getWavelengths()
{
    // From 400 to 700 nm in 10 nm steps; changing this grid also changes the length of the system
    // response above.
    return ov::getRegularWavelengths(400.0f, 700.0f, WavelengthCount(31));
}

} // namespace ov::measurement
