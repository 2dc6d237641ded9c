/*
 * Computes reflectances and transmittances of a layer from its boundary-value system. Each solver
 * validates its channel numbers, assembles the system, solves it for a right-hand side that
 * describes the incoming light, and sums eigenvector rows times coefficients to get the fluxes at
 * the top or the bottom. Channel numbers count from 1, and rows 0 to K - 1 of a sub-layer hold the
 * downward fluxes, rows K to N - 1 the upward ones. The row count of the Lambertian reference sets
 * how many channels can leave the layer; higher internal channels are totally reflected.
 */
#include <miravel/multiflux/layersolver/LayerSolvers.h>

#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/LinearSolvers.h>
#include <miravel/multiflux/layersolver/SystemAssembly.h>

#include "AngleUnits.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace MIRAVEL::multiflux::layersolver {

namespace {

[[noreturn]] void refuseChannel(double value, std::size_t externalCount)
{
    throw EngineException(SizeOrSetupKind, "Channel index %1 is outside the range 1 to %2",
        formatArgument(value), std::to_string(externalCount));
}

// Indices above the external channels are lowered to the last one, which is valid.
double loweredChannel(double value, std::size_t externalCount)
{
    // The negated comparison also sends NaN to the refusal. With 8 external channels, 12 is
    // lowered to 8 while 0 throws.
    if (!(value >= 1.0)) {
        refuseChannel(value, externalCount);
    }
    return std::min(value, static_cast<double>(externalCount));
}

// Stricter than loweredChannel: a number above the external count is refused instead of lowered. A
// fraction within the range is truncated, so 3.7 selects channel 3.
std::size_t checkedChannel(double value, std::size_t externalCount)
{
    if (!(value >= 1.0) || value > static_cast<double>(externalCount)) {
        refuseChannel(value, externalCount);
    }
    return static_cast<std::size_t>(value);
}

// Checks the first n entries of both lists, then lowers them in place.
std::size_t lowerChannelLists(MfMatrix& incidence, MfMatrix& detection, std::size_t externalCount)
{
    // The incidence list sets the count; a longer detection list is accepted and its surplus
    // entries stay as they are.
    const std::size_t n = incidence.cols();
    if (detection.cols() < n) {
        throw EngineException(SizeOrSetupKind, "Detection list has %1 entries, fewer than %2",
            std::to_string(detection.cols()), std::to_string(n));
    }
    // This pass discards the results and exists to throw early, so a bad entry leaves both
    // caller-owned lists unmodified.
    for (std::size_t e = 0; e < n; ++e) {
        loweredChannel(incidence(0, e), externalCount);
        loweredChannel(detection(0, e), externalCount);
    }
    for (std::size_t e = 0; e < n; ++e) {
        incidence(0, e) = loweredChannel(incidence(0, e), externalCount);
        detection(0, e) = loweredChannel(detection(0, e), externalCount);
    }
    return n;
}

MfMatrix transmittance(const MfMatrix& fresnel)
{
    MfMatrix T(1, fresnel.cols());
    T.ScalarSubtract(1.0, fresnel);
    return T;
}

MfMatrix incidenceRightHandSide(std::size_t order, std::size_t incidence, const MfMatrix& T)
{
    // One beam enters through the top equations: the row of its channel holds the share that
    // passes the surface, and the other rows stay zero.
    MfMatrix b(order, 1);
    b(incidence - 1, 0) = T(0, incidence - 1);
    return b;
}

// Unit Lambertian flux shared over the K channels, placed in the equations from `first` on.
MfMatrix diffuseRightHandSide(std::size_t order, std::size_t first, const MfMatrix& signedCosines,
    const MfMatrix& solidAngles)
{
    const std::size_t K = signedCosines.cols() / 2;
    MfMatrix b(order, 1);
    for (std::size_t l = 0; l < K; ++l) {
        // On a grid from 0 to 90 degrees these terms add up to 1, because mean cosine times solid
        // angle over pi is upper^2 - lower^2 and the sum telescopes from cos(0)^2 = 1 to cos(90)^2
        // = 0.
        b(first + l, 0) = std::fabs(signedCosines(0, l) * solidAngles(0, l)) * inversePi;
    }
    return b;
}

// Row `row` of V over columns first .. first + count - 1 times the same entries of x, each
// multiplied by its factor when factors are given.
double rowTimes(const MfMatrix& V, std::size_t row, std::size_t first, std::size_t count,
    const MfMatrix& x, const std::vector<double>* factors = nullptr)
{
    double sum = 0.0;
    for (std::size_t c = 0; c < count; ++c) {
        // V and x are indexed from first, but the factors from 0, so the vector from exponentials
        // must start at the same first entry.
        const double coefficient = factors ? x(first + c, 0) * (*factors)[c] : x(first + c, 0);
        sum += V(row, first + c) * coefficient;
    }
    return sum;
}

std::vector<double> exponentials(
    const MfMatrix& values, std::size_t first, std::size_t count, double depth, bool diagonal)
{
    std::vector<double> e(count);
    for (std::size_t j = 0; j < count; ++j) {
        // The single-layer systems return the eigenvalues on the diagonal of a matrix, the
        // two-pair system as a column; reading one form as the other would pick wrong entries.
        const double lambda = diagonal ? values(first + j, first + j) : values(first + j, 0);
        e[j] = std::exp(depth * lambda);
    }
    return e;
}

// What leaves the top of a solved system: the upper sub-layer's first N columns of V.
struct TopFluxes {
    // The members are references, so the matrices must outlive this object. It also means that
    // later changes to x are seen, which SolveFlakeReflectances uses to refill its coefficients.
    const MfMatrix& V;
    const MfMatrix& x;
    std::size_t N;
    const MfMatrix& fresnel;
    const MfMatrix& T;
    const MfMatrix& W;

