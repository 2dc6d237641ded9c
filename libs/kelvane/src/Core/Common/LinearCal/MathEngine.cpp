/*
 * Matrix products, element-wise functions, inversion and reductions on cMatrixDC, computed by
 * plain loops over row-major storage. The element-wise calls and rowNorms write into an output the
 * caller has already sized, while the products and the row and column sums size theirs themselves.
 * Inversion goes back to the matrix's own LU methods, and solve is built from invert and multiply.
 * The engine's methods are const, and cMatrixDC's operators share one instance.
 */
#include <kelvane/Core/Common/LinearCal/MathEngine.h>

#include <kelvane/Core/Common/LinearCal/MatrixDC.h>

#include "Core/Common/LinearCal/SharedMathEngine.h"

#include <cmath>

namespace kelvane {

namespace {

// Widened before multiplying, so that a large matrix does not overflow int.
long long elementCount(const cMatrixDC& m)
{
    return static_cast<long long>(m.getNumItems()) * m.getItemSize();
}

/// Positions first .. first + count - 1 of an operand must exist. Checked
/// before the loop, so a failed check leaves the output as it was.
void checkReads(const cMatrixDC& operand, long long first, long long count)
{
    // A count of zero or less passes whatever first is, because the loops that follow then touch
    // nothing.
    KV_CHECK(count <= 0 || (first >= 0 && first + count <= elementCount(operand)),
        "position < mNumItems*mItemSize");
}

void checkWrites(const cMatrixDC& output, long long first, long long count)
{
    KV_CHECK(count <= 0 || (first >= 0 && first + count <= elementCount(output)),
        "(position < mNumItems*mItemSize) && (position >= 0)");
}

/// B[p] = op(A[p]) over A's positions; B may be A.
template <class Operation> bool applyElementwise(const cMatrixDC& A, cMatrixDC& B, Operation op)
{
    const long long count = elementCount(A);
    // B is not resized: it must already hold at least as many elements as A. Shapes are not
    // compared, so a 2 x 3 matrix can be written into a 3 x 2 one position by position, and
    // positions beyond A's count keep their values.
    checkWrites(B, 0, count);
    const double* a = A.data();
    double* b = B.data();
    for (long long p = 0; p < count; ++p)
        b[p] = op(a[p]);
    return true;
}

/// C[p] = op(A[p], B[p]) over A's positions; C may be A or B.
template <class Operation>
bool applyElementwise(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C, Operation op)
{
    const long long count = elementCount(A);
    checkReads(B, 0, count);
    checkWrites(C, 0, count);
    const double* a = A.data();
    const double* b = B.data();
    double* c = C.data();
    for (long long p = 0; p < count; ++p)
        c[p] = op(a[p], b[p]);
    return true;
}

/// A copy of `m` transposed; a vector only swaps its shape.
cMatrixDC transposedCopy(const cMatrixDC& m, const cMathEngine& engine)
{
    cMatrixDC copy(m);
    // A row and a column of the same length have the same storage order, so no element has to
    // move. This relies on resize keeping the values when the total count does not change.
    if (m.numberOfRows() == 1 || m.numberOfColumns() == 1)
        copy.resize(m.numberOfColumns(), m.numberOfRows());
    else
        engine.transpose(copy, copy);
    return copy;
}

} // namespace

// The engine is built on the first call, and the language makes that initialisation happen once
// even when several threads arrive together.
const cMathEngine& sharedMathEngine()
{
    static const cMathEngine engine;
    return engine;
}

cMathEngine::~cMathEngine() = default;

std::unique_ptr<cMathEngine> cMathEngine::clone() const
{
    return std::make_unique<cMathEngine>(*this);
}

// --- products ----------------------------------------------------------------

bool cMathEngine::multiplyArrays(const double* a, int rowsA, int inner, const double* b,
    int /*rowsB*/, int columnsB, double* out) const
{
    // out must not overlap a or b, since results are stored while later sums still read the
    // inputs.
    for (int i = 0; i < rowsA; ++i)
        for (int j = 0; j < columnsB; ++j) {
            double s = 0.0;
            for (int k = 0; k < inner; ++k)
                s += a[static_cast<long long>(i) * inner + k]
                    * b[static_cast<long long>(k) * columnsB + j];
            out[static_cast<long long>(i) * columnsB + j] = s;
        }
    return true;
}

bool cMathEngine::multiply(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const
{
    // C gets A's rows, so A having a row 0 is C having one.
    KV_CHECK(A.getNumItems() > 0 && B.getNumItems() > 0, "(itemNum < mNumItems) && (itemNum >=0)");
    // Surplus rows of B are allowed and ignored, as they lie behind the ones that are read. For a
    // 2 x 3 A and a 4 x 2 B, the first three rows of B are used and C becomes 2 x 2.
    KV_CHECK(B.numberOfRows() >= A.numberOfColumns(), "B.numberOfRows() >= A.numberOfColumns()");
    if (&C == &A || &C == &B) {
        // Resizing C first would overwrite an operand.
        cMatrixDC product;
        // product is neither operand, so this call takes the direct path and recurses no further.
        multiply(A, B, product);
        C.resizeAndCopy(product.numberOfRows(), product.numberOfColumns(), product.data());
        return true;
    }
    C.resize(A.numberOfRows(), B.numberOfColumns());
    return multiplyArrays(A.data(), A.numberOfRows(), A.numberOfColumns(), B.data(),
        B.numberOfRows(), B.numberOfColumns(), C.data());
}

bool cMathEngine::multiplyTransposed(
    const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C, bool transposeA, bool transposeB) const
{
    // Both operands are local copies from here on, so C may be A or B without a second product
    // buffer.
    const cMatrixDC left = transposeA ? transposedCopy(A, *this) : A;
    const cMatrixDC right = transposeB ? transposedCopy(B, *this) : B;
    return multiply(left, right, C);
}

// --- element-wise ------------------------------------------------------------

bool cMathEngine::elementPower(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const
{
    return applyElementwise(A, B, C, [](double a, double b) { return std::pow(a, b); });
}

bool cMathEngine::elementPowerScalar(const cMatrixDC& A, double exponent, cMatrixDC& B) const
{
    return applyElementwise(A, B, [exponent](double a) { return std::pow(a, exponent); });
}

bool cMathEngine::elementExp(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return std::exp(a); });
}

// Zero gives minus infinity and a negative element gives NaN; the result is still true, so callers
// must look at the values.
bool cMathEngine::elementLog(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return std::log(a); });
}

