#pragma once

// The names of the Eigen types that cross library boundaries, without Eigen
// itself: enough for headers that only declare functions taking or returning
// them. Callers that build or read such values include EigenTypes.h.

namespace Eigen {
template <typename Scalar, int Rows, int Cols, int Options, int MaxRows, int MaxCols> class Matrix;
} // namespace Eigen

namespace ov {

/// Dense float column vector of variable size (Eigen::VectorXf).
using VectorXf = Eigen::Matrix<float, -1, 1, 0, -1, 1>;

/// Dense float row vector of variable size (Eigen::RowVectorXf).
using RowVectorXf = Eigen::Matrix<float, 1, -1, 1, 1, -1>;

/// Dense float matrix of variable size stored row by row.
using RowMajorMatrixXf = Eigen::Matrix<float, -1, -1, 1, -1, -1>;

} // namespace ov
