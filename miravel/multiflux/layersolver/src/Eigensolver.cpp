/*
 * Finds the eigenvectors and eigenvalues of a square matrix by copying it into the array type of
 * RealEigenDecomposition and copying the results back. Column k of the returned vectors belongs to
 * row k of the returned n x 1 values, so reordering one means reordering the other. Input that is
 * not square or not finite is refused before the decomposition starts.
 */
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <miravel/multiflux/layersolver/EngineException.h>

#include "RealEigenDecomposition.h"

#include <cmath>
#include <string>

namespace MIRAVEL::multiflux::layersolver {

template <> MfMatrixList MfMatrix::Eigensolver() const
{
    if (m_rows != m_cols) {
        throw EngineException(SizeOrSetupKind, "Eigensolver: Matrix not square");
    }
    // Balancing never ends on an infinite row or column sum, and a NaN spreads through every
    // result: refuse both before anything runs.
    for (const double element : m_data) {
        if (!std::isfinite(element)) {
            throw EngineException(EigenDecompositionKind, "Eigensolver: Matrix not finite");
        }
    }
    const auto n = static_cast<std::int32_t>(m_rows);
    SquareArray a(n);
    for (std::int32_t i = 0; i < n; ++i) {
        for (std::int32_t j = 0; j < n; ++j) {
            a[i][j] = (*this)(i, j);
        }
    }
    SquareArray z(n);
    std::vector<double> wr(m_rows, 0.0);
    const std::int32_t code = RealEigenDecomposition(n, a, z, wr);
    // Any other code becomes an exception, so z and wr are read after a successful run and partial
    // results never reach the caller.
    if (code != EigenSuccess) {
        throw EngineException(EigenDecompositionKind, "Eigensolver: Error " + std::to_string(code));
    }
    MfMatrix vectors(m_rows, m_rows);
    MfMatrix values(m_rows, 1);
    for (std::int32_t k = 0; k < n; ++k) {
        for (std::int32_t i = 0; i < n; ++i) {
            vectors(i, k) = z[i][k];
        }
        values(k, 0) = wr[k];
    }
    return { std::move(vectors), std::move(values) };
}

} // namespace MIRAVEL::multiflux::layersolver
