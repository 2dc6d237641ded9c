/*
 * Turns a tabulated BRDF into a sum of products whose angular parts are 1D densities.
 * buildFromTable factorises the table into G and F and passes them to buildFromFactors, which
 * checks their shapes and then factorises each column of G again, as a theta by phi grid, into k
 * products. Each resulting component owns a theta density, a phi density and a weight table over
 * the outgoing cells.
 */
#include <miravel/utils/FactorizedBRDFSampler.h>
#include <miravel/utils/UtilsError.h>

#include <cmath>
#include <stdexcept>
#include <string>

namespace MIRAVEL::utils {

namespace {

void requireFactorShapes(int nThetaOut, int nPhiOut, int nThetaHalf, int nPhiHalf, int k,
    const FloatTable& g, const FloatTable& f)
{
    auto fail = [](const std::string& what) {
        throw UtilsErrorOf<std::runtime_error>("Factorized BRDF sampler: " + what);
    };
    // These bounds come first because the unsigned casts below would turn a negative resolution
    // into a huge count. The casts also widen before multiplying, so the products do not overflow
    // int.
    if (nThetaOut < 1 || nPhiOut < 1 || nThetaHalf < 1 || nPhiHalf < 1)
        fail("resolution below 1");
    if (k < 1)
        fail("K below 1");
    if (g.rows != std::uint64_t(nThetaHalf) * std::uint64_t(nPhiHalf))
        fail("G has " + std::to_string(g.rows) + " rows, not thetah x phih = "
            + std::to_string(std::uint64_t(nThetaHalf) * std::uint64_t(nPhiHalf)));
    if (f.columns != std::uint64_t(nThetaOut) * std::uint64_t(nPhiOut))
        fail("F has " + std::to_string(f.columns) + " columns, not thetao x phio = "
            + std::to_string(std::uint64_t(nThetaOut) * std::uint64_t(nPhiOut)));
    if (f.rows != g.columns)
        fail("F has " + std::to_string(f.rows) + " rows, G " + std::to_string(g.columns)
            + " columns");
    if (g.values.size() != g.rows * g.columns || f.values.size() != f.rows * f.columns)
        fail("factor size does not match its shape");
}

} // namespace

void FactorizedBRDFSampler::buildFromTable(int nThetaOut, int nPhiOut, int nThetaHalf, int nPhiHalf,
    int rank, int k, const FloatTable& v, FloatTable* g, FloatTable* f,
    ov::ProgressListener* progress)
{
    RandomState state;
    auto [first, second] = factorizeNonNegative(v, std::size_t(rank), state, progress);
    // Copied, not moved, because buildFromFactors still reads both factors.
    if (g)
        *g = first;
    if (f)
        *f = second;
    buildFromFactors(nThetaOut, nPhiOut, nThetaHalf, nPhiHalf, k, first, second);
}

void FactorizedBRDFSampler::buildFromFactors(int nThetaOut, int nPhiOut, int nThetaHalf,
    int nPhiHalf, int k, const FloatTable& g, const FloatTable& f)
{
    // Runs before the members change, so a shape mismatch leaves the sampler as it was.
    requireFactorShapes(nThetaOut, nPhiOut, nThetaHalf, nPhiHalf, k, g, f);
    resolution[0] = nThetaOut;
    resolution[1] = nPhiOut;
    resolution[2] = nThetaHalf;
    resolution[3] = nPhiHalf;
    componentCount = std::uint64_t(k) * g.columns;
    thetaDensities.resize(componentCount);
    phiDensities.resize(componentCount);
    weights.resize(componentCount);

    RandomState state;
    const auto thetaCells = std::uint64_t(nThetaHalf), phiCells = std::uint64_t(nPhiHalf);
    for (std::uint64_t d = 0; d < g.columns; ++d) {
        FloatTable q(thetaCells, phiCells);
        // Rows of G run through theta fastest: with 4 theta cells, iTheta 1 and iPhi 2 read row 9.
        for (std::uint64_t iPhi = 0; iPhi < phiCells; ++iPhi)
            for (std::uint64_t iTheta = 0; iTheta < thetaCells; ++iTheta)
                q(iTheta, iPhi) = g(iPhi * thetaCells + iTheta, d);
        const auto [u, w] = factorizeNonNegative(q, std::size_t(k), state, nullptr);

        std::vector<float> column(thetaCells);
        for (std::uint64_t v = 0; v < std::uint64_t(k); ++v) {
            const std::uint64_t c = d * std::uint64_t(k) + v;
            // Column v of u is strided in row-major storage and must be gathered; row v of w is
            // contiguous and is passed in place.
            for (std::uint64_t i = 0; i < thetaCells; ++i)
                column[i] = u(i, v);
            thetaDensities[c].build(column.data(), nThetaHalf);
            phiDensities[c].build(&w.values[v * phiCells], nPhiHalf);
            // The densities are normalised for sampling, so p carries the scale they lose.
            float p = phiDensities[c].funcInt * thetaDensities[c].funcInt * 2.0f * 3.1415927f;
            // Infinite or overflowing integrals end here; the component then gets empty densities
            // and a zero scale.
            if (!std::isfinite(p)) {
                const float zero = 0.0f;
                thetaDensities[c].build(&zero, 1);
                phiDensities[c].build(&zero, 1);
                p = 0.0f;
            }
            FloatTable& table = weights[c];
            table = FloatTable(std::uint64_t(nThetaOut), std::uint64_t(nPhiOut));
            for (std::uint64_t i = 0; i < table.values.size(); ++i)
                table.values[i] = p * f(d, i);
        }
    }
}

} // namespace MIRAVEL::utils
