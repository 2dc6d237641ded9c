/*
 * Describes sphere instruments whose apertures are chosen by a named key instead of a diameter.
 * One static table turns keys into diameters, and the standard geometries, the getOrCreate methods
 * and createDefaultAperture draw on it. The getOrCreate methods return a held geometry that fits
 * or make a new one without adding it to the device. Two further functions translate between
 * instrument types and model text; types that share a model name cannot be told apart on the way
 * back.
 */
#include <ov/measurement/devices/PolluxxDeviceDescription.h>

#include "devices/HeldGeometryLookup.h"
#include "devices/ModelNameMatching.h"

#include <ov/base/StringConversion.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <boost/algorithm/string/erase.hpp>
#include <boost/algorithm/string/replace.hpp>

#include <array>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

// These stand outside ov::measurement because a template can be explicitly instantiated only from
// a namespace that encloses it. A program may hold one such definition per type, so they must not
// be repeated in another source file.
template class ov::SmartEnum<ov::measurement::PolluxInstrumentTypeBase>;
template class ov::SmartEnum<ov::measurement::PolluxDefaultApertureBase>;

namespace ov::measurement {

namespace {

using PolluxType = PolluxInstrumentTypeBase;

/// The nominal diameter (mm) of each default aperture that has one.
class DefaultApertureDiameters {
public:
    /// Unset and unknown keys are skipped; the first pair of a key wins.
    DefaultApertureDiameters(std::initializer_list<std::pair<PolluxDefaultAperture, double>> pairs)
    {
        // The known-value test has to come first because the value is used as an array index. A
        // key counts as taken once its optional is set, so even a diameter of 0.0 would block a
        // later pair.
        for (const auto& [key, diameterMM] : pairs)
            if (key.isKnownValue() && !m_diameters[key.value()])
                m_diameters[key.value()] = diameterMM;
    }

    std::optional<double> find(const PolluxDefaultAperture& key) const
    {
        return key.isKnownValue() ? m_diameters[key.value()] : std::nullopt;
    }

