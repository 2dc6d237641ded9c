// Timing of the layer solver against its peers, single-threaded, best of several runs:
// - flake-layer construction against a bare loop of the same integrand over the same points;
// - the own Gauss-Jordan solver against LAPACK dgesv;
// - the own eigen-solver against LAPACK dgeev with eigenvectors;
// - a 64 x 64 grid of two-sub-layer substrate terms.
// Build with optimisation (a Release build) for meaningful numbers.
#include <miravel/multiflux/layersolver/AngleGrids.h>
#include <miravel/multiflux/layersolver/LinearSolvers.h>
#include <miravel/multiflux/layersolver/MfLayer.h>
#include <miravel/multiflux/layersolver/ScatteringTerms.h>
#include <miravel/multiflux/layersolver/SubstrateGrids.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include <BenchTiming.h>

#include <lapacke.h>

#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

// Present when LAPACK comes from OpenBLAS; the peers are timed on one thread.
extern "C" void openblas_set_num_threads(int) __attribute__((weak));

namespace {

using namespace MIRAVEL::multiflux::layersolver;

// Results are stored here because a volatile write cannot be removed, which keeps the timed work
// alive.
volatile double sink = 0.0;

// Takes both times in seconds and prints milliseconds. The target is only printed beside the
// ratio; missing it does not change the exit code.
void printRatio(const char* what, double ours, double peer, double target)
{
    std::printf("%-44s %10.3f ms %10.3f ms   ratio %5.2f (target <= %.1f)\n", what, ours * 1e3,
        peer * 1e3, ours / peer, target);
}

// The flake phase integrals written out as one loop: Simpson over the same 721 points of the
// same integrand, for every spread and channel pair the layer set-up integrates.
double bareFlakeIntegrals(const MfMatrix& mu, const MfMatrix& sines, const MfMatrix& spreads)
{
    const std::size_t N = mu.cols();
    const std::size_t K = N / 2;
    // The range is the full circle less 1e-6 at either end.
    const double a = 1e-6;
    const double b = 6.283184307179586;
    // 360 intervals give 360 midpoints, 359 interior nodes and 2 end points, the 721 points
    // mentioned above.
    const int n = 360;
    const double h = (b - a) / n;
    double total = 0.0;
    for (std::size_t l = 0; l < spreads.cols(); ++l) {
        const double s = spreads(0, l);
        for (std::size_t j = 0; j < N; ++j) {
            // Only the first half of the channels is taken as i, against all channels as j.
            for (std::size_t i = 0; i < K; ++i) {
                // Equal cosines would make x zero, and the integrand would become 0 / 0. One such
                // NaN would spoil the whole total.
                if (mu(0, i) == mu(0, j)) {
                    continue;
                }
                const double muProduct = mu(0, i) * mu(0, j);
                const double sinProduct = sines(0, i) * sines(0, j);
                const double difference = std::fabs(mu(0, i) - mu(0, j));
                const auto f = [&](double phi) {
                    // If sines holds the sines belonging to the cosines in mu, this is the sine of
                    // half the angle between the two directions.
                    const double t
                        = std::sqrt(((1.0 - muProduct) - std::cos(phi) * sinProduct) * 0.5);
                    // The difference of the two directions has length 2t, so x is the cosine of
                    // the tilt of the flake normal that mirrors one into the other. Then 1 - x^-2
                    // is minus the squared tangent of that tilt, and the exponential is a Gaussian
                    // in the slope with spread s.
                    const double x = difference / (t + t);
                    return std::exp((1.0 - std::pow(x, -2.0)) / ((s + s) * s)) / (s * s * x * x * x)
                        * t;
                };
                double midpoints = 0.0;
                for (int k = 0; k < n; ++k) {
                    midpoints += f((k * h + a) + 0.5 * h);
                }
                double interior = 0.0;
                for (int k = 1; k < n; ++k) {
                    interior += f(k * h + a);
                }
                // Composite Simpson with weights 1, 4 and 2. The divisor is 6 rather than 3
                // because h spans a whole interval, midpoint included.
                total += ((f(b) + f(a) + 4.0 * midpoints) + 2.0 * interior) * h / 6.0;
            }
        }
    }
    return total;
}

void benchFlakeLayer()
{
    const MfMatrix internal = AddAnglesForOneLayer(FlakeExternalAngles(), 1.5, 10);
    // The bare loop gets its angles, sines and spreads ready-made, while the layer's time includes
    // everything its constructor does.
    const MfMatrixList channels = ChannelGeometry(internal);
    const MfMatrix spreads = FlakeSpreads();
    // Construction and the first read of the phases are both timed, so the integrals count
    // whichever of the two computes them.
    const double layer = ov::bench::bestSeconds(3, [] {
        MfLayer flake(0, 1.5);
        sink = sink + flake.getFlakePhases()[0](0, 1);
    });
    const double bare = ov::bench::bestSeconds(
        3, [&] { sink = sink + bareFlakeIntegrals(channels[0], channels[1], spreads); });
    printRatio("flake layer (n = 1.5) vs bare integrand loop", layer, bare, 1.2);
}

MfMatrix diagonallyDominant(std::size_t n, std::mt19937_64& random)
{
    std::uniform_real_distribution<double> uniform(-1.0, 1.0);
    MfMatrix A(n, n);
    for (std::size_t r = 0; r < n; ++r) {
        double offDiagonal = 0.0;
        for (std::size_t c = 0; c < n; ++c) {
            A(r, c) = uniform(random);
            offDiagonal += c == r ? 0.0 : std::fabs(A(r, c));
        }
        // Replaces the random diagonal by the sum of the other magnitudes plus 1: off-diagonals
        // 0.5 and -0.25 give 1.75. Strict dominance guarantees a non-singular matrix, and
        // elimination stays stable even without pivoting.
        A(r, r) = offDiagonal + 1.0;
    }
    return A;
}

void benchLinearSolvers()
{
    std::mt19937_64 random(7);
    const int repetitions = 200;
    for (const std::size_t n : { 26u, 40u, 52u }) {
        const MfMatrix A = diagonallyDominant(n, random);
        // simeqsolver gets the matrix row by row, whereas dgesv below gets A's own column-major
        // storage, so both solve the same system and not its transpose.
        std::vector<double> rowMajor(n * n);
        for (std::size_t r = 0; r < n; ++r) {
            for (std::size_t c = 0; c < n; ++c) {
                rowMajor[r * n + c] = A(r, c);
            }
        }
        const std::vector<double> columnMajor(A.data(), A.data() + n * n);
        const std::vector<double> rhs(n, 1.0);
        std::vector<double> a(n * n);
        std::vector<double> b(n);
        std::vector<lapack_int> pivots(n);
        const double ours = ov::bench::bestSeconds(5, [&] {
            for (int k = 0; k < repetitions; ++k) {
                // The solvers work in place, so matrix and right-hand side are restored before
                // each solve. Both sides pay for these copies, and the vectors already have the
                // right size, so nothing is allocated.
                a = rowMajor;
                b = rhs;
                simeqsolver(a.data(), b.data(), static_cast<std::int32_t>(n));
            }
            sink = sink + b[0];
        });
        const double lapack = ov::bench::bestSeconds(5, [&] {
            for (int k = 0; k < repetitions; ++k) {
                a = columnMajor;
                b = rhs;
                LAPACKE_dgesv(
                    LAPACK_COL_MAJOR, int(n), 1, a.data(), int(n), pivots.data(), b.data(), int(n));
            }
            sink = sink + b[0];
        });
        char what[64];
        std::snprintf(what, sizeof what, "simeqsolver vs dgesv, n = %zu (x%d)", n, repetitions);
        printRatio(what, ours, lapack, 2.5);
    }
}

// (A - B)(A + B) of a layer's flux matrix: the matrix the block eigen-decomposition hands to the
// eigen-solver, with real eigenvalues.
MfMatrix reducedFluxMatrix(const MfMatrix& internalAngles)
{
    const MfMatrixList channels = ChannelCosines(internalAngles);
    const MfMatrix P = IsotropicScatteringMatrix(channels[1], channels[0], 0.0);
    const MfMatrix F = LayerFluxMatrix(0.4, 2.5, channels[0], P);
    // F is split into four n x n blocks, and only the upper two are read: A on the left and B on
    // the right.
    const std::size_t n = F.rows() / 2;
    MfMatrix difference(n, n);
    MfMatrix sum(n, n);
    for (std::size_t c = 0; c < n; ++c) {
        for (std::size_t r = 0; r < n; ++r) {
            difference(r, c) = F(r, c) - F(r, n + c);
            sum(r, c) = F(r, c) + F(r, n + c);
        }
    }
    // The order of the factors matters. When the lower blocks of F are -B and -A, the eigenvalues
    // of this product are the squares of F's eigenvalues, so a problem of half the size is enough.
    return MatrixProduct(difference, sum);
}

void benchEigensolver()
{
    MfMatrix geometryGrid = AddAnglesForOneLayerLinspace(GeometryExternalAngles(), 1.5, 14);
    const double fixedAngles[] = { 52, 63, 73, 82 };
    for (std::size_t k = 0; k < 4; ++k) {
        // Overwrites columns 9 to 12 of the grid, before the flux matrix is built from it.
        geometryGrid(0, 9 + k) = fixedAngles[k];
    }
    const MfMatrix matrices[] = {
        reducedFluxMatrix(geometryGrid),
        reducedFluxMatrix(AddAnglesForOneLayer(FlakeExternalAngles(), 1.5, 10)),
    };
    const int repetitions = 200;
    for (const MfMatrix& M : matrices) {
        const std::size_t n = M.rows();
        std::vector<double> a(n * n);
        std::vector<double> wr(n), wi(n), vr(n * n);
        const double ours = ov::bench::bestSeconds(5, [&] {
            for (int k = 0; k < repetitions; ++k) {
                // M is const and can be solved again as it is, so no copy is needed on this side.
                sink = sink + M.Eigensolver()[1](0, 0);
            }
        });
        const double lapack = ov::bench::bestSeconds(5, [&] {
            for (int k = 0; k < repetitions; ++k) {
                // dgeev destroys its input, so the matrix is copied afresh for each call, and that
                // copy counts in LAPACK's time.
                a.assign(M.data(), M.data() + n * n);
                // Only right eigenvectors are requested, which is why the left ones may be null.
                // Real and imaginary parts of the eigenvalues go to wr and wi.
                LAPACKE_dgeev(LAPACK_COL_MAJOR, 'N', 'V', int(n), a.data(), int(n), wr.data(),
                    wi.data(), nullptr, int(n), vr.data(), int(n));
            }
            sink = sink + wr[0];
        });
        char what[64];
        std::snprintf(
            what, sizeof what, "Eigensolver vs dgeev (vectors), n = %zu (x%d)", n, repetitions);
        printRatio(what, ours, lapack, 2.0);
    }
}

void benchTwoPairGrid()
{
    // Built once outside the timing, so only the grid solution is measured.
    const MfLayer layer(0, 1.5, 0.0);
    const std::size_t size = 64;
    MfMatrix K1(size, size), S1(size, size), K2(size, size), S2(size, size);
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t r = 0; r < size; ++r) {
            // K varies by row and S by column, so all 4096 cells differ. K1 runs from 0.01 to 1.27
            // and S1 from 0.1 to 3.25; no coefficient is zero.
            K1(r, c) = 0.01 + 0.02 * r;
            S1(r, c) = 0.1 + 0.05 * c;
            K2(r, c) = 0.5 * K1(r, c);
            S2(r, c) = 2.0 * S1(r, c);
        }
    }
    // A single run without a peer, so a plain time is printed instead of a ratio.
    const double seconds = ov::bench::bestSeconds(1, [&] {
        const MfMatrixList terms = SolveTwoPairGrid(
            K1, S1, K2, S2, 1.0, layer.getChannelData(), layer.getGeometryData());
        sink = sink + terms[0](0, 0);
    });
    std::printf("%-44s %10.3f ms\n", "SolveTwoPairGrid, 64 x 64", seconds * 1e3);
}

} // namespace

int main()
{
    // The weak symbol has a null address when the linked LAPACK does not define it, so it must be
    // tested before the call. The limit has to be set before the first peer is timed.
    if (openblas_set_num_threads) {
        openblas_set_num_threads(1);
    }
    std::printf("%-44s %13s %13s\n", "", "ours", "peer");
    benchFlakeLayer();
    benchLinearSolvers();
    benchEigensolver();
    benchTwoPairGrid();
    return 0;
}
