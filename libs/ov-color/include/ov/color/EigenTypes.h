#pragma once

#include <ov/color/EigenFwd.h>

#include <Eigen/Core>

#include <type_traits>

// The forward-declared names of EigenFwd.h are Eigen's own types.
static_assert(std::is_same_v<ov::VectorXf, Eigen::VectorXf>);
static_assert(std::is_same_v<ov::RowVectorXf, Eigen::RowVectorXf>);
static_assert(std::is_same_v<ov::RowMajorMatrixXf,
    Eigen::Matrix<float, Eigen::Dynamic, Eigen::Dynamic, Eigen::RowMajor>>);
