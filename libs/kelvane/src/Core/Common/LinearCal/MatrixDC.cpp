/*
 * A row-major matrix of doubles on top of cDataCollection, whose items are the rows. Most
 * arithmetic is handed to the shared engine after a size check, while the LU methods use the
 * routines shared with the other matrix class. The pivot and scale arrays belong to the current
 * row count: resizing drops them and copying a matrix copies them. luDecompose replaces the values
 * by their factors, and luSolve then reads both the factors and the pivots.
 */
#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include "Core/Common/LinearCal/LuFactorisation.h"
#include "Core/Common/LinearCal/SharedMathEngine.h"

#include <algorithm>
#include <cmath>
#include <new>

namespace kelvane {

namespace {

/// Copies `count` entries of a work array, or nothing when there is none.
template <class T> std::unique_ptr<T[]> duplicate(const std::unique_ptr<T[]>& source, int count)
{
    // Null is kept as null, so the copy of a matrix that was never factorised is also refused by
    // luSolve.
    if (!source)
        return nullptr;
    auto copy = std::make_unique_for_overwrite<T[]>(static_cast<std::size_t>(std::max(count, 1)));
    std::copy_n(source.get(), count, copy.get());
    return copy;
}

} // namespace

// --- lifetime ----------------------------------------------------------------

cMatrixDC::cMatrixDC()
    : cDataCollection(0, 0, nullptr)
{
}

cMatrixDC::cMatrixDC(const cMatrixDC& other)
    : cDataCollection(other)
{
    copyWorkArraysOf(other);
}

cMatrixDC& cMatrixDC::operator=(const cMatrixDC& other)
{
    if (this == &other)
        return *this;
    assign(other);
    copyWorkArraysOf(other);
    return *this;
}

cMatrixDC::~cMatrixDC() = default;

void cMatrixDC::dropWorkArrays()
{
    m_rowIndex.reset();
    m_rowScale.reset();
}

void cMatrixDC::copyWorkArraysOf(const cMatrixDC& other)
{
    // Both copies are made before either member changes, so running out of memory cannot leave one
    // array new and the other old.
    auto rowIndex = duplicate(other.m_rowIndex, other.m_numItems);
    auto rowScale = duplicate(other.m_rowScale, other.m_numItems);
    m_rowIndex = std::move(rowIndex);
    m_rowScale = std::move(rowScale);
}

int cMatrixDC::resize(int rows, int columns)
{
    const int status = cDataCollection::resize(rows, columns);
    // luDecompose allocates only missing arrays and reuses existing ones without knowing their
    // length. Arrays kept from a 3 x 3 matrix would be written past their end by a 5 x 5 one.
    // Dropping them also makes luSolve refuse until the new contents are factorised.
    dropWorkArrays();
    return status;
}

int cMatrixDC::resizeAndFill(int rows, int columns, double value)
{
    const int status = cDataCollection::resizeAndFill(rows, columns, value);
    dropWorkArrays();
    return status;
}

int cMatrixDC::resizeAndCopy(int rows, int columns, const double* values)
{
    const int status = cDataCollection::resizeAndCopy(rows, columns, values);
    dropWorkArrays();
    return status;
}

// --- addressing --------------------------------------------------------------

int cMatrixDC::index(int r, int c) const
{
    KV_CHECK(r >= 0, "r >= 0");
    KV_CHECK(r < m_numItems, "r < mNumItems");
    KV_CHECK(c >= 0, "c >= 0");
    KV_CHECK(c < m_itemSize, "c < mItemSize");
    // Row-major: in a 3 x 4 matrix, row 2, column 1 is position 1 + 2 * 4 = 9.
    return c + r * m_itemSize;
}

void cMatrixDC::setColorSpace(const DescriptionStruct* colorSpace)
{
    // An equal description is left as it is. A null argument does not match and goes on to
    // setDescription.
    if (colorSpace && m_description && m_description->isEqual(colorSpace))
        return;
    setDescription(colorSpace);
}

// --- generators --------------------------------------------------------------

void cMatrixDC::identity(int n)
{
    resizeAndFill(n, n, 0.0);
    for (int i = 0; i < n; ++i)
        m_data[index(i, i)] = 1.0;
}

void cMatrixDC::ones(int rows, int columns)
{
    resizeAndFill(rows, columns, 1.0);
}

void cMatrixDC::linspace(double first, double last, int count)
{
    // The result is a column with both ends included: from 0 to 1 with a count of 5, element 2 is
    // 2 * 1 / 4 + 0 = 0.5.
    resize(count, 1);
    // Kept in this order, so one element is 0 / 0 and stays NaN.
    for (int j = 0; j < count; ++j)
        m_data[j] = j * (last - first) / (count - 1) + first;
}

// --- arithmetic --------------------------------------------------------------

cMatrixDC cMatrixDC::operator+(const cMatrixDC& inmatrix1) const
{
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    // Copied for its size: the engine's element-wise calls do not resize their output. The product
    // below can start from an empty result because multiply does.
    cMatrixDC result(*this);
    sharedMathEngine().add(*this, inmatrix1, result);
    return result;
}

cMatrixDC cMatrixDC::operator-(const cMatrixDC& inmatrix1) const
{
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    cMatrixDC result(*this);
    sharedMathEngine().subtract(*this, inmatrix1, result);
    return result;
}

cMatrixDC cMatrixDC::elementProduct(const cMatrixDC& inmatrix1) const
{
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    cMatrixDC result(*this);
    sharedMathEngine().elementProduct(*this, inmatrix1, result);
    return result;
}

cMatrixDC cMatrixDC::operator*(const cMatrixDC& inmatrix1) const
{
    // Without this the product would read rows the other matrix lacks.
    KV_CHECK(m_itemSize == inmatrix1.m_numItems, "mItemSize == inmatrix1.numberOfRows()");
    cMatrixDC result;
    sharedMathEngine().multiply(*this, inmatrix1, result);
    return result;
}

bool cMatrixDC::operator+=(const cMatrixDC& inmatrix1)
{
    KV_CHECK_OR_RETURN(sameSize(inmatrix1), "sameSize(inmatrix1)", false);
    sharedMathEngine().add(*this, inmatrix1, *this);
    return true;
}

bool cMatrixDC::operator-=(const cMatrixDC& inmatrix1)
{
    // Refused before the loop: it runs over this matrix and would read the
    // other one past its end.
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    sharedMathEngine().subtract(*this, inmatrix1, *this);
    return true;
}

bool cMatrixDC::elementMultiply(const cMatrixDC& inmatrix1)
{
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    sharedMathEngine().elementProduct(*this, inmatrix1, *this);
    return true;
}

void cMatrixDC::elementDivide(const cMatrixDC& inmatrix1)
{
    KV_CHECK(sameSize(inmatrix1), "sameSize(inmatrix1)");
    const long long count = static_cast<long long>(m_numItems) * m_itemSize;
    // No divisor is tested: a zero gives an infinity, or NaN for 0 / 0.
    for (long long p = 0; p < count; ++p)
        m_data[p] /= inmatrix1.m_data[p];
}

void cMatrixDC::elementRaise(const cMatrixDC& exponents)
{
    KV_CHECK(sameSize(exponents), "sameSize(inmatrix1)");
    sharedMathEngine().elementPower(*this, exponents, *this);
}

int cMatrixDC::multiplyVector(const cMatrixDC& m, const double* values, int stride)
{
    // This matrix is resized and written while m is being read, so m is copied when they are the
    // same. For the same reason values must not point into this matrix. With three columns and a
    // stride of 2, each row is multiplied by values[0], [2] and [4].
    if (&m == this) {
        const cMatrixDC source(m);
        return multiplyVector(source, values, stride);
    }
    const int status = resize(m.m_numItems, 1);
    if (status != 0)
        return status;
    for (int i = 0; i < m.m_numItems; ++i) {
        const double* row = m.m_data.get() + static_cast<long long>(i) * m.m_itemSize;
        double s = 0.0;
        for (int j = 0; j < m.m_itemSize; ++j)
            s += row[j] * values[static_cast<long long>(j) * stride];
        m_data[i] = s;
    }
    return 0;
}

// --- reductions --------------------------------------------------------------

cMatrixDC cMatrixDC::rowSums() const
{
    cMatrixDC result;
    sharedMathEngine().rowSums(*this, result);
    return result;
}

double cMatrixDC::sum() const
{
    double s = 0.0;
    const long long count = static_cast<long long>(m_numItems) * m_itemSize;
    for (long long p = 0; p < count; ++p)
        s += m_data[p];
    return s;
}

cMatrixDC cMatrixDC::columnMaxima() const
{
    cMatrixDC result;
    result.resize(1, m_itemSize);
    for (int c = 0; c < m_itemSize; ++c) {
        // Row 0 seeds the maximum, so at least one row is needed. The negated comparison lets a
        // NaN replace the running value and the next element replace the NaN: 5, NaN, 2 ends as 2.
        // std::max would give 5 there.
        double running = getElement(0, c);
        for (int r = 1; r < m_numItems; ++r) {
            const double next = m_data[index(r, c)];
            if (!(running > next))
                running = next;
        }
        result.m_data[c] = running;
    }
    return result;
}

double cMatrixDC::maxValue() const
{
    // Needs at least one element, and treats NaN by the same comparison as columnMaxima.
    double running = valueAt(0);
    const long long count = static_cast<long long>(m_numItems) * m_itemSize;
    for (long long p = 1; p < count; ++p)
        if (!(running > m_data[p]))
            running = m_data[p];
    return running;
}

// --- LU factorisation --------------------------------------------------------

int cMatrixDC::luDecompose(double& parity)
{
    // Rows without columns are singular by the algorithm itself; any other
    // shape that is not square would be read past its end.
    KV_CHECK(m_numItems == m_itemSize || m_itemSize == 0, "mNumItems == mItemSize");
    // The values are overwritten by L and U, and parity flips with each row swap, so parity times
    // the diagonal product is the determinant. For rows (0, 2) and (3, 4) the rows are swapped,
    // the diagonal becomes 3 and 2, and the result is -1 * 6 = -6.
    return lu::decomposeWithWorkArrays(
        m_numItems, m_itemSize, m_data.get(), m_rowScale, m_rowIndex, parity);
}

// Call it only after luDecompose has answered 0 and while the values are unchanged: the pivot
// array also exists after a singular result. values holds one entry per row and is overwritten by
// the solution.
void cMatrixDC::luSolve(double* values) const
{
    // Only a factorised matrix has pivot rows; rows without columns never factorise.
    KV_CHECK(m_rowIndex != nullptr && m_numItems == m_itemSize, "mRowIndex");
    lu::solve({ m_numItems, m_itemSize, m_data.get(), m_rowScale.get(), m_rowIndex.get() }, values);
}

} // namespace kelvane
