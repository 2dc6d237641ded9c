#pragma once

#include <Eigen/Core>

namespace ov {

/// Dense float vector of variable size (wavelengths, spectral values).
using VectorXf = Eigen::VectorXf;

/// Dense float matrix of variable size stored row by row.
using RowMajorMatrixXf = Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>;

} // namespace ov
