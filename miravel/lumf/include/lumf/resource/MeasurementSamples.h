#pragma once

#include <lumf/resource/ColorSpec.h>

#include <ov/image/Image.h>
#include <ov/measurement/ColorSpecification.h>
#include <ov/measurement/MeasurementFwd.h>

#include <memory>

// Measurement samples from the resources of material files, and the two ways
// of saying what colour values mean: the colour specification of a resource
// (`ColorSpec`) and that of a measurement sample (the variant of
// ov-measurement: wavelengths, a 3 x 3 matrix into CIE XYZ for column
// vectors, or a system response spectrum).
//
// Free functions without state; they may run on any number of threads as
// long as each resource is only read. Failures are std::runtime_error with
// the texts below, thrown before any sample is made; nothing is logged.

namespace lumf::resource {

class PreviewImage;
class Resource;

/// @name Colour specifications
/// @{
/// Spectral: index 0 with the wavelengths. Three channels with a matrix into
/// "XYZ,E": index 1 with that matrix. A non-spectral specification whose
/// canonical projection has a single weighted response: index 2 with that
/// response. Throws std::runtime_error "unsupported sample color spec" for
/// anything else.
ov::measurement::ColorSpecification sampleColorSpecificationFromColorSpec(const ColorSpec& spec);
/// As `sampleColorSpecificationFromColorSpec` of the resource's colour
/// specification; a resource without one throws std::runtime_error
/// "unsupported sample color spec".
ov::measurement::ColorSpecification sampleColorSpecificationOfResource(const Resource& resource);
/// Index 0: a "spectral" specification; index 1: "sRGB,E" or "XYZ,E" when
/// equivalent, else a "custom" one of the matrix; index 2: a "System
/// Response" specification projecting onto and reconstructing from the
/// response. Throws std::bad_variant_access for a variant without a value.
ColorSpecPtr colorSpecFromSampleColorSpecification(
    const ov::measurement::ColorSpecification& specification);
/// @}

/// @name Samples
/// @{
/// A gloss sample of the resource's mean value on `geometry`, which must be
/// owned by a std::shared_ptr (the sample shares it; std::bad_weak_ptr
/// otherwise). Throws std::runtime_error, checked in this order: "spatial
/// variation in gloss measurement samples is not supported" for a texture,
/// "gloss measurements must be a single integral value" for other than one
/// channel, "unsupported sample color spec", and "gloss measurements must
/// have a system response as color specification".
std::shared_ptr<ov::measurement::GlossSample> makeGlossSample(
    const Resource& resource, const ov::measurement::GlossGeometry& geometry);
/// An image sample of the resource's texels on an ImageGeometry, or a spot
/// sample of its single texel on a SpotGeometry. Throws std::runtime_error
/// "unsupported sample color spec", "unsupported sample geometry type" (also
/// for a null geometry), the refusals of `UniformColor` for a spot, and
/// "invalid measurement sample value" for texels that cannot be had or do
/// not fit the geometry's pixels and the colour specification's channels.
std::shared_ptr<ov::measurement::ReflectanceSample> makeReflectanceSample(
    const Resource& resource, const std::shared_ptr<const ov::measurement::Geometry>& geometry);
/// As `makeReflectanceSample`.
std::shared_ptr<ov::measurement::TransmittanceSample> makeTransmittanceSample(
    const Resource& resource, const std::shared_ptr<const ov::measurement::Geometry>& geometry);
/// @}

/// @name Images
/// @{
/// Level 0 of the resource, rows from the top, values unconverted. Throws
/// std::runtime_error "invalid measurement sample value" when the resource
/// yields no texture.
ov::Image<float> imageFromResource(const Resource& resource);
/// The sample's preview with the sample's colour specification and the
/// measured spot's size; an integral sample shows its value v as X = Y = Z
/// = v in "XYZ,E". Throws what `colorSpecFromSampleColorSpecification`
/// throws.
std::shared_ptr<PreviewImage> previewImageFromSample(const ov::measurement::Sample& sample);
/// @}

} // namespace lumf::resource