    /// The keys that have a diameter, in value order.
    std::vector<PolluxDefaultAperture> keys() const
    {
        std::vector<PolluxDefaultAperture> present;
        for (const auto value : PolluxDefaultAperture::allKnownValues())
            if (m_diameters[value])
                present.emplace_back(value);
        return present;
    }

private:
    // Indexed by enum value, which requires the known values to lie between 0 and knownValueCount
    // - 1.
    std::array<std::optional<double>, PolluxDefaultAperture::knownValueCount> m_diameters;
};

const DefaultApertureDiameters& defaultApertureDiameters()
{
    // Initialised on the first call, so code that runs during static initialisation elsewhere can
    // already use the table. A new aperture needs a row here to get standard geometries.
    static const DefaultApertureDiameters diameters = {
        { PolluxDefaultAperture(PolluxDefaultAperture::SMALL), 4.0 },
        { PolluxDefaultAperture(PolluxDefaultAperture::MEDIUM), 8.0 },
        { PolluxDefaultAperture(PolluxDefaultAperture::LARGE), 14.0 },
    };
    return diameters;
}

// Built while the library loads, so that the table is only read afterwards.
[[maybe_unused]] const bool defaultApertureDiametersBuilt = (defaultApertureDiameters(), true);

constexpr double polluxGlossAngle = 60.0;

/// The key's diameter; std::invalid_argument for a key without one.
double requireDiameter(const PolluxDefaultAperture& key)
{
    if (const auto diameterMM = defaultApertureDiameters().find(key))
        return *diameterMM;
    throw MeasurementErrorOf<std::invalid_argument>(
        "'" + ov::wstring_to_latin1_strict(key.wstring()) + "' is not a valid aperture");
}

geometry::AperturePtr makeDefaultAperture(const PolluxDefaultAperture& key)
{
    // The disc takes a radius: 14.0 mm becomes 7.0.
    return ov::make_not_null_shared<geometry::DiscAperture>(
        requireDiameter(key) * 0.5, key.wstring());
}

using SpotGeometryPtr = PolluxxDeviceDescription::SpotGeometryPtr;
using SphereTest = bool (SphereGeometry::*)() const;
using SphereCreator
    = SphereDeviceDescription::SphereGeometryPtr (*)(const geometry::AperturePtr&, Illumination);

/// The held sphere geometry of the aperture and illumination that passes
/// `test`; otherwise a new one from `create`.
SpotGeometryPtr getOrCreatePolluxSphereGeometry(const PolluxxDeviceDescription& device,
    const PolluxDefaultAperture& key, const StandardIllumination& illumination, SphereTest test,
    SphereCreator create)
{
    // Resolving the key first means that a key without a diameter throws before the held
    // geometries are searched. The search itself goes by diameter, not by key.
    const double diameterMM = requireDiameter(key);
    if (auto held = detail::findHeldSphereGeometry(device, diameterMM, illumination, test))
        return SpotGeometryPtr(std::move(held));
    return create(makeDefaultAperture(key), illumination);
}

// Three keys, two illuminations and three geometries for each pairing (specular excluded, specular
// included, gloss) give 18. The aperture is made once per key, outside the illumination loop.
FixedGeometryDeviceDescription::GeometryList makePolluxStandardGeometries()
{
    FixedGeometryDeviceDescription::GeometryList geometries;
    for (const PolluxDefaultAperture& key : defaultApertureDiameters().keys()) {
        const geometry::AperturePtr aperture = makeDefaultAperture(key);
        for (const auto value :
            { StandardIllumination::M0_Incandescent, StandardIllumination::M2_UVExcluded }) {
            const StandardIllumination illumination(value);
            geometries.emplace_back(SphereDeviceDescription::createD8Spex(aperture, illumination));
            geometries.emplace_back(SphereDeviceDescription::createD8Spin(aperture, illumination));
            geometries.emplace_back(
                GlossGeometry::fromGlossAngle(polluxGlossAngle, aperture, L"", illumination));
        }
    }
    return geometries;
}

} // namespace

PolluxxDeviceDescription::PolluxxDeviceDescription(
    const PolluxInstrumentType& type, const std::wstring& serialNumber)
    : SphereDeviceDescription(L"Orvane", getModelName(type), serialNumber)
{
    // Must precede the choice of the preview, which then finds a held geometry instead of creating
    // one outside the list. Taking front() relies on the table having at least one key; the first
    // in value order is the preview aperture.
    setGeometries(makePolluxStandardGeometries());
    setSphereRadiusMM(75.0);
    setSphereOpeningRadiusMM(20.0);
    setPreviewGeometry(getOrCreateSpexGeometry(defaultApertureDiameters().keys().front(),
        StandardIllumination(StandardIllumination::M0_Incandescent))
                           .get());
}

PolluxxDeviceDescription::PolluxxDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : SphereDeviceDescription(key)
{
}

PolluxxDeviceDescription::~PolluxxDeviceDescription() = default;

// Derives most names from the type's text: the "_TEN" types lose those four characters, so
// POLLUX2S_TEN and POLLUX2S both give "Pollux2S", and the "_RTL" types get a plus sign, so
// POLLUX2L_RTL gives "Pollux2L+RTL". The UV names are spelled out because they contain a space. A
// type added to the enum without a case here is reported as unidentified.
std::wstring PolluxxDeviceDescription::getModelName(const PolluxInstrumentType& type)
{
    const std::wstring text
        = boost::algorithm::replace_first_copy(type.wstring(), L"POLLUX", L"Pollux");
    switch (type.value()) {
    case PolluxType::POLLUX4UV:
    case PolluxType::POLLUX4UV_TEN:
        return L"Pollux4 UV";
    case PolluxType::POLLUX4LUV:
        return L"Pollux4L UV";
    case PolluxType::POLLUX4L_TEN:
    case PolluxType::POLLUX4_TEN:
    case PolluxType::POLLUX2L_TEN:
    case PolluxType::POLLUX2S_TEN:
    case PolluxType::POLLUX2_TEN:
        return text.substr(0, text.size() - 4);
    case PolluxType::POLLUX2L_RTL:
    case PolluxType::POLLUX1_RTL:
        return boost::algorithm::replace_first_copy(text, L"_", L"+");
    case PolluxType::POLLUX4L:
    case PolluxType::POLLUX4:
    case PolluxType::POLLUX2L:
    case PolluxType::POLLUX2S:
    case PolluxType::POLLUX2:
    case PolluxType::POLLUX1:
    case PolluxType::POLLUX0:
        return text;
    default:
        return L"Unidentified Polluxx";
    }
}

std::optional<PolluxInstrumentType> PolluxxDeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // Undoes the spelling of getModelName by turning plus signs into underscores and dropping
    // spaces: "Pollux2L+RTL" becomes "Pollux2L_RTL" and "Pollux4 UV" becomes "Pollux4UV".
    std::wstring prepared = boost::algorithm::replace_all_copy(modelText, L"+", L"_");
    boost::algorithm::erase_all(prepared, L" ");
    // A matching prefix is enough, so further text after the type is accepted. Trying longer texts
    // first keeps "Pollux2L_RTL" from being taken for POLLUX2L or POLLUX2; if nothing fits, the
    // result is empty.
    return detail::findKnownValueLongestFirst<PolluxInstrumentType>(
        [&prepared](const std::wstring& typeText) {
            return detail::startsWithIgnoringCase(prepared, typeText);
        });
}

