/*
 * Solves dense square linear systems in double precision by Gauss-Jordan elimination with row
 * pivoting. Two routines share that elimination and differ in the pivot magnitude below which they
 * stop and return 1 instead of 0. The matrix front end copies its inputs into row-major arrays,
 * because the elimination overwrites both, and hands back the right-hand side array as an n x 1
 * matrix. A stop is reported on standard output.
 */
#include <miravel/multiflux/layersolver/LinearSolvers.h>

#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// Every column is eliminated above and below its pivot, so the right-hand side ends as the
// solution without back substitution. Column c itself is never cleared: it is not read again.
std::int32_t gaussJordan(double* a, double* b, std::int32_t n, double threshold)
{
    const std::size_t stride = static_cast<std::size_t>(n);
    for (std::int32_t c = 0; c < n; ++c) {
        std::int32_t pivotRow = c;
        double pivotMagnitude = std::fabs(a[c * stride + c]);
        for (std::int32_t r = c + 1; r < n; ++r) {
            const double magnitude = std::fabs(a[r * stride + c]);
            if (magnitude > pivotMagnitude) {
                pivotRow = r;
                pivotMagnitude = magnitude;
            }
        }
        // The threshold is absolute, so the scale of the entries matters: a largest pivot
        // candidate of 1e-40 stops simeqsolver but passes in simq_QTV.
        if (pivotMagnitude < threshold) {
            return 1;
        }
        double* pivot = a + c * stride;
        if (pivotRow != c) {
            double* other = a + pivotRow * stride;
            // Columns left of c are finished and not read again, so the swap can skip them.
            for (std::int32_t j = c; j < n; ++j) {
                std::swap(pivot[j], other[j]);
            }
            std::swap(b[c], b[pivotRow]);
        }
        const double h = 1.0 / pivot[c];
        for (std::int32_t j = c + 1; j < n; ++j) {
            pivot[j] *= h;
        }
        b[c] *= h;
        // For rows (2, 1) and (1, 3) with right-hand side (3, 5), column 0 leaves b = (1.5, 3.5)
        // and column 1 leaves b = (0.8, 1.4), which is the solution.
        for (std::int32_t r = 0; r < n; ++r) {
            if (r == c) {
                continue;
            }
            double* row = a + r * stride;
            const double f = row[c];
            for (std::int32_t j = c + 1; j < n; ++j) {
                row[j] -= f * pivot[j];
            }
            b[r] -= f * b[c];
        }
    }
    return 0;
}

} // namespace

std::int32_t simq_QTV(double* system, double* rightHandSide, std::int32_t n)
{
    return gaussJordan(system, rightHandSide, n, 1e-128);
}

std::int32_t simeqsolver(double* system, double* rightHandSide, std::int32_t n)
{
    return gaussJordan(system, rightHandSide, n, 1e-32);
}

MfMatrix SolveDenseSystem(
    const MfMatrix& system, const MfMatrix& rightHandSide, DenseSolverRoutine routine)
{
    const std::size_t n = system.rows();
    std::vector<double> a(n * n);
    for (std::size_t r = 0; r < n; ++r) {
        for (std::size_t c = 0; c < n; ++c) {
            a[r * n + c] = system(r, c);
        }
    }
    std::vector<double> b(n);
    for (std::size_t r = 0; r < n; ++r) {
        // Further columns of the right-hand side are ignored.
        b[r] = rightHandSide(r, 0);
    }
    const auto order = static_cast<std::int32_t>(n);
    if (routine == DenseSolverRoutine::simq_QTV) {
        if (simq_QTV(a.data(), b.data(), order) != 0) {
            std::printf("*****Singular matrix in simq_QTV*****\n");
        }
    } else if (simeqsolver(a.data(), b.data(), order) != 0) {
        std::printf("*****Singular matrix in simeqsolver*****\n");
    }
    MfMatrix solution(n, 1);
    for (std::size_t r = 0; r < n; ++r) {
        solution(r, 0) = b[r];
    }
    return solution;
}

} // namespace MIRAVEL::multiflux::layersolver