bool cMathEngine::elementLog10(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return std::log10(a); });
}

bool cMathEngine::elementTanh(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return std::tanh(a); });
}

bool cMathEngine::elementSqrt(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return std::sqrt(a); });
}

bool cMathEngine::elementSquare(const cMatrixDC& A, cMatrixDC& B) const
{
    return applyElementwise(A, B, [](double a) { return a * a; });
}

bool cMathEngine::add(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const
{
    return applyElementwise(A, B, C, [](double a, double b) { return a + b; });
}

bool cMathEngine::subtract(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const
{
    return applyElementwise(A, B, C, [](double a, double b) { return a - b; });
}

bool cMathEngine::elementProduct(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const
{
    return applyElementwise(A, B, C, [](double a, double b) { return a * b; });
}

// The ranges are plain storage positions and may cross row ends. The loop runs upwards, so when C
// is also an operand its range must not start inside that operand's range at a later position:
// with offsetA 0 and offsetC 1 in one matrix, the first step would overwrite the element the
// second step reads.
bool cMathEngine::subtractRange(const cMatrixDC& A, int offsetA, const cMatrixDC& B, int offsetB,
    int count, cMatrixDC& C, int offsetC) const
{
    checkReads(A, offsetA, count);
    checkReads(B, offsetB, count);
    checkWrites(C, offsetC, count);
    for (int i = 0; i < count; ++i)
        C.data()[offsetC + i] = A.data()[offsetA + i] - B.data()[offsetB + i];
    return true;
}

// --- inverse -----------------------------------------------------------------

bool cMathEngine::invert(cMatrixDC& A) const
{
    // True means failure here, the reverse of the other methods. luDecompose works in place, so
    // after a failure A may hold partial factors instead of its input; a caller that still needs
    // the matrix must pass a copy. On success the factors serve the solves below and are then
    // replaced by the inverse.
    double parity = 0.0;
    if (A.luDecompose(parity) != 0)
        return true;
    const int n = A.numberOfRows();
    cMatrixDC columns;
    columns.identity(n);
    // Row i of the identity solves to column i of the inverse.
    for (int i = 0; i < n; ++i)
        A.luSolve(columns.getItem(i));
    A.assignTransposed(columns);
    return false;
}

bool cMathEngine::solve(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& X) const
{
    // invert destroys its argument, and A is const. The result has the opposite sense to invert's:
    // false means no inverse was obtained, and X is then untouched. Because the inverse is a
    // separate matrix, X may be A or B.
    cMatrixDC inverse(A);
    if (invert(inverse))
        return false;
    return multiply(inverse, B, X);
}

// --- shaping and reductions --------------------------------------------------

bool cMathEngine::transpose(const cMatrixDC& A, cMatrixDC& B) const
{
    if (&A != &B)
        B = A; // settles B's colour space the way an assignment does
    B.assignTransposed(A);
    return true;
}

bool cMathEngine::rowSums(const cMatrixDC& A, cMatrixDC& B) const
{
    // Resizing B would destroy the rows still to be summed, so the input is copied first; the
    // inner call then sees two different matrices.
    if (&A == &B)
        return rowSums(cMatrixDC(A), B);
    B.resize(A.numberOfRows(), 1);
    for (int i = 0; i < A.numberOfRows(); ++i) {
        const double* row = A.getItem(i);
        double s = 0.0;
        for (int j = 0; j < A.numberOfColumns(); ++j)
            s += row[j];
        B.data()[i] = s;
    }
    return true;
}

bool cMathEngine::columnSums(const cMatrixDC& A, cMatrixDC& B) const
{
    // The same copy as in rowSums, needed here because B shrinks to a single row.
    if (&A == &B)
        return columnSums(cMatrixDC(A), B);
    B.resize(1, A.numberOfColumns());
    for (int j = 0; j < A.numberOfColumns(); ++j) {
        double s = 0.0;
        for (int i = 0; i < A.numberOfRows(); ++i)
            s += A.getItem(i)[j];
        B.data()[j] = s;
    }
    return true;
}

void cMathEngine::rowNorms(const cMatrixDC& A, cMatrixDC& out) const
{
    // Unlike rowSums this does not resize out, which must already have an element per row of A.
    // out may be A itself: position i never lies in a row after row i, so no unread element is
    // overwritten.
    checkWrites(out, 0, A.numberOfRows());
    for (int i = 0; i < A.numberOfRows(); ++i) {
        const double* row = A.getItem(i);
        double s = 0.0;
        for (int j = 0; j < A.numberOfColumns(); ++j)
            s += row[j] * row[j];
        out.data()[i] = std::sqrt(s);
    }
}

double cMathEngine::frobeniusNorm(const cMatrixDC& A) const
{
    return std::sqrt(dotMatrices(A, A));
}

double cMathEngine::dot(const double* a, const double* b, int n) const
{
    double s = 0.0;
    for (int i = 0; i < n; ++i)
        s += a[i] * b[i];
    return s;
}

double cMathEngine::dotMatrices(const cMatrixDC& A, const cMatrixDC& B) const
{
    // Elements are paired by position, without comparing shapes. B may be larger, its surplus
    // being ignored, and an empty A gives 0.
    const long long count = elementCount(A);
    checkReads(B, 0, count);
    double s = 0.0;
    for (long long p = 0; p < count; ++p)
        s += A.data()[p] * B.data()[p];
    return s;
}

} // namespace kelvane