VectorXf PolluxxDeviceDescription::getWavelengths()
{
    // With both ends included this gives 300 / 10 + 1 = 31 values.
    return ov::getRegularWavelengths(400.0f, 700.0f, WavelengthInterval(10.0f));
}

SpotGeometryPtr PolluxxDeviceDescription::getOrCreateSpexGeometry(
    const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const
{
    return getOrCreatePolluxSphereGeometry(*this, aperture, illumination,
        &SphereGeometry::isSpecularExcluded, &SphereDeviceDescription::createD8Spex);
}

SpotGeometryPtr PolluxxDeviceDescription::getOrCreateSpinGeometry(
    const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const
{
    return getOrCreatePolluxSphereGeometry(*this, aperture, illumination,
        &SphereGeometry::isSpecularIncluded, &SphereDeviceDescription::createD8Spin);
}

PolluxxDeviceDescription::GlossGeometryPtr PolluxxDeviceDescription::getOrCreateGlossGeometry(
    const PolluxDefaultAperture& aperture, const StandardIllumination& illumination) const
{
    const double diameterMM = requireDiameter(aperture);
    if (auto held = detail::findHeldSpotGeometry<GlossGeometry>(*this, diameterMM, illumination))
        return GlossGeometryPtr(std::move(held));
    return GlossGeometry::fromGlossAngle(
        polluxGlossAngle, makeDefaultAperture(aperture), L"", illumination);
}

// Accepts gloss and sphere geometries. Gloss goes to the overload below, chosen by the converted
// pointer type, and sphere to the base class. Other types reach throwInvalidGeometryType, which
// must not return because no value follows it.
GeometryPtr PolluxxDeviceDescription::emplaceGeometry(GeometryPtr geometry)
{
    const std::shared_ptr<const Geometry>& shared = geometry.get();
    if (auto gloss = std::dynamic_pointer_cast<const GlossGeometry>(shared))
        return emplaceGeometry(GlossGeometryPtr(std::move(gloss)));
    if (auto sphere = std::dynamic_pointer_cast<const SphereGeometry>(shared))
        return SphereDeviceDescription::emplaceGeometry(SphereGeometryPtr(std::move(sphere)));
    throwInvalidGeometryType();
}

PolluxxDeviceDescription::GlossGeometryPtr PolluxxDeviceDescription::emplaceGeometry(
    GlossGeometryPtr geometry)
{
    return emplaceGeometryAs<GlossGeometry>(std::move(geometry));
}

// Returns null for a key without a diameter, where requireDiameter would throw, so callers have to
// test the result. The aperture gets the key text as it was passed in.
std::shared_ptr<const geometry::Aperture> PolluxxDeviceDescription::createDefaultAperture(
    const std::wstring& key) const
{
    if (key.empty())
        return nullptr;
    const auto diameterMM = defaultApertureDiameters().find(PolluxDefaultAperture(key));
    if (!diameterMM)
        return nullptr;
    return std::make_shared<geometry::DiscAperture>(*diameterMM * 0.5, key);
}

} // namespace ov::measurement