    double upward(std::size_t detection) const
    {
        // At depth 0 every exponential is 1, so no factors are needed. With N = 26, detection
        // channel 4 reads row 13 + 4 - 1 = 16.
        return rowTimes(V, N / 2 + detection - 1, 0, N, x);
    }

    double reflectanceFactor(std::size_t incidence, std::size_t detection, bool specular) const
    {
        // The mirror reflection of the surface reaches the detector solely when it looks into the
        // incidence channel.
        const double sigma = specular && detection == incidence ? fresnel(0, incidence - 1) : 0.0;
        // Dividing by the reference entry of the same channel pair expresses the flux relative to
        // a white Lambertian surface.
        return (upward(detection) * T(0, detection - 1) + sigma) / W(detection - 1, incidence - 1);
    }

    double totalReflectance() const
    {
        double sum = 0.0;
        // Stops at the external channels, since light in the higher ones does not leave the layer.
        // The surface share added at the end is that of channel 1.
        for (std::size_t k = 0; k < W.rows(); ++k) {
            sum += upward(k + 1) * T(0, k);
        }
        return fresnel(0, 0) + sum;
    }
};

} // namespace

// The sign of offset also selects the result: a negative value returns the total reflectance and
// ignores the detection channel, while zero or more returns the reflectance factor with the offset
// added.
double SolveGeometryReflectance(double absorption, double scattering, const MfMatrix& signedCosines,
    const MfMatrix& fresnel, const MfMatrix& scatteringMatrix, const MfMatrix& boundary,
    const MfMatrixList& geometryData, std::uint64_t incidence, std::uint64_t detection,
    double offset)
{
    const MfMatrix& W = geometryData[0];
    const auto i = static_cast<std::size_t>(loweredChannel(double(incidence), W.rows()));
    const auto j = static_cast<std::size_t>(loweredChannel(double(detection), W.rows()));
    // Scattering that loses no light gives a double zero eigenvalue at zero absorption, and the
    // eigenvectors then no longer span the solution. The small floor keeps the eigenvalues apart.
    absorption = std::max(absorption, 1e-9);
    const MfMatrix T = transmittance(fresnel);
    const MfMatrixList system
        = AssembleLayerSystem(absorption, scattering, signedCosines, scatteringMatrix, boundary);
    const std::size_t N = signedCosines.cols();
    const MfMatrix x = SolveDenseSystem(
        system[2], incidenceRightHandSide(N, i, T), DenseSolverRoutine::simeqsolver);
    const TopFluxes top { system[1], x, N, fresnel, T, W };
    if (offset < 0.0) {
        return top.totalReflectance();
    }
    return top.reflectanceFactor(i, j, true) + offset;
}

