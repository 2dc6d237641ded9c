#pragma once

// Small arithmetic on one colour triple that several steps share.

#include <cmath>

namespace kelvane::triplemath {

using Matrix3 = double[3][3];

/// out = m * in; `out` must not be `in`.
inline void apply(const Matrix3& m, const double* in, double* out)
{
    for (int row = 0; row < 3; ++row)
        out[row] = m[row][0] * in[0] + m[row][1] * in[1] + m[row][2] * in[2];
}

/// |v| to the power `exponent`, with the sign of v.
inline double signedPower(double v, double exponent)
{
    return std::copysign(std::pow(std::fabs(v), exponent), v);
}

} // namespace kelvane::triplemath
