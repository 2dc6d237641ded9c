/*
 * Describes a multi-angle instrument that measures spots and images, in two editions chosen by the
 * instrument type. The constructor takes the edition's geometry names, creates one geometry per
 * name and keeps the spectral and trichromatic names in members. Those two lists are what later
 * tells the two kinds of spot geometry apart, since both have the same C++ type. The two small
 * classes at the end only fix the edition.
 */
#include <ov/measurement/devices/Altair5CDeviceDescription.h>

#include "devices/FamilyGeometryLookup.h"
#include "devices/FamilyGeometryNames.h"
#include "devices/TypeCodeMatching.h"

#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <algorithm>
#include <stdexcept>

// Explicit instantiation: the members of the enum template are compiled for this type here.
template class ov::SmartEnum<ov::measurement::Altair5CInstrumentTypeBase>;

namespace ov::measurement {

namespace {

using Altair5CType = Altair5CInstrumentTypeBase;

constexpr double spotApertureRadiusMM = 3.0;
// Together with the size in millimetres this gives 40 pixels per millimetre both ways: 400 / 10
// and 320 / 8.
constexpr ov::SizeT<std::uint64_t> imageSizePixel { 400, 320 };
constexpr ov::SizeT<double> imageSizeMM { 10.0, 8.0 };
const wchar_t* const altair5CPreviewGeometryName = L"r15as-45";

const detail::DisplayNameTable<Altair5CInstrumentType>& modelNames()
{
    // A function-local static is built on the first call, so the table is ready even if another
    // static initializer asks for it early.
    static const detail::DisplayNameTable<Altair5CInstrumentType> table = {
        { Altair5CInstrumentType(Altair5CType::Altair5C_YV), L"Alphard" },
        { Altair5CInstrumentType(Altair5CType::Altair5C_OV), L"Altair-5C" },
    };
    return table;
}

// Built while the library loads, so that the table is only read afterwards.
[[maybe_unused]] const bool modelNamesBuilt = (modelNames(), true);

std::wstring manufacturerOf(const Altair5CInstrumentType& type)
{
    // Runs before the geometry names are looked up. An unknown type gets a manufacturer text here,
    // but the constructor body then throws for it.
    switch (type.value()) {
    case Altair5CType::Altair5C_YV:
        return L"QXJ";
    case Altair5CType::Altair5C_OV:
        return L"Orvane";
    default:
        return L"Unknown";
    }
}

// The names one edition measures with, by kind. The first two lists move into the device
// description; the image names are needed only while it is constructed.
struct EditionGeometryNames {
    std::vector<std::wstring> spectral;
    std::vector<std::wstring> trichromatic;
    std::vector<std::wstring> image;
};

EditionGeometryNames altair5CGeometryNamesOf(const Altair5CInstrumentType& type)
{
    switch (type.value()) {
    case Altair5CType::Altair5C_YV:
        // The empty braces are the trichromatic list: this edition has five spectral and five
        // image geometries and nothing else.
        return { { L"r45as15", L"r45as25", L"r45as45", L"r45as75", L"r45as110" }, {},
            { L"r15as-5", L"r15as-15", L"r15as15", L"r15as45", L"r15as80" } };
    case Altair5CType::Altair5C_OV:
        // The trichromatic and image lists hold the same six names, so a name such as "r15as-45"
        // stands for two geometries. Only their type, or the kind asked for, separates them.
        // Spectral names start with "r45as" and do not clash with either.
        return { { L"r45as-15", L"r45as15", L"r45as25", L"r45as45", L"r45as75", L"r45as110" },
            { L"r15as-45", L"r15as-15", L"r15as-5", L"r15as15", L"r15as45", L"r15as80" },
            { L"r15as-45", L"r15as-15", L"r15as-5", L"r15as15", L"r15as45", L"r15as80" } };
    default:
        // There is no sensible default set, so construction stops here for any other type.
        throw std::runtime_error("invalid instrument type");
    }
}

bool isKnownByAny(const Geometry& geometry, const std::vector<std::wstring>& names)
{
    // Asks the geometry whether it answers to a name instead of comparing strings here. An empty
    // list matches nothing.
    return std::any_of(names.begin(), names.end(),
        [&geometry](const std::wstring& name) { return geometry.isKnownBy(name); });
}

} // namespace

Altair5CDeviceDescription::Altair5CDeviceDescription(
    Altair5CInstrumentType type, const std::wstring& serialNumber)
    : MultiAngleDeviceDescription(manufacturerOf(type), getModelName(type), serialNumber)
    , m_instrumentType(type)
{
    EditionGeometryNames names = altair5CGeometryNamesOf(type);
    // The name lists must be in place before the preview geometry is looked up at the end, because
    // that lookup filters by the trichromatic names.
    m_spectralGeometryNames = std::move(names.spectral);
    m_trichromaticGeometryNames = std::move(names.trichromatic);
    // Every name becomes a geometry of its own: 18 for the Altair-5C edition (six of each kind)
    // and 10 for the Alphard edition.
    for (const std::wstring& name : names.image)
        emplaceGeometry(createImageGeometryFromName(name, imageSizePixel, imageSizeMM));
    for (const std::wstring& name : m_trichromaticGeometryNames)
        emplaceGeometry(createTrichromaticGeometryFromName(name));
    for (const std::wstring& name : m_spectralGeometryNames)
        emplaceGeometry(createSpectralGeometryFromName(name));
    // The Alphard edition has no trichromatic geometries, so it has no
    // preview geometry either.
    setPreviewGeometry(getGeometry(std::wstring(altair5CPreviewGeometryName)));
}

// For unarchiving: only the key is passed on. No names are looked up and no geometries are created
// here.
Altair5CDeviceDescription::Altair5CDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : MultiAngleDeviceDescription(key)
{
}

Altair5CDeviceDescription::~Altair5CDeviceDescription() = default;

std::shared_ptr<const Geometry> Altair5CDeviceDescription::getGeometry(
    const std::wstring& name) const
{
    // Trichromatic geometries win where a name is shared. In the Altair-5C edition "r15as-45"
    // therefore gives the spot geometry, and the image geometry of that name has to be fetched
    // with getImageGeometry. Names without a trichromatic geometry go to the base lookup.
    if (auto trichromatic = getTrichromaticGeometry(name))
        return trichromatic;
    return FixedGeometryDeviceDescription::getGeometry(name);
}

std::shared_ptr<const ImageGeometry> Altair5CDeviceDescription::getImageGeometry(
    const std::wstring& name) const
{
    // The type alone is enough of a filter, since no other kind in this family is an
    // ImageGeometry.
    return detail::findNamedGeometry<ImageGeometry>(*this, name);
}

std::shared_ptr<const SpotGeometry> Altair5CDeviceDescription::getSpectralGeometry(
    const std::wstring& name) const
{
    // The predicate is needed because trichromatic geometries are SpotGeometry objects too; only
    // the stored spectral names exclude them.
    return detail::findNamedGeometry<SpotGeometry>(
        *this, name, [this](const SpotGeometry& geometry) {
            return isKnownByAny(geometry, m_spectralGeometryNames);
        });
}

std::shared_ptr<const SpotGeometry> Altair5CDeviceDescription::getTrichromaticGeometry(
    const std::wstring& name) const
{
    // Counterpart of the spectral lookup. In the Alphard edition the name list is empty, so the
    // result is null for every name.
    return detail::findNamedGeometry<SpotGeometry>(
        *this, name, [this](const SpotGeometry& geometry) {
            return isKnownByAny(geometry, m_trichromaticGeometryNames);
        });
}

GeometryPtr Altair5CDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    // Sorts a geometry of unknown kind to the typed overloads. The conversion to ImageGeometryPtr
    // matters: it selects the overload for images, where a plain GeometryPtr would call this
    // method again.
    if (auto image = std::dynamic_pointer_cast<const ImageGeometry>(geometry.get()))
        return emplaceGeometry(ImageGeometryPtr(std::move(image)));
    // Whatever is not an image has to be a spot geometry; requireGeometryType supplies the typed
    // pointer that selects the other overload.
    return emplaceGeometry(requireGeometryType<SpotGeometry>(geometry));
}

