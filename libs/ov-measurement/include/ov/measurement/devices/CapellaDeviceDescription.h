#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SmartEnum.h>
#include <ov/measurement/devices/CapellaFamilyDeviceDescription.h>

#include <cstdint>

namespace ov::measurement {

/// The instruments of the first Capella generation.
struct OV_MEASUREMENT_EXPORT CapellaInstrumentTypeBase {
    enum value_type : std::int32_t {
        Capella_Advanced,
        Capella_Xp_Advanced,
        Capella_Standard,
        Capella_Xp_Standard,
        Capella_Densitometer,
        Capella_Xp_Densitometer,
        Capella_Basic,
        Capella_Xp_Basic,
    };
    static constexpr const char* texts[] = {
        "Capella_Advanced",
        "Capella_Xp_Advanced",
        "Capella_Standard",
        "Capella_Xp_Standard",
        "Capella_Densitometer",
        "Capella_Xp_Densitometer",
        "Capella_Basic",
        "Capella_Xp_Basic",
    };
};
using CapellaInstrumentType = ov::SmartEnum<CapellaInstrumentTypeBase>;

/// A 45°/0° instrument of the first Capella generation. The type only names
/// the model and is not kept.
class OV_MEASUREMENT_EXPORT CapellaDeviceDescription final : public CapellaFamilyDeviceDescription {
public:
    CapellaDeviceDescription(const CapellaInstrumentType& type, const std::wstring& serialNumber);
    /// Empty fields and list, no aperture; for the archive reader.
    explicit CapellaDeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~CapellaDeviceDescription() override;

    /// "Capella Advanced", "Capella Standard", "Capella Basic Plus",
    /// "Capella Basic", or "Unidentified Capella".
    static std::wstring getModelName(const CapellaInstrumentType& type);
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::CapellaInstrumentTypeBase>;
