/*
 * Implements a dense matrix template for double and std::uint64_t, and product, sum and difference
 * for double. Most members write into the object they are called on and return it, so the caller
 * constructs the result in its final size first and can chain calls. Elementwise, scalar, tiling,
 * diagonal and linspace operations check sizes and throw EngineException; block assembly and the
 * free operators leave matching sizes to the caller.
 */
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <miravel/multiflux/layersolver/EngineException.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <type_traits>
#include <utility>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// Callers run their checks before writing the first element, so a rejected operation leaves the
// output unchanged.
void require(bool condition, const char* message)
{
    if (!condition) {
        throw EngineException(SizeOrSetupKind, message);
    }
}

// With equal shapes, one flat index addresses the same position in all three matrices. Each
// element is read before its own position is written, so out may also be a or b. The messages are
// ordered as argument rows, argument columns, output rows, output columns.
template <typename T, typename Op>
BasicMfMatrix<T>& elementwise(BasicMfMatrix<T>& out, const BasicMfMatrix<T>& a,
    const BasicMfMatrix<T>& b, Op op, const char* const (&messages)[4])
{
    require(a.rows() == b.rows(), messages[0]);
    require(a.cols() == b.cols(), messages[1]);
    require(a.rows() == out.rows(), messages[2]);
    require(a.cols() == out.cols(), messages[3]);
    const std::size_t count = out.rows() * out.cols();
    for (std::size_t k = 0; k < count; ++k) {
        out.data()[k] = op(a.data()[k], b.data()[k]);
    }
    return out;
}

// The output may be the argument itself, as each element depends on its own position alone.
template <typename T, typename Op>
BasicMfMatrix<T>& withScalar(BasicMfMatrix<T>& out, const BasicMfMatrix<T>& m, Op op)
{
    require(m.rows() == out.rows(),
        "Resulting matrix must have equal dimensions as argument "
        "matrix in the elementwise division - rows");
    require(m.cols() == out.cols(),
        "Resulting matrix must have equal dimensions as argument "
        "matrix in the elementwise division - columns");
    const std::size_t count = out.rows() * out.cols();
    for (std::size_t k = 0; k < count; ++k) {
        out.data()[k] = op(m.data()[k]);
    }
    return out;
}

const char* const divisionMessages[4] = {
    "Matrices must have equal dimensions in the elementwise division - rows",
    "Matrices must have equal dimensions in the elementwise division - columns",
    "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
    "division - rows",
    "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
    "division - columns",
};

const char* const multiplicationMessages[4] = {
    "Matrices must have equal dimensions in the elementwise multiplication - rows",
    "Matrices must have equal dimensions in the elementwise multiplication - columns",
    "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
    "multiplication - rows",
    "Resulting matrix must have equal dimensions as argument matrices in the elementwise "
    "multiplication - columns",
};

} // namespace

// Elements start at zero; a zero dimension gives an empty matrix.
template <typename T>
BasicMfMatrix<T>::BasicMfMatrix(std::size_t rows, std::size_t cols)
    : m_data(rows * cols, T(0))
    , m_rows(rows)
    , m_cols(cols)
{
}

// Doubles divided by zero become infinite or NaN. For std::uint64_t the quotient is truncated and
// a zero divisor is undefined behaviour, so callers must rule it out.
template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ElementwiseDivide(
    const BasicMfMatrix& a, const BasicMfMatrix& b)
{
    return elementwise(
        *this, a, b, [](T x, T y) { return x / y; }, divisionMessages);
}

template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ElementwiseMultiply(
    const BasicMfMatrix& a, const BasicMfMatrix& b)
{
    return elementwise(
        *this, a, b, [](T x, T y) { return x * y; }, multiplicationMessages);
}

template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ScalarAdd(const T& s, const BasicMfMatrix& m)
{
    return withScalar(*this, m, [&s](T x) { return x + s; });
}

// The scalar is the minuend: s = 5 and element 2 give 3. Unsigned elements larger than s wrap
// around.
template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ScalarSubtract(const T& s, const BasicMfMatrix& m)
{
    return withScalar(*this, m, [&s](T x) { return s - x; });
}

template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ScalarMultiply(const T& s, const BasicMfMatrix& m)
{
    return withScalar(*this, m, [&s](T x) { return s * x; });
}

// The scalar is the numerator: s = 6 and element 3 give 2.
template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::ScalarDivide(const T& s, const BasicMfMatrix& m)
{
    return withScalar(*this, m, [&s](T x) { return s / x; });
}

