#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/SmartEnum.h>
#include <ov/measurement/devices/CapellaFamilyDeviceDescription.h>

#include <cstdint>
#include <optional>

namespace ov::measurement {

/// The instruments of the second Capella generation.
struct OV_MEASUREMENT_EXPORT Capella2InstrumentTypeBase {
    enum value_type : std::int32_t {
        Capella2,
        Capella2_Plus,
        Capella2_Xp,
    };
    static constexpr const char* texts[] = { "Capella2", "Capella2_Plus", "Capella2_Xp" };
};
using Capella2InstrumentType = ov::SmartEnum<Capella2InstrumentTypeBase>;

/// A 45°/0° instrument of the second Capella generation. The type only
/// names the model and is not kept.
class OV_MEASUREMENT_EXPORT Capella2DeviceDescription final
    : public CapellaFamilyDeviceDescription {
public:
    Capella2DeviceDescription(const Capella2InstrumentType& type, const std::wstring& serialNumber);
    /// Empty fields and list, no aperture.
    explicit Capella2DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Capella2DeviceDescription() override;

    /// "Capella 2", "Capella 2 Plus", "Capella 2 Xp", or "Unidentified
    /// Capella 2".
    static std::wstring getModelName(const Capella2InstrumentType& type);
    /// The type whose code the model text begins with, longest code first,
    /// without regard to case; the text is taken as it is (a blank stops a
    /// longer code).
    static std::optional<Capella2InstrumentType> guessInstrumentType(const std::wstring& modelText);
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::Capella2InstrumentTypeBase>;
