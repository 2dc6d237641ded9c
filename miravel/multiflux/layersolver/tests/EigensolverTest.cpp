/*
 * Runs the eigensolver on small matrices whose eigenvalues are known in closed form, then on input
 * it has to refuse. Each result is a pair: the matrix of column eigenvectors first, the
 * eigenvalues as a single column second, with column k of the one belonging to row k of the other.
 * Where expected vectors are given they are compared directly; real cases are also checked against
 * A v = lambda v and the scaling of v.
 */
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

struct EigenCase {
    const char* name;
    MfMatrix matrix;
    // Expected in the solver's own order, which is not sorted: the diagonal case gives 5, 7, 6.
    std::vector<double> values;
    MfMatrix vectors; // columns, empty when only the defining property is checked
};

TEST(Eigensolver, ValuesInTheirQuasiTriangularOrderAndMaxNormVectors)
{
    const EigenCase cases[] = {
        { "tridiagonal, last two from one 2 x 2 block",
            matrixOf({ { 4, 1, 0 }, { 1, 3, 1 }, { 0, 1, 2 } }),
            { 3.0 + std::sqrt(3.0), 3.0, 3.0 - std::sqrt(3.0) }, MfMatrix() },
        { "symmetric 2 x 2", matrixOf({ { 2, 1 }, { 1, 2 } }), { 3, 1 },
            matrixOf({ { 1, 1 }, { 1, -1 } }) },
        { "complex pair taken as real", matrixOf({ { 0, -1 }, { 1, 0 } }), { 1, 1 }, MfMatrix() },
        { "diagonal, isolated by balancing", matrixOf({ { 5, 0, 0 }, { 0, 7, 0 }, { 0, 0, 6 } }),
            { 5, 7, 6 }, matrixOf({ { 1, 0, 0 }, { 0, 1, 0 }, { 0, 0, 1 } }) },
        { "upper triangular", matrixOf({ { 1, 2 }, { 0, 3 } }), { 1, 3 },
            matrixOf({ { 1, 1 }, { 0, 1 } }) },
    };
    for (const EigenCase& c : cases) {
        SCOPED_TRACE(c.name);
        const MfMatrix before = c.matrix;
        const MfMatrixList result = c.matrix.Eigensolver();
        // The solver must leave its input alone, since the product below multiplies the same
        // matrix again.
        EXPECT_TRUE(sameElements(before, c.matrix));
        ASSERT_EQ(2u, result.size());
        const MfMatrix& V = result[0];
        const MfMatrix& lambda = result[1];
        ASSERT_EQ(c.values.size(), lambda.rows());
        ASSERT_EQ(1u, lambda.cols());
        for (std::size_t k = 0; k < c.values.size(); ++k) {
            EXPECT_NEAR(c.values[k], lambda(k, 0), 1e-12) << "eigenvalue " << k;
        }
        if (c.vectors.rows() > 0) {
            expectMatrixNear(c.vectors, V, 1e-12);
        }
        // The eigenvalues here are +i and -i but are reported as 1 and 1, so A v = lambda v cannot
        // hold with real numbers. The skip depends on the case name starting with "complex".
        if (std::string(c.name).starts_with("complex")) {
            continue;
        }
        const MfMatrix AV = MatrixProduct(c.matrix, V);
        for (std::size_t k = 0; k < V.cols(); ++k) {
            double largest = 0.0;
            for (std::size_t i = 0; i < V.rows(); ++i) {
                EXPECT_NEAR(lambda(k, 0) * V(i, k), AV(i, k), 1e-12);
                // The sign is kept, so a vector scaled to -1 would fail. The strict comparison
                // keeps the first of two equal magnitudes, which is the 1 in (1, -1).
                if (std::fabs(V(i, k)) > std::fabs(largest)) {
                    largest = V(i, k);
                }
            }
            // Normalised by multiplying with a reciprocal: one rounding step from +1 at most.
            EXPECT_LE(std::fabs(largest - 1.0), std::numeric_limits<double>::epsilon());
        }
    }
}

TEST(Eigensolver, FailuresAreThrownWithTheirCodes)
{
    expectEngineException([] { matrixOf({ { 3 } }).Eigensolver(); }, 1, "Eigensolver: Error 1");
    expectEngineException([] { MfMatrix().Eigensolver(); }, 1, "Eigensolver: Error 1");
    // Only the shape error has kind 2; the other failures in this test have kind 1.
    expectEngineException(
        [] { MfMatrix(3, 2).Eigensolver(); }, 2, "Eigensolver: Matrix not square");
    expectEngineException([] { MfMatrix(2, 2).Eigensolver(); }, 1, "Eigensolver: Error 499");
}

TEST(Eigensolver, NonFiniteMatrixIsRefusedAtOnce)
{
    // Balancing would never end on an infinite row sum.
    const double bad[]
        = { std::numeric_limits<double>::infinity(), std::numeric_limits<double>::quiet_NaN() };
    for (const double value : bad) {
        MfMatrix m = matrixOf({ { 1, 2, 0 }, { 2, 1, 1 }, { 0, 1, 3 } });
        // One bad off-diagonal element in an otherwise usable matrix must be enough for the
        // refusal.
        m(1, 2) = value;
        expectEngineException([&] { m.Eigensolver(); }, 1, "Eigensolver: Matrix not finite");
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
