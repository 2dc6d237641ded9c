#pragma once

#include <miravel/utils/Texture.h>

#include <miravel/utils/Progress.h>

#include <cstddef>
#include <random>
#include <vector>

namespace MIRAVEL::utils {

/// Clusters the texels of a one-layer texture (each texel a point of its
/// channel values) into at most k clusters. Deterministic: one std::mt19937
/// with its default seed drives every draw of a call.
///
/// On return `labels` holds the cluster of every texel in channel 0 (the
/// features' size, or the sample's when cancelled), `centres` the centres of
/// the non-empty clusters, largest first, d values each. Returns the mean
/// over the k clusters of their mean member distance.
///
/// Throws std::runtime_error "kmeans does not support 3D textures yet" for a
/// depth above 1 (before writing anything) and "Cluster Assignment: <texts>"
/// when the assignment fails, and std::invalid_argument "kmeans needs at
/// least one cluster" (k < 1), "... one iteration" (maxIterations 0) or
/// "... one texel" (an empty texture) before writing anything; all of them
/// UtilsError.
/// The assignment runs on OpenMP threads; the listener is called on the
/// calling thread only.
double kmeans(const Texture<double>& features, Texture<int>& labels, std::vector<double>& centres,
    unsigned k, std::size_t maxIterations, std::size_t restarts, std::size_t maxSamples,
    ProgressListener* progress);

/// The float form: widens the features, narrows centres and error.
float kmeans(const Texture<float>& features, Texture<int>& labels, std::vector<float>& centres,
    int k, std::size_t maxIterations, std::size_t restarts, std::size_t maxSamples,
    ProgressListener* progress);

/// One clustering run from centres drawn from `engine`; labels become the
/// points' size with one channel. Returns the run's error. Refuses the
/// arguments kmeans refuses, with the same errors.
double kmeansRun(const Texture<double>& points, Texture<int>& labels, std::vector<double>& centres,
    unsigned k, std::size_t maxIterations, std::mt19937& engine, ProgressListener* progress);

} // namespace MIRAVEL::utils
