/*
 * Builds the row matrices of channel boundary angles, in degrees, and turns such a row into the
 * per-channel cosines, sines and solid angles that the flux equations use. Two external grids are
 * fixed lists; the two AddAngles functions refract an external grid into the layer and extend it
 * to 90 degrees with angles that no refracted ray reaches. ChannelGeometry and ChannelCosines then
 * share one helper, which gives K + 1 boundary angles 2K columns: K channels of positive cosine
 * followed by their K mirrored ones.
 */
#include <miravel/multiflux/layersolver/AngleGrids.h>

#include <miravel/multiflux/layersolver/EngineException.h>

#include "AngleUnits.h"
#include "MatrixRows.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver {

namespace {

struct SortedIndices {
    double low;
    double high;
};

// The two media ordered by index: refraction always goes into the denser one.
SortedIndices sortIndices(double n)
{
    MfMatrix pair(2, 1);
    pair(0, 0) = n;
    pair(1, 0) = 1.0;
    const MfMatrix sorted = pair.SortColumns()[0];
    return { sorted(0, 0), sorted(1, 0) };
}

// Because the lower index is divided by the higher one, positive indices keep the asin argument
// within [-1, 1], and n and 1 / n give the same grid. For n = 1.5, 90 degrees becomes asin(1 /
// 1.5) = 41.81 degrees.
double refract(double angle, const SortedIndices& indices)
{
    return std::asin(std::sin(angle * degreesToRadians) * indices.low / indices.high)
        * radiansToDegrees;
}

// [signed mean cosines, solid angles] and, when asked, the sines.
MfMatrixList channelRows(const MfMatrix& angles, bool withSines)
{
    const std::size_t K = angles.cols() < 2 ? 0 : angles.cols() - 1;
    MfMatrix cosines(1, 2 * K);
    MfMatrix solidAngles(1, 2 * K);
    for (std::size_t k = 0; k < K; ++k) {
        const double upper = std::cos(angles(0, k) * degreesToRadians);
        const double lower = std::cos(angles(0, k + 1) * degreesToRadians);
        // Boundaries at 0 and 60 degrees have cosines 1 and 0.5, so the channel gets the mean
        // cosine 0.75 and the solid angle 2 pi * 0.5 = pi.
        cosines(0, k) = (upper + lower) / 2.0;
        cosines(0, K + k) = -cosines(0, k);
        solidAngles(0, k) = 2.0 * std::numbers::pi * (upper - lower);
        solidAngles(0, K + k) = solidAngles(0, k);
    }
    if (!withSines) {
        return { std::move(cosines), std::move(solidAngles) };
    }
    MfMatrix sines(1, 2 * K);
    sines.ElementwiseMultiply(cosines, cosines);
    sines.ScalarSubtract(1.0, sines);
    for (std::size_t k = 0; k < 2 * K; ++k) {
        sines(0, k) = std::sqrt(sines(0, k));
    }
    return { std::move(cosines), std::move(sines), std::move(solidAngles) };
}

} // namespace

MfMatrix GeometryExternalAngles()
{
    return rowOf({ 0, 5, 23.4895, 40, 50, 67.9406, 81.847, 86.4718, 90 });
}

MfMatrix FlakeExternalAngles()
{
    MfMatrix angles(1, 16);
    angles(0, 1) = 2.5;
    // The steps give 7.5, 12.5 and so on up to 47.5 in column 10; column 11 is also filled here
    // but is replaced by 60 below.
    for (std::size_t k = 2; k < 16; ++k) {
        angles(0, k) = angles(0, k - 1) + 5.0;
    }
    const double wideChannels[] = { 60, 72.5, 77.5, 82.5, 90 };
    for (std::size_t k = 0; k < 5; ++k) {
        angles(0, 11 + k) = wideChannels[k];
    }
    return angles;
}