// Repeats m as a grid of copies. A 2 x 1 input with factors 2 and 3 needs a 4 x 3 output, whose
// element (3, 2) comes from m(1, 0). An empty input fits an empty output alone, so the remainders
// never divide by zero.
template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::Tile(
    const BasicMfMatrix& m, std::uint64_t rowFactor, std::uint64_t colFactor)
{
    require(rowFactor * m.rows() == m_rows,
        "Tiling factor and size of the output matrix do not fit - rows");
    require(colFactor * m.cols() == m_cols,
        "Tiling factor and size of the output matrix do not fit - columns");
    for (std::size_t c = 0; c < m_cols; ++c) {
        for (std::size_t r = 0; r < m_rows; ++r) {
            (*this)(r, c) = m(r % m.rows(), c % m.cols());
        }
    }
    return *this;
}

// Works in two directions, chosen by the shape of v: a matrix has its diagonal extracted into a
// vector, a vector is spread onto the diagonal of a square matrix. A 1 x 1 input counts as a
// vector and a 1 x 1 output is then refused, so that direction needs at least two elements.
template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Diag(const BasicMfMatrix& v)
{
    const bool vector = v.rows() == 1 || v.cols() == 1;
    if (!vector) {
        require(!(m_rows > 1 && m_cols > 1),
            "Output must be declared as column or row vector (matrix input)");
        require(!(m_cols == 1 && m_rows != v.rows()),
            "Size of the input and output rows are not matching (matrix input)");
        require(!(m_rows == 1 && m_cols != v.cols()),
            "Size of the input and output are not matching (matrix input)");
        // The output length follows the input's rows or columns, not its diagonal. A 3 x 2 input
        // with a column output fills two of three elements and the last keeps its old value.
        const std::size_t count = std::min(v.rows(), v.cols());
        for (std::size_t i = 0; i < count; ++i) {
            if (m_rows > 1) {
                (*this)(i, 0) = v(i, i);
            } else {
                (*this)(0, i) = v(i, i);
            }
        }
        return *this;
    }
    require(m_rows != 1, "Output must be declared as matrix");
    require(m_cols != 1, "Output must be declared as matrix");
    require(m_rows == m_cols,
        "Output matrix is not square -> possibly not all the vector "
        "elements are placed on the diagonal");
    require(!(v.cols() == 1 && m_rows != v.rows()),
        "Size of the input and output columns are not matching (vector input)");
    require(!(v.rows() == 1 && m_cols != v.cols()),
        "Size of the input and output rows are not matching (vector input)");
    // Clears the off-diagonal elements, which the loop below does not touch.
    Fill(T(0));
    for (std::size_t i = 0; i < m_rows; ++i) {
        (*this)(i, i) = v.data()[i];
    }
    return *this;
}

// The object must already be a 1 x n row. From 0 to 1 with n = 5 the step is 0.25 and both ends
// are included. With std::uint64_t the step is truncated: 0 to 10 with n = 4 gives 0, 3, 6, 9.
template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Linspace(T start, T end, std::size_t n)
{
    require(m_rows == 1, "Number of rows must be equal 1 - Linspace");
    if (m_cols != n) {
        throw EngineException(
            SizeOrSetupKind, "Number of columns must be equal %1 - Linspace", std::to_string(n));
    }
    // n = 1 divides by zero on purpose: the single element is then not a number.
    const T step = (end - start) / T(n - 1);
    for (std::size_t k = 0; k < n; ++k) {
        (*this)(0, k) = T(k) * step + start;
    }
    return *this;
}

// s is a reference read anew for each element, so it must not refer into this matrix: scaling (2,
// 3) by its own first element would give (4, 12) instead of (4, 6).
template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Scale(const T& s)
{
    for (T& element : m_data) {
        element *= s;
    }
    return *this;
}

template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Abs()
{
    // The branch has to be dropped at compile time, because std::abs is ambiguous for
    // std::uint64_t; unsigned elements need no change anyway.
    if constexpr (std::is_signed_v<T>) {
        for (T& element : m_data) {
            element = std::abs(element);
        }
    }
    return *this;
}

template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Fill(const T& value)
{
    std::fill(m_data.begin(), m_data.end(), value);
    return *this;
}

// Also accepts a non-square matrix, which gets ones where row and column index agree.
template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::SetIdentity()
{
    for (std::size_t c = 0; c < m_cols; ++c) {
        for (std::size_t r = 0; r < m_rows; ++r) {
            (*this)(r, c) = r == c ? T(1) : T(0);
        }
    }
    return *this;
}

