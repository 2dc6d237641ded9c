#include <ov/color/SpectrumResampler.h>

#include <ov/color/ColorDataError.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/WavelengthGrid.h>

#include <unsupported/Eigen/FFT>

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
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

// The spline divides by the steps between source wavelengths and the search
// for a target's interval walks both grids upwards: any other grid would give
// values that are not numbers or belong to other wavelengths.
void requireStrictlyAscending(const VectorXf& wavelengths, const char* role)
{
    const auto count = static_cast<std::size_t>(wavelengths.size());
    const std::size_t at = firstOutOfOrderWavelength(wavelengths.data(), count);
    if (at == count)
        return;
    const auto index = static_cast<Eigen::Index>(at);
    const float value = wavelengths[index];
    const std::string fault = std::isfinite(value)
        ? "does not lie above the one before it (" + std::to_string(wavelengths[index - 1]) + " nm)"
        : std::string("is not finite");
    throw ColorDataErrorOf<std::invalid_argument>("spectrum resampling: " + std::string(role)
        + " wavelength " + std::to_string(at) + " (" + std::to_string(value) + " nm) " + fault);
}

// Spline weights below this fraction of a target's largest are dropped: the
// influence of a sample on the natural spline falls by a factor of about 4
// a sample, so they lie some 20 samples out, far below float resolution.
constexpr double negligibleWeight = 1e-12;
// Where the spline's linear solve for a target's weights stops, relative to
// the largest value of its sweep.
constexpr double negligibleSweep = 1e-60;

// The Gaussian of sigma = r / 3 samples, cut at ceil(2 r) samples, with each
// sample's weights normalised over the samples within its reach: rows near
// the ends are cut short. A local filter, kept as its kernel and the sum of
// each sample's weights.
class GaussianSmoothing {
public:
    GaussianSmoothing(Eigen::Index n, float r)
    {
        const float sigma = r / 3.0f;
        // Reaching past every sample changes nothing; this also keeps the
        // count finite for a step ratio that overflows.
        const float reach = std::min(std::ceil(2.0f * r), static_cast<float>(n));
        cut = static_cast<Eigen::Index>(reach);
        kernel.resize(static_cast<std::size_t>(cut + 1));
        for (Eigen::Index d = 0; d <= cut; ++d) {
            const float x = static_cast<float>(d) / sigma;
            kernel[static_cast<std::size_t>(d)] = std::exp(-0.5f * x * x);
        }
        std::vector<double> partialSums(kernel.size());
        double sum = 0.0;
        for (std::size_t d = 0; d < kernel.size(); ++d)
            partialSums[d] = sum += kernel[d];
        rowSums.resize(static_cast<std::size_t>(n));
        for (Eigen::Index i = 0; i < n; ++i)
            rowSums[static_cast<std::size_t>(i)]
                = partialSums[static_cast<std::size_t>(std::min(cut, i))]
                + partialSums[static_cast<std::size_t>(std::min(cut, n - 1 - i))] - kernel[0];
    }

    Eigen::Index reach() const { return cut; }
    Eigen::Index size() const { return static_cast<Eigen::Index>(rowSums.size()); }
    /// Weight of a sample `d` samples away, before the row's normalisation.
    float weightAt(Eigen::Index d) const { return kernel[static_cast<std::size_t>(d)]; }
    double rowSum(Eigen::Index i) const { return rowSums[static_cast<std::size_t>(i)]; }

    /// Adds weight · (row i of the smoothing matrix) to `row`, which covers
    /// the samples from `first` on.
    void addRow(Eigen::Index i, double weight, Eigen::Index first, std::vector<double>& row) const
    {
        const Eigen::Index n = static_cast<Eigen::Index>(rowSums.size());
        const double scaled = weight / rowSums[static_cast<std::size_t>(i)];
        const Eigen::Index from = std::max<Eigen::Index>(0, i - cut);
        const Eigen::Index to = std::min<Eigen::Index>(n - 1, i + cut);
        for (Eigen::Index j = from; j <= to; ++j)
            row[static_cast<std::size_t>(j - first)]
                += scaled * kernel[static_cast<std::size_t>(std::abs(j - i))];
    }

private:
    Eigen::Index cut = 0;
    std::vector<float> kernel;
    std::vector<double> rowSums;
};

} // namespace