MfMatrix FlakeSpreads()
{
    MfMatrix spreads(1, 41);
    spreads(0, 0) = 0.05;
    for (std::size_t k = 1; k < 41; ++k) {
        spreads(0, k) = spreads(0, k - 1) + 0.005;
    }
    return spreads;
}

// With n = 1.5 and a last external angle of 90, the last refracted angle is 41.81, so tens is 4
// and five angles are appended: 50, 60, 70, 80 and 90. A step of 5 would end at 65 and be refused
// by the check on the final angle.
MfMatrix AddAnglesForOneLayer(const MfMatrix& externalAngles, double n, double step)
{
    const SortedIndices indices = sortIndices(n);
    // Equal indices refract nothing, so the caller gets the external grid back with its own column
    // count and must not rely on extra columns.
    if (!(indices.high > indices.low)) {
        return externalAngles;
    }
    const std::size_t M = externalAngles.cols();
    std::vector<double> angles;
    for (std::size_t m = 0; m < M; ++m) {
        angles.push_back(refract(externalAngles(0, m), indices));
    }
    // The appended angles start at the first multiple of ten above the last refracted one; a
    // last angle outside [0, 90) (a negative index) leaves nothing that could end at 90.
    const double tens = std::floor(angles.back() / 10.0);
    if (!(tens >= 0.0 && tens < 9.0)) {
        throw EngineException(SizeOrSetupKind, "AddAnglesForOneLayer not initialized properly");
    }
    const auto f = static_cast<std::uint64_t>(tens);
    const std::uint64_t count = 9 - f;
    double appended = 10.0 * static_cast<double>(f) + step;
    for (std::uint64_t k = 0; k < count; ++k) {
        if (k > 0) {
            appended += step;
        }
        angles.push_back(appended);
    }
    if (angles.back() != 90.0) {
        throw EngineException(SizeOrSetupKind, "AddAnglesForOneLayer not initialized properly");
    }
    MfMatrix result(1, angles.size());
    for (std::size_t k = 0; k < angles.size(); ++k) {
        result(0, k) = angles[k];
    }
    return result;
}

MfMatrix AddAnglesForOneLayerLinspace(
    const MfMatrix& externalAngles, double n, std::uint64_t totalColumns)
{
    const SortedIndices indices = sortIndices(n);
    if (!(indices.high > indices.low)) {
        return externalAngles;
    }
    const std::size_t M = externalAngles.cols();
    MfCountMatrix counts(2, 1);
    counts(0, 0) = totalColumns;
    counts(1, 0) = M;
    const MfCountMatrix sortedCounts = counts.SortColumns()[0];
    // Sorting the counts first keeps the unsigned difference from wrapping. Totals of 14 and 9
    // external angles give 6 fill points, the first of which is the last refracted angle.
    const std::uint64_t fillCount = (sortedCounts(1, 0) - sortedCounts(0, 0)) + 1;
    // The fill row is sized from the two counts as given, so a total below the external count
    // fails the Linspace column check before anything is written.
    MfMatrix fill(1, totalColumns >= M ? totalColumns - M + 1 : 0);
    const double lastRefracted = refract(externalAngles(0, M - 1), indices);
    fill.Linspace(lastRefracted, 90.0, fillCount);

    MfMatrix result(1, totalColumns);
    for (std::size_t m = 0; m < M; ++m) {
        result(0, m) = refract(externalAngles(0, m), indices);
    }
    // Starts at 1 because fill(0, 0) repeats the angle already stored in column M - 1.
    for (std::size_t k = 1; k < fill.cols(); ++k) {
        result(0, M + k - 1) = fill(0, k);
    }
    return result;
}

MfMatrixList ChannelGeometry(const MfMatrix& boundaryAngles)
{
    return channelRows(boundaryAngles, true);
}

MfMatrixList ChannelCosines(const MfMatrix& boundaryAngles)
{
    return channelRows(boundaryAngles, false);
}

} // namespace MIRAVEL::multiflux::layersolver
