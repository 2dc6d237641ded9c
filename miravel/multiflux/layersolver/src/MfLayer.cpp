/*
 * Computes reflectances of a layer over a substrate, for a layer that its constructor fixes as
 * either a geometry layer or a flake layer. The constructors derive channel and geometry matrices
 * from the refractive index and keep them; an evaluation checks the layer kind and its inputs,
 * builds substrate and boundary matrices from what is kept, and passes them to a solver. Geometry
 * layers replace the kept matrices when a call brings another index or geometry variant, so such
 * calls affect later ones. Flake evaluations leave them as constructed.
 */
#include <miravel/multiflux/layersolver/MfLayer.h>

#include <miravel/multiflux/layersolver/Boundaries.h>
#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/LayerSolvers.h>
#include <miravel/multiflux/layersolver/SubstrateGrids.h>
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>

#include "ChannelNumbers.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// Larger spread indices are clamped to this value, so the table of phase matrices must reach entry
// 40.
constexpr double highestSpreadIndex = 40.0;

// Longer lists are accepted; the surplus is not looked at.
void requireEntries(std::span<const double> coefficients, std::size_t needed)
{
    if (coefficients.size() < needed) {
        throw EngineException(SizeOrSetupKind, "Coefficient list has %1 entries, fewer than %2",
            std::to_string(coefficients.size()), std::to_string(needed));
    }
}

// Everything a flake evaluation reads of one coefficient set, checked before anything runs: a
// negative or NaN spread index would read before the table of phase matrices.
void requireFlakeSet(
    std::span<const double> coefficients, std::span<const double> spreadIndices, std::int32_t count)
{
    // A negative count is taken as zero, since the cast would otherwise turn it into a huge size.
    // Three leading coefficients come before the one weight per component, so two components need
    // five entries.
    const std::size_t components = count > 0 ? static_cast<std::size_t>(count) : 0;
    requireEntries(coefficients, 3 + components);
    if (spreadIndices.size() < components) {
        throw EngineException(SizeOrSetupKind, "Spread index list has %1 entries, fewer than %2",
            std::to_string(spreadIndices.size()), std::to_string(components));
    }
    for (std::size_t k = 0; k < components; ++k) {
        // Written as a negation because comparisons with NaN are false, so NaN is rejected too.
        // Values above the upper limit pass here and are clamped in flakeFluxMatrix.
        if (!(spreadIndices[k] >= 0.0)) {
            throw EngineException(SizeOrSetupKind,
                "Flake spread index %1 is outside the range 0 to %2",
                formatArgument(spreadIndices[k]), formatArgument(highestSpreadIndex));
        }
    }
}

MfMatrix scalar(double value)
{
    MfMatrix m(1, 1);
    m(0, 0) = value;
    return m;
}

} // namespace

// Mode 1 starts with 45 degree incidence, every other mode with 45 degree detection. The offset is
// kept because rederive needs it again for each new setup.
MfLayer::MfLayer(std::int32_t layerMode, double layerRefractiveIndex, double layerReflectanceOffset)
    : m_mode(layerMode)
    , m_refractiveIndex(layerRefractiveIndex)
    , m_reflectanceOffset(layerReflectanceOffset)
    , m_geometryVariant(layerMode == 1 ? GeometryVariant::Incidence45Detection0
                                       : GeometryVariant::Incidence0Detection45)
{
    SetupGeometryLayer(layerRefractiveIndex, scalar(layerReflectanceOffset), m_geometryVariant,
        m_channelData, m_geometryData);
}

// The entries that flake evaluations use are copied into named members. Positions differ between
// the layer kinds: the Fresnel matrix is entry 3 of the channel data here, but entry 2 in a
// geometry layer.
MfLayer::MfLayer(std::int32_t layerMode, double layerRefractiveIndex)
    : m_flakeLayer(true)
    , m_mode(layerMode)
    , m_refractiveIndex(layerRefractiveIndex)
{
    SetupFlakeLayer(layerRefractiveIndex, m_channelData, m_geometryData, m_flakePhases, m_gridData);
    m_solidAngles = m_channelData[0];
    m_signedCosines = m_channelData[1];
    m_fresnelReflectances = m_channelData[3];
    m_isotropicScattering = m_channelData[4];
    m_lambertReference = m_geometryData[0];
    m_incidenceChannels = m_geometryData[1];
    m_detectionChannels = m_geometryData[3];
}

