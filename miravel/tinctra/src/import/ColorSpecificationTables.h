#pragma once

#include <miravel/tinctra/reader/Tinctra3.h>

#include <ov/color/Spectrum.h>
#include <ov/measurement/MeasurementFwd.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>
#include <vector>

namespace ov::measurement {
class FixedGeometryDeviceDescription;
}

namespace MIRAVEL::tinctra {

/// The device texts a colour specification states; an absent field
/// matches any instrument.
struct DeviceIdentification {
    explicit DeviceIdentification(const v3::Device& device);
    bool matches(const ov::measurement::DeviceDescription& instrument) const;

    std::optional<std::wstring> manufacturer;
    std::optional<std::wstring> model;
    std::optional<std::wstring> serialNumber;
};

std::shared_ptr<ov::measurement::DeviceDescription> identifyDevice(const v3::Device& device);
std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> createGenericInstrument(
    const v3::Device& device, const v3::GeometryChoiceType& geometry);

/// Instruments, spot geometries and wavelength ranges of a version-3
/// document's colour specifications, by specification identifier. Built
/// once; read-only afterwards.
class ColorSpecificationTables {
public:
    struct WavelengthRange {
        std::uint16_t start;
        std::int16_t increment;
    };

    explicit ColorSpecificationTables(const v3::Tinctra& document);

    void addColorSpecification(const v3::ColorSpecification& specification);

    /// Throw std::runtime_error "No instrument for \"id\"", "No geometry for
    /// \"id\"" and "No wavelength range information for \"id\"".
    std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> instrumentFor(
        const std::wstring& id) const;
    ov::measurement::SpotGeometryPtr geometryFor(const std::wstring& id) const;
    /// Also throws when the range yields another number of wavelengths than
    /// there are values.
    ov::Spectrum spectrumFor(const std::wstring& id, const std::vector<float>& values) const;

    std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> findInstrument(
        const v3::Device& device) const;

    const auto& instruments() const { return m_instruments; }

private:
    using Identity = std::tuple<std::wstring, std::wstring, std::wstring>;
    void storeInstrument(const std::wstring& id,
        const std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>& instrument);

    std::map<std::wstring, std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription>>
        m_instruments;
    std::map<std::wstring, ov::measurement::SpotGeometryPtr> m_geometries;
    std::map<std::wstring, WavelengthRange> m_ranges;
    /// The identifiers of each instrument identity, so that a device stating
    /// all three texts is found without walking every instrument.
    std::map<Identity, std::set<std::wstring>> m_idsByIdentity;
};

} // namespace MIRAVEL::tinctra
