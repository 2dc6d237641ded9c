/*
 * Stores a gloss measurement as radiance and converts to and from gloss values at the edges. Each
 * conversion depends on the sample's GlossGeometry, so the same radiance can stand for different
 * gloss values.
 */
#include <ov/measurement/GlossSample.h>

#include <ov/color/EigenTypes.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/SampleConversion.h>

namespace ov::measurement {

GlossSample::GlossSample(
    float radiance, GlossGeometryPtr geometry, const ov::Spectrum& systemResponse)
    : Sample(radiance, systemResponse, SpotGeometryPtr(geometry))
{
}

GlossSample::GlossSample(const ov::serialization::UnarchivingKey& key)
    : Sample(key)
{
}

ov::not_null<std::shared_ptr<GlossSample>> GlossSample::fromGlossValue(
    float glossValue, GlossGeometryPtr geometry, const ov::Spectrum& systemResponse)
{
    const float radiance = GlossValueToRadiance(*geometry).converted(glossValue);
    return ov::make_not_null_shared<GlossSample>(radiance, geometry, systemResponse);
}

const GlossGeometry& GlossSample::getGeometry() const
{
    // The base returns a general geometry; the reference cast throws std::bad_cast if it is not a
    // GlossGeometry.
    return dynamic_cast<const GlossGeometry&>(Sample::getGeometry());
}

float GlossSample::getRadianceValue() const
{
    // Reads only the first channel at position (0, 0).
    return getValue(0, 0)[0];
}

float GlossSample::getGlossValue() const
{
    return RadianceToGlossValue(getGeometry()).converted(getRadianceValue());
}

ov::Image<float> GlossSample::getPreview() const
{
    // The factor depends on the geometry alone, so it is fetched once for all elements.
    const float factor = RadianceToGlossValue(getGeometry()).factor();
    ov::Image<float> preview = getValue();
    float* values = preview.getData();
    // Gloss values are scaled down by 100, so a gloss of 85 appears as 0.85.
    for (std::uint64_t i = 0; i < preview.getElementCount(); ++i)
        values[i] = (values[i] * factor) / 100.0f;
    return preview;
}

ov::not_null<std::shared_ptr<Sample>> GlossSample::clone() const
{
    return ov::make_not_null_shared<GlossSample>(*this);
}

} // namespace ov::measurement