// Both kinds fill the same channel and geometry lists with different layouts, so an evaluator of
// the other kind would pick up the wrong matrices.
void MfLayer::requireGeometryLayer() const
{
    if (m_flakeLayer) {
        throw EngineException(SizeOrSetupKind, "Layer is not a geometry layer");
    }
}

void MfLayer::requireFlakeLayer() const
{
    if (!m_flakeLayer) {
        throw EngineException(SizeOrSetupKind, "Layer is not a flake layer");
    }
}

// Derived into temporaries and committed with the index, so a failure leaves the layer as it was;
// the geometry counts as part of what is held, so results do not depend on the call before.
void MfLayer::rederive(double n, GeometryVariant variant)
{
    // The comparison is exact, so an index differing in the last digit triggers a new setup, and a
    // NaN index never matches.
    if (n == m_refractiveIndex && variant == m_geometryVariant) {
        return;
    }
    MfMatrixList channels;
    MfMatrixList geometry;
    SetupGeometryLayer(n, scalar(m_reflectanceOffset), variant, channels, geometry);
    m_refractiveIndex = n;
    m_geometryVariant = variant;
    m_channelData = std::move(channels);
    m_geometryData = std::move(geometry);
}

// Uses the index and variant held at the moment, which may come from an earlier evaluateGeometryAt
// rather than from the constructor. Coefficient 0 goes into the substrate, 1 and 2 go to the
// solver, and modes from 2 up put the Fresnel interface into the substrate matrix.
double MfLayer::evaluateGeometry(std::span<const double> coefficients) const
{
    requireGeometryLayer();
    requireEntries(coefficients, 3);
    const MfMatrix& omega = m_channelData[0];
    const MfMatrix& mu = m_channelData[1];
    const MfMatrix& fresnel = m_channelData[2];
    const double rho = coefficients[0];
    const MfMatrix substrate = m_mode >= 2
        ? InterfaceBackedSubstrateMatrix(rho, 0.0, omega, mu, fresnel)
        : SubstrateMatrix(rho, 0.0, omega, mu);
    const MfMatrix boundary = BoundaryBlockMatrix(fresnel.cols(), fresnel, substrate);
    const MeasurementChannels channels(m_geometryData);
    return SolveGeometryReflectance(coefficients[1], coefficients[2], mu, fresnel, m_channelData[3],
        boundary, m_geometryData, channels.incidence, channels.detection, m_geometryData[3](0, 0));
}

// The checks come before rederive so that a rejected call does not change the held setup. An
// accepted call keeps the new index and the 45 degree detection variant, even for a mode 1 layer.
double MfLayer::evaluateGeometryAt(std::span<const double> coefficients, double n)
{
    requireGeometryLayer();
    requireEntries(coefficients, 3);
    rederive(n, GeometryVariant::Incidence0Detection45);
    return evaluateGeometry(coefficients);
}

