/*
 * Brings absorption and scattering coefficients onto one wavelength grid and reduces their sum,
 * the extinction, to at most four representative values. spectralizeCoefficientPair comes first
 * and leaves both spectra on the same wavelengths. computeExtinctionBasis relies on that, because
 * it adds them index by index. It groups the wavelengths with kMeans1D and sums the target's
 * colour weights per group, which gives a matrix from the four groups to three colour channels.
 */
#include <miravel/decode/CoefficientSpectra.h>

#include <miravel/utils/Logger.h>

#include <lumf/resource/UniformColor.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/SpectrumArray.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

// The map only views the vector's memory; returning it as a VectorXf makes a copy that outlives
// the argument.
ov::VectorXf toVector(const std::vector<float>& values)
{
    return Eigen::Map<const ov::VectorXf>(values.data(), Eigen::Index(values.size()));
}

/// Every wavelength of `a` occurs in `b` (within a thousandth of a nm). The
/// colour library's subset flags also ask for a resolution at least as
/// fine, which would put a coarse grid inside a fine one on a new grid.
bool isSubsetOf(const ov::VectorXf& a, const ov::VectorXf& b)
{
    // An empty `a` passes as a subset of anything, so the caller rejects empty grids before
    // asking.
    for (Eigen::Index i = 0; i < a.size(); ++i) {
        bool found = false;
        for (Eigen::Index j = 0; j < b.size() && !found; ++j)
            found = std::fabs(a[i] - b[j]) <= 1e-3f;
        if (!found)
            return false;
    }
    return true;
}

std::vector<float> toStdVector(const ov::VectorXf& values)
{
    return std::vector<float>(values.data(), values.data() + values.size());
}

} // namespace

// Turns a coefficient of at most three channels into a spectrum on the given wavelengths. A
// missing colour spec, a wider one or a missing transform throws.
ov::Spectrum spectralizeCoefficient(
    const lumf::resource::UniformColor& coefficient, const ov::VectorXf& wavelengths)
{
    lumf::resource::ColorSpecPtr spec = coefficient.colorSpec;
    if (!spec || spec->getNumChannels() > 3)
        throw std::runtime_error(
            "Volumetric coefficients must either be spectral or tri-chromatic");
    if (!spec->isCanonical(false)) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Encountered incomplete colorspec in spectralization of volumetric coefficients, "
               L"completing with default training set";
        spec = spec->canonicalize(ov::SpectrumArray {}, 1, false);
    }
    const ov::ColorTransformPtr transform = spec->makeTransformToSpectral(wavelengths);
    if (!transform)
        throw std::runtime_error("Failed to spectralize tri-chromatic volumetric coefficients");
    ov::Spectrum spectrum;
    spectrum.wavelengths = toStdVector(wavelengths);
    spectrum.values.assign(std::size_t(wavelengths.size()), 0.0f);
    const std::size_t inputs = transform->getNumberOfInputChannels();
    // The transform fixes the input count. Missing coefficient values stay zero and surplus ones
    // are ignored, so neither side is overrun.
    std::vector<float> input(inputs, 0.0f);
    std::copy_n(coefficient.values.data(),
        std::min<std::size_t>(inputs, std::size_t(coefficient.values.size())), input.data());
    // Both strides equal the full length, so the call converts exactly one colour: one set of
    // input channels to one value per wavelength.
    transform->apply(ov::StridedRange<const float*> { input.data(), inputs, input.data() + inputs },
        ov::StridedOpenRange<float*> { spectrum.values.data(), spectrum.values.size() });
    return spectrum;
}

