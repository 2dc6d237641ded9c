/*
 * Describes the first Capella instruments by mapping each instrument type to a model text for the
 * family base class, which supplies the aperture, the geometries and the comparison.
 */
#include <ov/measurement/devices/CapellaDeviceDescription.h>

template class ov::SmartEnum<ov::measurement::CapellaInstrumentTypeBase>;

namespace ov::measurement {

// getModelName runs before the base class is constructed, so it must depend on its argument alone
// and not on the object's state.
CapellaDeviceDescription::CapellaDeviceDescription(
    const CapellaInstrumentType& type, const std::wstring& serialNumber)
    : CapellaFamilyDeviceDescription(getModelName(type), serialNumber)
{
}

CapellaDeviceDescription::CapellaDeviceDescription(const ov::serialization::UnarchivingKey& key)
    : CapellaFamilyDeviceDescription(key)
{
}

CapellaDeviceDescription::~CapellaDeviceDescription() = default;

std::wstring CapellaDeviceDescription::getModelName(const CapellaInstrumentType& type)
{
    using Type = CapellaInstrumentTypeBase;
    // The plain and the Xp type of a kind share one text, so a type cannot be recovered from its
    // model name.
    switch (type.value()) {
    case Type::Capella_Advanced:
    case Type::Capella_Xp_Advanced:
        return L"Capella Advanced";
    case Type::Capella_Standard:
    case Type::Capella_Xp_Standard:
        return L"Capella Standard";
    case Type::Capella_Densitometer:
    case Type::Capella_Xp_Densitometer:
        return L"Capella Basic Plus";
    case Type::Capella_Basic:
    case Type::Capella_Xp_Basic:
        return L"Capella Basic";
    default:
        return L"Unidentified Capella";
    }
}

} // namespace ov::measurement