// Builds the N x N matrix F as a diagonal of -loss / cosine, plus the isotropic matrix times
// coefficient 2, plus one weighted phase matrix per component. The loss sums all scattering
// weights as well, so what a component scatters is also taken from the diagonal.
MfMatrix MfLayer::flakeFluxMatrix(std::span<const double> coefficients,
    std::span<const double> spreadIndices, std::int32_t count) const
{
    const std::size_t N = m_signedCosines.cols();
    // The floor keeps the loss above zero for an all-zero set: coefficients 0, 0, 0 without
    // components give 1e-9.
    double loss = std::max(coefficients[1], 1e-9) + coefficients[2];
    for (std::int32_t k = 0; k < count; ++k) {
        loss += coefficients[3 + k];
    }
    MfMatrix losses(1, N);
    losses.ScalarDivide(-loss, m_signedCosines);
    MfMatrix F(N, N);
    F.Diag(losses);
    MfMatrix isotropic = m_isotropicScattering;
    isotropic.Scale(coefficients[2]);
    F = F + isotropic;
    for (std::int32_t k = 0; k < count; ++k) {
        const double weight = coefficients[3 + k];
        // Interpolates linearly between the two neighbouring phase matrices: index 2.25 takes 0.75
        // of entry 2 and 0.25 of entry 3. For a whole index lo equals hi and both differences
        // would be 0, hence the fixed weights 1 and 0.
        const double index = std::min(spreadIndices[k], highestSpreadIndex);
        const auto lo = static_cast<std::int32_t>(std::floor(index));
        const auto hi = static_cast<std::int32_t>(std::ceil(index));
        const double loWeight = lo < hi ? hi - index : 1.0;
        const double hiWeight = lo < hi ? index - lo : 0.0;
        if (weight > 0.0) {
            MfMatrix loPart = m_flakePhases[lo];
            loPart.Scale(loWeight);
            MfMatrix hiPart = m_flakePhases[hi];
            hiPart.Scale(hiWeight);
            MfMatrix phase = loPart + hiPart;
            phase.Scale(weight);
            F = F + phase;
        }
    }
    return F;
}

MfMatrix& MfLayer::evaluateFlakeGeometries(MfMatrix& result, std::span<const double> coefficients,
    std::span<const double> spreadIndices, std::int32_t componentCount)
{
    requireFlakeLayer();
    requireFlakeSet(coefficients, spreadIndices, componentCount);
    const MfMatrix substrate
        = SubstrateMatrix(coefficients[0], 0.0, m_solidAngles, m_signedCosines);
    const MfMatrix boundary
        = BoundaryBlockMatrix(m_fresnelReflectances.cols(), m_fresnelReflectances, substrate);
    const MfMatrix F = flakeFluxMatrix(coefficients, spreadIndices, componentCount);
    result = SolveFlakeReflectances(m_fresnelReflectances, F, boundary, m_lambertReference,
        m_incidenceChannels, m_detectionChannels);
    return result;
}

// The substrate comes from the lower set alone. Coefficient 0 of the upper set must be present to
// keep the positions of the others, but its value is not used.
MfMatrix& MfLayer::evaluateFlakeGeometriesTwoSets(MfMatrix& result, double lowerThickness,
    double upperThickness, std::span<const double> lowerCoefficients,
    std::span<const double> upperCoefficients, std::span<const double> lowerSpreadIndices,
    std::span<const double> upperSpreadIndices, std::int32_t lowerCount, std::int32_t upperCount)
{
    requireFlakeLayer();
    requireFlakeSet(lowerCoefficients, lowerSpreadIndices, lowerCount);
    requireFlakeSet(upperCoefficients, upperSpreadIndices, upperCount);
    const MfMatrix substrate
        = SubstrateMatrix(lowerCoefficients[0], 0.0, m_solidAngles, m_signedCosines);
    const MfMatrix boundary
        = BoundaryBlockMatrix(m_fresnelReflectances.cols(), m_fresnelReflectances, substrate);
    const MfMatrix lowerF = flakeFluxMatrix(lowerCoefficients, lowerSpreadIndices, lowerCount);
    const MfMatrix upperF = flakeFluxMatrix(upperCoefficients, upperSpreadIndices, upperCount);
    result = SolveTwoMatrixReflectances(lowerThickness, upperThickness, m_fresnelReflectances,
        lowerF, upperF, boundary, m_lambertReference, m_incidenceChannels, m_detectionChannels);
    return result;
}

