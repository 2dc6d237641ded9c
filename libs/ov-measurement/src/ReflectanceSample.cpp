/*
 * Stores reflectance measurements as radiance and converts reflectance factors on the way in and
 * out. The factory functions scale the values before the sample is built, and the getters scale
 * copies, so the stored radiance stays unchanged. Full images follow the light source of each
 * pixel where it varies.
 */
#include <ov/measurement/ReflectanceSample.h>

#include "PixelConversion.h"

#include <ov/color/EigenTypes.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/SampleConversion.h>
#include <ov/measurement/SpotGeometry.h>

namespace ov::measurement {

ov::not_null<std::shared_ptr<ReflectanceSample>> ReflectanceSample::fromReflectanceFactor(
    ov::Image<float> reflectanceFactors, ColorSpecification specification,
    ImageGeometryPtr geometry)
{
    // Works in place on the function's own image, and must run before that image is moved into the
    // sample.
    convertPixels<ReflectanceFactorToRadiance>(reflectanceFactors, *geometry);
    return ov::make_not_null_shared<ReflectanceSample>(
        std::move(reflectanceFactors), std::move(specification), geometry);
}

ov::not_null<std::shared_ptr<ReflectanceSample>> ReflectanceSample::fromReflectanceFactor(
    const ov::Spectrum& reflectanceFactors, SpotGeometryPtr geometry)
{
    return ov::make_not_null_shared<ReflectanceSample>(
        ReflectanceFactorToRadiance(*geometry).converted(reflectanceFactors), geometry);
}

ov::Image<float> ReflectanceSample::getValueAsReflectanceFactor() const
{
    ov::Image<float> result = getValue();
    convertPixels<RadianceToReflectanceFactor>(result, Sample::getGeometry());
    return result;
}

Eigen::RowVectorXf ReflectanceSample::getValueAsReflectanceFactor(
    std::size_t row, std::size_t column) const
{
    // Fetched first, so a pixel outside the image throws here before its emitter is asked for.
    const Eigen::RowVectorXf radiance = getValue(row, column);
    return radiance
        * RadianceToReflectanceFactor(*Sample::getGeometry().getEmitter(row, column)).factor();
}

ov::Image<float> ReflectanceSample::getPreview() const
{
    ov::Image<float> preview = getValue();
    // Uses one emitter for the whole image even where the light varies by pixel. The preview can
    // therefore differ from getValueAsReflectanceFactor.
    scaleImage(preview, RadianceToReflectanceFactor(*Sample::getGeometry().getEmitter()).factor());
    return preview;
}

ov::not_null<std::shared_ptr<Sample>> ReflectanceSample::clone() const
{
    return ov::make_not_null_shared<ReflectanceSample>(*this);
}

} // namespace ov::measurement
