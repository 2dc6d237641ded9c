#pragma once

#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>
#include <kelvane/Core/Common/ColorTransform/SpectralDefinition.h>
#include <kelvane/Export.h>
#include <kelvane/KelvaneFwd.h>

#include <vector>

namespace kelvane {

/// Spectra (reflectance or transmittance factors, or emissive spectra) of a
/// spectral descriptor D1 to connection XYZ under its illuminant and
/// observer, and resampling between D1's grid and a second descriptor D2's.
///
/// D1's `m_spectralMethod` selects the weighting: 1 resamples each spectrum
/// to 1 nm (PCHIP) and weights there; 4 (5) distributes the 1 nm weights
/// onto 10 or 5 nm data by the transpose of Sprague (Lagrange) interpolation
/// and falls back to 1 for other steps; 2 and 3 would take the ASTM E308
/// tables, which are not available, and weight as 4 does; any other
/// method weights the CIE table sampled at the data's own wavelengths. The
/// weights are normalised so that a perfect reflector gives the white of the
/// illuminant for D1's observer. Emissive data give 68.3 times the XYZ of
/// the equal-energy weighting.
///
/// All weights are computed once; `toXYZ` is three dot products (plus one
/// resampling for method 1). Thread safety: immutable after construction.
class KELVANE_EXPORT cColorSpaceSpectral : public cColorSpace {
public:
    cColorSpaceSpectral(const ColorSpaceStruct& d1, const ColorSpaceStruct& d2);
    ~cColorSpaceSpectral() override;

    /// `m_inputCount` values to X, Y, Z; writes nothing for a sampling
    /// without extent.
    void toXYZ(const double* in, double* out) const override;
    /// D1's grid to D2's (PCHIP; copies on equal grids).
    void toSpectrum(const double* in, double* out) const override;
    /// D2's grid to D1's.
    void fromSpectrum(const double* in, double* out) const override;

    int mode() const { return m_mode; }
    int computeCount() const { return m_computeCount; }

private:
    struct Weights {
        std::vector<double> values; ///< one per sample of the window
        int first = 0; ///< first computation sample covered
    };

    void buildDistributedWeights(const std::vector<double>* products, double start, int grid);
    void buildSampledWeights(const std::vector<double>* products, const int* firstPositive,
        const int* lastPositive, double gridStart);
    void resampleGrid(const std::vector<double>& from, const std::vector<double>& to,
        const double* in, double* out) const;
    double weigh(const Weights& w, const double* samples) const;

    int m_computeCount = 0;
    int m_inputCount = 0;
    double m_inputStep = 0.0;
    double m_start = 0.0;
    double m_end = 0.0;
    double m_computeStep = 0.0;
    Weights m_weights[3];
    double m_norm[3] = { 0.0, 0.0, 0.0 };
    std::vector<double> m_inputWavelengths;
    std::vector<double> m_computeWavelengths;
    bool m_emissive = false;
    std::vector<double> m_firstGrid;
    std::vector<double> m_secondGrid;
    SpectralDefinition m_illuminant;
    int m_mode = 0;
    bool m_sameGrid = false;
    bool m_noResampling = false;
};

/// The ASTM E308 weighting tables for the descriptor, when built-in tables
/// apply. No Debian package carries them, so none do: always false.
KELVANE_EXPORT bool loadE308Weights(const ColorSpaceStruct& descriptor, double* xWeights,
    double* yWeights, double* zWeights, double first, double step, int count, int windows[6]);

} // namespace kelvane