// The g share of c and d moves from the first pair to the second, which also holds e and f: with g
// = 0.25, c = 4 and e = 1, K1 is 3 and K2 is 2. The four terms of this two-pair system are blended
// by l with those of e and f alone, and the substrate is added last.
double MfLayer::reflectanceOverSubstrate(double n, double substrateReflectance, double c, double d,
    double e, double f, double g, double h, double l)
{
    requireGeometryLayer();
    rederive(n, GeometryVariant::Incidence45Detection0);
    const MfMatrix K1 = scalar((1.0 - g) * c);
    const MfMatrix S1 = scalar((1.0 - g) * d);
    const MfMatrix K2 = scalar(g * c + e);
    const MfMatrix S2 = scalar(g * d + f);
    const auto twoPairTerms = [&](double factor) {
        MfMatrix upperK(1, 1);
        upperK.ScalarMultiply(factor, K1);
        MfMatrix upperS(1, 1);
        upperS.ScalarMultiply(factor, S1);
        return SolveTwoPairGrid(upperK, upperS, K2, S2, 1.0, m_channelData, m_geometryData);
    };
    double X[4];
    // A nonzero h averages two solves with the first pair scaled by 1 + h and 1 - h. At h = 0 both
    // would be the same, so one solve is enough.
    if (h != 0.0) {
        const MfMatrixList plus = twoPairTerms(1.0 + h);
        const MfMatrixList minus = twoPairTerms(1.0 - h);
        for (std::size_t m = 0; m < 4; ++m) {
            X[m] = (plus[m](0, 0) + minus[m](0, 0)) / 2.0;
        }
    } else {
        const MfMatrixList once
            = SolveTwoPairGrid(K1, S1, K2, S2, 1.0, m_channelData, m_geometryData);
        for (std::size_t m = 0; m < 4; ++m) {
            X[m] = once[m](0, 0);
        }
    }
    const MfMatrixList Y
        = SolveOnePairGrid(scalar(e), scalar(f), 1.0, m_channelData, m_geometryData);
    const double w = 1.0 - l;
    // Blending happens on the four terms, before the substrate formula; that formula is not linear
    // in t[3], so blending finished reflectances would give other results.
    double t[4];
    for (std::size_t m = 0; m < 4; ++m) {
        t[m] = w * Y[m](0, 0) + l * X[m];
    }
    // Closed sum of the repeated reflections between layer and substrate. Terms 0.05, 0.8, 0.8,
    // 0.5 over a substrate of 0.5 give 0.05 + 0.32 / 0.75, about 0.477. The product t[3] *
    // substrateReflectance must stay below 1.
    return t[0] + t[1] * substrateReflectance * t[2] / (1.0 - t[3] * substrateReflectance);
}

// Hands the solver two boundaries that differ in the substrate alone, one with coefficient 0 and
// one black. Both include the Fresnel interface whatever the layer mode.
std::vector<double>& MfLayer::evaluateWithSubstrateVariants(
    std::vector<double>& result, std::span<const double> coefficients, double n)
{
    requireGeometryLayer();
    requireEntries(coefficients, 3);
    rederive(n, GeometryVariant::Incidence0Detection45);
    // These references are bound after rederive because it replaces the list they point into.
    const MfMatrix& omega = m_channelData[0];
    const MfMatrix& mu = m_channelData[1];
    const MfMatrix& fresnel = m_channelData[2];
    const std::uint64_t N = fresnel.cols();
    const double noSpecular = 0.0;
    const double black = 0.0;
    const MfMatrix over = BoundaryBlockMatrix(N, fresnel,
        InterfaceBackedSubstrateMatrix(coefficients[0], noSpecular, omega, mu, fresnel));
    const MfMatrix overBlack = BoundaryBlockMatrix(
        N, fresnel, InterfaceBackedSubstrateMatrix(black, noSpecular, omega, mu, fresnel));
    result = SolveReflectanceTransmittance(coefficients[1], coefficients[2], mu, fresnel,
        m_channelData[3], over, overBlack, m_geometryData,
        MeasurementChannels(m_geometryData).incidence);
    return result;
}

} // namespace MIRAVEL::multiflux::layersolver
