#pragma once

#include <miravel/utils/PseudoSpectralMatrices.h>

#include <cstddef>
#include <functional>
#include <vector>

namespace MIRAVEL::utils::detail {

/// Runs fit(k) for k < count on OpenMP threads into result[k], collects the
/// failures into "Compute Pseudo Spectral Matrix: <texts>", and scales the
/// matrices so that their element sums average 1.
void fitAndNormalize(std::size_t count, const std::function<MatrixXdR(std::size_t)>& fit,
    std::vector<MatrixXdR>& result);

} // namespace MIRAVEL::utils::detail
