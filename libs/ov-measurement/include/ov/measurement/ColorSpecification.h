#pragma once

#include <ov/color/EigenFwd.h>
#include <ov/color/MatrixT.h>
#include <ov/color/Spectrum.h>
#include <ov/measurement/Export.h>

#include <cstddef>
#include <variant>

namespace ov::measurement {

/// What the channels of a sample's pixels mean:
/// - 0: spectral, one channel per wavelength (nanometres, ascending);
/// - 1: trichromatic, three channels and the matrix that turns them into
///   CIE XYZ;
/// - 2: integral, one channel integrated against the system response.
/// Declaring it needs no Eigen; code that builds, copies or reads one
/// includes <ov/color/EigenTypes.h>.
using ColorSpecification = std::variant<ov::VectorXf, ov::MatrixT<float, 3, 3>, ov::Spectrum>;

/// The number of channels the specification implies. Throws
/// std::bad_variant_access for a variant without a value.
OV_MEASUREMENT_EXPORT std::size_t getNumberOfChannels(const ColorSpecification& specification);

} // namespace ov::measurement
