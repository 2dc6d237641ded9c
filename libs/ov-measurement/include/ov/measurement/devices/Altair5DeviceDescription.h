#pragma once

#include <ov/measurement/Export.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SmartEnum.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace ov::measurement {

/// The instruments of the Altair-5 line (Altair-3 and Altair-5 and their
/// editions for other firms), by code. The codes are also the archive's
/// names of the types.
struct OV_MEASUREMENT_EXPORT Altair5InstrumentTypeBase {
    enum value_type : std::int32_t {
        SR3N_RK,
        SR3N_WM,
        SR3N_SN,
        SR3N_DX,
        SR3N_PV,
        SR3N_KT,
        SR3N_VR,
        SR3N_GZ,
        SR3N_FM,
        SR3N_OB,
        SR3N_OV,
        SR3W_YV,
        SR3W_ZT,
        SR3W_OV,
        SR5A_TK,
        SR5A_YV,
        SR5A_MV,
        SR5A_PV,
        SR5A_SK,
        SR5A_TQ,
        SR5A_EB,
        SR5A_VJ,
        SR5A_BM,
        SR5A_LW,
        SR5A_QC,
        SR5A_MH,
        SR5A_AS,
        SR5A_OV,
        SR5A_IR,
        SiriusSimulation,
    };
    static constexpr const char* texts[] = {
        "SR3N_RK",
        "SR3N_WM",
        "SR3N_SN",
        "SR3N_DX",
        "SR3N_PV",
        "SR3N_KT",
        "SR3N_VR",
        "SR3N_GZ",
        "SR3N_FM",
        "SR3N_OB",
        "SR3N_OV",
        "SR3W_YV",
        "SR3W_ZT",
        "SR3W_OV",
        "SR5A_TK",
        "SR5A_YV",
        "SR5A_MV",
        "SR5A_PV",
        "SR5A_SK",
        "SR5A_TQ",
        "SR5A_EB",
        "SR5A_VJ",
        "SR5A_BM",
        "SR5A_LW",
        "SR5A_QC",
        "SR5A_MH",
        "SR5A_AS",
        "SR5A_OV",
        "SR5A_IR",
        "SiriusSimulation",
    };
};
using Altair5InstrumentType = ov::SmartEnum<Altair5InstrumentTypeBase>;

/// A multi-angle spectrophotometer of the Altair-5 line. The instrument type
/// decides the manufacturer, the model name and which of three fixed lists
/// of bidirectional spot geometries (12 mm aperture, "M0_Incandescent",
/// named like "r45as25") the instrument measures; "r45as45" is the preview.
/// The type is kept.
///
/// Not synchronised: emplaceGeometry and the setters must not run while
/// other threads use the description.
class OV_MEASUREMENT_EXPORT Altair5DeviceDescription final : public MultiAngleDeviceDescription {
public:
    using SpotGeometryPtr = ov::not_null<std::shared_ptr<const SpotGeometry>>;

    /// The geometry list that the type stands for; an unset or unknown type
    /// gets the full Altair-5 list.
    Altair5DeviceDescription(Altair5InstrumentType type, const std::wstring& serialNumber);
    /// The caller's geometry names (Latin-1), in order; a name given twice
    /// adds one geometry. Throws std::runtime_error "unknown spectral
    /// geometry name \"...\"" for a name that is no theta-aspecular text.
    Altair5DeviceDescription(Altair5InstrumentType type,
        const std::vector<std::string>& geometryNames, const std::wstring& serialNumber);
    /// Empty fields and list, unset type; for the archive reader.
    explicit Altair5DeviceDescription(const ov::serialization::UnarchivingKey& key);
    ~Altair5DeviceDescription() override;

    const Altair5InstrumentType& getInstrumentType() const { return m_instrumentType; }
    /// Gives the type read from an archive to a description made by the
    /// archive constructor.
    void setInstrumentType(
        const Altair5InstrumentType& type, const ov::serialization::UnarchivingKey& key);

    /// The first spot geometry known by the name, or empty.
    std::shared_ptr<const SpotGeometry> getSpectralGeometry(const std::wstring& name) const;

    /// Spot geometries only; throws std::runtime_error "invalid geometry
    /// type" for any other, leaving the list unchanged.
    GeometryPtr emplaceGeometry(GeometryPtr geometry) override;
    SpotGeometryPtr emplaceGeometry(SpotGeometryPtr geometry);
    /// A new 12 mm disc named after its diameter, whatever the key.
    std::shared_ptr<const geometry::Aperture> createDefaultAperture(
        const std::wstring& key) const override;

    /// "Altair-3", "Altair-5", "Altair-5 QC", "Mirach GO", "SDK Simulated
    /// Altair-5", or "Unidentified Altair-<geometryCount>" for an unset or
    /// unknown type.
    static std::wstring getModelName(
        const Altair5InstrumentType& type, std::uint64_t geometryCount);
    /// The first type, in value order, whose code the model text begins
    /// with, "-" read as "_" and without regard to case.
    static std::optional<Altair5InstrumentType> guessInstrumentType(const std::wstring& modelText);
    /// The geometry of a theta-aspecular name through a new 12 mm disc;
    /// throws std::runtime_error "unknown spectral geometry name \"...\"".
    static SpotGeometryPtr createSpectralGeometryFromName(const std::wstring& name);

private:
    Altair5InstrumentType m_instrumentType;
};

} // namespace ov::measurement

extern template class ov::SmartEnum<ov::measurement::Altair5InstrumentTypeBase>;
