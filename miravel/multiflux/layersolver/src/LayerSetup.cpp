/*
 * Prepares the constant tables of a layer from its refractive index, so that the solvers need no
 * angle arithmetic of their own. Both setups refract an external grid, derive the channel cosines
 * and solid angles, and compute the Fresnel and scattering terms on the internal grid, while the
 * white Lambertian reference uses the external grid. The results go out as lists read by position,
 * so the order of their entries is part of the contract.
 */
#include <miravel/multiflux/layersolver/LayerSetup.h>

#include <miravel/multiflux/layersolver/AngleGrids.h>
#include <miravel/multiflux/layersolver/EngineException.h>
#include <miravel/multiflux/layersolver/ScatteringTerms.h>
#include <miravel/multiflux/layersolver/SubstrateMatrices.h>

#include "MatrixRows.h"

#include <cmath>

namespace MIRAVEL::multiflux::layersolver {

namespace {

// A NaN, infinite, zero or negative index gives grids and reflectances of NaN without a word.
void requireUsableIndex(double n)
{
    if (!(std::isfinite(n) && n > 0.0)) {
        throw EngineException(SizeOrSetupKind,
            "Refractive index %1 is not a positive finite number", formatArgument(n));
    }
}

MfMatrix constantRow(std::size_t count, double value)
{
    MfMatrix result(1, count);
    result.Fill(value);
    return result;
}

MfMatrix lambertianReference(const MfMatrix& solidAngles, const MfMatrix& signedCosines)
{
    return SubstrateMatrix(1.0, 0.0, solidAngles, signedCosines);
}

} // namespace

// The output lists are assigned at the very end, so an exception on the way leaves the caller's
// lists as they were.
void SetupGeometryLayer(double n, const MfMatrix& offset, GeometryVariant variant,
    MfMatrixList& channelData, MfMatrixList& geometryData)
{
    requireUsableIndex(n);
    const MfMatrix external = GeometryExternalAngles();
    MfMatrix internal = AddAnglesForOneLayerLinspace(external, n, 14);
    // At n = 1 nothing is refracted and the grid keeps the nine external angles: there are no
    // columns for the fixed angles beyond the critical angle.
    if (internal.cols() == 14) {
        // These replace the evenly spaced columns 9 to 12; column 13 keeps 90. For n = 1.5 the
        // grid therefore ends 41.81, 52, 63, 73, 82, 90.
        const double fixedAngles[] = { 52, 63, 73, 82 };
        for (std::size_t k = 0; k < 4; ++k) {
            internal(0, 9 + k) = fixedAngles[k];
        }
    }
    MfMatrixList cosines = ChannelCosines(internal);
    const MfMatrix& mu = cosines[0];
    const MfMatrix& omega = cosines[1];
    MfMatrix scattering = IsotropicScatteringMatrix(omega, mu, 0.0);
    MfMatrix fresnel = FresnelChannelTerms(n, internal, omega, mu, 9);
    const MfMatrixList externalCosines = ChannelCosines(external);
    MfMatrix reference = lambertianReference(externalCosines[1], externalCosines[0]);

    // Channel 1 spans 0 to 5 degrees and channel 4 spans 40 to 50 degrees of the external grid.
    // The other variant swaps incidence and detection.
    const bool zeroFortyFive = variant == GeometryVariant::Incidence0Detection45;
    MfMatrixList channels { omega, mu, std::move(fresnel), std::move(scattering) };
    MfMatrixList geometry { std::move(reference), rowOf({ zeroFortyFive ? 1.0 : 4.0 }),
        rowOf({ zeroFortyFive ? 4.0 : 1.0 }), offset };
    channelData = std::move(channels);
    geometryData = std::move(geometry);
}

void SetupFlakeLayer(double n, MfMatrixList& channelData, MfMatrixList& geometryData,
    MfMatrixList& flakePhaseList, MfMatrixList& gridData)
{
    requireUsableIndex(n);
    const MfMatrix external = FlakeExternalAngles();
    // The step has to be 10 for the appended angles to end exactly at 90. With n = 1.5 the 16
    // external angles become 21, that is 20 channels per direction.
    const MfMatrix internal = AddAnglesForOneLayer(external, n, 10);
    MfMatrixList geometry = ChannelGeometry(internal);
    const MfMatrix& mu = geometry[0];
    const MfMatrix& sines = geometry[1];
    const MfMatrix& omega = geometry[2];
    MfMatrix fresnel = FresnelChannelTerms(n, internal, omega, mu, 16);
    MfMatrix scattering = IsotropicScatteringMatrix(omega, mu, 0.0);
    const MfMatrix spreads = FlakeSpreads();
    MfMatrixList phases = FlakePhaseMatrices(omega, mu, sines, 0, spreads);
    MfMatrixList externalGeometry = ChannelGeometry(external);
    // Has to come before the grid list below, which moves the entries of externalGeometry away.
    MfMatrix reference = lambertianReference(externalGeometry[2], externalGeometry[0]);

    // Entries 1, 3, 5 and 8 hold 19 columns and entries 2, 4 and 6 hold 4, so a column added to
    // one list needs its counterpart in the others of the same length.
    MfMatrixList tables {
        std::move(reference),
        constantRow(19, 1.0),
        constantRow(4, 1.0),
        rowOf({ 3, 6, 10, 11, 12, 1, 11, 11, 7, 7, 3, 4, 10, 11, 9, 10, 10, 8, 8 }),
        rowOf({ 6, 10, 4, 10 }),
        rowOf({ 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19 }),
        rowOf({ 2, 3, 12, 13 }),
        rowOf({ 0 }),
        constantRow(19, 1.0),
    };
    // omega, mu and sines are const references into geometry and are copied here, while the
    // Fresnel and scattering matrices are moved.
    MfMatrixList channels { omega, mu, sines, std::move(fresnel), std::move(scattering) };
    MfMatrixList grid { external, internal, spreads, std::move(externalGeometry[0]),
        std::move(externalGeometry[1]), std::move(externalGeometry[2]) };
    channelData = std::move(channels);
    geometryData = std::move(tables);
    flakePhaseList = std::move(phases);
    gridData = std::move(grid);
}

} // namespace MIRAVEL::multiflux::layersolver
