#include <kelvane/Core/Common/LinearCal/matrixlc.h>

#include "Core/Common/LinearCal/LuFactorisation.h"

#include <algorithm>
#include <climits>
#include <new>

namespace kelvane {

namespace {

template <class T> std::unique_ptr<T[]> copyOf(const T* values, long long count)
{
    auto copy = std::make_unique<T[]>(static_cast<std::size_t>(std::max(count, 1LL)));
    std::copy_n(values, count, copy.get());
    return copy;
}

} // namespace

cMatrixLC::cMatrixLC()
    : mValues(std::make_unique<double[]>(9))
{
}

cMatrixLC::cMatrixLC(const cMatrixLC& other)
    : mRow(other.mRow)
    , mColumn(other.mColumn)
    , mCapacity(static_cast<long long>(other.mRow) * other.mColumn)
    , mValues(copyOf(other.mValues.get(), mCapacity))
    , mRowIndex(other.mRowIndex ? copyOf(other.mRowIndex.get(), other.mRow) : nullptr)
    , mRowScale(other.mRowScale ? copyOf(other.mRowScale.get(), other.mRow) : nullptr)
{
}

cMatrixLC& cMatrixLC::operator=(const cMatrixLC& other)
{
    if (this != &other) {
        cMatrixLC copy(other);
        std::swap(mRow, copy.mRow);
        std::swap(mColumn, copy.mColumn);
        std::swap(mCapacity, copy.mCapacity);
        mValues.swap(copy.mValues);
        mRowIndex.swap(copy.mRowIndex);
        mRowScale.swap(copy.mRowScale);
    }
    return *this;
}

cMatrixLC::~cMatrixLC() = default;

int cMatrixLC::index(int r, int c) const
{
    KV_CHECK(r >= 0, "r >= 0");
    KV_CHECK(r < mRow, "r < mRow");
    KV_CHECK(c >= 0, "c >= 0");
    KV_CHECK(c < mColumn, "c < mColumn");
    return c + r * mColumn;
}

void cMatrixLC::setElement(int row, int column, double value)
{
    KV_CHECK(row < mRow && row >= 0, "row < mRow");
    KV_CHECK(column < mColumn && column >= 0, "column < mColumn");
    mValues[column + row * mColumn] = value;
}

int cMatrixLC::resize(int rows, int columns)
{
    KV_CHECK(rows >= 0 && columns >= 0, "(rows >= 0) && (columns >= 0)");
    if (rows == mRow && columns == mColumn)
        return 0;
    const long long count = static_cast<long long>(rows) * columns;
    if (count > mCapacity) {
        if (count > INT_MAX)
            return 2;
        try {
            mValues = std::make_unique<double[]>(static_cast<std::size_t>(count));
        } catch (const std::bad_alloc&) {
            return 2;
        }
        mCapacity = count;
    }
    // Work arrays hold one entry per row: fewer rows still fit them.
    if (rows > mRow) {
        mRowIndex.reset();
        mRowScale.reset();
    }
    mRow = rows;
    mColumn = columns;
    return 0;
}

int cMatrixLC::luDecompose(double& parity)
{
    KV_CHECK(mRow == mColumn || mColumn == 0, "mRow == mColumn");
    return lu::decomposeWithWorkArrays(mRow, mColumn, mValues.get(), mRowScale, mRowIndex, parity);
}

void cMatrixLC::luSolve(double* values) const
{
    KV_CHECK(mRowIndex != nullptr && mRow == mColumn, "mRowIndex");
    lu::solve({ mRow, mColumn, mValues.get(), mRowScale.get(), mRowIndex.get() }, values);
}

int cMatrixLC::invert()
{
    KV_CHECK(mRow == mColumn || mColumn == 0, "mRow == mColumn");
    cMatrixLC columns;
    if (const int status = columns.resize(mRow, mRow))
        return status;
    std::fill_n(columns.mValues.get(), static_cast<long long>(mRow) * mRow, 0.0);
    for (int i = 0; i < mRow; ++i)
        columns.mValues[columns.index(i, i)] = 1.0;

    double parity = 0.0;
    if (const int status = luDecompose(parity))
        return status;
    // Row i of the identity solves to column i of the inverse.
    for (int i = 0; i < mRow; ++i)
        luSolve(columns.mValues.get() + static_cast<long long>(i) * mRow);
    for (int r = 0; r < mRow; ++r)
        for (int c = 0; c < mRow; ++c)
            mValues[index(r, c)] = columns.mValues[columns.index(c, r)];
    return 0;
}

} // namespace kelvane