Altair5CDeviceDescription::ImageGeometryPtr Altair5CDeviceDescription::emplaceGeometry(
    ImageGeometryPtr geometry)
{
    return emplaceGeometryAs<ImageGeometry>(std::move(geometry));
}

Altair5CDeviceDescription::SpotGeometryPtr Altair5CDeviceDescription::emplaceGeometry(
    SpotGeometryPtr geometry)
{
    return emplaceGeometryAs<SpotGeometry>(std::move(geometry));
}

std::shared_ptr<const geometry::Aperture> Altair5CDeviceDescription::createDefaultAperture(
    const std::wstring&) const
{
    // The name is ignored: one radius serves all geometries, the same that the spot geometries are
    // created with.
    return std::make_shared<geometry::DiscAperture>(spotApertureRadiusMM, std::wstring());
}

std::wstring Altair5CDeviceDescription::getModelName(const Altair5CInstrumentType& type)
{
    // Types missing from the table get the fallback text instead of an error.
    return detail::findDisplayName(modelNames(), type).value_or(L"Unidentified Altair-5C");
}

std::optional<Altair5CInstrumentType> Altair5CDeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // Display names are tried first, so "Alphard" is settled by the table. Other texts are
    // compared with the type codes, and that result is returned as it is.
    if (auto type = detail::findTypeByDisplayName(modelNames(), modelText))
        return type;
    return detail::findTypeByCodePrefix<Altair5CInstrumentType>(modelText);
}

