/*
 * Builds the 2K x 2K boundary matrix that couples the two flux directions, with U in the upper
 * right block, L in the lower left and zeros elsewhere.
 */
#include <miravel/multiflux/layersolver/Boundaries.h>

#include <miravel/multiflux/layersolver/SubstrateMatrices.h>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// A matrix with K columns is used whole; otherwise m is a row with an entry per signed channel,
// from which K entries go on the diagonal: the second half for U, the first half for L.
MfMatrix blockOrDiagonal(const MfMatrix& m, std::size_t K, std::size_t firstDiagonalEntry)
{
    if (m.cols() == K) {
        return m;
    }
    MfMatrix diagonal(K, K);
    for (std::size_t k = 0; k < K; ++k) {
        diagonal(k, k) = m(0, firstDiagonalEntry + k);
    }
    return diagonal;
}

} // namespace

MfMatrix BoundaryBlockMatrix(std::uint64_t N, const MfMatrix& U, const MfMatrix& L)
{
    const std::size_t K = N / 2;
    const MfMatrix zero(K, K);
    MfMatrix boundary(2 * K, 2 * K);
    boundary.AssembleBlocks(zero, blockOrDiagonal(U, K, K), blockOrDiagonal(L, K, 0), zero);
    return boundary;
}

// Relies on the list order solid angles, cosines, Fresnel terms, as SetupGeometryLayer writes it.
MfMatrix BlackBackedBoundary(std::int32_t orientation, const MfMatrixList& channelData)
{
    const MfMatrix& solidAngles = channelData[0];
    const MfMatrix& signedCosines = channelData[1];
    const MfMatrix& fresnel = channelData[2];
    const double black = 0.0;
    const double specularFraction = orientation;
    const MfMatrix zero = SubstrateMatrix(black, specularFraction, solidAngles, signedCosines);
    if (orientation == 1) {
        return BoundaryBlockMatrix(fresnel.cols(), zero, fresnel);
    }
    return BoundaryBlockMatrix(fresnel.cols(), fresnel, zero);
}

} // namespace MIRAVEL::multiflux::layersolver
