#pragma once

#include <ov/base/Chromaticity.h>
#include <ov/base/MatrixT.h>

namespace ov {

/// A 3 x 3 colour matrix applied to column vectors.
using ColorMatrix = MatrixT<float, 3, 3>;

} // namespace ov
