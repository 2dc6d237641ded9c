#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

template <typename T> class BasicMfMatrix;

/// The matrix all arithmetic of the layer solver runs on.
using MfMatrix = BasicMfMatrix<double>;
/// Small matrices of counts and indices; only built, copied and sorted.
using MfCountMatrix = BasicMfMatrix<std::uint64_t>;
/// Several matrices returned or held together, in a fixed order.
using MfMatrixList = std::vector<MfMatrix>;

/// A dense column-major matrix that owns its elements: element (r, c), counted from 0, lies at
/// r + c * rows. Copies are deep; a default matrix is 0 x 0.
///
/// Operations that write into a caller-sized output are called on that output and return it.
/// Those that check sizes do so before the first write and throw EngineException kind 2 with
/// their fixed message, leaving the output unchanged:
/// - ElementwiseDivide / ElementwiseMultiply: "Matrices must have equal dimensions in the
///   elementwise division - rows" (… "- columns", … "multiplication - rows"/"- columns"), then
///   "Resulting matrix must have equal dimensions as argument matrices in the elementwise
///   division - rows" (and its three siblings);
/// - the four scalar operations: "Resulting matrix must have equal dimensions as argument matrix
///   in the elementwise division - rows" / "- columns";
/// - Tile: "Tiling factor and size of the output matrix do not fit - rows" / "- columns";
/// - Diag: the messages listed at Diag;
/// - Linspace: "Number of rows must be equal 1 - Linspace", "Number of columns must be equal %1 -
///   Linspace" with n as its argument.
/// Element-wise operations may take the output as an operand. Element access is unchecked, and
/// the unchecked operations trust their callers with conforming sizes. Not thread-safe to share
/// while written.
template <typename T> class BasicMfMatrix {
public:
    BasicMfMatrix() = default;
    /// rows x cols, every element 0.
    BasicMfMatrix(std::size_t rows, std::size_t cols);

    std::size_t rows() const noexcept { return m_rows; }
    std::size_t cols() const noexcept { return m_cols; }
    T* data() noexcept { return m_data.data(); }
    const T* data() const noexcept { return m_data.data(); }

    T& operator()(std::size_t r, std::size_t c) noexcept { return m_data[r + c * m_rows]; }
    const T& operator()(std::size_t r, std::size_t c) const noexcept
    {
        return m_data[r + c * m_rows];
    }

    // --- checked, written into this matrix ------------------------------------------------
    BasicMfMatrix& ElementwiseDivide(const BasicMfMatrix& a, const BasicMfMatrix& b);
    BasicMfMatrix& ElementwiseMultiply(const BasicMfMatrix& a, const BasicMfMatrix& b);
    /// m + s, s - m, s * m, s / m: the scalar is always the left operand.
    BasicMfMatrix& ScalarAdd(const T& s, const BasicMfMatrix& m);
    BasicMfMatrix& ScalarSubtract(const T& s, const BasicMfMatrix& m);
    BasicMfMatrix& ScalarMultiply(const T& s, const BasicMfMatrix& m);
    BasicMfMatrix& ScalarDivide(const T& s, const BasicMfMatrix& m);
    /// this(r, c) = m(r mod m.rows, c mod m.cols).
    BasicMfMatrix& Tile(const BasicMfMatrix& m, std::uint64_t rowFactor, std::uint64_t colFactor);
    /// A vector v (one row or one column) becomes this square diagonal matrix; the diagonal of a
    /// matrix v is written into this row or column. Messages, vector input: "Output must be
    /// declared as matrix", "Output matrix is not square -> possibly not all the vector elements
    /// are placed on the diagonal", "Size of the input and output columns are not matching
    /// (vector input)", "Size of the input and output rows are not matching (vector input)";
    /// matrix input: "Output must be declared as column or row vector (matrix input)", "Size of
    /// the input and output rows are not matching (matrix input)", "Size of the input and output
    /// are not matching (matrix input)".
    BasicMfMatrix& Diag(const BasicMfMatrix& v);
    /// One row of n values from start to end, step (end - start) / (n - 1).
    BasicMfMatrix& Linspace(T start, T end, std::size_t n);

    // --- unchecked --------------------------------------------------------------------------
    BasicMfMatrix& Scale(const T& s);
    BasicMfMatrix& Abs();
    BasicMfMatrix& Fill(const T& value);
    /// 1 where r = c, 0 elsewhere, over this matrix's own (not necessarily square) size.
    BasicMfMatrix& SetIdentity();
    BasicMfMatrix& Transpose();
    /// Fills this pre-sized matrix as [[A, B], [C, D]], split at A's size; an absent side is an
    /// empty matrix.
    BasicMfMatrix& AssembleBlocks(const BasicMfMatrix& A, const BasicMfMatrix& B,
        const BasicMfMatrix& C, const BasicMfMatrix& D);
    /// {every column sorted ascending (stable, NaN never moved), the row each element came from}.
    std::vector<BasicMfMatrix> SortColumns() const;

    /// {eigenvectors as columns (largest component +1), n x 1 eigenvalues}; the layer solver's
    /// own Francis QR. Throws EngineException kind 2 "Eigensolver: Matrix not square", kind 1
    /// "Eigensolver: Matrix not finite", kind 1 "Eigensolver: Error <code>" (1: order below 2,
    /// 400 + en: no convergence at position en, 499: zero quasi-triangular matrix).
    std::vector<BasicMfMatrix> Eigensolver() const;
    /// {E, D} of a flux matrix [[A, B], [-B, -A]] of order 2n through one n x n eigen-problem:
    /// columns of E are eigenvectors, D is diagonal, +sigma first then -sigma.
    std::vector<BasicMfMatrix> BlockEigenDecomposition() const;

private:
    std::vector<T> m_data;
    std::size_t m_rows = 0;
    std::size_t m_cols = 0;
};

template <> std::vector<MfMatrix> MfMatrix::Eigensolver() const;
template <> std::vector<MfMatrix> MfMatrix::BlockEigenDecomposition() const;

/// A new a.rows x b.cols matrix, sum over k in increasing order; b.rows = a.cols is the caller's.
MfMatrix MatrixProduct(const MfMatrix& a, const MfMatrix& b);
/// A copy of a with b added or subtracted over a's size; b at least that large is the caller's.
MfMatrix operator+(const MfMatrix& a, const MfMatrix& b);
MfMatrix operator-(const MfMatrix& a, const MfMatrix& b);

} // namespace MIRAVEL::multiflux::layersolver
