/*
 * Product, transpose and inverse of 3x3 matrices stored row by row, with element (row, column) at
 * index 3 * row + column.
 */
#include <miravel/mview/Matrix3.h>

#include <cmath>

namespace MIRAVEL::mview {

Matrix3f multiply(const Matrix3f& a, const Matrix3f& b)
{
    Matrix3f product {};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column)
            for (int k = 0; k < 3; ++k)
                product[3 * row + column] += a[3 * row + k] * b[3 * k + column];
    return product;
}

Matrix3f transpose(const Matrix3f& m)
{
    return { m[0], m[3], m[6], m[1], m[4], m[7], m[2], m[5], m[8] };
}

// Divides the adjugate by the determinant, which is expanded along the first row from the
// adjugate's first column.
Matrix3f inverse(const Matrix3f& m)
{
    const Matrix3f adjugate = {
        m[4] * m[8] - m[5] * m[7],
        m[2] * m[7] - m[1] * m[8],
        m[1] * m[5] - m[2] * m[4],
        m[5] * m[6] - m[3] * m[8],
        m[0] * m[8] - m[2] * m[6],
        m[2] * m[3] - m[0] * m[5],
        m[3] * m[7] - m[4] * m[6],
        m[1] * m[6] - m[0] * m[7],
        m[0] * m[4] - m[1] * m[3],
    };
    const float determinant = m[0] * adjugate[0] + m[1] * adjugate[3] + m[2] * adjugate[6];
    // The limit is 2^-23, about 1.2e-7, and is absolute: a diagonal of three times 0.001 has
    // determinant 1e-9 and counts as singular. The negated comparison also catches NaN. The result
    // is then all zeros.
    if (!(std::fabs(determinant) > std::ldexp(1.0f, -23)))
        return {};
    Matrix3f result {};
    for (std::size_t i = 0; i < result.size(); ++i)
        result[i] = adjugate[i] / determinant;
    return result;
}

} // namespace MIRAVEL::mview
