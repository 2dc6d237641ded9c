/*
 * Groups the texels of a lobe texture so that costly work can run once per group. Three functions
 * build LobeClusters, by k-means, by a histogram of widths or as a single mean, and they fill
 * different members: the histogram leaves centroids empty and the mean leaves labels empty.
 * clusterRepresentatives needs both, so it works with the k-means result.
 */
#include "LobeClustering.h"

#include <miravel/utils/ImageChannelSums.h>
#include <miravel/utils/KMeans.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace MIRAVEL::fitting::gaussian {

namespace {

std::int64_t texelCount(const utils::Texture<float>& texture)
{
    return std::int64_t(texture.getWidth() * texture.getHeight() * texture.getDepth());
}

} // namespace

LobeClusters clusterByKMeans(const utils::Texture<float>& lobes, utils::ProgressListener* progress)
{
    const std::int64_t texels = texelCount(lobes);
    // Multiplied before the division to keep the precision: 40000 texels give 120000 / 4096 = 29
    // clusters, and 65536 or more give 48.
    const int k = int(std::max<std::int64_t>(16, std::min<std::int64_t>(texels, 65536) * 3 / 4096));
    LobeClusters clusters;
    utils::kmeans(lobes, clusters.labels, clusters.centroids, k, 128, 4, 65536, progress);
    // Counted from the centroids returned rather than assumed to be k.
    clusters.count
        = int(clusters.centroids.size() / std::max<std::uint64_t>(lobes.getChannels(), 1));
    clusters.valid = true;
    return clusters;
}

LobeClusters clusterByWidthHistogram(const utils::Texture<float>& lobes)
{
    LobeClusters clusters;
    const float* values = lobes.getData();
    const std::int64_t texels = texelCount(lobes);
    const auto [lo, hi] = std::minmax_element(values, values + texels);
    // All widths 0: one bin, where lo / hi would be NaN.
    if (!(*hi > 0.0f))
        return clusters;
    // The largest width falls into bin 0 and smaller ones into higher bins: 0.5 against a largest
    // 0.8 gives 16 * 0.375 = bin 6. A width of 0 lands in bin 16, so the count can reach 17.
    const auto bin
        = [hi = *hi](float value) { return int(std::floor(16.0f * (1.0f - value / hi))); };
    const int bins = bin(*lo) + 1;
    if (bins < 2)
        return clusters;
    clusters.valid = true;
    clusters.count = bins;
    clusters.labels.resize({ lobes.getWidth(), lobes.getHeight(), 1, 1 });
    int* labels = clusters.labels.getData();
    for (std::int64_t i = 0; i < texels; ++i)
        labels[i] = bin(values[i]);
    return clusters;
}

LobeClusters meanCluster(const utils::Texture<float>& lobes)
{
    LobeClusters clusters;
    clusters.centroids = utils::sumImageChannels(lobes);
    const float texels = float(texelCount(lobes));
    for (float& value : clusters.centroids)
        value /= texels;
    // valid stays false, so precomputeLobeIntegrals takes the whole texture as one cluster and
    // does not read labels, though it still uses the centroid for anisotropic pairs.
    clusters.count = 1;
    return clusters;
}

std::vector<std::int64_t> clusterRepresentatives(
    const utils::Texture<float>& lobes, const LobeClusters& clusters, bool anisotropicPair)
{
    const std::size_t channels = lobes.getChannels();
    const std::int64_t texels = texelCount(lobes);
    std::vector<std::int64_t> representatives(std::size_t(clusters.count), -1);
    std::vector<float> nearest(std::size_t(clusters.count), std::numeric_limits<float>::infinity());
    const int* labels = clusters.labels.getData();
    for (std::int64_t i = 0; i < texels; ++i) {
        const int k = labels[i];
        if (k < 0 || k >= clusters.count)
            continue;
        const float* texel = lobes.getData() + std::size_t(i) * channels;
        const float* centroid = clusters.centroids.data() + std::size_t(k) * channels;
        float distance = 0.0f;
        if (anisotropicPair) {
            // Pairs count as equal when their geometric means match: (0.1, 0.4) and (0.2, 0.2) are
            // at distance 0.
            const float d = std::sqrt(texel[0] * texel[1]) - std::sqrt(centroid[0] * centroid[1]);
            distance = d * d;
        } else {
            for (std::size_t c = 0; c < channels; ++c)
                distance += (texel[c] - centroid[c]) * (texel[c] - centroid[c]);
        }
        // The first texel of a cluster is taken whatever its distance; after that the strict
        // comparison keeps the earlier texel on ties.
        if (representatives[std::size_t(k)] < 0 || distance < nearest[std::size_t(k)]) {
            representatives[std::size_t(k)] = i;
            nearest[std::size_t(k)] = distance;
        }
    }
    return representatives;
}

} // namespace MIRAVEL::fitting::gaussian