// Returns {total reflectance, total transmittance}. Both share the eigenvectors and the incident
// beam, but the first is solved with boundary1 and the second with boundary2.
std::vector<double> SolveReflectanceTransmittance(double absorption, double scattering,
    const MfMatrix& signedCosines, const MfMatrix& fresnel, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary1, const MfMatrix& boundary2, const MfMatrixList& geometryData,
    std::uint64_t incidence)
{
    const MfMatrix& W = geometryData[0];
    const auto i = static_cast<std::size_t>(loweredChannel(double(incidence), W.rows()));
    absorption = std::max(absorption, 1e-9);
    const MfMatrix T = transmittance(fresnel);
    const MfMatrixList system = AssembleLayerSystemTwoBoundaries(
        absorption, scattering, signedCosines, scatteringMatrix, boundary1, boundary2);
    const MfMatrix& V = system[1];
    const std::size_t N = signedCosines.cols();
    const MfMatrix b = incidenceRightHandSide(N, i, T);
    const MfMatrix x1 = SolveDenseSystem(system[2], b, DenseSolverRoutine::simeqsolver);
    const MfMatrix x2 = SolveDenseSystem(system[3], b, DenseSolverRoutine::simeqsolver);
    // The system places the bottom at depth 1, so the exponentials must use the same depth; the
    // clamp on the eigenvalues keeps them finite.
    const std::vector<double> e = exponentials(system[0], 0, N, 1.0, true);
    double transmitted = 0.0;
    for (std::size_t k = 0; k < W.rows(); ++k) {
        // Downward rows at the bottom, each reduced by the transmittance of its channel on the way
        // out.
        transmitted += rowTimes(V, k, 0, N, x2, &e) * T(0, k);
    }
    return { TopFluxes { V, x1, N, fresnel, T, W }.totalReflectance(), transmitted };
}

// Returns n reflectance factors followed by one total reflectance. The two channel lists are
// lowered in place, so the caller sees the channels actually used.
MfMatrix SolveFlakeReflectances(const MfMatrix& fresnel, const MfMatrix& fluxMatrix,
    const MfMatrix& boundary, const MfMatrix& lambertReference, MfMatrix& incidenceChannels,
    MfMatrix& detectionChannels)
{
    const std::size_t externalCount = lambertReference.rows();
    const std::size_t n = lowerChannelLists(incidenceChannels, detectionChannels, externalCount);
    const MfMatrix T = transmittance(fresnel);
    const MfMatrixList system = AssembleScaledSystem(fluxMatrix, boundary);
    const MfMatrix& V = system[0];
    const MfMatrix& scales = system[2];
    const std::size_t N = fresnel.cols();

    MfMatrix cache(externalCount, externalCount);
    // Minus one marks a channel pair without a result. A negative computed value is not reused
    // either, but calculated again.
    cache.Fill(-1.0);
    MfMatrix coefficients(N, 1);
    std::optional<std::int32_t> solvedIncidence;
    // Created before any coefficients exist; it reads them through its reference, so each new
    // solve below takes effect without rebuilding it.
    const TopFluxes top { V, coefficients, N, fresnel, T, lambertReference };
    MfMatrix result(1, n + 1);
    for (std::size_t e = 0; e < n; ++e) {
        const auto i = static_cast<std::size_t>(incidenceChannels(0, e));
        const auto j = static_cast<std::size_t>(detectionChannels(0, e));
        double& cached = cache(i - 1, j - 1);
        if (cached >= 0.0) {
            result(0, e) = cached;
            continue;
        }
        // A solve depends on the incidence alone, so consecutive entries share it. Incidences 3,
        // 3, 5, 3 with detections 1, 2, 1, 1 need two solves: the second entry reuses the
        // coefficients and the last one comes from the cache.
        if (solvedIncidence != static_cast<std::int32_t>(i)) {
            const MfMatrix x = SolveDenseSystem(
                system[1], incidenceRightHandSide(N, i, T), DenseSolverRoutine::simeqsolver);
            // The solution belongs to the scaled columns; multiplying by the scales restores the
            // coefficients of the plain eigenvectors, which the fluxes at depth 0 need.
            coefficients.ElementwiseMultiply(scales, x);
            solvedIncidence = static_cast<std::int32_t>(i);
        }
        result(0, e) = top.reflectanceFactor(i, j, false);
        cached = result(0, e);
    }
    // Uses the coefficients of the last incidence solved, which in the example above is 5, so the
    // order of the entries matters for this value.
    result(0, n) = top.totalReflectance();
    return result;
}

