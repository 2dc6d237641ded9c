/*
 * Clusters the texels of a multi-channel image by k-means, giving each texel a label. The float
 * kmeans widens its input and calls the double one, which works on a random sample or the whole
 * image, calls kmeansRun once and again for each further restart, and keeps the result with the
 * lowest error. A run alternates assignClusters and updateCentres, which share the sums and counts
 * in ClusterSums, and finally orders the clusters by size. One engine feeds all random draws, so
 * changing the order of draws changes the results.
 */
#include <miravel/utils/KMeans.h>
#include <miravel/utils/UtilsError.h>

#include "numeric/RandomDraw.h"
#include <miravel/utils/GuardedParallelFor.h>

#include <omp.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

using Index = std::uint64_t;

// Euclidean distance over d channels. Four separate sums let the compiler vectorise the loop, and
// leftover channels go to s0: with d = 6, channels 4 and 5 do. Regrouping the sums would change
// the rounding and could change labels near a tie.
double distance(const double* a, const double* b, std::size_t d)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    std::size_t c = 0;
    for (; c + 4 <= d; c += 4) {
        const double e0 = a[c] - b[c], e1 = a[c + 1] - b[c + 1];
        const double e2 = a[c + 2] - b[c + 2], e3 = a[c + 3] - b[c + 3];
        s0 += e0 * e0;
        s1 += e1 * e1;
        s2 += e2 * e2;
        s3 += e3 * e3;
    }
    for (; c < d; ++c)
        s0 += (a[c] - b[c]) * (a[c] - b[c]);
    return std::sqrt(s0 + s1 + s2 + s3);
}

/// The nearest centre; the first wins ties.
unsigned nearestCentre(const double* point, const std::vector<double>& centres, unsigned k,
    std::size_t d, double& bestDistance)
{
    unsigned best = 0;
    bestDistance = distance(point, centres.data(), d);
    for (unsigned i = 1; i < k; ++i) {
        const double candidate = distance(point, centres.data() + i * d, d);
        if (candidate < bestDistance) {
            bestDistance = candidate;
            best = i;
        }
    }
    return best;
}

// Copies one uniformly drawn texel of slice 0. Texels can be drawn twice; of two equal centres the
// later one gets no texels, since ties go to the first, and updateCentres redraws it. Points must
// not be empty, as drawBelow needs n > 0.
void drawCentre(const Texture<double>& points, std::mt19937& engine, double* centre)
{
    const Index x = detail::drawBelow(engine, points.getWidth());
    const Index y = detail::drawBelow(engine, points.getHeight());
    std::copy_n(&points(x, y, 0, 0), points.getChannels(), centre);
}

/// Per-thread sums merged after the parallel part: the same labels as a
/// shared critical section, and the same sums with one thread.
struct ClusterSums {
    // Distance totals after assignClusters, turned into mean distances by updateCentres.
    std::vector<double> distanceSums;
    std::vector<std::uint64_t> counts;
};

// A row is handled by one thread, which writes only that row's labels and its own ClusterSums, so
// no lock is needed. perThread is sized by omp_get_max_threads, the same count guardedParallelFor
// uses for its thread indices.
void assignClusters(const Texture<double>& points, Texture<int>& labels,
    const std::vector<double>& centres, unsigned k, ClusterSums& total)
{
    const std::size_t d = points.getChannels();
    std::vector<ClusterSums> perThread(static_cast<std::size_t>(omp_get_max_threads()),
        ClusterSums { std::vector<double>(k, 0.0), std::vector<std::uint64_t>(k, 0) });
    guardedParallelFor(std::int64_t(points.getHeight()), "Cluster Assignment", 0,
        [&](std::int64_t row, int thread) {
            ClusterSums& sums = perThread[std::size_t(thread)];
            const auto y = Index(row);
            for (Index x = 0; x < points.getWidth(); ++x) {
                double nearest = 0;
                const unsigned label = nearestCentre(&points(x, y, 0, 0), centres, k, d, nearest);
                labels(x, y, 0, 0) = static_cast<int>(label);
                sums.distanceSums[label] += nearest;
                ++sums.counts[label];
            }
        });

    total = ClusterSums { std::vector<double>(k, 0.0), std::vector<std::uint64_t>(k, 0) };
    for (const ClusterSums& sums : perThread) {
        for (unsigned i = 0; i < k; ++i) {
            total.distanceSums[i] += sums.distanceSums[i];
            total.counts[i] += sums.counts[i];
        }
    }
}

