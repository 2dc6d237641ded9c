#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>

#include <vector>

namespace ov {

struct Spectrum;
struct SpectrumArray;

/// Moves spectral values from a source wavelength set to a target set by
/// natural cubic spline interpolation. When the target is coarser than the
/// source, the source values are first smoothed with a Gaussian so that narrow
/// features are averaged rather than sampled. Targets outside the source range
/// get 0. Target wavelengths must be ascending; the source needs at least two
/// wavelengths.
///
/// Each target value is a fixed combination of the source values near it
/// (the smoothing's reach plus a few dozen samples), worked out by
/// `setWavelengths`, so a spectrum costs that much per target.
///
/// A value type; constant after `setWavelengths`, so one resampler may serve
/// several threads.
class OV_COLOR_EXPORT SpectrumResampler {
public:
    SpectrumResampler() = default;
    SpectrumResampler(const VectorXf& sourceWavelengths, const VectorXf& targetWavelengths);

    void setWavelengths(const VectorXf& sourceWavelengths, const VectorXf& targetWavelengths);

    const VectorXf& getSourceWavelengths() const { return sourceWavelengths; }
    const VectorXf& getTargetWavelengths() const { return targetWavelengths; }
    bool isSmoothing() const { return smoothing; }

    /// n source values in, m target values out.
    VectorXf resample(const VectorXf& source) const;
    /// Writes into `target`, which must already hold m values (it is not
    /// resized). Throws ColorDataErrorOf<std::invalid_argument> when a size
    /// does not fit.
    void resample(const VectorXf& source, VectorXf& target) const;
    /// Reads n floats, writes m floats; `target` may be `source`.
    void resample(const float* source, float* target) const;

private:
    VectorXf sourceWavelengths;
    VectorXf targetWavelengths;
    bool smoothing = false;
    /// Target t takes weights[weightStarts[t] ... weightStarts[t + 1]) of the
    /// source values from firstSources[t] on.
    std::vector<Eigen::Index> firstSources;
    std::vector<Eigen::Index> weightStarts;
    std::vector<float> weights;
};

/// Resamples in place; does nothing when the wavelengths already match or the
/// spectrum has no values. Throws ColorDataErrorOf<std::invalid_argument> when
/// the values do not match the wavelengths.
OV_COLOR_EXPORT void resample(Spectrum& spectrum, const VectorXf& targetWavelengths);
OV_COLOR_EXPORT void resample(SpectrumArray& spectra, const VectorXf& targetWavelengths);

/// Resampled copies.
OV_COLOR_EXPORT Spectrum resampled(const Spectrum& spectrum, const VectorXf& targetWavelengths);
OV_COLOR_EXPORT SpectrumArray resampled(
    const SpectrumArray& spectra, const VectorXf& targetWavelengths);

} // namespace ov
