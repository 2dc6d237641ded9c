#pragma once

#include <miravel/utils/Progress.h>
#include <miravel/utils/Texture.h>

#include <cstdint>
#include <vector>

// The clusters of one level's lobe texture: the fits of large textures run
// once per cluster, and the integral passes build one table per cluster.

namespace MIRAVEL::fitting::gaussian {

struct LobeClusters {
    utils::Texture<int> labels;
    /// Channels of the lobe texture per cluster.
    std::vector<float> centroids;
    int count = 0;
    bool valid = false;
};

/// k-means into max(16, min(texels, 65536) * 3 / 4096) clusters.
LobeClusters clusterByKMeans(const utils::Texture<float>& lobes, utils::ProgressListener* progress);

/// 16 bins of the width relative to the largest width of a one-channel
/// texture; not valid when all texels fall into one bin (also when the
/// largest width is 0).
LobeClusters clusterByWidthHistogram(const utils::Texture<float>& lobes);

/// One cluster at the mean of the texels; not valid.
LobeClusters meanCluster(const utils::Texture<float>& lobes);

/// Per cluster the row-major index of the texel nearest its centroid (the
/// first on ties), -1 for a cluster without texels. Anisotropic pairs
/// compare sqrt(u v).
std::vector<std::int64_t> clusterRepresentatives(
    const utils::Texture<float>& lobes, const LobeClusters& clusters, bool anisotropicPair);

} // namespace MIRAVEL::fitting::gaussian
