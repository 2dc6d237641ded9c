#pragma once

#include <kelvane/Core/Common/LinearCal/MathEngine.h>
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include <initializer_list>
#include <vector>

namespace kelvane::test {

/// The engine the matrix tests compute with.
inline const cMathEngine engine;

/// A rows x columns matrix holding `values` row after row.
inline cMatrixDC matrixOf(int rows, int columns, std::initializer_list<double> values)
{
    const std::vector<double> copy(values);
    cMatrixDC m;
    m.resizeAndCopy(rows, columns, copy.data());
    return m;
}

/// All elements in storage order.
inline std::vector<double> valuesOf(const cMatrixDC& m)
{
    return std::vector<double>(m.data(), m.data() + m.numberOfRows() * m.numberOfColumns());
}

} // namespace kelvane::test
