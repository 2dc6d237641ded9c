#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cmath>

namespace MIRAVEL::multiflux::layersolver {

namespace {

MfMatrix block(
    const MfMatrix& m, std::size_t row0, std::size_t col0, std::size_t rows, std::size_t cols)
{
    MfMatrix part(rows, cols);
    for (std::size_t c = 0; c < cols; ++c) {
        for (std::size_t r = 0; r < rows; ++r) {
            part(r, c) = m(row0 + r, col0 + c);
        }
    }
    return part;
}

// {vectors, values} of the reduced n x n problem. The own eigen-solver refuses order 1, whose
// answer is the matrix itself with the unit vector.
MfMatrixList reducedEigenproblem(const MfMatrix& p)
{
    if (p.rows() == 1) {
        MfMatrix vector(1, 1);
        vector(0, 0) = 1.0;
        return { vector, p };
    }
    return p.Eigensolver();
}

} // namespace

// A flux matrix [[A, B], [-B, -A]] has the eigenvalues +-sigma with sigma^2 the eigenvalues of
// (A - B)(A + B): with (A - B)(A + B) V = V diag(sigma^2) and Q = (A + B) V diag(1 / sigma),
// M [V + Q; V - Q] = [V + Q; V - Q] diag(sigma), and [V - Q; V + Q] belongs to -sigma.
template <> MfMatrixList MfMatrix::BlockEigenDecomposition() const
{
    const std::size_t n = m_rows / 2;
    if (std::fabs((*this)(0, 1)) <= 1e-10 && std::fabs((*this)(0, n)) <= 1e-10) {
        MfMatrix identity(m_rows, m_cols);
        identity.SetIdentity();
        return { std::move(identity), *this };
    }
    const MfMatrix A = block(*this, 0, 0, n, n);
    const MfMatrix B = block(*this, 0, n, n, m_cols - n);
    const MfMatrix sum = A + B;
    const MfMatrixList reduced = reducedEigenproblem(MatrixProduct(A - B, sum));
    const MfMatrix& V = reduced[0];
    MfMatrix sigma(n, 1);
    for (std::size_t k = 0; k < n; ++k) {
        sigma(k, 0) = std::sqrt(reduced[1](k, 0));
    }
    MfMatrix Q = MatrixProduct(sum, V);
    for (std::size_t k = 0; k < n; ++k) {
        const double inverse = 1.0 / sigma(k, 0);
        for (std::size_t r = 0; r < n; ++r) {
            Q(r, k) *= inverse;
        }
    }
    const MfMatrix plus = V + Q;
    const MfMatrix minus = V - Q;
    MfMatrix E(m_rows, m_cols);
    E.AssembleBlocks(plus, minus, minus, plus);

    MfMatrix negatedSigma(n, 1);
    negatedSigma.ScalarMultiply(-1.0, sigma);
    MfMatrix values(2 * n, 1);
    values.AssembleBlocks(sigma, MfMatrix(), negatedSigma, MfMatrix());
    MfMatrix D(m_rows, m_cols);
    D.Diag(values);
    return { std::move(E), std::move(D) };
}

} // namespace MIRAVEL::multiflux::layersolver
