#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>

#include <cstddef>
#include <vector>

namespace ov {

/// @name The shape every wavelength grid has
/// Spectra are interpolated between neighbouring wavelengths, so a grid's
/// values are finite and each lies above the one before; a repeated
/// wavelength would be a step of zero, a descending one a negative step. Readers
/// refuse any other grid as damaged data.
/// @{
/// The index of the first value that is not finite or not above the one
/// before it; `count` when the grid strictly ascends (an empty one does).
OV_COLOR_EXPORT std::size_t firstOutOfOrderWavelength(const float* wavelengths, std::size_t count);
OV_COLOR_EXPORT bool isStrictlyAscending(const float* wavelengths, std::size_t count);
OV_COLOR_EXPORT bool isStrictlyAscending(const VectorXf& wavelengths);
OV_COLOR_EXPORT bool isStrictlyAscending(const std::vector<float>& wavelengths);
/// @}

} // namespace ov
