#pragma once

#include <kelvane/Core/Common/Assorted/DataCollection.h>
#include <kelvane/Export.h>

#include <memory>

namespace kelvane {

class cDataCollectionInt;

/// The matrix type of the colour core: a `cDataCollection` read row-major,
/// items are rows and the item size is the number of columns, element
/// (r, c) at position c + r * columns. Arithmetic runs on the stateless
/// `cMathEngine`.
///
/// Besides the elements a matrix may keep two per-row work arrays: the
/// pivot rows and the implicit-pivoting scales of its own LU factorisation
/// (`luDecompose`), or, in a result of `reorderRows`, the source row of
/// each row. Every `resize`, `resizeAndFill` and `resizeAndCopy` drops
/// them, so a factorisation is never reused on other data; copies carry
/// them along.
///
/// A resize keeps or reinterprets the storage and never clears elements.
///
/// Ownership: owns its elements, its work arrays and a clone of its colour
/// space. Results returned by value belong to the caller. Thread safety:
/// one thread at a time per matrix; the shared engine has no state.
/// Throws: `std::bad_alloc` when storage cannot be had; `CheckFailure`,
/// before anything changes, with the texts "r >= 0", "r < mNumItems",
/// "c >= 0", "c < mItemSize" (`index`), "sameSize(inmatrix1)" (the
/// element-wise operations; `operator+=` answers false instead),
/// "mItemSize == inmatrix1.numberOfRows()" (`operator*`),
/// "numberOfRows() == mat2.numberOfRows()" (`appendColumns`),
/// "(mNumItems > 0) && (mItemSize > 0)" (`pseudoInverse`),
/// "mNumItems == mItemSize" (`luDecompose` of a matrix that is neither
/// square nor without columns), "mRowIndex" (`luSolve` before a factorisation),
/// and the accessor checks of `cDataCollection` and `cDataCollectionInt`
/// (`row`, `subMatrix`, `reorderRows`).
class KELVANE_EXPORT cMatrixDC : public cDataCollection {
public:
    /// 0 rows, 0 columns, no storage, no colour space, no work arrays.
    cMatrixDC();
    cMatrixDC(const cMatrixDC& other);
    /// Shape, elements and colour space through `assign` (an equal colour
    /// space, or one when `other` has none, is kept), then `other`'s work arrays.
    cMatrixDC& operator=(const cMatrixDC& other);
    ~cMatrixDC() override;

    /// The base operations, after which the work arrays are dropped (also
    /// when the shape did not change). Answer the base's status.
    int resize(int rows, int columns) override;
    int resizeAndFill(int rows, int columns, double value) override;
    int resizeAndCopy(int rows, int columns, const double* values) override;

    // --- addressing and queries ---------------------------------------------
    /// The position of element (r, c).
    int index(int r, int c) const;
    int numberOfRows() const { return m_numItems; }
    int numberOfColumns() const { return m_itemSize; }
    bool sameSize(const cMatrixDC& inmatrix1) const
    {
        return m_numItems == inmatrix1.m_numItems && m_itemSize == inmatrix1.m_itemSize;
    }
    /// Removes the colour space for null, keeps an equal one, else holds a clone.
    void setColorSpace(const DescriptionStruct* colorSpace);
    /// The LU pivot rows (or the source rows after `reorderRows`); null when none.
    const int* rowIndex() const { return m_rowIndex.get(); }
    /// The LU row scales; null when none.
    const double* rowScale() const { return m_rowScale.get(); }

    // --- generators ---------------------------------------------------------
    void identity(int n);
    void ones(int rows, int columns);
    /// A count x 1 column from `first` to `last`; one element is 0/0 = NaN.
    void linspace(double first, double last, int count);