// Moves each centre to the mean of its texels. Labels and counts must come from the same
// assignClusters call, or the scale would not match the summed texels. An empty cluster is
// restarted at a random texel; its distance sum and count stay 0.
void updateCentres(const Texture<double>& points, const Texture<int>& labels,
    std::vector<double>& centres, unsigned k, ClusterSums& sums, std::mt19937& engine)
{
    const std::size_t d = points.getChannels();
    // The centres double as accumulators, so they start from zero. This pass is serial, so the
    // thread count does not affect the order of additions.
    std::fill(centres.begin(), centres.end(), 0.0);
    for (Index y = 0; y < points.getHeight(); ++y) {
        for (Index x = 0; x < points.getWidth(); ++x) {
            double* centre = centres.data() + std::size_t(labels(x, y, 0, 0)) * d;
            const double* point = &points(x, y, 0, 0);
            for (std::size_t c = 0; c < d; ++c)
                centre[c] += point[c];
        }
    }
    for (unsigned i = 0; i < k; ++i) {
        if (sums.counts[i] > 0) {
            const double scale = 1.0 / double(sums.counts[i]);
            for (std::size_t c = 0; c < d; ++c)
                centres[i * d + c] *= scale;
            sums.distanceSums[i] *= scale;
        } else {
            drawCentre(points, engine, centres.data() + i * d);
        }
    }
}

/// Largest cluster first; empty clusters dropped; labels renumbered.
void reorderBySize(Texture<int>& labels, std::vector<double>& centres, unsigned k, std::size_t d,
    const std::vector<std::uint64_t>& counts)
{
    std::vector<unsigned> order(k);
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(
        order.begin(), order.end(), [&](unsigned a, unsigned b) { return counts[a] > counts[b]; });
    // The inverse of order, mapping an old label to its new one. Counts {5, 0, 9} give order {2,
    // 0, 1} and position {1, 2, 0}: label 2 becomes 0, label 0 becomes 1, and the empty cluster's
    // centre is dropped.
    std::vector<int> position(k);
    std::vector<double> sorted;
    for (unsigned i = 0; i < k; ++i) {
        if (counts[order[i]] == 0)
            break;
        sorted.insert(sorted.end(), centres.begin() + std::ptrdiff_t(order[i] * d),
            centres.begin() + std::ptrdiff_t((order[i] + 1) * d));
    }
    for (unsigned i = 0; i < k; ++i)
        position[order[i]] = int(i);
    centres = std::move(sorted);
    for (std::size_t i = 0; i < labels.getElementCount(); ++i)
        labels.getData()[i] = position[std::size_t(labels.getData()[i])];
}

Texture<double> drawSample(
    const Texture<double>& features, std::size_t maxSamples, std::mt19937& engine)
{
    const Index width = features.getWidth(), height = features.getHeight();
    // One factor shrinks both sides, so the sample keeps the aspect ratio: 1000 x 500 texels with
    // maxSamples 125000 give r = 0.5 and a 500 x 250 sample. r must not exceed 1, or the row and
    // column lists would be read past their end; the caller samples only when maxSamples is below
    // the texel count.
    const double r = std::sqrt(double(maxSamples) / double(width * height * features.getDepth()));
    const Index sampleWidth = std::max<Index>(1, Index(double(width) * r));
    const Index sampleHeight = std::max<Index>(1, Index(double(height) * r));

    std::vector<Index> rows(height), columns(width);
    std::iota(rows.begin(), rows.end(), Index(0));
    std::iota(columns.begin(), columns.end(), Index(0));
    detail::shuffleInPlace(rows, engine);

    Texture<double> sample(sampleWidth, sampleHeight, 1, features.getChannels());
    for (Index j = 0; j < sampleHeight; ++j) {
        // Reshuffled for each sample row, so rows pick different columns. Within a row no column
        // repeats, and no source row is used twice.
        detail::shuffleInPlace(columns, engine);
        for (Index i = 0; i < sampleWidth; ++i)
            std::copy_n(
                &features(columns[i], rows[j], 0, 0), features.getChannels(), &sample(i, j, 0, 0));
    }
    return sample;
}