MfMatrix SolveTwoMatrixReflectances(double lowerThickness, double upperThickness,
    const MfMatrix& fresnel, const MfMatrix& lowerFluxMatrix, const MfMatrix& upperFluxMatrix,
    const MfMatrix& boundary, const MfMatrix& lambertReference, MfMatrix& incidenceChannels,
    MfMatrix& detectionChannels)
{
    const std::size_t n
        = lowerChannelLists(incidenceChannels, detectionChannels, lambertReference.rows());
    MfMatrix result(1, n);
    // Has to come before the first incidence is read below, which an empty list does not have.
    if (n == 0) {
        return result;
    }
    const MfMatrix T = transmittance(fresnel);
    const std::size_t N = fresnel.cols();
    // The assembly takes the upper sub-layer first, whereas this function's parameters name the
    // lower one first.
    const MfMatrixList system = AssembleTwoMatrixSystem(
        upperThickness, lowerThickness, upperFluxMatrix, lowerFluxMatrix, boundary);
    const auto firstIncidence = static_cast<std::size_t>(incidenceChannels(0, 0));
    // A single solve for the first entry's incidence serves the whole list, so the entries are
    // expected to share that incidence. The order is 2N because each sub-layer has N coefficients.
    const MfMatrix x = SolveDenseSystem(
        system[2], incidenceRightHandSide(2 * N, firstIncidence, T), DenseSolverRoutine::simq_QTV);
    const TopFluxes top { system[1], x, N, fresnel, T, lambertReference };
    for (std::size_t e = 0; e < n; ++e) {
        result(0, e) = top.reflectanceFactor(static_cast<std::size_t>(incidenceChannels(0, e)),
            static_cast<std::size_t>(detectionChannels(0, e)), false);
    }
    return result;
}

// Returns four terms for combining the layer with a substrate: the reflectance factor, the flux
// arriving at the bottom, the reflectance-factor share of diffuse light from below that leaves at
// the top, and the part of that diffuse light returned downwards. Channels out of range are
// refused here, not lowered.
MfMatrix SolveOnePairSubstrateTerms(double absorption, double scattering, double thickness,
    const MfMatrix& solidAngles, const MfMatrix& signedCosines, const MfMatrix& fresnel,
    const MfMatrix& scatteringMatrix, const MfMatrix& flippedBoundary, const MfMatrix& boundary,
    const MfMatrixList& geometryData, std::uint64_t incidence, std::uint64_t detection)
{
    const MfMatrix& W = geometryData[0];
    const std::size_t i = checkedChannel(double(incidence), W.rows());
    const std::size_t j = checkedChannel(double(detection), W.rows());
    const MfMatrix T = transmittance(fresnel);
    const MfMatrixList system = AssembleLayerSystemThickness(absorption, scattering, thickness,
        signedCosines, scatteringMatrix, flippedBoundary, boundary);
    const MfMatrix& V = system[1];
    const std::size_t N = signedCosines.cols();
    const std::size_t K = N / 2;
    // The beam from above uses the matrix built from boundary, entry 3; the flipped problem below
    // uses entry 2, built from flippedBoundary.
    const MfMatrix x1 = SolveDenseSystem(
        system[3], incidenceRightHandSide(N, i, T), DenseSolverRoutine::simq_QTV);
    const std::vector<double> e = exponentials(system[0], 0, N, thickness, true);
    // Diffuse light from below enters the flipped layer through its top equations.
    const MfMatrix x2 = SolveDenseSystem(system[2],
        diffuseRightHandSide(N, 0, signedCosines, solidAngles), DenseSolverRoutine::simq_QTV);
    MfMatrix terms(1, 4);
    terms(0, 0) = TopFluxes { V, x1, N, fresnel, T, W }.reflectanceFactor(i, j, true);
    for (std::size_t r = 0; r < K; ++r) {
        terms(0, 1) += rowTimes(V, r, 0, N, x1, &e);
        // In the flipped layer the substrate side is at depth 0, so light returned to the
        // substrate is the upward flux there and needs no exponentials.
        terms(0, 3) += rowTimes(V, K + r, 0, N, x2);
    }
    // The real top is the flipped layer's bottom, so the light leaves through a downward row at
    // full depth.
    terms(0, 2) = (rowTimes(V, j - 1, 0, N, x2, &e) * T(0, j - 1)) / W(j - 1, i - 1);
    return terms;
}

