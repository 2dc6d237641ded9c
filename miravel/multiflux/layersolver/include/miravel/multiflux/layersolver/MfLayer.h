#pragma once

#include <miravel/multiflux/layersolver/LayerSetup.h>
#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <cstdint>
#include <span>
#include <vector>

namespace MIRAVEL::multiflux::layersolver {

/// One plane-parallel coating layer of refractive index n over a substrate, lit and viewed from
/// air, with all its precomputed channel data. Two kinds:
/// - a geometry layer (first constructor) serves one measurement geometry, 0/45 or (mode 1)
///   45/0, over 8 external channels; mode 2 or more backs it with an interface-backed substrate;
/// - a flake layer (second constructor) carries the 41 flake phase matrices and serves the 19
///   fixed measurement channels over 15 external channels; building one costs about 23 million
///   integrand evaluations.
///
/// Coefficients are read by position: [0] the substrate reflectance, [1] absorption, [2]
/// isotropic scattering, [3 + k] the scattering of flake component k, all per unit thickness.
/// Spread indices place each flake component in the table of 41 spreads (0 to 40, fractions
/// interpolate, above 40 counts as 40).
///
/// Errors (EngineException kind 2, before anything is computed): "Layer is not a geometry layer",
/// "Layer is not a flake layer", "Coefficient list has %1 entries, fewer than %2", "Flake spread
/// index %1 is outside the range 0 to %2" (below 0 or NaN), "Refractive index %1 is not a
/// positive finite number", and the errors of the solvers. Operations given an index re-derive
/// the geometry data when the index or the geometry they name differs from what is held; a
/// failed re-derivation leaves the layer as it was. The layer owns everything it holds; one
/// thread at a time, and it is not copied.
class MfLayer {
public:
    /// A geometry layer.
    MfLayer(std::int32_t layerMode, double layerRefractiveIndex, double layerReflectanceOffset);
    /// A flake layer.
    MfLayer(std::int32_t layerMode, double layerRefractiveIndex);
    MfLayer(const MfLayer&) = delete;
    MfLayer& operator=(const MfLayer&) = delete;

    /// Reflectance factor from the incidence to the detection channel plus the offset, or the
    /// total reflectance when the offset is negative; uses the held data.
    double evaluateGeometry(std::span<const double> coefficients) const;
    /// As evaluateGeometry, first re-derived for index n in the 0/45 geometry.
    double evaluateGeometryAt(std::span<const double> coefficients, double n);
    /// result = the 19 reflectance factors, then the total reflectance (1 x 20).
    MfMatrix& evaluateFlakeGeometries(MfMatrix& result, std::span<const double> coefficients,
        std::span<const double> spreadIndices, std::int32_t componentCount);
    /// result = the 19 reflectance factors of a lower sub-layer under an upper one (1 x 19); the
    /// substrate reflectance comes from the lower set.
    MfMatrix& evaluateFlakeGeometriesTwoSets(MfMatrix& result, double lowerThickness,
        double upperThickness, std::span<const double> lowerCoefficients,
        std::span<const double> upperCoefficients, std::span<const double> lowerSpreadIndices,
        std::span<const double> upperSpreadIndices, std::int32_t lowerCount,
        std::int32_t upperCount);
    /// t0 + t1 rho_s t2 / (1 - t3 rho_s) of the layer (re-derived for n in the 45/0 geometry)
    /// over a diffuse substrate of reflectance rho_s: (c, d) split (1 - g) : g between two
    /// sub-layers, (e, f) in the lower one only, the upper pair varied by +-h, and the
    /// two-sub-layer terms weighted l against the one-layer terms of (e, f).
    double reflectanceOverSubstrate(double n, double substrateReflectance, double c, double d,
        double e, double f, double g, double h, double l);
    /// result = {total reflectance over the interface-backed substrate, total transmittance over
    /// a black one}, re-derived for n in the 0/45 geometry.
    std::vector<double>& evaluateWithSubstrateVariants(
        std::vector<double>& result, std::span<const double> coefficients, double n);

    std::int32_t getMode() const noexcept { return m_mode; }
    double getRefractiveIndex() const noexcept { return m_refractiveIndex; }
    bool isFlakeLayer() const noexcept { return m_flakeLayer; }
    /// The geometry a geometry layer's data was derived for.
    GeometryVariant getGeometryVariant() const noexcept { return m_geometryVariant; }
    const MfMatrixList& getChannelData() const noexcept { return m_channelData; }
    const MfMatrixList& getGeometryData() const noexcept { return m_geometryData; }
    const MfMatrixList& getFlakePhases() const noexcept { return m_flakePhases; }
    const MfMatrixList& getGridData() const noexcept { return m_gridData; }

private:
    void requireGeometryLayer() const;
    void requireFlakeLayer() const;
    void rederive(double n, GeometryVariant variant);
    MfMatrix flakeFluxMatrix(std::span<const double> coefficients,
        std::span<const double> spreadIndices, std::int32_t count) const;

    bool m_flakeLayer = false;
    std::int32_t m_mode = 0;
    double m_refractiveIndex = 0.0;
    double m_reflectanceOffset = 0.0;
    GeometryVariant m_geometryVariant = GeometryVariant::Incidence0Detection45;
    MfMatrixList m_channelData;
    MfMatrixList m_geometryData;
    MfMatrixList m_gridData;
    // Flake layer: the evaluation's own copies of the list entries it reads. The list solvers
    // may lower the two channel lists in place.
    MfMatrix m_solidAngles;
    MfMatrix m_signedCosines;
    MfMatrix m_fresnelReflectances;
    MfMatrix m_isotropicScattering;
    MfMatrix m_lambertReference;
    MfMatrix m_incidenceChannels;
    MfMatrix m_detectionChannels;
    MfMatrixList m_flakePhases;
};

} // namespace MIRAVEL::multiflux::layersolver
