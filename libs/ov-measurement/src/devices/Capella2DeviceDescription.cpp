/*
 * Describes the Capella 2 instruments by turning an instrument type into the model text handed to
 * the family base class, and a model text back into a type. Apertures, geometries and comparison
 * come from the base.
 */
#include <ov/measurement/devices/Capella2DeviceDescription.h>

#include "devices/ModelNameMatching.h"

// Stands outside the namespace below because an explicit instantiation must appear in a namespace
// that encloses its template, here ov or the global one.
template class ov::SmartEnum<ov::measurement::Capella2InstrumentTypeBase>;

namespace ov::measurement {

Capella2DeviceDescription::Capella2DeviceDescription(
    const Capella2InstrumentType& type, const std::wstring& serialNumber)
    : CapellaFamilyDeviceDescription(getModelName(type), serialNumber)
{
}

Capella2DeviceDescription::Capella2DeviceDescription(const ov::serialization::UnarchivingKey& key)
    : CapellaFamilyDeviceDescription(key)
{
}

Capella2DeviceDescription::~Capella2DeviceDescription() = default;

std::wstring Capella2DeviceDescription::getModelName(const Capella2InstrumentType& type)
{
    using Type = Capella2InstrumentTypeBase;
    switch (type.value()) {
    case Type::Capella2:
        return L"Capella 2";
    case Type::Capella2_Plus:
        return L"Capella 2 Plus";
    case Type::Capella2_Xp:
        return L"Capella 2 Xp";
    default:
        return L"Unidentified Capella 2";
    }
}

std::optional<Capella2InstrumentType> Capella2DeviceDescription::guessInstrumentType(
    const std::wstring& modelText)
{
    // The type text has to be a prefix of the model text. Where one type text begins another, the
    // longer must be tried first, or the shorter would win for both.
    return detail::findKnownValueLongestFirst<Capella2InstrumentType>(
        [&modelText](const std::wstring& typeText) {
            return detail::startsWithIgnoringCase(modelText, typeText);
        });
}

} // namespace ov::measurement
