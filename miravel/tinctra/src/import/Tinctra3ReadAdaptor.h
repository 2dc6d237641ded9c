#pragma once

#include "import/ColorSpecificationTables.h"

#include <miravel/tinctra/TinctraReadAdaptor.h>
#include <miravel/tinctra/reader/Tinctra3.h>

#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace MIRAVEL::tinctra {

/// A colour value's specification reference and optional name; absent
/// names order first.
using ColorValueKey = std::pair<std::wstring, std::optional<std::wstring>>;
using ColorValueGroups = std::map<ColorValueKey, std::vector<const v3::inner_ColorValues*>>;

/// Every object of a version-3 file as one measurement: per group of values
/// under one reference and name the value of the smallest kind, then the
/// gloss readings.
class Tinctra3ReadAdaptor final : public TinctraReadAdaptor {
public:
    static std::unique_ptr<TinctraReadAdaptor> open(const std::wstring& path);
    /// Builds the colour-specification tables; warnings are logged now.
    explicit Tinctra3ReadAdaptor(std::unique_ptr<v3::Tinctra> document);
    ~Tinctra3ReadAdaptor() override;

    bool isVersion3() const override { return true; }
    std::size_t measurementCount() const noexcept override;
    std::wstring measurementName(std::size_t index) const override;
    std::shared_ptr<ov::measurement::AnyMeasurement> readMeasurement(
        std::size_t index) const override;

    /// Throws std::out_of_range "tinctra has no objects" or "invalid
    /// measurement index".
    const v3::Object& objectAt(std::size_t index) const;
    const ColorSpecificationTables& tables() const { return *m_tables; }

private:
    std::shared_ptr<ov::measurement::Measurement> readObject(const v3::Object& object) const;
    std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> commonInstrument(
        const ColorValueGroups& groups) const;
    ov::measurement::SamplePtr readColorValue(const v3::inner_ColorValues& value) const;

    std::unique_ptr<v3::Tinctra> m_document;
    std::unique_ptr<ColorSpecificationTables> m_tables;
};

/// Refuses kinds outside 0 to 13 with "unsupported color value type".
ColorValueGroups groupColorValues(const v3::Object& object);
const std::wstring& colorSpecificationOf(const v3::inner_ColorValues& value);
std::optional<std::wstring> valueNameOf(const v3::inner_ColorValues& value);
/// The values of the three spectra; "unsupported spectral data type" for a
/// custom spectrum; none for the colorimetric values.
std::optional<std::vector<float>> spectralValuesOf(const v3::inner_ColorValues& value);

} // namespace MIRAVEL::tinctra
