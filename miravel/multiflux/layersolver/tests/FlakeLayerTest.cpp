// A flake layer costs about 13 million integrand evaluations at n = 1 (23 million at 1.5), and
// ctest runs every test in a process of its own: every case that needs the layer runs in this
// one test on one shared layer.
#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/LayerSolvers.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

// The coefficient list starts with three fixed entries, followed by one per spread index; the
// count passed on is the number of spreads.
MfMatrix evaluate(
    MfLayer& layer, const std::vector<double>& coefficients, const std::vector<double>& spreads)
{
    MfMatrix result;
    layer.evaluateFlakeGeometries(
        result, coefficients, spreads, static_cast<std::int32_t>(spreads.size()));
    return result;
}

void checkChannelsAtIndexOne(const MfLayer& layer)
{
    const MfMatrixList& grid = layer.getGridData();
    ASSERT_EQ(6u, grid.size());
    // Entry 0 is the external angle grid, entry 1 the internal one.
    EXPECT_TRUE(sameElements(grid[0], grid[1])); // nothing refracted
    const MfMatrixList& ch = layer.getChannelData();
    ASSERT_EQ(5u, ch.size());
    // The 16 external angles enclose 15 channels, and each is stored for both directions.
    EXPECT_EQ(30u, ch[0].cols()); // 15 channels
    // Equal indices on both sides leave the interface without reflection.
    EXPECT_TRUE(sameElements(MfMatrix(1, 30), ch[3]));
    const MfMatrixList& geometry = layer.getGeometryData();
    ASSERT_EQ(9u, geometry.size());
    EXPECT_EQ(15u, geometry[0].rows());
    EXPECT_TRUE(sameElements(
        rowMatrix({ 3, 6, 10, 11, 12, 1, 11, 11, 7, 7, 3, 4, 10, 11, 9, 10, 10, 8, 8 }),
        geometry[3]));
}

void checkNormalisedPhases(const MfLayer& layer)
{
    // One matrix per tabulated spread, so spread indices run from 0 to 40.
    const MfMatrixList& phases = layer.getFlakePhases();
    ASSERT_EQ(41u, phases.size());
    const MfMatrix& mu = layer.getChannelData()[1];
    for (std::size_t l = 0; l < phases.size(); ++l) {
        for (std::size_t j = 0; j < 30; ++j) {
            double sum = 0.0;
            for (std::size_t i = 0; i < 30; ++i) {
                sum += std::fabs(phases[l](i, j));
            }
            // Each column's absolute sum is the reciprocal of its own channel's cosine. The
            // cosines of the second half are negative, hence the fabs.
            EXPECT_NEAR(1.0 / std::fabs(mu(0, j)), sum, 1e-12) << "spread " << l << " column " << j;
        }
    }
}

void checkSpreadInterpolation(MfLayer& layer)
{
    const double s = 0.8;
    const MfMatrix one = evaluate(layer, { 0.3, 0.1, 0.5, s }, { 12.25 });
    // Index 12.25 lies a quarter of the way from 12 to 13, so the coefficient 0.8 splits into 0.6
    // at 12 and 0.2 at 13.
    const MfMatrix two = evaluate(layer, { 0.3, 0.1, 0.5, 0.75 * s, 0.25 * s }, { 12, 13 });
    ASSERT_EQ(20u, one.cols());
    expectMatrixNear(two, one, 1e-12);
    // Indices above 40 are clamped to the last spread instead of being refused.
    EXPECT_TRUE(sameElements(evaluate(layer, { 0.3, 0.1, 0.5, s }, { 40 }),
        evaluate(layer, { 0.3, 0.1, 0.5, s }, { 45.5 })));
    // A component without a positive coefficient scatters nothing but still counts in the loss.
    EXPECT_TRUE(sameElements(
        evaluate(layer, { 0.3, 0.1, 0.5, 0.0 }, { 3 }), evaluate(layer, { 0.3, 0.1, 0.5 }, {})));
    // The negative coefficient is added to the second entry, 0.1 - 0.05 = 0.05, and has no other
    // effect.
    expectMatrixNear(evaluate(layer, { 0.3, 0.05, 0.5 }, {}),
        evaluate(layer, { 0.3, 0.1, 0.5, -0.05 }, { 7 }), 1e-12);
}

