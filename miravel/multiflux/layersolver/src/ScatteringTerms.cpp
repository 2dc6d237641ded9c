/*
 * Builds the angular coupling terms between the channels of a layer: the mean Fresnel reflection
 * per channel, and scattering matrices from either a closed formula or a numerical integral with a
 * spread parameter. Input rows hold one value per channel, the first K = N / 2 for one hemisphere
 * and the rest for the other. Finished scattering matrices are negative in the second-hemisphere
 * rows and carry 1 / |mu_j| in column j. FlakePhaseMatrix returns raw values; FlakePhaseMatrices
 * calls it once per spread and applies the scaling.
 */
#include <miravel/multiflux/layersolver/ScatteringTerms.h>

#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/Integration.h>

#include "AngleUnits.h"

#include <cmath>
#include <numbers>

namespace MIRAVEL::multiflux::layersolver {

MfMatrix FresnelChannelTerms(double n, const MfMatrix& internalAngles, const MfMatrix& solidAngles,
    const MfMatrix& signedCosines, std::uint64_t externalAngleCount)
{
    const std::size_t N = signedCosines.cols();
    const std::size_t K = N / 2;
    MfMatrix R(1, N);
    // Equal indices do not reflect, so the row stays zero and no integral is taken.
    if (n == 1.0) {
        return R;
    }
    MfMatrix fluxWeights(1, N);
    fluxWeights.ElementwiseMultiply(signedCosines, solidAngles);
    fluxWeights.Abs();
    std::vector<double> r(K, 1.0);
    // Light leaving the layer (index n) into air (index 1); the integral of cos sin over the
    // channel times 2 pi is mu Omega, so the quotient is the flux-weighted mean.
    const double indices[2] = { n, 1.0 };
    // Channel k - 1 lies between boundaries k - 1 and k, so a count of 4 with K = 6 sets only r[0]
    // to r[2]. The channels beyond keep 1.0, total reflection.
    for (std::size_t k = 1; k < externalAngleCount && k <= K; ++k) {
        const double integral = NumericalIntegration(internalAngles(0, k - 1) * degreesToRadians,
            internalAngles(0, k) * degreesToRadians, 50, indices, 0);
        r[k - 1] = integral * (2.0 * std::numbers::pi) / fluxWeights(0, k - 1);
    }
    for (std::size_t k = 0; k < K; ++k) {
        R(0, k) = r[k];
        R(0, K + k) = r[k];
    }
    return R;
}

MfMatrix IsotropicScatteringMatrix(
    const MfMatrix& solidAngles, const MfMatrix& signedCosines, double b)
{
    const std::size_t N = signedCosines.cols();
    const std::size_t K = N / 2;
    const double inverseFourPi = 1.0 / (4.0 * (2.0 * std::asin(1.0)));
    MfMatrix result(N, N);
    for (std::size_t j = 0; j < N; ++j) {
        const double q = 1.0 / std::fabs(signedCosines(0, j));
        for (std::size_t i = 0; i < N; ++i) {
            // For a solid angle of pi, mu_j = -0.5 and b = 0, w is 0.25 and q is 2, giving 0.5 in
            // the first K rows and -0.5 below.
            const double sign = i < K ? 1.0 : -1.0;
            const double w = sign * solidAngles(0, i) * inverseFourPi;
            const double E = 1.0 + b * signedCosines(0, i) * signedCosines(0, j);
            result(i, j) = w * q * E;
        }
    }
    return result;
}

MfMatrix FlakePhaseMatrix(const MfMatrix& solidAngles, const MfMatrix& signedCosines,
    const MfMatrix& sines, double spread)
{
    const std::size_t N = signedCosines.cols();
    const std::size_t K = N / 2;
    // Rows are the first-hemisphere channels; the second hemisphere follows by symmetry.
    MfMatrix T(K, N);
    for (std::size_t j = 0; j < N; ++j) {
        const double muJ = signedCosines(0, j);
        const double sinJ = sines(0, j);
        for (std::size_t i = 0; i < K; ++i) {
            const double muI = signedCosines(0, i);
            // Exactly equal cosines, as on the diagonal, are not integrated and leave a zero in T.
            if (muI == muJ) {
                continue;
            }
            const double sinI = sines(0, i);
            const double params[7] = { muI, muJ, sinI, sinJ, muI * muJ, sinI * sinJ, spread };
            // The bounds stay 1e-6 inside 0 and 2 pi.
            T(i, j)
                = NumericalIntegration(1e-6, 6.283184307179586, 360, params, 1) * solidAngles(0, i);
        }
    }
    MfMatrix P(N, N);
    for (std::size_t j = 0; j < N; ++j) {
        for (std::size_t i = 0; i < K; ++i) {
            P(i, j) = T(i, j);
        }
    }
    // Exchanging both hemispheres only flips the sign, so no new integrals are needed: with K = 2,
    // P(2, 0) is -T(0, 2) and P(3, 3) is -T(1, 1).
    for (std::size_t c = 0; c < K; ++c) {
        for (std::size_t r = 0; r < K; ++r) {
            P(K + r, c) = -T(r, K + c);
            P(K + r, K + c) = -T(r, c);
        }
    }
    return P;
}

MfMatrixList FlakePhaseMatrices(const MfMatrix& solidAngles, const MfMatrix& signedCosines,
    const MfMatrix& sines, std::int32_t phasefunctionType, const MfMatrix& spreads)
{
    const std::size_t N = signedCosines.cols();
    const std::size_t L = spreads.cols();
    MfMatrixList result(L, MfMatrix(N, N));
    if (phasefunctionType != 0) {
        throw EngineException(UnknownPhaseFunctionKind, "PhasefunctionType unknown");
    }
    MfMatrix inverseCosines = signedCosines;
    inverseCosines.Abs();
    inverseCosines.ScalarDivide(1.0, inverseCosines);
    MfMatrix cosineFactors(N, N);
    cosineFactors.Tile(inverseCosines, N, 1);
    for (std::size_t l = 0; l < L; ++l) {
        MfMatrix P = FlakePhaseMatrix(solidAngles, signedCosines, sines, spreads(0, l));
        MfMatrix columnSums(1, N);
        for (std::size_t j = 0; j < N; ++j) {
            for (std::size_t i = 0; i < N; ++i) {
                // The lower half is negative, so a signed sum would cancel.
                columnSums(0, j) += std::fabs(P(i, j));
            }
        }
        columnSums.ScalarDivide(1.0, columnSums);
        MfMatrix sumFactors(N, N);
        sumFactors.Tile(columnSums, N, 1);
        P.ElementwiseMultiply(P, sumFactors);
        // The magnitudes in column j summed to 1 before this product and sum to 1 / |mu_j| after
        // it, for example 2 for mu_j = 0.5.
        P.ElementwiseMultiply(P, cosineFactors);
        result[l] = std::move(P);
    }
    return result;
}

} // namespace MIRAVEL::multiflux::layersolver
