#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/LayerSolvers.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include "TestSupport.h"

#include <cmath>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// A 0/45 geometry layer of glass over a grey substrate: 13 internal, 8 external channels.
class LayerSolvers : public testing::Test {
protected:
    const MfLayer layer { 0, 1.5, 0.0 };
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrixList& geometry = layer.getGeometryData();
    const MfMatrix& omega = ch[0];
    const MfMatrix& mu = ch[1];
    const MfMatrix& R = ch[2];
    const MfMatrix& P = ch[3];
    const MfMatrix C = BoundaryBlockMatrix(26, R, SubstrateMatrix(0.4, 0.0, omega, mu));
    const double Ka = 0.3;
    const double S = 1.5;

    double rho(std::uint64_t i, std::uint64_t j, double offset = 0.0) const
    {
        return SolveGeometryReflectance(Ka, S, mu, R, P, C, geometry, i, j, offset);
    }
};

TEST_F(LayerSolvers, GeometryReflectanceOffsetAndTotal)
{
    const double factor = rho(1, 4);
    EXPECT_GT(factor, 0.0);
    EXPECT_NEAR(factor + 0.25, rho(1, 4, 0.25), 1e-15);
    // The total reflectance is what the flake list solver reports after its entries; with all
    // eigenvalues far below the clamp both systems are the same.
    MfMatrix incidence = rowMatrix({ 1, 1, 4 });
    MfMatrix detection = rowMatrix({ 4, 4, 1 });
    const MfMatrix F = LayerFluxMatrix(Ka, S, mu, P);
    const MfMatrix list = SolveFlakeReflectances(R, F, C, geometry[0], incidence, detection);
    ASSERT_EQ(4u, list.cols());
    EXPECT_NEAR(factor, list(0, 0), 1e-12);
    EXPECT_EQ(list(0, 0), list(0, 1)); // from the cache
    EXPECT_NEAR(rho(4, 1), list(0, 2), 1e-12);
    EXPECT_NEAR(rho(4, 1, -1.0), list(0, 3), 1e-12);
    EXPECT_NE(rho(1, 1, -1.0), rho(4, 1, -1.0));
}

TEST_F(LayerSolvers, SpecularTermOnlyWhereTheSolverIncludesIt)
{
    MfMatrix incidence = rowMatrix({ 2 });
    MfMatrix detection = rowMatrix({ 2 });
    const MfMatrix F = LayerFluxMatrix(Ka, S, mu, P);
    const MfMatrix list = SolveFlakeReflectances(R, F, C, geometry[0], incidence, detection);
    EXPECT_NEAR(rho(2, 2) - R(0, 1) / geometry[0](1, 1), list(0, 0), 1e-12);
}

TEST_F(LayerSolvers, LastExternalChannelIsUsedAsItself)
{
    // Indices above the external channels are lowered to the last one, not the one before.
    EXPECT_EQ(rho(8, 8), rho(20, 20));
    EXPECT_NE(rho(7, 7), rho(8, 8));
    MfMatrix incidence = rowMatrix({ 20, 1 });
    MfMatrix detection = rowMatrix({ 9, 20 });
    const MfMatrix F = LayerFluxMatrix(Ka, S, mu, P);
    const MfMatrix list = SolveFlakeReflectances(R, F, C, geometry[0], incidence, detection);
    EXPECT_TRUE(sameElements(rowMatrix({ 8, 1 }), incidence));
    EXPECT_TRUE(sameElements(rowMatrix({ 8, 8 }), detection));
    EXPECT_NEAR(rho(8, 8) - R(0, 7) / geometry[0](7, 7), list(0, 0), 1e-12);
}