namespace detail {

// The smoothing of whole spectra at once, for a reach of many samples: it is
// the convolution of the spectrum, zero beyond its ends, with the kernel,
// each sample then divided by its row's sum. Done through the discrete
// Fourier transform, of a length that keeps the cyclic convolution from
// wrapping, it costs about length · log(length) whatever the reach.
class SpectrumConvolution {
public:
    explicit SpectrumConvolution(const GaussianSmoothing& smoothing)
        : n(smoothing.size())
        , cut(smoothing.reach())
        , length(transformLength(n + cut))
    {
        std::vector<double> kernel(static_cast<std::size_t>(length), 0.0);
        for (Eigen::Index d = 0; d <= cut; ++d) {
            kernel[static_cast<std::size_t>(d)] = smoothing.weightAt(d);
            if (d > 0)
                kernel[static_cast<std::size_t>(length - d)] = smoothing.weightAt(d);
        }
        transform().fwd(kernelSpectrum, kernel);
        rowSums.resize(static_cast<std::size_t>(n));
        for (Eigen::Index i = 0; i < n; ++i)
            rowSums[static_cast<std::size_t>(i)] = smoothing.rowSum(i);
    }

    /// The multiply-adds of a spectrum, for the choice against weights per target.
    static double costOf(Eigen::Index samples, Eigen::Index reach)
    {
        const auto padded = static_cast<double>(transformLength(samples + reach));
        return costPerSampleAndLevel * padded * std::log2(padded);
    }

    /// Reads n values, writes n smoothed ones. A value that is not finite
    /// makes every sample within reach not a number, as the sum of its row
    /// would; the transform would spread it over all of them.
    void smooth(const float* source, double* smoothed) const
    {
        thread_local std::vector<double> padded;
        thread_local std::vector<std::complex<double>> spectrum;
        thread_local std::vector<Eigen::Index> notFinite;
        padded.assign(static_cast<std::size_t>(length), 0.0);
        notFinite.clear();
        for (Eigen::Index i = 0; i < n; ++i) {
            if (std::isfinite(source[i]))
                padded[static_cast<std::size_t>(i)] = source[i];
            else
                notFinite.push_back(i);
        }
        transform().fwd(spectrum, padded);
        for (std::size_t k = 0; k < spectrum.size(); ++k)
            spectrum[k] *= kernelSpectrum[k];
        transform().inv(padded, spectrum, length);
        for (Eigen::Index i = 0; i < n; ++i)
            smoothed[i]
                = padded[static_cast<std::size_t>(i)] / rowSums[static_cast<std::size_t>(i)];
        for (const Eigen::Index i : notFinite)
            std::fill(smoothed + std::max<Eigen::Index>(0, i - cut),
                smoothed + std::min<Eigen::Index>(n, i + cut + 1),
                std::numeric_limits<double>::quiet_NaN());
    }

private:
    // A transform of real values and its inverse, and the product, per
    // sample and halving of the length, against one multiply-add per weight.
    static constexpr double costPerSampleAndLevel = 3.0;

    static Eigen::Index transformLength(Eigen::Index atLeast)
    {
        Eigen::Index length = 1;
        while (length < atLeast)
            length *= 2;
        return length;
    }

    // The transform keeps its tables per length; one per thread, as a
    // resampler may serve several. Of real values, only the first half of
    // the spectrum is needed: the rest mirrors it.
    static Eigen::FFT<double>& transform()
    {
        thread_local Eigen::FFT<double> fft(
            Eigen::default_fft_impl<double>(), Eigen::FFT<double>::HalfSpectrum);
        return fft;
    }

    Eigen::Index n;
    Eigen::Index cut;
    Eigen::Index length;
    std::vector<std::complex<double>> kernelSpectrum;
    std::vector<double> rowSums;
};

} // namespace detail

