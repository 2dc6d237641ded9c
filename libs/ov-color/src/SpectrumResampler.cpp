#include <ov/color/SpectrumResampler.h>

#include <ov/color/ColorDataError.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumMaps.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov {

namespace {

float firstInterval(const VectorXf& w)
{
    return w.size() < 2 ? 0.0f : w[1] - w[0];
}

bool sameWavelengths(const VectorXf& a, const VectorXf& b)
{
    return a.size() == b.size() && (a.array() == b.array()).all();
}

// Gaussian weights of sigma = r / 3 samples, cut at ceil(2 r) samples, each
// row normalised; rows near the ends are cut short.
Eigen::MatrixXf gaussianWeights(Eigen::Index n, float r)
{
    const float sigma = r / 3.0f;
    const auto cut = static_cast<Eigen::Index>(std::ceil(2.0f * r));
    Eigen::MatrixXf weights = Eigen::MatrixXf::Zero(n, n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const Eigen::Index from = std::max<Eigen::Index>(0, i - cut);
        const Eigen::Index to = std::min<Eigen::Index>(n - 1, i + cut);
        for (Eigen::Index j = from; j <= to; ++j) {
            const float d = static_cast<float>(j - i) / sigma;
            weights(i, j) = std::exp(-0.5f * d * d);
        }
        weights.row(i) /= weights.row(i).sum();
    }
    return weights;
}

// Second derivatives of the natural cubic spline through (x[k], y[k]); `u`
// is scratch space of n values.
void naturalSplineSecondDerivatives(
    const float* x, const float* y, Eigen::Index n, float* y2, float* u)
{
    y2[0] = 0.0f;
    u[0] = 0.0f;
    for (Eigen::Index k = 1; k + 1 < n; ++k) {
        const float sig = (x[k] - x[k - 1]) / (x[k + 1] - x[k - 1]);
        const float p = sig * y2[k - 1] + 2.0f;
        y2[k] = (sig - 1.0f) / p;
        const float slopes
            = (y[k + 1] - y[k]) / (x[k + 1] - x[k]) - (y[k] - y[k - 1]) / (x[k] - x[k - 1]);
        u[k] = (6.0f * slopes / (x[k + 1] - x[k - 1]) - sig * u[k - 1]) / p;
    }
    y2[n - 1] = 0.0f;
    for (Eigen::Index k = n - 2; k >= 0; --k)
        y2[k] = y2[k] * y2[k + 1] + u[k];
}

} // namespace

SpectrumResampler::SpectrumResampler(const VectorXf& source, const VectorXf& target)
{
    setWavelengths(source, target);
}

void SpectrumResampler::setWavelengths(const VectorXf& source, const VectorXf& target)
{
    sourceWavelengths = source;
    targetWavelengths = target;
    const float g = firstInterval(source);
    const float h = firstInterval(target);
    // Smooth only towards a coarser set; a source without a positive step
    // has no scale to smooth on.
    smoothing = g > 0.0f && g < h;
    smoothingWeights = smoothing ? gaussianWeights(source.size(), h / g) : Eigen::MatrixXf();
}

VectorXf SpectrumResampler::resample(const VectorXf& source) const
{
    VectorXf target(targetWavelengths.size());
    resample(source, target);
    return target;
}

void SpectrumResampler::resample(const VectorXf& source, VectorXf& target) const
{
    if (source.size() != sourceWavelengths.size() || target.size() != targetWavelengths.size())
        throw ColorDataErrorOf<std::invalid_argument>("spectrum resampling from "
            + std::to_string(sourceWavelengths.size()) + " to "
            + std::to_string(targetWavelengths.size()) + " wavelengths given "
            + std::to_string(source.size()) + " values into " + std::to_string(target.size()));
    resample(source.data(), target.data());
}

