#pragma once

// 3 x 3 matrices of the appearance models, applied to one colour triple.

namespace kelvane::matrix3 {

using Matrix3 = double[3][3];

/// out = m * in; `out` must not be `in`.
inline void apply(const Matrix3& m, const double* in, double* out)
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
}

} // namespace kelvane::matrix3