namespace {

// The natural cubic spline through samples at `x` as a linear map of the
// sample values. With steps h, its second derivatives at the inner samples
// solve A · y2 = 6 · D · y, A tridiagonal and symmetric (2 (h[k-1] + h[k])
// on the diagonal, h[k] beside it) and D the divided second differences;
// they are 0 at the ends.
class NaturalSpline {
public:
    explicit NaturalSpline(const VectorXf& wavelengths)
        : x(wavelengths.cast<double>())
        , n(wavelengths.size())
    {
        // Elimination factors of A for the forward sweep.
        const Eigen::Index inner = n - 2;
        solveScratch.assign(static_cast<std::size_t>(std::max<Eigen::Index>(inner, 0)), 0.0);
        pivots.resize(static_cast<std::size_t>(std::max<Eigen::Index>(inner, 0)));
        for (Eigen::Index k = 0; k < inner; ++k) {
            const double diagonal = 2.0 * (step(k) + step(k + 1));
            pivots[static_cast<std::size_t>(k)] = k == 0
                ? diagonal
                : diagonal - step(k) * step(k) / pivots[static_cast<std::size_t>(k - 1)];
        }
    }

    /// Adds the weights of the samples in the value at `lambda` between
    /// samples lo and lo + 1 to `weights` (n values, 0 where this writes),
    /// and returns the range of samples written.
    std::pair<Eigen::Index, Eigen::Index> weightsAt(
        double lambda, Eigen::Index lo, std::vector<double>& weights) const
    {
        const Eigen::Index hi = lo + 1;
        const double d = step(lo);
        const double a = (x[hi] - lambda) / d;
        const double b = (lambda - x[lo]) / d;
        weights[static_cast<std::size_t>(lo)] += a;
        weights[static_cast<std::size_t>(hi)] += b;
        // value += d² / 6 · cᵀ · y2 = d² · (A⁻¹ c)ᵀ · D · y, c holding the
        // curvature factors of the two inner samples.
        const Eigen::Index inner = n - 2;
        const double below = lo >= 1 ? a * a * a - a : 0.0;
        const double above = hi <= n - 2 ? b * b * b - b : 0.0;
        if (inner <= 0 || (below == 0.0 && above == 0.0))
            return { lo, hi + 1 };
        // z = A⁻¹ c (index k for sample k + 1). Away from c, both sweeps
        // shrink z by at least 2 a sample (each pivot is at least twice the
        // step beside it), so they stop once it is far below anything that
        // counts: a weight is z over a step, and no ratio of float steps
        // brings 1e-60 near the weights kept.
        std::vector<double>& z = solveScratch;
        const Eigen::Index source = std::max<Eigen::Index>(lo - 1, 0);
        const Eigen::Index sourceEnd = std::min(hi - 1, inner - 1);
        if (lo >= 1)
            z[static_cast<std::size_t>(lo - 1)] = below;
        if (hi <= n - 2)
            z[static_cast<std::size_t>(hi - 1)] = above;
        double largest = std::max(std::abs(below), std::abs(above));
        Eigen::Index last = inner - 1;
        for (Eigen::Index k = source + 1; k < inner; ++k) {
            double& zk = z[static_cast<std::size_t>(k)];
            zk -= step(k) / pivots[static_cast<std::size_t>(k - 1)]
                * z[static_cast<std::size_t>(k - 1)];
            largest = std::max(largest, std::abs(zk));
            if (k > sourceEnd && std::abs(zk) <= negligibleSweep * largest) {
                last = k;
                break;
            }
        }
        Eigen::Index first = 0;
        largest = 0.0;
        for (Eigen::Index k = last; k >= 0; --k) {
            const double next = k < last ? z[static_cast<std::size_t>(k + 1)] : 0.0;
            double& zk = z[static_cast<std::size_t>(k)];
            zk = (zk - step(k + 1) * next) / pivots[static_cast<std::size_t>(k)];
            largest = std::max(largest, std::abs(zk));
            if (k < source && std::abs(zk) <= negligibleSweep * largest) {
                first = k;
                break;
            }
        }
        for (Eigen::Index k = first + 1; k <= last + 1; ++k) {
            double& zk = z[static_cast<std::size_t>(k - 1)];
            const double scaled = d * d * zk;
            zk = 0.0;
            const double before = scaled / step(k - 1);
            const double after = scaled / step(k);
            weights[static_cast<std::size_t>(k - 1)] += before;
            weights[static_cast<std::size_t>(k)] -= before + after;
            weights[static_cast<std::size_t>(k + 1)] += after;
        }
        return { std::min(lo, first), std::max(hi + 1, last + 3) };
    }

private:
    double step(Eigen::Index k) const { return x[k + 1] - x[k]; }

