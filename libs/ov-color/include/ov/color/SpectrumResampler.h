#pragma once

#include <ov/color/EigenTypes.h>
#include <ov/color/Export.h>

#include <memory>
#include <vector>

namespace ov {

namespace detail {
class SpectrumConvolution;
}

struct Spectrum;
struct SpectrumArray;

/// Moves spectral values from a source wavelength set to a target set by
/// natural cubic spline interpolation. When the target is coarser than the
/// source, the source values are first smoothed with a Gaussian so that narrow
/// features are averaged rather than sampled. Targets outside the source range
/// get 0. The source needs at least two wavelengths. Both sets must strictly
/// ascend with finite values: `setWavelengths`, and the functions below that
/// resample, throw ColorDataErrorOf<std::invalid_argument> for any other set.
///
/// Each target value is a fixed combination of the source values near it
/// (twice the smoothing's reach plus a few dozen samples), worked out by
/// `setWavelengths`, so a spectrum costs that much per target. When that
/// would exceed smoothing the whole spectrum through its Fourier transform
/// (a reach of many samples and many targets), the spectrum is smoothed so
/// first, and a target costs the spline's few dozen weights.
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
    /// target[t] = the weights of target t · the source values they start at.
    template <typename Scalar, typename Value>
    void weighTargets(
        const std::vector<Scalar>& targetWeights, const Value* source, float* target) const;

    VectorXf sourceWavelengths;
    VectorXf targetWavelengths;
    bool smoothing = false;
    /// Target t takes weights[weightStarts[t] ... weightStarts[t + 1]) of the
    /// source values from firstSources[t] on.
    std::vector<Eigen::Index> firstSources;
    std::vector<Eigen::Index> weightStarts;
    std::vector<float> weights;
    /// Set when spectra are smoothed whole before the weights, which are
    /// then the spline's alone, kept in `splineWeights` instead: on a grid
    /// of uneven steps they are large and of both signs, and in single
    /// precision they would lose what the combined weights keep.
    std::shared_ptr<const detail::SpectrumConvolution> convolution;
    std::vector<double> splineWeights;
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