TEST_F(LayerSolvers, ChannelIndicesOutsideTheTablesAreRefused)
{
    const MfMatrix flipped = BlackBackedBoundary(1, ch);
    const MfMatrix black = BlackBackedBoundary(0, ch);
    testing::internal::CaptureStdout();
    expectEngineException(
        [&] { rho(0, 4); }, 2, "Channel index %1 is outside the range 1 to %2", { "0", "8" });
    expectEngineException(
        [&] { SolveReflectanceTransmittance(Ka, S, mu, R, P, C, C, geometry, 0); }, 2,
        "Channel index %1 is outside the range 1 to %2", { "0", "8" });
    expectEngineException(
        [&] {
            SolveOnePairSubstrateTerms(Ka, S, 1.0, omega, mu, R, P, flipped, black, geometry, 9, 1);
        },
        2, "Channel index %1 is outside the range 1 to %2", { "9", "8" });
    expectEngineException(
        [&] {
            SolveTwoPairSubstrateTerms(Ka, S, Ka, S, 1.0, omega, mu, R, P, black, geometry, 1, 0);
        },
        2, "Channel index %1 is outside the range 1 to %2", { "0", "8" });
    MfMatrix incidence = rowMatrix({ 1, -2 });
    MfMatrix detection = rowMatrix({ NAN, 3 });
    const MfMatrix F = LayerFluxMatrix(Ka, S, mu, P);
    expectEngineException(
        [&] { SolveFlakeReflectances(R, F, C, geometry[0], incidence, detection); }, 2,
        "Channel index %1 is outside the range 1 to %2", { "nan", "8" });
    EXPECT_EQ(1.0, incidence(0, 0)); // nothing lowered before the refusal
    MfMatrix shortDetection = rowMatrix({ 1 });
    MfMatrix twoIncidences = rowMatrix({ 1, 2 });
    expectEngineException(
        [&] {
            SolveTwoMatrixReflectances(
                0.5, 0.5, R, F, F, C, geometry[0], twoIncidences, shortDetection);
        },
        2, "Detection list has %1 entries, fewer than %2", { "1", "2" });
    EXPECT_EQ("", testing::internal::GetCapturedStdout());

    // The last channel itself is valid for the substrate-term solvers.
    const MfMatrix terms
        = SolveOnePairSubstrateTerms(Ka, S, 1.0, omega, mu, R, P, flipped, black, geometry, 8, 8);
    EXPECT_TRUE(std::isfinite(terms(0, 0)));
}

TEST_F(LayerSolvers, ClearLayerTransmitsAlongItsChannel)
{
    // Without scattering and boundaries the flux matrix is diagonal: the incident flux is only
    // attenuated along its channel and nothing comes back.
    const MfMatrix none(26, 26);
    const double d = 0.8;
    for (std::uint64_t i = 1; i <= 8; i += 3) {
        const MfMatrix same
            = SolveOnePairSubstrateTerms(Ka, 0.0, d, omega, mu, R, P, none, none, geometry, i, i);
        const double T = 1.0 - R(0, i - 1);
        EXPECT_NEAR(T * std::exp(-Ka * d / mu(0, i - 1)), same(0, 1), 1e-12);
        EXPECT_EQ(0.0, same(0, 3));
        EXPECT_NEAR(R(0, i - 1) / geometry[0](i - 1, i - 1), same(0, 0), 1e-12);
        const MfMatrix other = SolveOnePairSubstrateTerms(
            Ka, 0.0, d, omega, mu, R, P, none, none, geometry, i, i % 8 + 1);
        EXPECT_EQ(0.0, other(0, 0));
    }
}

TEST_F(LayerSolvers, TwoMatrixSolverSolvesForTheFirstIncidenceOnly)
{
    const MfMatrix F = LayerFluxMatrix(Ka, S, mu, P);
    MfMatrix incidence = rowMatrix({ 1, 4 });
    MfMatrix detection = rowMatrix({ 4, 4 });
    const MfMatrix result
        = SolveTwoMatrixReflectances(0.5, 0.5, R, F, F, C, geometry[0], incidence, detection);
    ASSERT_EQ(2u, result.cols());
    // The Lambertian reference has equal columns, so only the fluxes could tell the entries
    // apart: both come from the solve for incidence 1.
    EXPECT_EQ(result(0, 0), result(0, 1));
    // Two halves of one layer at unit depth: the reflectance factor of that layer.
    EXPECT_NEAR(rho(1, 4), result(0, 0), 1e-9);
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
