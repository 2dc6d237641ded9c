#pragma once

#include <ov/measurement/AnyMeasurement.h>
#include <ov/measurement/Export.h>
#include <ov/measurement/IndirectIterator.h>
#include <ov/measurement/MeasurementFwd.h>
#include <ov/measurement/archive/RecordFwd.h>
#include <ov/measurement/metadata/ExtendedMetadata.h>
#include <ov/measurement/metadata/PrincipalMetadata.h>

#include <cstddef>
#include <string>
#include <vector>

namespace ov::serialization {
class UnarchivingKey;
}

namespace ov::measurement {

/// What one instrument produced in one measuring run on one specimen: the
/// instrument's description, the samples in the order they were added, an
/// identifier, a name, a date and time, a spectral correction mode and free
/// metadata.
///
/// Samples, instrument and metadata options are shared through pointers:
/// copies and clones share them, and samples are never changed through a
/// measurement. A measurement is filled by one thread and then shared
/// read-only. Iterating a measurement walks its samples.
class OV_MEASUREMENT_EXPORT Measurement : public AnyMeasurement {
public:
    /// Walks the samples as `const Sample&`; include Sample.h to use them.
    using const_iterator = IndirectIterator<SampleList::const_iterator, const Sample>;

    /// Dated now, correction mode None, no metadata and no samples.
    Measurement(
        DeviceDescriptionPtr instrument, const std::wstring& identifier, const std::wstring& name);
    /// The text serves as identifier and as name.
    Measurement(DeviceDescriptionPtr instrument, const std::wstring& identifierAndName);
    /// A blank measurement for the archive reader, with a placeholder
    /// instrument.
    explicit Measurement(const ov::serialization::UnarchivingKey& key);

    Measurement(const Measurement&) = default;
    Measurement& operator=(const Measurement&) = default;
    /// The instrument pointer is copied (it has no empty state); the rest
    /// moves.
    Measurement(Measurement&&) = default;
    Measurement& operator=(Measurement&&) = default;
    ~Measurement() override;

    std::wstring getIdentifier() const override { return m_identifier; }
    void setIdentifier(const std::wstring& identifier) { m_identifier = identifier; }
    std::wstring getName() const override { return m_principalMetadata.getName(); }
    void setName(const std::wstring& name) { m_principalMetadata.setName(name); }
    const metadata::DateTime& getDateTime() const { return m_principalMetadata.getDateTime(); }
    void setDateTime(const metadata::DateTime& dateTime)
    {
        m_principalMetadata.setDateTime(dateTime);
    }
    SpectralCorrectionMode getCorrectionMode() const
    {
        return m_principalMetadata.getCorrectionMode();
    }
    void setCorrectionMode(SpectralCorrectionMode mode)
    {
        m_principalMetadata.setCorrectionMode(mode);
    }

    const metadata::ExtendedMetadata& getExtendedMetadata() const { return m_extendedMetadata; }
    metadata::ExtendedMetadata& getExtendedMetadata() { return m_extendedMetadata; }
    /// Shares the given list's options.
    void setExtendedMetadata(const metadata::ExtendedMetadata& extendedMetadata);

    const DeviceDescription& getInstrument() const { return *m_instrument; }
    DeviceDescriptionPtr getSharedInstrumentPointer() const { return m_instrument; }

    /// Appends without checking the samples against the instrument.
    void addSample(SamplePtr sample);
    void addSamples(const SampleList& samples);
    void clearSamples() { m_samples.clear(); }
    std::size_t getNumSamples() const override { return m_samples.size(); }
    const SampleList& getSamples() const { return m_samples; }
    /// Throws std::out_of_range "sample index is out of range".
    const Sample& getSample(std::size_t index) const;

    const_iterator begin() const { return const_iterator(m_samples.cbegin()); }
    const_iterator end() const { return const_iterator(m_samples.cend()); }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }

    /// Whether some sample's geometry counts as the same as `geometry`.
    bool containsGeometry(const Geometry& geometry) const;
    /// The samples whose geometry counts as the same, in list order.
    SampleList getSamplesByGeometry(const Geometry& geometry) const;
    /// The samples whose geometry is known by the name, in list order.
    SampleList getSamplesByGeometryName(const std::wstring& name) const;
    /// Clones of the distinct geometries of the samples, in the order of
    /// their first appearance.
    std::vector<GeometryPtr> getAllGeometries() const;
    /// The samples to show for the whole measurement: those of the
    /// instrument's preview geometry if any sample has it, else a choice
    /// that prefers coloured samples, and among them image samples.
    SampleList getPreviewSamples() const;

    virtual ov::not_null<std::shared_ptr<Measurement>> clone() const;

private:
    friend struct ov::measurement::archive::Record<Measurement>;
    std::wstring m_identifier;
    DeviceDescriptionPtr m_instrument;
    metadata::PrincipalMetadata m_principalMetadata;
    metadata::ExtendedMetadata m_extendedMetadata;
    SampleList m_samples;
};

} // namespace ov::measurement
