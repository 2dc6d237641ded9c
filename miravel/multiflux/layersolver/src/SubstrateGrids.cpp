/*
 * Evaluates the one-pair and two-pair substrate models for every element of an absorption and
 * scattering grid. The boundary matrices and measurement channels do not depend on the element, so
 * both entry points compute them once and capture them in a callable. solveGrid runs that callable
 * per element and spreads its four terms over four matrices of the grid's shape.
 */
#include <miravel/multiflux/layersolver/SubstrateGrids.h>

#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/LayerSolvers.h>

#include "ChannelNumbers.h"

#include <algorithm>

namespace MIRAVEL::multiflux::layersolver {

namespace {

template <typename SolveElement>
MfMatrixList solveGrid(
    const MfMatrix& shape, const MfMatrixList& geometryData, SolveElement solveElement)
{
    MfMatrixList results(4, MfMatrix(shape.rows(), shape.cols()));
    for (std::size_t c = 0; c < shape.cols(); ++c) {
        for (std::size_t r = 0; r < shape.rows(); ++r) {
            const MfMatrix terms = solveElement(r, c);
            for (std::size_t m = 0; m < 4; ++m) {
                results[m](r, c) = terms(0, m);
            }
        }
    }
    // The offset goes onto the first term only, once for the whole matrix after the loop has
    // filled it.
    results[0].ScalarAdd(geometryData[3](0, 0), results[0]);
    return results;
}

double limitedAbsorption(double value)
{
    // Zero and negative absorption become 1e-9 and 0.02 passes unchanged; a NaN compares false and
    // passes through too.
    return std::max(value, 1e-9);
}

} // namespace

MfMatrixList SolveTwoPairGrid(const MfMatrix& absorption1, const MfMatrix& scattering1,
    const MfMatrix& absorption2, const MfMatrix& scattering2, double thickness,
    const MfMatrixList& channelData, const MfMatrixList& geometryData)
{
    const MfMatrix boundary = BlackBackedBoundary(0, channelData);
    const MeasurementChannels channels(geometryData);
    // absorption1 sets the grid shape, so the other three matrices must cover the same rows and
    // columns.
    return solveGrid(absorption1, geometryData, [&](std::size_t r, std::size_t c) {
        return SolveTwoPairSubstrateTerms(limitedAbsorption(absorption1(r, c)), scattering1(r, c),
            limitedAbsorption(absorption2(r, c)), scattering2(r, c), thickness, channelData[0],
            channelData[1], channelData[2], channelData[3], boundary, geometryData,
            channels.incidence, channels.detection);
    });
}

MfMatrixList SolveOnePairGrid(const MfMatrix& absorption, const MfMatrix& scattering,
    double thickness, const MfMatrixList& channelData, const MfMatrixList& geometryData)
{
    const MfMatrix flipped = BlackBackedBoundary(1, channelData);
    const MfMatrix boundary = BlackBackedBoundary(0, channelData);
    const MeasurementChannels channels(geometryData);
    return solveGrid(absorption, geometryData, [&](std::size_t r, std::size_t c) {
        return SolveOnePairSubstrateTerms(limitedAbsorption(absorption(r, c)), scattering(r, c),
            thickness, channelData[0], channelData[1], channelData[2], channelData[3], flipped,
            boundary, geometryData, channels.incidence, channels.detection);
    });
}

} // namespace MIRAVEL::multiflux::layersolver
