/*
 * A row-major matrix of doubles that owns its storage and uses the same LU routines as cMatrixDC.
 * Capacity is tracked apart from the shape, so resize can reuse the buffer. invert builds on
 * luDecompose and luSolve, which share the pivot and scale arrays and must run in that order.
 */
#include <kelvane/Core/Common/LinearCal/matrixlc.h>

#include "Core/Common/LinearCal/LuFactorisation.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kelvane {

namespace {

template <class T> std::unique_ptr<T[]> copyOf(const T* values, long long count)
{
    // At least one element is allocated, so an empty matrix still has a valid buffer.
    auto copy = std::make_unique<T[]>(static_cast<std::size_t>(std::max(count, 1LL)));
    std::copy_n(values, count, copy.get());
    return copy;
}

} // namespace

cMatrixLC::cMatrixLC()
    : m_values(std::make_unique<double[]>(9))
{
}

// The copy's capacity is trimmed to the elements in use. m_values reads m_capacity here, so it
// must stay declared after it in the class.
cMatrixLC::cMatrixLC(const cMatrixLC& other)
    : m_row(other.m_row)
    , m_column(other.m_column)
    , m_capacity(static_cast<long long>(other.m_row) * other.m_column)
    , m_values(copyOf(other.m_values.get(), m_capacity))
    , m_rowIndex(other.m_rowIndex ? copyOf(other.m_rowIndex.get(), other.m_row) : nullptr)
    , m_rowScale(other.m_rowScale ? copyOf(other.m_rowScale.get(), other.m_row) : nullptr)
{
}

cMatrixLC& cMatrixLC::operator=(const cMatrixLC& other)
{
    if (this != &other) {
        // All allocation happens in this copy, before any member changes; if it throws, this
        // matrix is as it was. The old storage is released with the copy.
        cMatrixLC copy(other);
        std::swap(m_row, copy.m_row);
        std::swap(m_column, copy.m_column);
        std::swap(m_capacity, copy.m_capacity);
        m_values.swap(copy.m_values);
        m_rowIndex.swap(copy.m_rowIndex);
        m_rowScale.swap(copy.m_rowScale);
    }
    return *this;
}

cMatrixLC::~cMatrixLC() = default;

int cMatrixLC::index(int r, int c) const
{
    KV_CHECK(r >= 0, "r >= 0");
    KV_CHECK(r < m_row, "r < mRow");
    KV_CHECK(c >= 0, "c >= 0");
    KV_CHECK(c < m_column, "c < mColumn");
    return c + r * m_column;
}

void cMatrixLC::setElement(int row, int column, double value)
{
    KV_CHECK(row < m_row && row >= 0, "row < mRow");
    KV_CHECK(column < m_column && column >= 0, "column < mColumn");
    m_values[column + row * m_column] = value;
}

// Elements do not keep their row and column. Within the capacity the buffer stays, so going from 2
// x 3 to 3 x 2 turns element (1, 0), at position 3, into (1, 1); growing beyond it gives a new
// zeroed buffer. When 2 is returned nothing has changed.
int cMatrixLC::resize(int rows, int columns)
{
    KV_CHECK(rows >= 0 && columns >= 0, "(rows >= 0) && (columns >= 0)");
    if (rows == m_row && columns == m_column)
        return 0;
    const long long count = static_cast<long long>(rows) * columns;
    if (count > m_capacity) {
        // Keeps positions within int, which index computes in: 50000 x 50000 is refused.
        if (count > INT_MAX)
            return 2;
        try {
            m_values = std::make_unique<double[]>(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            return 2;
        }
        m_capacity = count;
    }
    // Work arrays hold one entry per row: fewer rows still fit them.
    if (rows > m_row) {
        m_rowIndex.reset();
        m_rowScale.reset();
    }
    m_row = rows;
    m_column = columns;
    return 0;
}

int cMatrixLC::luDecompose(double& parity)
{
    KV_CHECK(m_row == m_column || m_column == 0, "mRow == mColumn");
    return lu::decomposeWithWorkArrays(
        m_row, m_column, m_values.get(), m_rowScale, m_rowIndex, parity);
}

void cMatrixLC::luSolve(double* values) const
{
    KV_CHECK(m_rowIndex != nullptr && m_row == m_column, "mRowIndex");
    lu::solve({ m_row, m_column, m_values.get(), m_rowScale.get(), m_rowIndex.get() }, values);
}

int cMatrixLC::invert()
{
    // Answers 0, 2 when memory runs out, or the singular status, which can leave partial factors
    // in place of the values. After success the values are the inverse while the pivots still
    // belong to the factors, so luDecompose must run again before luSolve.
    KV_CHECK(m_row == m_column || m_column == 0, "mRow == mColumn");
    cMatrixLC columns;
    if (const int status = columns.resize(m_row, m_row))
        return status;
    std::fill_n(columns.m_values.get(), static_cast<long long>(m_row) * m_row, 0.0);
    for (int i = 0; i < m_row; ++i)
        columns.m_values[columns.index(i, i)] = 1.0;

    double parity = 0.0;
    if (const int status = luDecompose(parity))
        return status;
    // Row i of the identity solves to column i of the inverse.
    for (int i = 0; i < m_row; ++i)
        luSolve(columns.m_values.get() + static_cast<long long>(i) * m_row);
    // The solved columns lie in rows, so they are transposed on the way back, overwriting the
    // factors that are no longer needed.
    for (int r = 0; r < m_row; ++r)
        for (int c = 0; c < m_row; ++c)
            m_values[index(r, c)] = columns.m_values[columns.index(c, r)];
    return 0;
}

} // namespace kelvane
