// The own eigen- and linear solvers against LAPACK on seeded random problems.
#include <miravel/multiflux/layersolver/LinearSolvers.h>
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include "TestSupport.h"

#include <lapacke.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// Walks the flat storage, so the element order does not matter. An empty matrix gives 0, and a NaN
// element is passed over because std::max keeps its first argument when the comparison is false.
double maxNorm(const MfMatrix& A)
{
    double norm = 0.0;
    for (std::size_t k = 0; k < A.rows() * A.cols(); ++k) {
        norm = std::max(norm, std::fabs(A.data()[k]));
    }
    return norm;
}

TEST(LapackReference, EigensolverMatchesDsyevOnRandomSymmetricMatrices)
{
    // A fixed seed makes the five matrices repeatable between runs; the generator lives outside
    // the loop, so each trial draws new numbers.
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    const std::size_t n = 20;
    for (int trial = 0; trial < 5; ++trial) {
        SCOPED_TRACE(trial);
        MfMatrix A(n, n);
        for (std::size_t c = 0; c < n; ++c) {
            // Only the upper triangle is drawn and each value is mirrored, which makes A exactly
            // symmetric, as both solvers require.
            for (std::size_t r = 0; r <= c; ++r) {
                A(r, c) = A(c, r) = uniform(random);
            }
        }
        const double tolerance = 1e-10 * maxNorm(A);
        // LAPACKE_dsyev overwrites its input, so it works on a copy. With 'N' it computes
        // eigenvalues only and returns them in ascending order.
        std::vector<double> work(A.data(), A.data() + n * n);
        std::vector<double> reference(n);
        ASSERT_EQ(0,
            LAPACKE_dsyev(
                LAPACK_COL_MAJOR, 'N', 'U', int(n), work.data(), int(n), reference.data()));

        const MfMatrixList result = A.Eigensolver();
        const MfMatrix& V = result[0];
        // The values are sorted in a copy to match the order of dsyev. result[1] itself stays
        // unsorted, since its row k belongs to column k of V.
        std::vector<double> values(result[1].data(), result[1].data() + n);
        std::sort(values.begin(), values.end());
        for (std::size_t k = 0; k < n; ++k) {
            EXPECT_NEAR(reference[k], values[k], tolerance);
        }
        const MfMatrix AV = MatrixProduct(A, V);
        // Checks the length of A v - lambda v for each vector, and its scaling: the component of
        // largest magnitude must be +1. The component keeps its sign in largest, so a flipped
        // vector would give |-1 - 1| = 2 and fail.
        for (std::size_t k = 0; k < n; ++k) {
            double residual = 0.0;
            double largest = 0.0;
            for (std::size_t i = 0; i < n; ++i) {
                residual += std::pow(AV(i, k) - result[1](k, 0) * V(i, k), 2);
                if (std::fabs(V(i, k)) > std::fabs(largest)) {
                    largest = V(i, k);
                }
            }
            EXPECT_LE(std::sqrt(residual), tolerance) << "vector " << k;
            EXPECT_LE(std::fabs(largest - 1.0), std::numeric_limits<double>::epsilon());
        }
    }
}

TEST(LapackReference, GaussJordanMatchesDgesvOnDiagonallyDominantSystems)
{
    std::mt19937_64 random(1214);
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    for (const std::size_t n : { 26u, 40u, 52u }) {
        SCOPED_TRACE(n);
        MfMatrix A(n, n);
        MfMatrix b(n, 1);
        for (std::size_t r = 0; r < n; ++r) {
            double offDiagonal = 0.0;
            for (std::size_t c = 0; c < n; ++c) {
                A(r, c) = uniform(random);
                offDiagonal += c == r ? 0.0 : std::fabs(A(r, c));
            }
            // Makes the diagonal exceed the sum of the other magnitudes in its row by 1 while
            // keeping its sign, so the system cannot be singular. With a sum of 12.5, a drawn -0.2
            // becomes -13.5.
            A(r, r) = (A(r, r) < 0 ? -1.0 : 1.0) * (offDiagonal + 1.0);
            b(r, 0) = uniform(random);
        }
        // LAPACKE_dgesv replaces the matrix by its LU factors and the right-hand side by the
        // solution, so both are copies and reference starts out as b.
        std::vector<double> lu(A.data(), A.data() + n * n);
        std::vector<double> reference(b.data(), b.data() + n);
        std::vector<lapack_int> pivots(n);
        ASSERT_EQ(0,
            LAPACKE_dgesv(LAPACK_COL_MAJOR, int(n), 1, lu.data(), int(n), pivots.data(),
                reference.data(), int(n)));
        // The comparison is by magnitude but the element returned keeps its sign, hence the fabs
        // where the tolerance is formed.
        const double scale = *std::max_element(reference.begin(), reference.end(),
            [](double x, double y) { return std::fabs(x) < std::fabs(y); });
        for (const auto routine :
            { DenseSolverRoutine::simq_QTV, DenseSolverRoutine::simeqsolver }) {
            const MfMatrix x = SolveDenseSystem(A, b, routine);
            for (std::size_t r = 0; r < n; ++r) {
                EXPECT_NEAR(reference[r], x(r, 0), 1e-12 * std::fabs(scale));
            }
        }
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