Altair5CDeviceDescription::SpotGeometryPtr
Altair5CDeviceDescription::createSpectralGeometryFromName(const std::wstring& name)
{
    return detail::makeNamedSpotGeometry(
        detail::GeometryNameKind::Spectral, name, spotApertureRadiusMM);
}

Altair5CDeviceDescription::SpotGeometryPtr
Altair5CDeviceDescription::createTrichromaticGeometryFromName(const std::wstring& name)
{
    // Differs from the spectral version only in the kind, which decides how the name is
    // interpreted.
    return detail::makeNamedSpotGeometry(
        detail::GeometryNameKind::Trichromatic, name, spotApertureRadiusMM);
}

Altair5CDeviceDescription::ImageGeometryPtr Altair5CDeviceDescription::createImageGeometryFromName(
    const std::wstring& name, const ov::SizeT<std::uint64_t>& sizePixel,
    const ov::SizeT<double>& sizeMM)
{
    return detail::makeNamedImageGeometry(name, sizePixel, sizeMM);
}

ov::MatrixT<float, 3, 3> Altair5CDeviceDescription::getTrichromaticColorSpaceToXYZ()
{
    // The identity leaves a colour vector unchanged: trichromatic values count as XYZ already.
    return ov::MatrixT<float, 3, 3>::identity();
}

Altair5CGenericDeviceDescription::Altair5CGenericDeviceDescription(const std::wstring& serialNumber)
    : Altair5CDeviceDescription(Altair5CInstrumentType(Altair5CType::Altair5C_OV), serialNumber)
{
}

Altair5CGenericDeviceDescription::Altair5CGenericDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : Altair5CDeviceDescription(key)
{
}

Altair5CGenericDeviceDescription::~Altair5CGenericDeviceDescription() = default;

// The edition without trichromatic geometries, so code that handles it must expect null from
// getTrichromaticGeometry.
QXJAlphardDeviceDescription::QXJAlphardDeviceDescription(const std::wstring& serialNumber)
    : Altair5CDeviceDescription(Altair5CInstrumentType(Altair5CType::Altair5C_YV), serialNumber)
{
}

QXJAlphardDeviceDescription::QXJAlphardDeviceDescription(
    const ov::serialization::UnarchivingKey& key)
    : Altair5CDeviceDescription(key)
{
}

QXJAlphardDeviceDescription::~QXJAlphardDeviceDescription() = default;

} // namespace ov::measurement
