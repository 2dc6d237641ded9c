#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>

namespace MIRAVEL::multiflux::layersolver {

/// Gauss-Jordan elimination with partial pivoting on a row-major n x n system (destroyed) and a
/// right-hand side that becomes the solution. Returns 0, or 1 when a pivot's magnitude is below
/// 1e-128 (simq_QTV) or 1e-32 (simeqsolver); the arrays then hold partly reduced values.
/// Allocates nothing; re-entrant.
std::int32_t simq_QTV(double* system, double* rightHandSide, std::int32_t n);
std::int32_t simeqsolver(double* system, double* rightHandSide, std::int32_t n);

/// Which of the two routines a solve uses.
enum class DenseSolverRoutine { simq_QTV, simeqsolver };

/// Solves A x = b on copies of both and returns x (n x 1). A singular matrix only prints
/// "*****Singular matrix in simq_QTV*****\n" or "*****Singular matrix in simeqsolver*****\n" on
/// standard output, and the partly reduced right-hand side is returned as the solution.
MfMatrix SolveDenseSystem(
    const MfMatrix& system, const MfMatrix& rightHandSide, DenseSolverRoutine routine);

} // namespace MIRAVEL::multiflux::layersolver
