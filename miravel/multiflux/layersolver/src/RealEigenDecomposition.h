#pragma once

#include <cstdint>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

/// An n x n row-major working array addressed as a[i][j].
class SquareArray {
public:
    explicit SquareArray(std::int32_t n)
        : m_n(n)
        , m_values(static_cast<std::size_t>(n) * static_cast<std::size_t>(n), 0.0)
    {
    }
    double* operator[](std::int32_t i) noexcept { return m_values.data() + std::size_t(i) * m_n; }
    const double* operator[](std::int32_t i) const noexcept
    {
        return m_values.data() + std::size_t(i) * m_n;
    }
    std::int32_t order() const noexcept { return m_n; }

private:
    std::int32_t m_n;
    std::vector<double> m_values;
};

/// The eigen error codes of RealEigenDecomposition: the numbers are part of the messages
/// callers see ("Eigensolver: Error 401").
enum EigenErrorCode : std::int32_t {
    EigenSuccess = 0,
    EigenOrderBelowTwo = 1,
    /// Plus the position en whose QR iteration did not converge; plus BackSubstitutionFailed
    /// (499) for a zero quasi-triangular matrix.
    EigenNoConvergence = 400,
};
/// What HessenbergQrIteration returns when BackSubstituteEigenvectors finds a zero norm.
constexpr std::int32_t BackSubstitutionFailed = 99;

/// An EigenErrorCode: success, order below 2, 400 + en no convergence at position en, 499 a
/// zero quasi-triangular matrix.
std::int32_t RealEigenDecomposition(
    std::int32_t n, SquareArray& a, SquareArray& z, std::vector<double>& wr);

std::int32_t BalanceMatrix(std::int32_t n, SquareArray& a, std::vector<double>& scale,
    std::int32_t& low, std::int32_t& high, std::int32_t radix);
std::int32_t ReduceToHessenberg(std::int32_t n, std::int32_t low, std::int32_t high, SquareArray& a,
    std::vector<std::int32_t>& pivots);
std::int32_t AccumulateHessenbergTransforms(std::int32_t n, std::int32_t low, std::int32_t high,
    const SquareArray& a, const std::vector<std::int32_t>& pivots, SquareArray& z);
/// EigenSuccess, the position en that did not converge in 30 iterations, or
/// BackSubstitutionFailed for a zero matrix.
std::int32_t HessenbergQrIteration(std::int32_t n, std::int32_t low, std::int32_t high,
    SquareArray& a, std::vector<double>& wr, SquareArray& z);
std::int32_t BackSubstituteEigenvectors(std::int32_t n, std::int32_t low, std::int32_t high,
    SquareArray& a, const std::vector<double>& wr, SquareArray& z);
std::int32_t UnbalanceEigenvectors(std::int32_t n, std::int32_t low, std::int32_t high,
    const std::vector<double>& scale, SquareArray& z);
std::int32_t NormalizeEigenvectors(std::int32_t n, SquareArray& z);

} // namespace MIRAVEL::multiflux::layersolver
