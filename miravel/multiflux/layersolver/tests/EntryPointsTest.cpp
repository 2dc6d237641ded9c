/*
 * Exercises the public evaluation calls of a geometry layer and the grid and boundary functions
 * beneath them. Expected values come from closed formulas or from recombining the results of
 * lower-level functions. Some calls take a refractive index and re-derive the layer's channel and
 * geometry data, so a test that reads this data must do so after the call whose result it
 * reproduces.
 */
#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/LayerSolvers.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/SubstrateGrids.h>

#include "TestSupport.h"

#include <cmath>
#include <limits>

namespace MIRAVEL::multiflux::layersolver::test {
namespace {

TEST(EntryPoints, ClearSlabFollowsTheSlabFormula)
{
    // No scattering over a black interface-backed substrate: light in channel 1 crosses the top
    // (1 - r0), is attenuated by e on each pass and bounces between the two interfaces.
    MfLayer layer(0, 1.5, 0.0);
    std::vector<double> result;
    const double coefficients[] = { 0.0, 0.5, 0.0 };
    layer.evaluateWithSubstrateVariants(result, coefficients, 1.5);
    ASSERT_EQ(2u, result.size());
    // In a geometry layer, channel entry 2 holds the interface reflectances and entry 1 the mean
    // cosines, with column 0 being the channel nearest the normal.
    const double r0 = layer.getChannelData()[2](0, 0);
    EXPECT_NEAR(0.0400003, r0, 5e-8);
    const double mu1 = layer.getChannelData()[1](0, 0);
    EXPECT_NEAR(0.9991553, mu1, 5e-8);
    const double e = std::exp(-0.5 / mu1);
    // Each round trip between the interfaces multiplies the light by r0 * r0 * e * e; summing the
    // geometric series puts 1 minus that factor in the denominator.
    const double bounces = 1.0 - r0 * r0 * e * e;
    EXPECT_NEAR(r0 + (1 - r0) * (1 - r0) * r0 * e * e / bounces, result[0], 1e-12);
    // This light crosses both interfaces and passes the layer once before it starts to bounce,
    // hence a single e.
    EXPECT_NEAR((1 - r0) * (1 - r0) * e / bounces, result[1], 1e-12);
    EXPECT_NEAR(0.0535584, result[0], 1e-7);
    EXPECT_NEAR(0.5590708, result[1], 1e-7);
}

TEST(EntryPoints, OffsetOrTotalReflectance)
{
    // Mode 2 backs the layer with the interface-backed substrate, as the substrate variants do.
    const double coefficients[] = { 0.3, 0.4, 2.0 };
    const MfLayer withOffset(2, 1.5, 0.25);
    const MfLayer plain(2, 1.5, 0.0);
    EXPECT_NEAR(plain.evaluateGeometry(coefficients) + 0.25,
        withOffset.evaluateGeometry(coefficients), 1e-15);

    // An offset of -1 is not added but switches to total reflectance, which has to match the first
    // substrate variant.
    const MfLayer total(2, 1.5, -1.0);
    MfLayer variants(0, 1.5, 0.0);
    std::vector<double> result;
    variants.evaluateWithSubstrateVariants(result, coefficients, 1.5);
    EXPECT_NEAR(result[0], total.evaluateGeometry(coefficients), 1e-12);

    // Same coefficients, other mode: the results must differ, or the mode would have no effect on
    // the backing.
    const MfLayer lambertian(0, 1.5, 0.0);
    EXPECT_NE(plain.evaluateGeometry(coefficients), lambertian.evaluateGeometry(coefficients));
}

TEST(EntryPoints, ReflectanceOverSubstrateComposesTheSubstrateTerms)
{
    MfLayer layer(0, 1.5, 0.0);
    const double c = 0.4, d = 3.0, e = 0.2, f = 1.0, g = 0.3, h = 0.1, l = 0.6;
    const double overBlack = layer.reflectanceOverSubstrate(1.5, 0.0, c, d, e, f, g, h, l);
    // The call turns a 0/45 layer into a 45/0 layer, so channel and geometry data are fetched only
    // afterwards; data taken earlier would not belong to this result.
    EXPECT_EQ(GeometryVariant::Incidence45Detection0, layer.getGeometryVariant());

    const auto scalar = [](double value) { return rowMatrix({ value }); };
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrixList& geometry = layer.getGeometryData();
    // The first pair is (1 - g) times c and d, raised or lowered by the fraction h: for c, 0.7 *
    // 0.4 * 1.1 = 0.308 here and 0.252 below. The second pair is g * c + e = 0.32 and g * d + f =
    // 1.9 in both.
    const MfMatrixList plus = SolveTwoPairGrid(scalar((1 - g) * c * (1 + h)),
        scalar((1 - g) * d * (1 + h)), scalar(g * c + e), scalar(g * d + f), 1.0, ch, geometry);
    const MfMatrixList minus = SolveTwoPairGrid(scalar((1 - g) * c * (1 - h)),
        scalar((1 - g) * d * (1 - h)), scalar(g * c + e), scalar(g * d + f), 1.0, ch, geometry);
    const MfMatrixList alone = SolveOnePairGrid(scalar(e), scalar(f), 1.0, ch, geometry);
    double t[4];
    for (std::size_t m = 0; m < 4; ++m) {
        // The share l takes the mean of the raised and lowered solutions, the remaining 1 - l the
        // pair e and f alone.
        t[m] = (1 - l) * alone[m](0, 0) + l * (plus[m](0, 0) + minus[m](0, 0)) / 2;
    }
    EXPECT_NEAR(t[0], overBlack, 1e-15);
    const double rhoS = 0.5;
    // Light passes down (t[1]), is reflected by the substrate (rhoS) and leaves again (t[2]); the
    // denominator sums the repeated reflections between substrate and layer.
    EXPECT_NEAR(t[0] + t[1] * rhoS * t[2] / (1 - t[3] * rhoS),
        layer.reflectanceOverSubstrate(1.5, rhoS, c, d, e, f, g, h, l), 1e-15);
    // Were t[1] or t[2] zero, the substrate would add nothing and the check above would prove
    // little.
    for (std::size_t m = 1; m < 4; ++m) {
        EXPECT_GT(t[m], 0.0) << m;
    }
}

TEST(EntryPoints, SubstrateGridsSolveEveryElementAndAddTheOffset)
{
    const MfLayer layer(1, 1.5, 0.125);
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrixList& geometry = layer.getGeometryData();
    const MfMatrix K = rowMatrix({ 0.0, 0.5 });
    const MfMatrix S = rowMatrix({ 1.0, 2.0 });
    const MfMatrixList grid = SolveOnePairGrid(K, S, 0.7, ch, geometry);
    const MfMatrixList single
        = SolveOnePairGrid(rowMatrix({ 1e-9 }), rowMatrix({ 1.0 }), 0.7, ch, geometry);
    for (std::size_t m = 0; m < 4; ++m) {
        // A zero in K gives exactly the result of 1e-9.
        EXPECT_EQ(single[m](0, 0), grid[m](0, 0));
    }
    const MfMatrix flipped = BlackBackedBoundary(1, ch);
    const MfMatrix black = BlackBackedBoundary(0, ch);
    const MfMatrix terms = SolveOnePairSubstrateTerms(
        0.5, 2.0, 0.7, ch[0], ch[1], ch[2], ch[3], flipped, black, geometry, 4, 1);
    // The offset goes into the first of the four terms only. 0.125 is exact in binary, and the
    // same addition is repeated here, so equality can be exact.
    EXPECT_EQ(terms(0, 0) + 0.125, grid[0](0, 1));
    EXPECT_EQ(terms(0, 3), grid[3](0, 1));
}

TEST(EntryPoints, BoundaryMatricesPlaceTheirBlocks)
{
    const MfLayer layer(0, 1.5, 0.0);
    const MfMatrixList& ch = layer.getChannelData();
    const MfMatrix& R = ch[2];
    const MfMatrix top = BlackBackedBoundary(0, ch);
    const MfMatrix bottom = BlackBackedBoundary(1, ch);
    for (std::size_t r = 0; r < 26; ++r) {
        for (std::size_t c = 0; c < 26; ++c) {
            // The top interface sends the second half of the channels back into the first, the
            // bottom interface the first into the second. With 13 channels per direction, row 2 of
            // top holds only R(0, 15) at column 15, and row 15 of bottom only R(0, 2) at column 2.
            const double onTop = r < 13 && c == r + 13 ? R(0, 13 + r) : 0.0;
            const double onBottom = r >= 13 && c == r - 13 ? R(0, c) : 0.0;
            EXPECT_EQ(onTop, top(r, c));
            EXPECT_EQ(onBottom, bottom(r, c));
        }
    }
}

TEST(EntryPoints, RederivationNamesItsGeometryAndFailsWithoutChange)
{
    const double coefficients[] = { 0.2, 0.3, 1.0 };
    // The result of an operation does not depend on the operation called before it.
    MfLayer fresh(0, 1.5, 0.0);
    std::vector<double> expected;
    fresh.evaluateWithSubstrateVariants(expected, coefficients, 1.6);
    MfLayer used(0, 1.5, 0.0);
    // This call leaves the layer in 45/0 geometry; the next one must set up the geometry it needs
    // instead of using what it finds.
    used.reflectanceOverSubstrate(1.6, 0.3, 0.4, 3.0, 0.2, 1.0, 0.3, 0.1, 0.6);
    std::vector<double> result;
    used.evaluateWithSubstrateVariants(result, coefficients, 1.6);
    EXPECT_EQ(expected, result);

    // A 45/0 layer given a new index becomes a 0/45 layer for later calls.
    MfLayer reverse(1, 1.5, 0.0);
    const MfLayer zeroFortyFive(0, 1.6, 0.0);
    EXPECT_EQ(zeroFortyFive.evaluateGeometry(coefficients),
        reverse.evaluateGeometryAt(coefficients, 1.6));
    EXPECT_EQ(4.0, reverse.getGeometryData()[2](0, 0));
    // The new index stays in force, so the plain evaluation now works at 1.6 as well.
    EXPECT_EQ(zeroFortyFive.evaluateGeometry(coefficients), reverse.evaluateGeometry(coefficients));

    // A re-derivation that throws leaves index and data as they were.
    MfLayer layer(0, 1.5, 0.0);
    const double before = layer.evaluateGeometry(coefficients);
    // A copy, not a reference, so that a partial update of the layer would show in the comparison
    // below.
    const MfMatrixList channels = layer.getChannelData();
    EXPECT_THROW(layer.evaluateGeometryAt(coefficients, std::numeric_limits<double>::quiet_NaN()),
        EngineException);
    EXPECT_THROW(layer.reflectanceOverSubstrate(-1.0, 0.3, 0.4, 3.0, 0.2, 1.0, 0.3, 0.1, 0.6),
        EngineException);
    EXPECT_EQ(1.5, layer.getRefractiveIndex());
    // A successful reflectanceOverSubstrate would have switched to 45/0, so the geometry has to be
    // replaced only once nothing can throw any more.
    EXPECT_EQ(GeometryVariant::Incidence0Detection45, layer.getGeometryVariant());
    for (std::size_t k = 0; k < channels.size(); ++k) {
        EXPECT_TRUE(sameElements(channels[k], layer.getChannelData()[k])) << k;
    }
    EXPECT_EQ(before, layer.evaluateGeometry(coefficients));
}

TEST(EntryPoints, ShortCoefficientListIsRefused)
{
    const MfLayer layer(0, 1.5, 0.0);
    const double two[] = { 0.2, 0.3 };
    expectEngineException([&] { layer.evaluateGeometry(two); }, 2,
        "Coefficient list has %1 entries, fewer than %2", { "2", "3" });
    expectEngineException(
        [&] {
            // Flake evaluation is refused on a geometry layer even with no spreads to look up.
            MfMatrix result;
            MfLayer(0, 1.5, 0.0).evaluateFlakeGeometries(result, two, {}, 0);
        },
        2, "Layer is not a flake layer");
}

} // namespace
} // namespace MIRAVEL::multiflux::layersolver::test