    Eigen::VectorXd x;
    Eigen::Index n;
    std::vector<double> pivots;
    /// Zero between calls.
    mutable std::vector<double> solveScratch;
};

// The first and one past the last weight in [from, to) that is not
// negligible; a weight that is not a number counts, so that it shows in the
// result.
std::pair<Eigen::Index, Eigen::Index> significantRange(
    const std::vector<double>& weights, Eigen::Index from, Eigen::Index to)
{
    const auto begin = weights.begin() + from;
    const auto end = weights.begin() + to;
    double largest = 0.0;
    for (auto w = begin; w != end; ++w)
        largest = std::max(largest, std::abs(*w));
    const double threshold = negligibleWeight * largest;
    const auto significant = [&](double w) { return !(std::abs(w) <= threshold); };
    const auto first = std::find_if(begin, end, significant);
    if (first == end)
        return { 0, 0 };
    const auto last = std::find_if(
        std::make_reverse_iterator(end), std::make_reverse_iterator(first), significant)
                          .base();
    return { first - weights.begin(), last - weights.begin() };
}

} // namespace

SpectrumResampler::SpectrumResampler(const VectorXf& source, const VectorXf& target)
{
    setWavelengths(source, target);
}

void SpectrumResampler::setWavelengths(const VectorXf& source, const VectorXf& target)
{
    requireStrictlyAscending(source, "source");
    requireStrictlyAscending(target, "target");
    sourceWavelengths = source;
    targetWavelengths = target;
    const float g = firstInterval(source);
    const float h = firstInterval(target);
    // Smooth only towards a coarser set; a single source wavelength has no
    // scale to smooth on.
    smoothing = g > 0.0f && g < h;

    const Eigen::Index n = source.size();
    const Eigen::Index m = target.size();
    firstSources.assign(static_cast<std::size_t>(m), 0);
    weightStarts.assign(static_cast<std::size_t>(m + 1), 0);
    weights.clear();
    splineWeights.clear();
    convolution.reset();
    if (n < 2)
        return;

    // Each target value is a fixed combination of the source values: the
    // spline's weights at the target, through the smoothing when there is
    // one. Both are local, so the combination spans a few dozen samples
    // plus twice the smoothing's reach, and a spectrum costs that per
    // target. A grid can make the reach every sample, though (a tiny first
    // source step), and bring thousands of targets: past the cost of
    // smoothing whole spectra by their transform, they are smoothed first
    // and the targets take the spline's weights alone.
    const NaturalSpline spline(source);
    const auto smoother = smoothing ? std::make_unique<const GaussianSmoothing>(n, h / g) : nullptr;
    if (smoother
        && 2.0 * static_cast<double>(smoother->reach()) * static_cast<double>(m)
            > detail::SpectrumConvolution::costOf(n, smoother->reach()))
        convolution = std::make_shared<const detail::SpectrumConvolution>(*smoother);
    const GaussianSmoothing* const combined = convolution ? nullptr : smoother.get();
    std::vector<double> targetWeights(static_cast<std::size_t>(n));
    std::vector<double> row;
    Eigen::Index index = 1;
    for (Eigen::Index t = 0; t < m; ++t) {
        weightStarts[static_cast<std::size_t>(t)]
            = static_cast<Eigen::Index>(weights.size() + splineWeights.size());
        const float lambda = target[t];
        if (lambda < source[0] || lambda > source[n - 1])
            continue;
        while (index < n - 1 && source[index] < lambda)
            ++index;
        const auto written = spline.weightsAt(lambda, index - 1, targetWeights);
        auto [first, end] = significantRange(targetWeights, written.first, written.second);
        if (combined) {
            const Eigen::Index from = first;
            const Eigen::Index to = end;
            first = std::max<Eigen::Index>(0, from - combined->reach());
            end = std::min<Eigen::Index>(n, to + combined->reach());
            row.assign(static_cast<std::size_t>(end - first), 0.0);
            for (Eigen::Index i = from; i < to; ++i)
                if (targetWeights[static_cast<std::size_t>(i)] != 0.0)
                    combined->addRow(i, targetWeights[static_cast<std::size_t>(i)], first, row);
        } else {
            row.assign(targetWeights.begin() + first, targetWeights.begin() + end);
        }
        std::fill(
            targetWeights.begin() + written.first, targetWeights.begin() + written.second, 0.0);
        firstSources[static_cast<std::size_t>(t)] = first;
        if (convolution)
            splineWeights.insert(splineWeights.end(), row.begin(), row.end());
        else
            weights.insert(weights.end(), row.begin(), row.end());
    }
    weightStarts[static_cast<std::size_t>(m)]
        = static_cast<Eigen::Index>(weights.size() + splineWeights.size());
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

template <typename Scalar, typename Value>
void SpectrumResampler::weighTargets(
    const std::vector<Scalar>& targetWeights, const Value* source, float* target) const
{
    using Vector = Eigen::Matrix<Scalar, Eigen::Dynamic, 1>;
    for (std::size_t t = 0; t + 1 < weightStarts.size(); ++t) {
        const Eigen::Index start = weightStarts[t];
        const Eigen::Index count = weightStarts[t + 1] - start;
        target[t] = count == 0
            ? 0.0f
            : static_cast<float>(Eigen::Map<const Vector>(targetWeights.data() + start, count)
                                     .dot(Eigen::Map<const Eigen::Matrix<Value, Eigen::Dynamic, 1>>(
                                         source + firstSources[t], count)
                                              .template cast<Scalar>()));
    }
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

    // The output may be the input. The scratch space is kept per thread, as
    // images resample one element after another.
    thread_local std::vector<float> scratch;
    scratch.resize(static_cast<std::size_t>(m));
    if (convolution) {
        thread_local std::vector<double> smoothed;
        smoothed.resize(static_cast<std::size_t>(n));
        convolution->smooth(source, smoothed.data());
        weighTargets(splineWeights, smoothed.data(), scratch.data());
    } else {
        weighTargets(weights, source, scratch.data());
    }
    std::copy(scratch.begin(), scratch.end(), target);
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
    if (!sameWavelengths(spectra.wavelengths, targetWavelengths))
        spectra = resampled(spectra, targetWavelengths);
}

Spectrum resampled(const Spectrum& spectrum, const VectorXf& targetWavelengths)
{
    Spectrum copy = spectrum;
    resample(copy, targetWavelengths);
    return copy;
}

// The values are read where they are: an array may hold thousands of
// spectra of thousands of wavelengths.
SpectrumArray resampled(const SpectrumArray& spectra, const VectorXf& targetWavelengths)
{
    if (sameWavelengths(spectra.wavelengths, targetWavelengths))
        return spectra;
    if (spectra.values.rows() > 0 && spectra.values.cols() != spectra.wavelengths.size())
        throw ColorDataErrorOf<std::invalid_argument>("spectral values ("
            + std::to_string(spectra.values.cols()) + " per spectrum) do not match their "
            + std::to_string(spectra.wavelengths.size()) + " wavelengths");
    SpectrumArray result { targetWavelengths,
        RowMajorMatrixXf::Zero(spectra.values.rows(), targetWavelengths.size()) };
    if (result.values.rows() > 0) {
        const SpectrumResampler resampler(spectra.wavelengths, targetWavelengths);
        for (Eigen::Index row = 0; row < result.values.rows(); ++row)
            resampler.resample(spectra.values.row(row).data(), result.values.row(row).data());
    }
    return result;
}

} // namespace ov