// Whichever branch runs, both outputs end on the same wavelengths. Spectral input decides the
// grid, and tri-chromatic input is spectralised to fit it.
void spectralizeCoefficientPair(const lumf::resource::UniformColor& absorption,
    const lumf::resource::UniformColor& scattering, ov::Spectrum& absorptionSpectrum,
    ov::Spectrum& scatteringSpectrum)
{
    const bool absorptionSpectral = absorption.isSpectral();
    const bool scatteringSpectral = scattering.isSpectral();
    if (absorptionSpectral && scatteringSpectral) {
        absorptionSpectrum = absorption.toSpectrum();
        scatteringSpectrum = scattering.toSpectrum();
        const ov::VectorXf a = toVector(absorptionSpectrum.wavelengths);
        const ov::VectorXf s = toVector(scatteringSpectrum.wavelengths);
        if (a.size() == 0 || s.size() == 0)
            throw std::runtime_error("Volumetric coefficients have no common wavelength");
        // When one grid lies inside the other, the smaller one wins and its values stay as they
        // are. With 400, 500, 600 against 400 to 700 in steps of 10, only the finer spectrum is
        // resampled, to three values.
        if (isSubsetOf(a, s)) {
            ov::resample(scatteringSpectrum, a);
        } else if (isSubsetOf(s, a)) {
            ov::resample(absorptionSpectrum, s);
        } else {
            const ov::VectorXf grid = ov::CommonWavelengths(a, s).getCommonWavelengths();
            if (grid.size() == 0)
                throw std::runtime_error("Volumetric coefficients have no common wavelength");
            ov::resample(absorptionSpectrum, grid);
            ov::resample(scatteringSpectrum, grid);
        }
        return;
    }
    if (!absorptionSpectral && !scatteringSpectral) {
        // With no spectral input to give a grid, 31 values from 400 to 700 nm are used, a step of
        // 10 nm.
        const ov::VectorXf grid
            = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthCount(31));
        absorptionSpectrum = spectralizeCoefficient(absorption, grid);
        scatteringSpectrum = spectralizeCoefficient(scattering, grid);
        return;
    }
    if (absorptionSpectral) {
        absorptionSpectrum = absorption.toSpectrum();
        scatteringSpectrum
            = spectralizeCoefficient(scattering, toVector(absorptionSpectrum.wavelengths));
    } else {
        scatteringSpectrum = scattering.toSpectrum();
        absorptionSpectrum
            = spectralizeCoefficient(absorption, toVector(scatteringSpectrum.wavelengths));
    }
}

// Plain k-means on scalars. centres holds the starting points on entry and the result on return;
// assignments is also read on entry, as the state to compare the first pass with. With values to
// sort, k must be at least 1. Returns true once a pass changes no assignment.
bool kMeans1D(std::size_t n, const float* values, int k, float* centres, std::int32_t* assignments,
    int maxIterations)
{
    float vmin = std::numeric_limits<float>::max();
    float vmax = std::numeric_limits<float>::lowest();
    for (std::size_t j = 0; j < n; ++j) {
        vmin = std::min(vmin, values[j]);
        vmax = std::max(vmax, values[j]);
    }
    // A fixed seed makes the result the same on every run.
    std::mt19937 random(5489u);
    std::vector<std::int32_t> previous(n);
    std::vector<double> sums(std::size_t(std::max(k, 0)));
    std::vector<std::int64_t> counts(std::size_t(std::max(k, 0)));
    int iteration = 0;
    while (true) {
        // The check comes before the work, so a limit of 100 allows 99 passes. On false the
        // centres and assignments of the last pass remain in place.
        if (++iteration >= maxIterations)
            return false;
        std::copy_n(assignments, n, previous.begin());
        for (std::size_t j = 0; j < n; ++j) {
            std::int32_t best = 0;
            float bestDistance = std::fabs(values[j] - centres[0]);
            for (int m = 1; m < k; ++m) {
                const float distance = std::fabs(values[j] - centres[m]);
                // The strict comparison gives a tie to the lower index, so equal distances cannot
                // make a value switch back and forth.
                if (distance < bestDistance) {
                    bestDistance = distance;
                    best = m;
                }
            }
            assignments[j] = best;
        }
        std::fill(sums.begin(), sums.end(), 0.0);
        std::fill(counts.begin(), counts.end(), 0);
        for (std::size_t j = 0; j < n; ++j) {
            sums[std::size_t(assignments[j])] += values[j];
            ++counts[std::size_t(assignments[j])];
        }
        for (int m = 0; m < k; ++m) {
            // An empty cluster has no mean and would divide by zero. It restarts at a random point
            // within the value range, where it may catch values in the next pass.
            if (counts[std::size_t(m)] > 0)
                centres[m] = float(sums[std::size_t(m)] / double(counts[std::size_t(m)]));
            else
                centres[m] = std::generate_canonical<float, 24>(random) * (vmax - vmin) + vmin;
        }
        if (std::equal(previous.begin(), previous.end(), assignments))
            return true;
    }
}