// Goes through a second matrix because the row and column counts trade places and writing in place
// would overwrite elements still to be read.
template <typename T> BasicMfMatrix<T>& BasicMfMatrix<T>::Transpose()
{
    BasicMfMatrix transposed(m_cols, m_rows);
    for (std::size_t c = 0; c < m_cols; ++c) {
        for (std::size_t r = 0; r < m_rows; ++r) {
            transposed(c, r) = (*this)(r, c);
        }
    }
    *this = std::move(transposed);
    return *this;
}

// Lays out A and B above C and D, with the size of A setting both split points. With a 2 x 2 A in
// a 3 x 3 result, element (0, 2) is B(0, 0) and (2, 2) is D(0, 0). The blocks must cover the size
// this object already has.
template <typename T>
BasicMfMatrix<T>& BasicMfMatrix<T>::AssembleBlocks(
    const BasicMfMatrix& A, const BasicMfMatrix& B, const BasicMfMatrix& C, const BasicMfMatrix& D)
{
    for (std::size_t c = 0; c < m_cols; ++c) {
        for (std::size_t r = 0; r < m_rows; ++r) {
            const bool top = r < A.rows();
            const bool left = c < A.cols();
            if (top) {
                (*this)(r, c) = left ? A(r, c) : B(r, c - A.cols());
            } else {
                (*this)(r, c) = left ? C(r - A.rows(), c) : D(r - A.rows(), c - A.cols());
            }
        }
    }
    return *this;
}

// Sorts each column by itself in ascending order and returns two matrices: the sorted values and
// the row each value came from. Column (3, 1, 2) gives (1, 2, 3) with origins (1, 2, 0). Equal
// values keep their order, since the swap needs a strictly greater element.
template <typename T> std::vector<BasicMfMatrix<T>> BasicMfMatrix<T>::SortColumns() const
{
    BasicMfMatrix sorted = *this;
    BasicMfMatrix origin(m_rows, m_cols);
    for (std::size_t c = 0; c < m_cols; ++c) {
        for (std::size_t r = 0; r < m_rows; ++r) {
            origin(r, c) = T(r);
        }
    }
    // Passes of neighbour swaps until no column has a strictly greater element above a smaller
    // one; ordered comparisons leave a NaN where it is, so the passes end.
    const auto anyOutOfOrder = [&] {
        for (std::size_t c = 0; c < m_cols; ++c) {
            // Written as k + 1 < m_rows because m_rows - 1 would wrap around for a matrix without
            // rows.
            for (std::size_t k = 0; k + 1 < m_rows; ++k) {
                if (sorted(k, c) > sorted(k + 1, c)) {
                    return true;
                }
            }
        }
        return false;
    };
    do {
        for (std::size_t c = 0; c < m_cols; ++c) {
            for (std::size_t k = 0; k + 1 < m_rows; ++k) {
                if (sorted(k, c) > sorted(k + 1, c)) {
                    std::swap(sorted(k, c), sorted(k + 1, c));
                    // The same swap on the origins keeps each value paired with its row.
                    std::swap(origin(k, c), origin(k + 1, c));
                }
            }
        }
    } while (anyOutOfOrder());
    return { std::move(sorted), std::move(origin) };
}

// The member definitions live in this source file, so other files can link against these two
// element types alone; a further type needs its own line here.
template class BasicMfMatrix<double>;
template class BasicMfMatrix<std::uint64_t>;

// Requires a.cols() to equal b.rows(). If that shared size is zero, the sums are empty and the
// product is all zeros.
MfMatrix MatrixProduct(const MfMatrix& a, const MfMatrix& b)
{
    MfMatrix product(a.rows(), b.cols());
    for (std::size_t j = 0; j < b.cols(); ++j) {
        for (std::size_t i = 0; i < a.rows(); ++i) {
            double sum = 0.0;
            for (std::size_t k = 0; k < a.cols(); ++k) {
                sum += a(i, k) * b(k, j);
            }
            product(i, j) = sum;
        }
    }
    return product;
}

// The result takes the shape of a, and b must have the same shape because it is read at each
// position of a.
MfMatrix operator+(const MfMatrix& a, const MfMatrix& b)
{
    MfMatrix sum = a;
    for (std::size_t c = 0; c < a.cols(); ++c) {
        for (std::size_t r = 0; r < a.rows(); ++r) {
            sum(r, c) += b(r, c);
        }
    }
    return sum;
}

MfMatrix operator-(const MfMatrix& a, const MfMatrix& b)
{
    MfMatrix difference = a;
    for (std::size_t c = 0; c < a.cols(); ++c) {
        for (std::size_t r = 0; r < a.rows(); ++r) {
            difference(r, c) -= b(r, c);
        }
    }
    return difference;
}

} // namespace MIRAVEL::multiflux::layersolver