// Gives the same four terms as SolveOnePairSubstrateTerms for two stacked sub-layers, but without
// flipping: both right-hand sides are solved with the same matrix.
MfMatrix SolveTwoPairSubstrateTerms(double absorption1, double scattering1, double absorption2,
    double scattering2, double thickness, const MfMatrix& solidAngles,
    const MfMatrix& signedCosines, const MfMatrix& fresnel, const MfMatrix& scatteringMatrix,
    const MfMatrix& boundary, const MfMatrixList& geometryData, std::uint64_t incidence,
    std::uint64_t detection)
{
    const MfMatrix& W = geometryData[0];
    const std::size_t i = checkedChannel(double(incidence), W.rows());
    const std::size_t j = checkedChannel(double(detection), W.rows());
    const MfMatrix T = transmittance(fresnel);
    const MfMatrixList system = AssembleTwoPairSystem(absorption1, scattering1, absorption2,
        scattering2, thickness, signedCosines, scatteringMatrix, boundary);
    const MfMatrix& Vb = system[1];
    const std::size_t N = signedCosines.cols();
    const std::size_t K = N / 2;
    const MfMatrix x1 = SolveDenseSystem(
        system[2], incidenceRightHandSide(2 * N, i, T), DenseSolverRoutine::simq_QTV);
    // Entries N to 2N - 1 belong to the lower sub-layer. Depth is measured from the top of the
    // stack, so its bottom lies at twice the sub-layer thickness.
    const std::vector<double> e2 = exponentials(system[0], N, N, 2.0 * thickness, false);
    // Diffuse light from below enters through the bottom equations of the lower sub-layer.
    const MfMatrix x2 = SolveDenseSystem(system[2],
        diffuseRightHandSide(2 * N, N + K, signedCosines, solidAngles),
        DenseSolverRoutine::simq_QTV);
    MfMatrix terms(1, 4);
    terms(0, 0) = TopFluxes { Vb, x1, N, fresnel, T, W }.reflectanceFactor(i, j, true);
    for (std::size_t r = 0; r < K; ++r) {
        terms(0, 1) += rowTimes(Vb, N + r, N, N, x1, &e2);
        // Light from below travels upwards here, so what returns to the substrate is the downward
        // flux at the bottom, read from the same rows as the transmitted flux.
        terms(0, 3) += rowTimes(Vb, N + r, N, N, x2, &e2);
    }
    // Read at depth 0 from the upper sub-layer's upward rows, hence columns 0 to N - 1 and no
    // exponentials.
    terms(0, 2) = (rowTimes(Vb, K + j - 1, 0, N, x2) * T(0, j - 1)) / W(j - 1, i - 1);
    return terms;
}

} // namespace MIRAVEL::multiflux::layersolver
