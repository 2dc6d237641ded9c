#pragma once

#include <miravel/legacy/CameraCalibration.h>

#include <ov/base/MatrixT.h>

namespace MIRAVEL::legacy::btfdecode {

/// The point C - 2.048 r0 - 3.415 r1 + 2.5 r2 of a camera frame (C its
/// centre, r0..r2 the rows of its rotation), in single precision: where the
/// metadata reader puts a camera's light when the file names no lights.
ov::MatrixT<float, 3, 1> offsetPosition(const common::CameraCalibration& frame) noexcept;

} // namespace MIRAVEL::legacy::btfdecode