void relabelFullSize(
    const Texture<double>& features, Texture<int>& labels, const std::vector<double>& centres)
{
    const std::size_t d = features.getChannels();
    // Taken from the centres, not from the requested k, because reorderBySize may have dropped
    // empty clusters.
    const auto k = static_cast<unsigned>(centres.size() / d);
    labels.resize({ features.getWidth(), features.getHeight(), 1, d });
    for (Index y = 0; y < features.getHeight(); ++y) {
        for (Index x = 0; x < features.getWidth(); ++x) {
            double ignored = 0;
            labels(x, y, 0, 0) = k <= 1
                ? 0
                : static_cast<int>(nearestCentre(&features(x, y, 0, 0), centres, k, d, ignored));
        }
    }
}

/// The limits every run needs: a centre to draw, a step to take, a texel to
/// draw it from.
void checkClusteringArguments(const Texture<double>& points, long long k, std::size_t maxIterations)
{
    if (k < 1)
        throw UtilsErrorOf<std::invalid_argument>("kmeans needs at least one cluster");
    if (maxIterations < 1)
        throw UtilsErrorOf<std::invalid_argument>("kmeans needs at least one iteration");
    // Also rules out zero channels, by which relabelFullSize divides.
    if (points.getElementCount() == 0)
        throw UtilsErrorOf<std::invalid_argument>("kmeans needs at least one texel");
}

} // namespace

// Runs one k-means from random centres and returns its error. On cancellation it returns before
// reorderBySize, so labels and centres then stay in drawing order and may include empty clusters.
double kmeansRun(const Texture<double>& points, Texture<int>& labels, std::vector<double>& centres,
    unsigned k, std::size_t maxIterations, std::mt19937& engine, ProgressListener* progress)
{
    checkClusteringArguments(points, k, maxIterations);
    const std::size_t d = points.getChannels();
    labels.resize({ points.getWidth(), points.getHeight(), 1, 1 });
    centres.assign(std::size_t(k) * d, 0.0);
    for (unsigned i = 0; i < k; ++i)
        drawCentre(points, engine, centres.data() + i * d);

    // The iteration count to convergence is unknown, so the step halves whenever ten more would
    // reach 1. With maxIterations 100 it starts at 0.04 and first halves when about 0.6 has been
    // reported.
    double step = 4.0 / double(maxIterations);
    double reported = 0.0;
    double error = 0.0;
    double previousError = 0.0;
    ClusterSums sums;
    for (std::size_t iteration = 0; iteration < maxIterations; ++iteration) {
        assignClusters(points, labels, centres, k, sums);
        updateCentres(points, labels, centres, k, sums, engine);
        // The mean over clusters of their mean distance, so small clusters weigh as much as large
        // ones: means 1.0 and 3.0 with k = 2 give 2.0. The distances are to the centres before
        // this iteration's update.
        error
            = std::accumulate(sums.distanceSums.begin(), sums.distanceSums.end(), 0.0) / double(k);
        if (progress) {
            if (step * 10 + reported >= 1)
                step *= 0.5;
            reported += step;
            progress->setProgress(reported);
            if (progress->wasCanceled()) {
                progress->setProgress(1.0);
                return error;
            }
        }
        // The first iteration has no earlier error to compare with.
        if (iteration > 0 && std::abs(error - previousError) < 1e-7)
            break;
        previousError = error;
    }
    if (progress && progress->wasCanceled()) {
        progress->setProgress(1.0);
        return error;
    }
    reorderBySize(labels, centres, k, d, sums.counts);
    if (progress)
        progress->setProgress(1.0);
    return error;
}

