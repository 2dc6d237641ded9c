/*
 * Works on whole lists of samples: it finds the wavelengths they share and splits a measurement
 * that has several samples at one geometry into one measurement for each of them. Splitting first
 * groups the samples by geometry and then repeats the samples of all other geometries in every
 * part. A separate function supplies the spectral weighting of illuminant D65 with the 1931
 * observer.
 */
#include <ov/measurement/MeasurementUtilities.h>

#include <ov/color/CIEData.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>
#include <ov/measurement/Geometry.h>
#include <ov/measurement/Measurement.h>
#include <ov/measurement/Sample.h>

#include <algorithm>
#include <stdexcept>

namespace ov::measurement {

namespace {

/// The samples grouped by geometry: each group in the order of its first
/// sample, members in list order.
std::vector<SampleList> groupByGeometry(const SampleList& samples)
{
    std::vector<SampleList> groups;
    for (const SamplePtr& sample : samples) {
        const auto group
            = std::find_if(groups.begin(), groups.end(), [&](const SampleList& candidate) {
                  // Comparing with the first member is enough, since all members share its
                  // geometry. A group is created with one sample in it, so front() is valid.
                  return candidate.front()->getGeometry().isSameGeometry(sample->getGeometry());
              });
        if (group != groups.end())
            group->push_back(sample);
        else
            groups.push_back({ sample });
    }
    return groups;
}

} // namespace

ov::Spectrum getASTM_D523SystemResponse()
{
    const ov::Spectrum illuminant = ov::getCIEIlluminantSpectrum(ov::CIEIlluminant::D65);
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();
    // The rows are X, Y and Z, so row 1 is the Y curve.
    const ov::Spectrum yBar = ov::makeSpectrum(observer.wavelengths, observer.values.row(1));
    // The product below works value by value, so both curves must lie on the same wavelengths. The
    // illuminant's grid is kept and the observer is brought onto it.
    const ov::Spectrum resampledYBar
        = ov::resampled(yBar, ov::VectorXf(ov::asEigen(illuminant.wavelengths)));
    return ov::Spectrum { illuminant.wavelengths,
        ov::toFloatVector(
            ov::asEigen(resampledYBar.values).cwiseProduct(ov::asEigen(illuminant.values))) };
}

std::optional<ov::VectorXf> getCommonWavelengths(const SampleList& samples)
{
    std::optional<ov::VectorXf> common;
    for (const SamplePtr& sample : samples) {
        const std::optional<ov::VectorXf> wavelengths = sample->getWavelengths();
        // Samples without wavelengths are passed over and do not empty the result. It stays unset
        // only if no sample has any.
        if (!wavelengths)
            continue;
        common
            = common ? ov::getCommonWavelengths(*common, *wavelengths, std::nullopt) : *wavelengths;
    }
    return common;
}

std::vector<MeasurementPtr> splitMeasurementWithMultipleDominantColors(
    const MeasurementPtr& measurement)
{
    if (measurement->getNumSamples() < 2)
        return { measurement };

    std::vector<SampleList> groups = groupByGeometry(measurement->getSamples());
    // Moves groups with repeated samples to the front and keeps the order within both halves.
    // Group sizes 1, 3, 1 become 3, 1, 1 with one repeated geometry.
    const auto singlesBegin = std::stable_partition(
        groups.begin(), groups.end(), [](const SampleList& group) { return group.size() >= 2; });
    const auto repeatedGeometries = std::distance(groups.begin(), singlesBegin);
    // With two repeated geometries it would be unclear which sample of one belongs to which sample
    // of the other.
    if (repeatedGeometries > 1)
        throw std::runtime_error("cannot split into multiple dominant colors: the sample geometry "
                                 "to split is ambiguous.");
    if (repeatedGeometries == 0)
        return { measurement };

    std::vector<MeasurementPtr> result;
    for (const SamplePtr& color : groups.front()) {
        // Cloning keeps the instrument and metadata for each part; the copied samples are then
        // dropped and refilled. A measurement "Car" with a colour explicitly named "Red" becomes
        // "Car Red", while an unnamed colour leaves the name as it is.
        const auto part = measurement->clone();
        if (color->hasExplicitName())
            part->setName(measurement->getName() + L" " + color->getName());
        part->clearSamples();
        part->addSample(color);
        // These groups hold exactly one sample each, so front() is the entire group.
        for (auto single = singlesBegin; single != groups.end(); ++single)
            part->addSample(single->front());
        result.emplace_back(part);
    }
    return result;
}

} // namespace ov::measurement
