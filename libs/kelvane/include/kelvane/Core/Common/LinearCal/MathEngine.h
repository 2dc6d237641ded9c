#pragma once

#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

class cMatrixDC;

/// The numerical operations of the colour core on `cMatrixDC`, as the
/// virtual operations of one stateless object; any two engines behave
/// alike. No linear-algebra library stands behind it: the algorithms (LU,
/// the singular value decomposition) are fixed here because the fits built
/// on them depend on exactly these results.
///
/// Outputs an operation resizes go through their `resize` (dropping their
/// LU work arrays); outputs it does not resize must already hold as many
/// elements as it writes. Element-wise outputs may be an input.
///
/// Ownership: borrows every matrix passed. Thread safety: no state, so any
/// number of threads may use engines at once, each with its own matrices.
/// Throws: `std::bad_alloc`; `CheckFailure` before anything is written,
/// "position < mNumItems*mItemSize" for an operand with fewer elements than
/// read, "(position < mNumItems*mItemSize) && (position >= 0)" for an
/// output with fewer than written, "(itemNum < mNumItems) && (itemNum >=0)"
/// for a product operand without rows, "B.numberOfRows() >= A.numberOfColumns()"
/// for a product whose right operand is too short, and the checks of
/// `cMatrixDC::luDecompose` from `invert` and `solve`.
class KELVANE_EXPORT cMathEngine {
public:
    cMathEngine() = default;
    virtual ~cMathEngine();

    /// A = U W V^T (thin: U m x k, W k x k, V n x k; full: m x m, m x n,
    /// n x n with the columns from k = min(m, n) on left zero), singular
    /// values descending. False, outputs untouched, when a singular value
    /// does not converge within 29 sweeps.
    virtual bool svd(const cMatrixDC& A, cMatrixDC& U, cMatrixDC& W, cMatrixDC& V, bool thin) const;
    /// out = a x b on plain row-major arrays; `rowsB` is not used, nothing is checked.
    virtual bool multiplyArrays(const double* a, int rowsA, int inner, const double* b, int rowsB,
        int columnsB, double* out) const;
    /// C = op(A) x op(B), op transposing where its flag is set.
    virtual bool multiplyTransposed(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C,
        bool transposeA, bool transposeB) const;
    /// C = A x B, resized to A's rows x B's columns; C must be neither A nor B.
    virtual bool multiply(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const;
    virtual bool elementPower(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const;
    virtual bool elementPowerScalar(const cMatrixDC& A, double exponent, cMatrixDC& B) const;
    virtual bool elementExp(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool elementLog(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool elementLog10(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool elementTanh(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool elementSqrt(const cMatrixDC& A, cMatrixDC& B) const;
    /// A becomes its inverse through its LU factorisation. Mind the sense:
    /// false on success, true when A is singular (A then holds the partial
    /// factorisation).
    virtual bool invert(cMatrixDC& A) const;
    /// X = A^-1 x B: true on success, false, X untouched, when A is singular.
    virtual bool solve(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& X) const;
    /// out[i] = Euclidean norm of row i, by linear position, not resized.
    virtual void rowNorms(const cMatrixDC& A, cMatrixDC& out) const;
    /// 0 for an empty matrix.
    virtual double frobeniusNorm(const cMatrixDC& A) const;
    virtual std::unique_ptr<cMathEngine> clone() const;
    virtual bool add(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const;
    /// C[offsetC + i] = A[offsetA + i] - B[offsetB + i] for i < count.
    virtual bool subtractRange(const cMatrixDC& A, int offsetA, const cMatrixDC& B, int offsetB,
        int count, cMatrixDC& C, int offsetC) const;
    virtual bool subtract(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const;
    virtual bool elementSquare(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool elementProduct(const cMatrixDC& A, const cMatrixDC& B, cMatrixDC& C) const;
    /// B = A transposed; A and B may be the same object (its colour space then stays).
    virtual bool transpose(const cMatrixDC& A, cMatrixDC& B) const;
    /// B becomes rows x 1 (1 x columns) holding the row (column) sums.
    virtual bool rowSums(const cMatrixDC& A, cMatrixDC& B) const;
    virtual bool columnSums(const cMatrixDC& A, cMatrixDC& B) const;
    /// Sum of a[i] * b[i] for i < n; 0 for n <= 0.
    virtual double dot(const double* a, const double* b, int n) const;
    /// Sum of A[p] * B[p] over all positions of A.
    virtual double dotMatrices(const cMatrixDC& A, const cMatrixDC& B) const;
};

} // namespace kelvane
