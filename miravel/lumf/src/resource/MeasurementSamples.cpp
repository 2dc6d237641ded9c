/*
 * Turns a resource read from a material file into a measurement sample object, checking first that
 * its values suit the measurement geometry and color specification. Reflectance and transmittance
 * share one template, which picks an image or a single spot by the geometry's dynamic type. Gloss
 * takes its own path, as it allows only one value with a system response. Data that does not fit
 * ends in a material file error.
 */
#include <lumf/resource/MeasurementSamples.h>

#include <lumf/MaterialFileError.h>

#include <lumf/resource/Resource.h>
#include <lumf/resource/UniformColor.h>

#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/GlossSample.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/ReflectanceSample.h>
#include <ov/measurement/SpotGeometry.h>
#include <ov/measurement/TransmittanceSample.h>

#include <stdexcept>
#include <utility>

namespace lumf::resource {

namespace {

using ov::measurement::ColorSpecification;

/// The sample classes take the image on trust; values read from a file must
/// therefore fit the geometry's pixels and the specification's channels
/// before they get that far.
void requireImageFits(const ov::Image<float>& image, const ov::measurement::ImageGeometry& geometry,
    const ColorSpecification& specification)
{
    // A geometry of 4 columns and 3 rows with a three-channel specification needs an image 4 wide,
    // 3 high, 1 deep and with 3 channels.
    if (image.getWidth() != geometry.getColumns() || image.getHeight() != geometry.getRows()
        || image.getDepth() != 1
        || image.getChannels() != ov::measurement::getNumberOfChannels(specification))
        throw lumf::MaterialFileErrorOf<std::runtime_error>("invalid measurement sample value");
}

/// Reflectance and transmittance samples differ only in their class.
template <typename SampleClass>
std::shared_ptr<SampleClass> makeColorSample(
    const Resource& resource, const std::shared_ptr<const ov::measurement::Geometry>& geometry)
{
    ColorSpecification specification = sampleColorSpecificationOfResource(resource);
    // A null geometry fails both casts and ends in the exception at the bottom, like an
    // unsupported type.
    if (auto image = std::dynamic_pointer_cast<const ov::measurement::ImageGeometry>(geometry)) {
        ov::Image<float> values = imageFromResource(resource);
        // Must come before the return statement, which moves the image, specification and geometry
        // away.
        requireImageFits(values, *image, specification);
        return std::make_shared<SampleClass>(std::move(values), std::move(specification),
            ov::measurement::ImageGeometryPtr(std::move(image)));
    }
    if (auto spot = std::dynamic_pointer_cast<const ov::measurement::SpotGeometry>(geometry)) {
        const UniformColor color(resource);
        // The color's values are transposed into a row vector of their own, which does not depend
        // on the local color.
        return std::make_shared<SampleClass>(Eigen::RowVectorXf(color.values.transpose()),
            std::move(specification), ov::measurement::SpotGeometryPtr(std::move(spot)));
    }
    throw lumf::MaterialFileErrorOf<std::runtime_error>("unsupported sample geometry type");
}

} // namespace

std::shared_ptr<ov::measurement::GlossSample> makeGlossSample(
    const Resource& resource, const ov::measurement::GlossGeometry& geometry)
{
    if (resource.isTexture)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "spatial variation in gloss measurement samples is not supported");
    if (resource.getNumChannels() != 1)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "gloss measurements must be a single integral value");
    const ColorSpecification specification = sampleColorSpecificationOfResource(resource);
    // Gives null unless the variant holds its alternative with index 2. The pointer refers into
    // the local specification, which must live until the sample is built.
    const auto* response = std::get_if<2>(&specification);
    if (!response)
        throw lumf::MaterialFileErrorOf<std::runtime_error>(
            "gloss measurements must have a system response as color specification");
    // The sample needs shared ownership but the caller passes a reference. The geometry must
    // therefore already be owned by a shared_ptr; for one on the stack, shared_from_this throws
    // std::bad_weak_ptr.
    ov::measurement::GlossGeometryPtr shared(
        std::static_pointer_cast<const ov::measurement::GlossGeometry>(
            geometry.shared_from_this()));
    return std::make_shared<ov::measurement::GlossSample>(
        resource.getMeanValue(), std::move(shared), *response);
}

std::shared_ptr<ov::measurement::ReflectanceSample> makeReflectanceSample(
    const Resource& resource, const std::shared_ptr<const ov::measurement::Geometry>& geometry)
{
    return makeColorSample<ov::measurement::ReflectanceSample>(resource, geometry);
}

std::shared_ptr<ov::measurement::TransmittanceSample> makeTransmittanceSample(
    const Resource& resource, const std::shared_ptr<const ov::measurement::Geometry>& geometry)
{
    return makeColorSample<ov::measurement::TransmittanceSample>(resource, geometry);
}

} // namespace lumf::resource
