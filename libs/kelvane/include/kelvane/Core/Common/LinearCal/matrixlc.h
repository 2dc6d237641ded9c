#pragma once

#include <kelvane/Core/Common/Assorted/Check.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

/// A small dense matrix of doubles apart from the data collections, for
/// the 3 x 3 cone-response matrices of chromatic adaptation and their
/// inverses. Row-major, element (r, c) at c + r * columns. It carries the
/// same LU factorisation as `cMatrixDC`: the same steps, pivots and
/// statuses (0, 2 out of memory, 70 singular).
///
/// Ownership: owns its elements and its two work arrays (pivot rows and
/// row scales of the last factorisation). Thread safety: none.
/// Throws: `std::bad_alloc` from the constructors and the assignment;
/// `CheckFailure`, before anything changes, with the texts "r >= 0",
/// "r < mRow", "c >= 0", "c < mColumn" (`index`, `element`), "row < mRow",
/// "column < mColumn" (`setElement`; a negative row or column fails them
/// as well), "(rows >= 0) && (columns >= 0)" (`resize`), "mRow == mColumn"
/// (`luDecompose` and `invert` of a matrix that is neither square nor
/// without columns) and "mRowIndex" (`luSolve` before a factorisation).
class KELVANE_EXPORT cMatrixLC {
public:
    /// 3 x 3, elements zero, no work arrays.
    cMatrixLC();
    cMatrixLC(const cMatrixLC& other);
    /// Shape, elements, and a copy of each work array `other` has.
    cMatrixLC& operator=(const cMatrixLC& other);
    ~cMatrixLC();

    int rows() const { return m_row; }
    int columns() const { return m_column; }
    int index(int r, int c) const;
    double element(int r, int c) const { return m_values[index(r, c)]; }
    void setElement(int row, int column, double value);
    /// The same shape answers 0 at once. Storage too small for the new
    /// shape is replaced (elements are not kept); more rows than before drop
    /// the work arrays. 0, or 2 when memory cannot be had (nothing changes).
    int resize(int rows, int columns);

    /// The LU factorisation in place: 0, 2 or 70 (the steps done stay).
    /// The work arrays are made on first use and reused afterwards.
    int luDecompose(double& parity);
    /// Solves L U x = P b in place over `rows()` values.
    void luSolve(double* values) const;
    /// Replaces this matrix by its inverse: 0, or the status of a failed
    /// factorisation (the matrix then holds the partial factorisation).
    int invert();

    /// The pivot rows and row scales of the last factorisation; null before one.
    const int* rowIndex() const { return m_rowIndex.get(); }
    const double* rowScale() const { return m_rowScale.get(); }

private:
    int m_row = 3;
    int m_column = 3;
    /// Elements the storage holds, at least m_row * m_column.
    long long m_capacity = 9;
    std::unique_ptr<double[]> m_values;
    std::unique_ptr<int[]> m_rowIndex;
    std::unique_ptr<double[]> m_rowScale;
};

} // namespace kelvane