void checkRefusedSpreadIndices(MfLayer& layer)
{
    // The lower end is not clamped: -0.5 is refused, and so is NaN.
    for (const double index : { -0.5, std::numeric_limits<double>::quiet_NaN() }) {
        MfMatrix result = rowMatrix({ 7 });
        const double coefficients[] = { 0.3, 0.1, 0.5, 0.2, 0.2 };
        // The bad index comes second, so checking only the first spread would miss it.
        const double spreads[] = { 4, index };
        expectEngineException(
            [&] { layer.evaluateFlakeGeometries(result, coefficients, spreads, 2); }, 2,
            "Flake spread index %1 is outside the range 0 to %2", { formatArgument(index), "40" });
        expectEngineException(
            [&] {
                // With counts 1 and 2 the first set reads only the valid index 4; the refusal has
                // to come from the second set.
                layer.evaluateFlakeGeometriesTwoSets(
                    result, 0.5, 0.5, coefficients, coefficients, spreads, spreads, 1, 2);
            },
            2, "Flake spread index %1 is outside the range 0 to %2",
            { formatArgument(index), "40" });
        // The output must keep its old content when the call throws, so all indices have to be
        // checked before it is written.
        EXPECT_TRUE(sameElements(rowMatrix({ 7 }), result));
    }
    expectEngineException(
        [&] {
            layer.evaluateGeometry(std::vector<double> { 0.3, 0.1, 0.5 });
        },
        2, "Layer is not a geometry layer");
}

// Cutting a uniform layer into two halves with the same coefficients must not change its
// reflectance. The tolerance is wider than elsewhere because the stacked result is reached by
// another calculation.
void checkTwoEqualSubLayers(MfLayer& layer)
{
    const std::vector<double> coefficients { 0.3, 0.1, 0.5, 0.4 };
    const std::vector<double> spreads { 10.5 };
    const MfMatrix single = evaluate(layer, coefficients, spreads);
    MfMatrix stacked;
    layer.evaluateFlakeGeometriesTwoSets(
        stacked, 0.5, 0.5, coefficients, coefficients, spreads, spreads, 1, 1);
    ASSERT_EQ(19u, stacked.cols());
    // The single evaluation returns 20 columns and the two-set one 19, so only the shared 19 are
    // compared.
    for (std::size_t e = 0; e < 19; ++e) {
        EXPECT_NEAR(single(0, e), stacked(0, e), 1e-9) << e;
    }
}

// Channel numbers count from 1, and those beyond the last channel are lowered to it: 20 becomes
// 15. The solver writes the lowered numbers back into the caller's matrices.
void checkLastChannelLowering(const MfLayer& layer)
{
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrix& W = layer.getGeometryData()[0];
    const MfMatrix F = LayerFluxMatrix(0.2, 1.0, ch[1], ch[4]);
    // The boundary is built from the interface reflectances and a substrate matrix, sized for 15
    // channels in two directions.
    const MfMatrix C = BoundaryBlockMatrix(30, ch[3], SubstrateMatrix(0.3, 0.0, ch[0], ch[1]));
    MfMatrix incidence = rowMatrix({ 20.0 });
    MfMatrix detection = rowMatrix({ 20.0 });
    const MfMatrix lowered = SolveFlakeReflectances(ch[3], F, C, W, incidence, detection);
    EXPECT_EQ(15.0, incidence(0, 0));
    EXPECT_EQ(15.0, detection(0, 0));
    // Fresh matrices that start at 15, so the equality below compares a lowered request with a
    // direct one.
    MfMatrix last = rowMatrix({ 15.0 });
    MfMatrix lastDetection = rowMatrix({ 15.0 });
    EXPECT_TRUE(sameElements(SolveFlakeReflectances(ch[3], F, C, W, last, lastDetection), lowered));
}

// Each helper gets its own block so that its trace ends with it. A failed ASSERT leaves only the
// helper it is in, and the remaining cases still run on the same layer.
TEST(FlakeLayer, EveryFlakeCaseOnOneLayer)
{
    // Without an offset argument the constructor builds a flake layer; the geometry layers in the
    // other tests pass three arguments.
    MfLayer layer(0, 1.0);
    EXPECT_TRUE(layer.isFlakeLayer());
    {
        SCOPED_TRACE("channels at n = 1");
        checkChannelsAtIndexOne(layer);
    }
    {
        SCOPED_TRACE("normalised phase matrices");
        checkNormalisedPhases(layer);
    }
    {
        SCOPED_TRACE("spread interpolation");
        checkSpreadInterpolation(layer);
    }
    {
        SCOPED_TRACE("refused spread indices");
        checkRefusedSpreadIndices(layer);
    }
    {
        SCOPED_TRACE("two equal sub-layers");
        checkTwoEqualSubLayers(layer);
    }
    {
        SCOPED_TRACE("last channel");
        checkLastChannelLowering(layer);
    }
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