double kmeans(const Texture<double>& features, Texture<int>& labels, std::vector<double>& centres,
    unsigned k, std::size_t maxIterations, std::size_t restarts, std::size_t maxSamples,
    ProgressListener* progress)
{
    if (features.getDepth() > 1)
        throw UtilsErrorOf<std::runtime_error>("kmeans does not support 3D textures yet");
    checkClusteringArguments(features, k, maxIterations);
    std::mt19937 engine(5489u);
    // Progress units: one for setup, ten per run, one for relabelling. With 3 restarts the total
    // is 32 and the runs cover 1 to 11, 11 to 21 and 21 to 31.
    const double total = 10.0 * double(restarts) + 2.0;
    const std::size_t d = features.getChannels();
    const Index texelCount = features.getWidth() * features.getHeight() * features.getDepth();

    // Sampling needs more than 2 * k * d samples and a clear saving over the full image. With k =
    // 8, d = 3 and a million texels, maxSamples must lie above 48 and below about 950000.
    const bool sampled = 2 * std::size_t(k) * d < maxSamples
        && maxSamples < std::uint64_t(0.95 * double(float(texelCount)));
    const Texture<double> sample
        = sampled ? drawSample(features, maxSamples, engine) : Texture<double>();
    const Texture<double>& workingSet = sampled ? sample : features;

    if (progress)
        progress->setProgress(1.0 / total);
    double best = 0.0;
    {
        ProxyProgress<> sub(progress, 1.0 / total, 11.0 / total);
        best = kmeansRun(workingSet, labels, centres, k, maxIterations, engine, sub.listener());
    }
    // The first run happens even when restarts is 0, where total is only 2; hence the clamp.
    double step = std::min(total, 11.0);
    if (progress)
        progress->setProgress(step / total);

    Texture<int> scratchLabels;
    std::vector<double> scratchCentres;
    for (std::size_t run = 1; run < restarts; ++run) {
        if (progress && progress->wasCanceled())
            break;
        ProxyProgress<> sub(progress, step / total, (step + 10.0) / total);
        const double error = kmeansRun(
            workingSet, scratchLabels, scratchCentres, k, maxIterations, engine, sub.listener());
        // Errors are comparable because the runs share one working set. The strict test keeps the
        // earlier run on a tie.
        if (error < best) {
            labels = scratchLabels;
            centres = scratchCentres;
            best = error;
        }
        step = std::min(total, step + 10.0);
        if (progress)
            progress->setProgress(step / total);
    }

    // After a cancellation the labels keep the size of the working set.
    if (!(progress && progress->wasCanceled())) {
        if (sampled
            && (workingSet.getWidth() < features.getWidth()
                || workingSet.getHeight() < features.getHeight()))
            relabelFullSize(features, labels, centres);
        if (progress)
            progress->setProgress(std::min(total, step + 1.0) / total);
    }
    // Measured on the working set, so for a sampled run this is the sample's error, not the full
    // image's.
    return best;
}

float kmeans(const Texture<float>& features, Texture<int>& labels, std::vector<float>& centres,
    int k, std::size_t maxIterations, std::size_t restarts, std::size_t maxSamples,
    ProgressListener* progress)
{
    if (features.getDepth() > 1)
        throw UtilsErrorOf<std::runtime_error>("kmeans does not support 3D textures yet");
    // Checked before the cast to unsigned below, which would turn a negative k into a huge one.
    if (k < 1)
        throw UtilsErrorOf<std::invalid_argument>("kmeans needs at least one cluster");
    Texture<double> wide(
        features.getWidth(), features.getHeight(), features.getDepth(), features.getChannels());
    std::copy_n(features.getData(), features.getElementCount(), wide.getData());
    std::vector<double> wideCentres;
    const double error = kmeans(wide, labels, wideCentres, static_cast<unsigned>(k), maxIterations,
        restarts, maxSamples, progress);
    centres.assign(wideCentres.begin(), wideCentres.end());
    return static_cast<float>(error);
}

} // namespace MIRAVEL::utils