void SpectrumResampler::resample(const float* source, float* target) const
{
    const Eigen::Index n = sourceWavelengths.size();
    const Eigen::Index m = targetWavelengths.size();
    if (m == 0)
        return;
    if (n < 2) {
        // A single sample defines no interval: only a target on it gets its value.
        const float value = n == 1 ? source[0] : 0.0f;
        for (Eigen::Index t = 0; t < m; ++t)
            target[t] = (n == 1 && targetWavelengths[t] == sourceWavelengths[0]) ? value : 0.0f;
        return;
    }

    // Work on a copy: the smoothing needs it, and the output may be the input.
    // The scratch space is kept per thread, as images resample one element
    // after another.
    thread_local std::vector<float> scratch;
    scratch.resize(static_cast<std::size_t>(4 * n));
    Eigen::Map<VectorXf> y(scratch.data(), n);
    float* y2 = scratch.data() + n;
    if (smoothing) {
        Eigen::Map<VectorXf> copy(scratch.data() + 3 * n, n);
        copy = Eigen::Map<const VectorXf>(source, n);
        y.noalias() = smoothingWeights * copy;
    } else {
        y = Eigen::Map<const VectorXf>(source, n);
    }

    const float* x = sourceWavelengths.data();
    naturalSplineSecondDerivatives(x, y.data(), n, y2, scratch.data() + 2 * n);

    Eigen::Index index = 1;
    for (Eigen::Index t = 0; t < m; ++t) {
        const float lambda = targetWavelengths[t];
        if (lambda < x[0] || lambda > x[n - 1]) {
            target[t] = 0.0f;
            continue;
        }
        while (index < n - 1 && x[index] < lambda)
            ++index;
        const Eigen::Index lo = index - 1, hi = index;
        const float d = x[hi] - x[lo];
        const float a = (x[hi] - lambda) / d;
        const float b = (lambda - x[lo]) / d;
        target[t] = a * y[lo] + b * y[hi]
            + ((a * a * a - a) * y2[lo] + (b * b * b - b) * y2[hi]) * (d * d) / 6.0f;
    }
}

void resample(Spectrum& spectrum, const VectorXf& targetWavelengths)
{
    if (spectrum.values.empty()
        || sameWavelengths(asEigen(spectrum.wavelengths), targetWavelengths))
        return;
    const SpectrumResampler resampler(asEigen(spectrum.wavelengths), targetWavelengths);
    spectrum.values = toFloatVector(resampler.resample(asEigen(spectrum.values)));
    spectrum.wavelengths = toFloatVector(targetWavelengths);
}

void resample(SpectrumArray& spectra, const VectorXf& targetWavelengths)
{
    if (sameWavelengths(spectra.wavelengths, targetWavelengths))
        return;
    if (spectra.values.rows() > 0 && spectra.values.cols() != spectra.wavelengths.size())
        throw ColorDataErrorOf<std::invalid_argument>("spectral values ("
            + std::to_string(spectra.values.cols()) + " per spectrum) do not match their "
            + std::to_string(spectra.wavelengths.size()) + " wavelengths");
    RowMajorMatrixXf values
        = RowMajorMatrixXf::Zero(spectra.values.rows(), targetWavelengths.size());
    if (values.rows() > 0) {
        const SpectrumResampler resampler(spectra.wavelengths, targetWavelengths);
        for (Eigen::Index row = 0; row < values.rows(); ++row)
            resampler.resample(spectra.values.row(row).data(), values.row(row).data());
    }
    spectra.values = std::move(values);
    spectra.wavelengths = targetWavelengths;
}

Spectrum resampled(const Spectrum& spectrum, const VectorXf& targetWavelengths)
{
    Spectrum copy = spectrum;
    resample(copy, targetWavelengths);
    return copy;
}

SpectrumArray resampled(const SpectrumArray& spectra, const VectorXf& targetWavelengths)
{
    SpectrumArray copy = spectra;
    resample(copy, targetWavelengths);
    return copy;
}

} // namespace ov
