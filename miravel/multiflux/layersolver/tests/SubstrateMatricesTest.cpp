/*
 * Checks the substrate reflection matrices with and without an interface on top, and the
 * eigendecomposition of flux matrices. The substrate tests share the external channels of the
 * geometry grid and a projected weight per channel, from which the expected matrices are computed.
 * The decomposition returns eigenvectors and then a matrix of eigenvalues, and is checked through
 * M E = E D, which holds for any scaling of the vectors.
 */
#include <miravel/multiflux/layersolver/AngleGrids.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include "TestSupport.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// The two channel rows that the substrate functions take, in the order of their arguments.
struct Channels {
    MfMatrix solidAngles;
    MfMatrix signedCosines;
};

// ChannelCosines returns the cosines first, so the rows are swapped here to match the struct.
Channels geometryExternalChannels()
{
    const MfMatrixList rows = ChannelCosines(GeometryExternalAngles());
    return { rows[1], rows[0] };
}

// The share of channel l in diffuse reflection: its solid angle times its cosine, over pi. The
// absolute value removes the sign that marks the hemisphere.
double weight(const Channels& ch, std::size_t l)
{
    return std::fabs(ch.signedCosines(0, l) * ch.solidAngles(0, l)) / std::numbers::pi;
}

TEST(SubstrateMatrix, LambertianAndSpecularShares)
{
    const Channels ch = geometryExternalChannels();
    // With reflectance 1 and specular share 0 the element depends on the row l alone, so the
    // columns are equal and summing column 0 is enough.
    const MfMatrix white = SubstrateMatrix(1.0, 0.0, ch.solidAngles, ch.signedCosines);
    ASSERT_EQ(8u, white.rows());
    ASSERT_EQ(8u, white.cols());
    double total = 0.0;
    for (std::size_t l = 0; l < 8; ++l) {
        for (std::size_t m = 0; m < 8; ++m) {
            EXPECT_NEAR(weight(ch, l), white(l, m), 1e-15);
        }
        total += white(l, 0);
    }
    EXPECT_NEAR(1.0, total, 1e-12); // the channels tile the hemisphere

    const MfMatrix black = SubstrateMatrix(0.0, 0.3, ch.solidAngles, ch.signedCosines);
    // A new matrix is zero, which is the exact result for a substrate that reflects nothing,
    // whatever its specular share.
    MfMatrix expected(8, 8);
    expectMatrixNear(expected, black, 0.0);

    // A purely specular substrate sends light back into the channel it came from, so only the
    // diagonal remains, at 0.7.
    const MfMatrix mirror = SubstrateMatrix(0.7, 1.0, ch.solidAngles, ch.signedCosines);
    expected.SetIdentity();
    expected.Scale(0.7);
    expectMatrixNear(expected, mirror, 1e-16);
}

TEST(InterfaceBackedSubstrateMatrix, WithoutReflectionsItIsTheNormalisedSubstrate)
{
    const Channels ch = geometryExternalChannels();
    // Sixteen zero reflectances, eight for each side of the interface.
    const MfMatrix clear(1, 16);
    const double w = 0.6;
    const double x = 0.25;
    const MfMatrix result
        = InterfaceBackedSubstrateMatrix(w, x, ch.solidAngles, ch.signedCosines, clear);
    // Dividing by the sum S makes the diffuse shares add up to 1. With w = 0.6 and x = 0.25 an
    // element is 0.45 * weight / S, and the diagonal gains 0.15.
    double S = 0.0;
    for (std::size_t l = 0; l < 8; ++l) {
        S += weight(ch, l);
    }
    for (std::size_t l = 0; l < 8; ++l) {
        for (std::size_t m = 0; m < 8; ++m) {
            const double expected = (1 - x) * w * weight(ch, l) / S + (l == m ? x * w : 0.0);
            EXPECT_NEAR(expected, result(l, m), 1e-15);
        }
    }
}

TEST(InterfaceBackedSubstrateMatrix, TotallyReflectingChannelOnlyMirrors)
{
    const Channels ch = geometryExternalChannels();
    // Channels 6 and 7 of the first half reflect totally, while the second half keeps 0.05.
    MfMatrix R(1, 16);
    R.Fill(0.05);
    R(0, 6) = 1.0;
    R(0, 7) = 1.0;
    const MfMatrix result
        = InterfaceBackedSubstrateMatrix(0.8, 0.5, ch.solidAngles, ch.signedCosines, R);
    for (std::size_t l = 0; l < 8; ++l) {
        if (l != 6) {
            EXPECT_EQ(0.0, result(l, 6)) << l;
        }
    }
    // No light of this channel reaches the substrate, so its own element is exactly 1 and the 0.8
    // plays no part.
    EXPECT_EQ(1.0, result(6, 6));
    EXPECT_EQ(0.0, result(6, 0)); // no diffuse light leaves through it either
}

TEST(BlockEigenDecomposition, OneChannelPair)
{
    const MfMatrixList result = matrixOf({ { 3, 1 }, { -1, -3 } }).BlockEigenDecomposition();
    // The trace is 0 and the determinant -9 + 1 = -8, so the eigenvalues are plus and minus
    // sqrt(8), with the positive one first.
    expectMatrixNear(matrixOf({ { std::sqrt(8.0), 0 }, { 0, -std::sqrt(8.0) } }), result[1], 1e-15);
    const MfMatrix M = matrixOf({ { 3, 1 }, { -1, -3 } });
    expectMatrixNear(MatrixProduct(result[0], result[1]), MatrixProduct(M, result[0]), 1e-14);
}

TEST(BlockEigenDecomposition, UncoupledMatrixIsItsOwnDecomposition)
{
    MfMatrix M = matrixOf({ { -2, 0, 0, 0 }, { 0, -3, 0, 0 }, { 0, 0, 2, 0 }, { 0, 0, 0, 3 } });
    // Only M(0, 1) and M(0, n) decide; other coupling elements are not looked at.
    M(1, 3) = 5e-3;
    // Still small enough to count as uncoupled.
    M(0, 1) = 1e-10;
    const MfMatrixList result = M.BlockEigenDecomposition();
    MfMatrix identity(4, 4);
    identity.SetIdentity();
    EXPECT_TRUE(sameElements(identity, result[0]));
    // M comes back unchanged as the second matrix, including its two small elements off the
    // diagonal.
    EXPECT_TRUE(sameElements(M, result[1]));
}

TEST(BlockEigenDecomposition, FluxMatrixOfAGeometryLayer)
{
    const MfLayer layer(0, 1.5, 0.0);
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrix F = LayerFluxMatrix(0.5, 3.0, ch[1], ch[3]);
    const MfMatrixList result = F.BlockEigenDecomposition();
    const MfMatrix& E = result[0];
    const MfMatrix& D = result[1];
    const std::size_t K = 13;
    // The eigenvalues come in pairs: the positive ones fill the first 13 places and their exact
    // negatives follow in the same order.
    for (std::size_t k = 0; k < K; ++k) {
        EXPECT_GT(D(k, k), 0.0);
        EXPECT_EQ(-D(k, k), D(K + k, K + k));
    }
    expectMatrixNear(MatrixProduct(E, D), MatrixProduct(F, E), 1e-9 * 400);
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
