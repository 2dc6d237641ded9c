/*
 * Holds the samples taken with one instrument, together with names and metadata, and answers
 * queries about them by geometry. Samples stay in the order in which they were added, and the
 * sample lists returned keep that order. The choice of preview samples builds on the other
 * queries: it tries the instrument's preview geometry, then the name of that geometry, then the
 * whole list, and stops at the first result that is not empty.
 */
#include <ov/measurement/Measurement.h>

#include <ov/measurement/DeviceDescription.h>
#include <ov/measurement/GeometryName.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/Sample.h>
#include <ov/measurement/UninitializedDeviceDescription.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace ov::measurement {

namespace {

metadata::DateTime now()
{
    // The system clock may tick finer than DateTime can hold. Such a lossy conversion needs the
    // explicit cast, which cuts off the remainder.
    return std::chrono::time_point_cast<metadata::DateTime::duration>(
        std::chrono::system_clock::now());
}

bool isColored(const Sample& sample)
{
    // A sample holding a single integrated value is neither of the two and counts as uncoloured.
    return sample.isSpectral() || sample.isTrichromatic();
}

// The geometry's class decides, not the number of pixels.
bool isImageSample(const Sample& sample)
{
    return dynamic_cast<const ImageGeometry*>(&sample.getGeometry()) != nullptr;
}

/// The samples that best stand for the list: those at the geometry of the
/// best sample that share its colouredness. The best is the first sample,
/// replaced by a later coloured one when it is not coloured itself or the
/// later one is an image sample and it is not.
SampleList selectPreviewSamples(const SampleList& samples)
{
    // Needed before front() is called, which is undefined on an empty list.
    if (samples.empty())
        return {};
    const Sample* best = &*samples.front();
    // Traced for an integral spot, a spectral spot and two spectral images: best moves to the
    // spectral spot, then to the first image, and stays there because the second image is no
    // improvement. A sample of equal rank never replaces an earlier one.
    for (const SamplePtr& sample : samples) {
        if (isColored(*sample)
            && (!isColored(*best) || (isImageSample(*sample) && !isImageSample(*best))))
            best = &*sample;
    }
    SampleList selection;
    std::copy_if(samples.begin(), samples.end(), std::back_inserter(selection),
        [best](const SamplePtr& sample) {
            return sample->getGeometry().isSameGeometry(best->getGeometry())
                && isColored(*sample) == isColored(*best);
        });
    return selection;
}

} // namespace

Measurement::Measurement(
    DeviceDescriptionPtr instrument, const std::wstring& identifier, const std::wstring& name)
    : m_identifier(identifier)
    , m_instrument(std::move(instrument))
{
    m_principalMetadata.setName(name);
    m_principalMetadata.setDateTime(now());
}

Measurement::Measurement(DeviceDescriptionPtr instrument, const std::wstring& identifierAndName)
    : Measurement(std::move(instrument), identifierAndName, identifierAndName)
{
}

// Starts from a placeholder instrument built from the key, with an empty identifier and name.
// Delegating to the ordinary constructor also sets the date to the current time.
Measurement::Measurement(const ov::serialization::UnarchivingKey& key)
    : Measurement(
        DeviceDescriptionPtr(
            ov::make_not_null_shared<serialization_detail::UninitializedDeviceDescription>(key)),
        std::wstring())
{
}

Measurement::~Measurement() = default;

void Measurement::setExtendedMetadata(const metadata::ExtendedMetadata& extendedMetadata)
{
    // Skips the copy when a caller passes back the measurement's own metadata.
    if (&extendedMetadata != &m_extendedMetadata)
        m_extendedMetadata = extendedMetadata;
}

void Measurement::addSample(SamplePtr sample)
{
    m_samples.push_back(std::move(sample));
}

void Measurement::addSamples(const SampleList& samples)
{
    m_samples.insert(m_samples.end(), samples.begin(), samples.end());
}

const Sample& Measurement::getSample(std::size_t index) const
{
    // The index is unsigned, so this one comparison covers every bad value, including any index
    // into an empty list.
    if (index >= m_samples.size())
        throw std::out_of_range("sample index is out of range");
    return *m_samples[index];
}

bool Measurement::containsGeometry(const Geometry& geometry) const
{
    return std::any_of(m_samples.begin(), m_samples.end(),
        [&](const SamplePtr& sample) { return sample->getGeometry().isSameGeometry(geometry); });
}

SampleList Measurement::getSamplesByGeometry(const Geometry& geometry) const
{
    SampleList result;
    std::copy_if(m_samples.begin(), m_samples.end(), std::back_inserter(result),
        [&](const SamplePtr& sample) { return sample->getGeometry().isSameGeometry(geometry); });
    return result;
}

SampleList Measurement::getSamplesByGeometryName(const std::wstring& name) const
{
    const GeometryName parsed(name); // read once for all samples
    SampleList result;
    std::copy_if(m_samples.begin(), m_samples.end(), std::back_inserter(result),
        [&](const SamplePtr& sample) { return sample->getGeometry().isKnownBy(parsed); });
    return result;
}

std::vector<GeometryPtr> Measurement::getAllGeometries() const
{
    std::vector<GeometryPtr> geometries;
    // Keeps the first occurrence of each geometry, in sample order. Each sample is compared with
    // all geometries found so far, so the cost grows with samples times distinct geometries.
    for (const SamplePtr& sample : m_samples) {
        const Geometry& geometry = sample->getGeometry();
        const bool known = std::any_of(geometries.begin(), geometries.end(),
            [&](const GeometryPtr& entry) { return entry->isSameGeometry(geometry); });
        // A clone is stored, so the returned list does not depend on the samples' own geometry
        // objects.
        if (!known)
            geometries.emplace_back(geometry.clone());
    }
    return geometries;
}

SampleList Measurement::getPreviewSamples() const
{
    SampleList result;
    // The instrument may have no preview geometry, in which case the whole list is searched
    // directly. Samples matching the geometry itself are returned as they are, coloured or not,
    // while matches by name may span several geometries and are narrowed down to one.
    if (const auto preview = m_instrument->getPreviewGeometry()) {
        result = getSamplesByGeometry(*preview);
        if (result.empty())
            result = selectPreviewSamples(getSamplesByGeometryName(preview->getName()));
    }
    // Reached with an empty result when no geometry was preferred or nothing matched it. The final
    // result is empty only if the measurement has no samples.
    if (result.empty())
        result = selectPreviewSamples(m_samples);
    return result;
}

ov::not_null<std::shared_ptr<Measurement>> Measurement::clone() const
{
    // The copy has its own sample list, so clearing or extending that list leaves this measurement
    // alone. splitMeasurementWithMultipleDominantColors relies on this.
    return ov::make_not_null_shared<Measurement>(*this);
}

} // namespace ov::measurement
