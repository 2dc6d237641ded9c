/*
 * Presents a version-2 document through the reading interface that version 3 also implements, so
 * callers need not know which version they hold. Measurements are addressed by index: the index
 * picks an entry, and the entry's color and device data are turned into an instrument, an
 * aperture, a geometry and samples, in that order of need, as the parameters show. The entry list
 * is built once and holds raw pointers beside the document that the adaptor owns.
 */
#pragma once

#include <miravel/tinctra/TinctraReadAdaptor.h>
#include <miravel/tinctra/reader/Tinctra2.h>

#include <ov/color/Spectrum.h>
#include <ov/measurement/GeometryFwd.h>

#include <variant>

namespace ov::measurement {
class FixedGeometryDeviceDescription;
}
#include <vector>

namespace MIRAVEL::tinctra {

/// Every standard and every measurement of a version-2 file, in document
/// order (per pair: its measurements, then its standard), as one
/// measurement of spectral samples on spot geometries.
class Tinctra2ReadAdaptor final : public TinctraReadAdaptor {
public:
    static std::unique_ptr<TinctraReadAdaptor> open(const std::wstring& path);
    explicit Tinctra2ReadAdaptor(std::unique_ptr<v2::Tinctra> document);
    ~Tinctra2ReadAdaptor() override;

    bool isVersion3() const override { return false; }
    std::size_t measurementCount() const noexcept override;
    std::wstring measurementName(std::size_t index) const override;
    std::shared_ptr<ov::measurement::AnyMeasurement> readMeasurement(
        std::size_t index) const override;

    using Entry = std::variant<const v2::StandardType*, const v2::MeasurementType*>;
    /// Built once: the document does not change while the adaptor lives.
    const std::vector<Entry>& entries() const { return m_entries; }

    std::shared_ptr<ov::measurement::Measurement> readColor(
        const v2::ColorType& color, const v2::DeviceType& device) const;
    // The instrument comes before the aperture and the geometry: apertureOfDevice takes the
    // finished instrument, and geometryOfSpecification takes the aperture.
    std::shared_ptr<ov::measurement::FixedGeometryDeviceDescription> instrumentOfDevice(
        const v2::DeviceType& device, std::size_t colorSpaceCount) const;
    ov::measurement::geometry::AperturePtr apertureOfDevice(const v2::DeviceType& device,
        const ov::measurement::FixedGeometryDeviceDescription& instrument) const;
    ov::measurement::GeometryPtr geometryOfSpecification(
        const v2::ColorSpaceSpecificationSpectrumSpectralType& specification,
        const ov::measurement::geometry::AperturePtr& aperture) const;
    std::shared_ptr<ov::measurement::Sample> sampleOfColorSpace(
        const v2::ColorSpaceSpectralType& space,
        const ov::measurement::SpotGeometryPtr& geometry) const;
    static ov::Spectrum spectrumOfColorSpace(const v2::ColorSpaceSpectralType& space);

private:
    const v2::ColorAndDeviceType& entryAt(std::size_t index) const;

    // Sole owner of the document. It is declared before m_entries, so it is destroyed after them.
    std::unique_ptr<v2::Tinctra> m_document;
    // Non-owning pointers, to be used no longer than the adaptor lives.
    std::vector<Entry> m_entries;
};

} // namespace MIRAVEL::tinctra
