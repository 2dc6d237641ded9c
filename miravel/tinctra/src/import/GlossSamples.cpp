/*
 * Converts the gloss readings of one object into samples whose geometries are registered on the
 * instrument. readGlossSamples looks for an aperture shared by the colour samples and hands it to
 * readGlossSample for each reading; only when there is none does glossAperture search the
 * instrument. The illumination comes from the instrument in both cases. New geometries pass
 * through emplaceGeometry, which is why the instrument is taken by non-const reference.
 */
#include "import/GlossSamples.h"

#include "import/Tinctra3Resolution.h"

#include <ov/measurement/FixedGeometryDeviceDescription.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/MeasurementUtilities.h>
#include <ov/measurement/Sample.h>
#include <ov/measurement/SharedGeometryCast.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <stdexcept>

namespace MIRAVEL::tinctra {

namespace {

using ov::measurement::StandardIllumination;

// Only a StandardIllumination can be unset; whatever else the variant holds counts as set.
bool isSet(const ov::measurement::Illumination& illumination)
{
    const auto* standard = std::get_if<StandardIllumination>(&illumination);
    return !standard || standard->isSet();
}

template <typename T>
std::shared_ptr<const T> firstOfKind(
    const ov::measurement::FixedGeometryDeviceDescription& instrument)
{
    for (const auto& geometry : instrument.getGeometries())
        if (auto typed = std::dynamic_pointer_cast<const T>(geometry.get()))
            return typed;
    return nullptr;
}

// Geometries of kind T with an unset illumination are skipped, so a later one can still supply the
// value. firstOfKind, in contrast, stops at the first geometry of its kind.
template <typename T>
std::optional<ov::measurement::Illumination> firstSetIllumination(
    const ov::measurement::FixedGeometryDeviceDescription& instrument)
{
    for (const auto& geometry : instrument.getGeometries())
        if (dynamic_cast<const T*>(geometry.get().get())) {
            ov::measurement::Illumination illumination = geometry->getIllumination();
            if (isSet(illumination))
                return illumination;
        }
    return std::nullopt;
}

} // namespace

std::vector<ov::measurement::SamplePtr> readGlossSamples(const v3::Object& object,
    ov::measurement::FixedGeometryDeviceDescription& instrument,
    const ov::measurement::SampleList& samples)
{
    std::vector<ov::measurement::SamplePtr> read;
    if (!object.isset_PhysicalAttributes())
        return read;
    // Computed once, since the result does not depend on the reading.
    const auto common = commonSampleAperture(samples);
    const v3::PhysicalAttributes& attributes = object.get_PhysicalAttributes();
    for (std::size_t i = 0; i < attributes.size_Gloss(); ++i)
        read.push_back(readGlossSample(attributes.get_Gloss(i), instrument, common));
    return read;
}

// Comparing against the first aperture is enough, as one mismatch already rules out a common one.
// A single sample yields its own aperture; no samples, or two that differ, yield null.
std::shared_ptr<const ov::measurement::geometry::Aperture> commonSampleAperture(
    const ov::measurement::SampleList& samples)
{
    if (samples.empty())
        return nullptr;
    const auto first = samples.front()->getGeometry().getAperture();
    for (std::size_t i = 1; i < samples.size(); ++i)
        if (!samples[i]->getGeometry().getAperture()->isSameAperture(*first))
            return nullptr;
    return first.get();
}

// Goes from the closest source to the most general one. The diameter matters only in the last
// step, where it is halved to a radius: 4.0 gives a disc of radius 2.0.
ov::measurement::geometry::AperturePtr glossAperture(
    const ov::measurement::FixedGeometryDeviceDescription& instrument, double diameterMM)
{
    if (auto gloss = firstOfKind<ov::measurement::GlossGeometry>(instrument))
        return gloss->getAperture();
    if (auto spot = firstOfKind<ov::measurement::SpotGeometry>(instrument))
        return spot->getAperture();
    if (auto fallback = instrument.createDefaultAperture(L""))
        return ov::measurement::geometry::AperturePtr(std::move(fallback));
    return ov::measurement::geometry::AperturePtr(
        std::make_shared<ov::measurement::geometry::DiscAperture>(diameterMM * 0.5, L""));
}

// Searched independently of the aperture, so the two may come from different geometries: a gloss
// geometry with an unset illumination can still supply the aperture while a spot geometry supplies
// the illumination.
ov::measurement::Illumination glossIllumination(
    const ov::measurement::FixedGeometryDeviceDescription& instrument)
{
    if (auto gloss = firstSetIllumination<ov::measurement::GlossGeometry>(instrument))
        return *gloss;
    if (auto spot = firstSetIllumination<ov::measurement::SpotGeometry>(instrument))
        return *spot;
    return StandardIllumination();
}

ov::measurement::SamplePtr readGlossSample(const v3::GlossType& gloss,
    ov::measurement::FixedGeometryDeviceDescription& instrument,
    const std::shared_ptr<const ov::measurement::geometry::Aperture>& common)
{
    const ov::measurement::geometry::AperturePtr aperture
        = common ? ov::measurement::geometry::AperturePtr(common) : glossAperture(instrument, 4.0);
    const ov::measurement::Illumination illumination = glossIllumination(instrument);
    // A missing method text and one without a leading number both leave the angle empty. The
    // exception thrown then also discards the samples readGlossSamples has collected so far.
    const auto angle = gloss.isset_Method() ? leadingNumber(gloss.get_Method()) : std::nullopt;
    if (!angle)
        throw std::runtime_error("gloss value does not have geometry information");
    const auto geometry
        = ov::measurement::GlossGeometry::fromGlossAngle(angle->first, aperture, L"", illumination);
    // The sample must refer to the geometry the instrument returns, which need not be the object
    // just built. It comes back under the general type, hence the cast below.
    const ov::measurement::GeometryPtr canonical
        = instrument.emplaceGeometry(ov::measurement::GeometryPtr(geometry.get()));
    auto held = ov::measurement::sharedGeometryCast<ov::measurement::GlossGeometry>(*canonical);
    if (!held)
        throw std::runtime_error("gloss value does not have geometry information");
    return ov::measurement::SamplePtr(ov::measurement::GlossSample::fromGlossValue(
        static_cast<float>(gloss.get_Gloss()), ov::measurement::GlossGeometryPtr(std::move(held)),
        ov::measurement::getASTM_D523SystemResponse())
                                          .get());
}

} // namespace MIRAVEL::tinctra