// Both spectra must share one grid, and its wavelengths must match the rows of the target's
// matrix. The result holds up to four extinction values in sigma and the 3 by 4 matrix that
// weights them per colour channel.
ExtinctionBasis computeExtinctionBasis(const ov::Spectrum& absorption,
    const ov::Spectrum& scattering, const lumf::resource::ColorSpec& target)
{
    const std::size_t n = absorption.values.size();
    std::vector<float> extinction(n);
    for (std::size_t j = 0; j < n; ++j)
        extinction[j] = absorption.values[j] + scattering.values[j];
    const auto [lowest, highest] = std::minmax_element(extinction.begin(), extinction.end());
    const float lo = n ? *lowest : 0.0f;
    const float hi = n ? *highest : 0.0f;
    float range = hi - lo;

    ExtinctionBasis basis;
    std::vector<std::int32_t> assignments(n, 0);
    // An almost constant extinction needs no clustering, and dividing by its range would be
    // unstable. The mean goes into the first entry, and all wavelengths stay in cluster 0.
    if (range < 1e-10f) {
        basis.sigma = { (lo + hi) / 2.0f, 0.0f, 0.0f, 0.0f };
    } else {
        if (std::isnan(range))
            range = 1.0f;
        // Clustering runs on the square root of the normalised extinction, which spreads out the
        // low values. Squaring the centres undoes it: for extinctions from 1 to 10, a value of 5
        // maps to 2/3, and 4/9 * 9 + 1 gives 5 again.
        std::vector<float> normalised(n);
        for (std::size_t j = 0; j < n; ++j)
            normalised[j] = std::sqrt((extinction[j] - lo) / range);
        // No cluster has the number -1, so the first pass cannot look converged by chance.
        std::fill(assignments.begin(), assignments.end(), -1);
        // Evenly spaced starting points; for extinctions from 1 to 10 they stand for 1, 2, 5 and
        // 10.
        float centres[4] = { 0.0f, 1.0f / 3.0f, 2.0f / 3.0f, 1.0f };
        basis.converged = kMeans1D(n, normalised.data(), 4, centres, assignments.data(), 100);
        for (int i = 0; i < 4; ++i)
            basis.sigma[std::size_t(i)] = centres[i] * centres[i] * range + lo;
    }

    const ov::ColorTransformPtr transform
        = target.makeTransformFromSpectral(toVector(absorption.wavelengths), 0);
    if (!transform)
        throw std::runtime_error("Target color space does not provide a from-spectral transform");
    // The sums below need the matrix itself, so a transform of another kind is refused.
    const auto* matrixTransform = dynamic_cast<const ov::MatrixColorTransform*>(transform.get());
    if (!matrixTransform)
        throw std::runtime_error(
            "Target color space does not provide a from-spectral transform matrix");
    const ov::RowMajorMatrixXf s = matrixTransform->getTransformMatrix();
    // One row per wavelength and three columns; the check keeps the index s(j, c) in range.
    if (std::size_t(s.rows()) != n || s.cols() != 3)
        throw std::runtime_error(
            "Target color space from-spectral transform matrix has wrong size");

    // P = M S: the rows of S summed per cluster, in double precision.
    double p[4][3] = {};
    for (std::size_t j = 0; j < n; ++j) {
        const std::int32_t cluster = assignments[j];
        if (cluster < 0 || cluster > 3)
            continue;
        for (int c = 0; c < 3; ++c)
            p[cluster][c] += double(s(Eigen::Index(j), c));
    }
    // Stored by colour channel, four entries each: channel 1 of cluster 2 is at index 6. A cluster
    // without wavelengths has only zeros here, so its sigma carries no weight.
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 4; ++i)
            basis.matrix[std::size_t(c * 4 + i)] = float(p[i][c]);
    return basis;
}

} // namespace MIRAVEL::decode