    // --- arithmetic ---------------------------------------------------------
    /// Element-wise; the result starts as a copy of this matrix (colour
    /// space and work arrays included).
    cMatrixDC operator+(const cMatrixDC& inmatrix1) const;
    cMatrixDC operator-(const cMatrixDC& inmatrix1) const;
    cMatrixDC elementProduct(const cMatrixDC& inmatrix1) const;
    /// The matrix product, without colour space.
    cMatrixDC operator*(const cMatrixDC& inmatrix1) const;
    /// False, changing nothing, when the shapes differ.
    bool operator+=(const cMatrixDC& inmatrix1);
    bool operator-=(const cMatrixDC& inmatrix1);
    bool elementMultiply(const cMatrixDC& inmatrix1);
    void elementDivide(const cMatrixDC& inmatrix1);
    /// Each element becomes pow(element, exponent at the same position).
    void elementRaise(const cMatrixDC& exponents);
    /// This becomes m's rows x 1, element i = sum of m(i, j) * values[j * stride].
    int multiplyVector(const cMatrixDC& m, const double* values, int stride);

    // --- shaping ------------------------------------------------------------
    /// A one-row or one-column matrix keeps its storage order and colour
    /// space; any other shape gives a result without colour space.
    cMatrixDC transposed() const;
    /// This becomes `source` transposed; the colour space stays as it was.
    void assignTransposed(const cMatrixDC& source);
    /// A 1 x columns copy of row i with the colour space.
    cMatrixDC row(int i) const;
    /// The block of inclusive bounds; the colour space only for the full width.
    cMatrixDC subMatrix(int firstRow, int lastRow, int firstColumn, int lastColumn) const;
    cMatrixDC firstThreeColumns() const;
    /// Each row of this followed by the row of `mat2`; no colour space.
    cMatrixDC appendColumns(const cMatrixDC& mat2) const;
    /// rowCopies x columnCopies blocks, each a copy of this; no colour space.
    cMatrixDC tile(int rowCopies, int columnCopies) const;
    /// Row i of the result is row indices[i] of this (the first element of
    /// item i); the result's `rowIndex` holds the indices.
    cMatrixDC reorderRows(const cDataCollectionInt& indices) const;
    /// Sorts the rows lexicographically, key columns from the first (or from
    /// the last) on, every key ascending or descending; equal keys may change
    /// their order. `indices` becomes rows x 1, the former row of each
    /// sorted row. A matrix of at most one row is copied, `indices` untouched.
    void sortRows(
        cMatrixDC& result, bool fromLastColumn, cDataCollectionInt& indices, bool descending) const;

    // --- reductions ---------------------------------------------------------
    /// rows x 1, the sum of each row.
    cMatrixDC rowSums() const;
    double sum() const;
    /// 1 x columns; a running value is replaced whenever it is not greater
    /// than the next element, so a NaN replaces it.
    cMatrixDC columnMaxima() const;
    /// The same rule over all elements in storage order.
    double maxValue() const;

    // --- factorisation and inverse ------------------------------------------
    /// Crout's LU factorisation with implicit partial pivoting, in place:
    /// 0, 2 when the work arrays cannot be had, 70 for a singular matrix
    /// (the elimination steps done so far stay).
    int luDecompose(double& parity);
    /// Solves L U x = P b in place over `numberOfRows()` values.
    void luSolve(double* values) const;
    /// The Moore-Penrose pseudo-inverse (columns x rows) through the thin
    /// singular value decomposition; every positive singular value is
    /// inverted. A wide matrix is decomposed as its transpose (pinv(A) =
    /// pinv(A^T)^T), which keeps the work to the smaller side; a matrix at
    /// least twice as tall as wide (and 8 or more columns) is reduced to the
    /// R of its QR factorisation first, and only R is decomposed. Empty when
    /// the decomposition does not converge.
    cMatrixDC pseudoInverse() const;

private:
    void dropWorkArrays();
    void copyWorkArraysOf(const cMatrixDC& other);

    std::unique_ptr<int[]> m_rowIndex;
    std::unique_ptr<double[]> m_rowScale;
};

} // namespace kelvane
