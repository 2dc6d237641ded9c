/*
 * Checks the matrices that the layer system builders return: eigenvalues, eigenvectors and the
 * boundary-value systems made from them. Small diagonal cases with known eigenvalues pin where a
 * builder clamps or rescales large exponents. The 26-channel cases take their cosines and
 * scattering from a layer's channel data and compare builders with each other, up to solving a
 * stacked pair and a single layer for the same flux.
 */
#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/LinearSolvers.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include "TestSupport.h"

#include <cmath>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// Two channel pairs whose uncoupled flux matrix diag(-Ka / mu) has the eigenvalues -+lambda.
struct UncoupledLayer {
    MfMatrix signedCosines = rowMatrix({ 0.25, 0.5, -0.25, -0.5 });
    MfMatrix scattering = MfMatrix(4, 4);
};

TEST(SystemAssembly, EigenvaluesAreClampedWhereTheOperationSaysSo)
{
    const UncoupledLayer layer;
    const MfMatrix noBoundary(4, 4);
    const double absorption = 100.0; // eigenvalues -400, -200, 400, 200
    const MfMatrixList one
        = AssembleLayerSystem(absorption, 0.0, layer.signedCosines, layer.scattering, noBoundary);
    // -400 is cut to -300 and 400 to 300, while -200 passes unchanged, so the bound acts on both
    // signs and leaves smaller values alone.
    EXPECT_EQ(-300.0, one[0](0, 0));
    EXPECT_EQ(-200.0, one[0](1, 1));
    EXPECT_EQ(300.0, one[0](2, 2));
    EXPECT_EQ(std::exp(300.0), one[2](2, 2)); // bottom row of V = I times exp(300)

    const MfMatrix F = LayerFluxMatrix(absorption, 0.0, layer.signedCosines, layer.scattering);
    const MfMatrixList two = AssembleTwoMatrixSystem(0.5, 0.5, F, F, noBoundary);
    // The same -400 becomes -250, a tighter bound than above. The eigenvalues come as one column
    // here: row 6 is the third value of the second F, after the four of the first.
    EXPECT_EQ(-250.0, two[0](0, 0));
    EXPECT_EQ(250.0, two[0](2, 0));
    EXPECT_EQ(250.0, two[0](6, 0));

    const MfMatrixList unclamped = AssembleLayerSystemThickness(
        absorption, 0.0, 1.0, layer.signedCosines, layer.scattering, noBoundary, noBoundary);
    EXPECT_EQ(400.0, unclamped[0](2, 2));
}

TEST(SystemAssembly, ScaledSystemRescalesOnlyAbove700)
{
    // The diagonal straddles the limit with both signs, so the checks below can tell a test on the
    // value from one on its magnitude.
    const MfMatrix F
        = matrixOf({ { -700, 0, 0, 0 }, { 0, -701, 0, 0 }, { 0, 0, 700, 0 }, { 0, 0, 0, 701 } });
    const MfMatrixList result = AssembleScaledSystem(F, MfMatrix(4, 4));
    const MfMatrix& A = result[1];
    const MfMatrix& s = result[2];
    EXPECT_EQ(1.0, s(2, 0));
    EXPECT_EQ(std::exp(-701.0), s(3, 0));
    EXPECT_EQ(1.0, s(0, 0));
    // exp(700) is about 1e304, still finite in a double, so this column can stay unscaled.
    EXPECT_EQ(std::exp(700.0), A(2, 2));
    EXPECT_EQ(1.0, A(3, 3)); // bottom row of a rescaled column: exp(0)
    EXPECT_EQ(0.0, A(1, 3)); // the top rows of V are zero in that column
}

TEST(SystemAssembly, WithoutBoundariesTheSystemIsTheEigenvectorsAtTopAndBottom)
{
    const MfLayer geometry(0, 1.5, 0.0);
    const MfMatrixList& ch = geometry.getChannelData();
    const MfMatrix none(26, 26);
    const double d = 0.4;
    const MfMatrixList system = AssembleLayerSystemThickness(0.3, 2.0, d, ch[1], ch[3], none, none);
    const MfMatrix& Lambda = system[0];
    const MfMatrix& V = system[1];
    for (std::size_t j = 0; j < 26; ++j) {
        for (std::size_t r = 0; r < 13; ++r) {
            // With no boundary to subtract, the top 13 rows must keep V without rounding, so the
            // comparison is exact.
            EXPECT_EQ(V(r, j), system[2](r, j));
            // The exponentials spread the entries over many magnitudes, so the tolerance is
            // relative to the entry.
            EXPECT_NEAR(V(13 + r, j) * std::exp(Lambda(j, j) * d), system[3](13 + r, j),
                1e-12 * std::fabs(system[3](13 + r, j)));
        }
    }
    // At unit depth and without clamped eigenvalues the thickness form is the unit-depth one.
    const MfMatrix C = BlackBackedBoundary(0, ch);
    const MfMatrixList unit = AssembleLayerSystemTwoBoundaries(0.3, 2.0, ch[1], ch[3], C, none);
    const MfMatrixList thick = AssembleLayerSystemThickness(0.3, 2.0, 1.0, ch[1], ch[3], C, none);
    EXPECT_TRUE(sameElements(unit[2], thick[2]));
    EXPECT_TRUE(sameElements(unit[3], thick[3]));
}

TEST(SystemAssembly, TwoEqualSubLayersActAsOneOfTwiceTheThickness)
{
    const MfLayer geometry(0, 1.5, 0.0);
    const MfMatrixList& ch = geometry.getChannelData();
    const MfMatrix C = BoundaryBlockMatrix(26, ch[2], MfMatrix(13, 13).Fill(0.02));
    const double Ka = 0.5;
    const double S = 2.0;
    const double d = 0.35;
    const MfMatrix none(26, 26);

    const MfMatrixList stacked = AssembleTwoPairSystem(Ka, S, Ka, S, d, ch[1], ch[3], C);
    // Two sub-layers with 26 modes each give 52 unknowns. Only the first equation gets a source,
    // the same 0.96 as in the single layer.
    MfMatrix b2(52, 1);
    b2(0, 0) = 0.96;
    const MfMatrix x2 = SolveDenseSystem(stacked[2], b2, DenseSolverRoutine::simq_QTV);

    const double twice = 2 * d;
    const MfMatrixList single = AssembleLayerSystemThickness(Ka, S, twice, ch[1], ch[3], none, C);
    MfMatrix b1(26, 1);
    b1(0, 0) = 0.96;
    const MfMatrix x1 = SolveDenseSystem(single[3], b1, DenseSolverRoutine::simq_QTV);

    for (std::size_t i = 0; i < 26; ++i) {
        double top1 = 0.0;
        double top2 = 0.0;
        // The flux at the top is the sum of eigenvector times coefficient over the modes. Of the
        // 52 stacked coefficients only the first 26 enter, those of the first sub-layer.
        for (std::size_t c = 0; c < 26; ++c) {
            top1 += single[1](i, c) * x1(c, 0);
            top2 += stacked[1](i, c) * x2(c, 0);
        }
        // The two solves differ in size and round differently, hence a tolerance and not equality.
        EXPECT_NEAR(top1, top2, 1e-9) << "flux " << i;
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
