/*
 * Prepares a set of flake patches for lookup and packs a chosen part of them into one atlas.
 * precompute builds the light interpolator, the view angles, a ranking of patches by contrast and,
 * on request, smaller versions of the patches. selectPatches reads that ranking, so for a positive
 * threshold precompute has to run first. Its selection then goes to layoutPatchAtlas, which takes
 * a texture size from chooseTextureSize and gives each patch a tile.
 */
#include <miravel/carpaint/FlakeBtf.h>
#include <miravel/carpaint/FlakePacking.h>
#include <miravel/legacy/common/HalfImageHelpers.h>

#include <miravel/utils/GuardedParallelFor.h>
#include <miravel/utils/Progress.h>

#include <omp.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::carpaint {

namespace {

/// floor(log2 x) as the shaders' level count takes it: log(x) / log(2) in
/// single precision, truncated; 0 for x below 1.
int levelsOf(std::uint64_t x)
{
    // The logarithm of 0 is minus infinity, which has no valid conversion to int.
    if (x < 1)
        return 0;
    // For 100 the quotient is about 6.64, which gives 6 levels.
    return static_cast<int>(std::log(float(x)) / std::log(2.0f));
}

} // namespace

// Pools the values of all channels and divides by n, not n - 1: the values 1 and 3 have mean 2 and
// deviation 1. Sums run in double so that large patches don't lose small half values.
float patchStandardDeviation(const utils::Texture<Imath::half>& patch)
{
    const std::uint64_t n = patch.getElementCount();
    if (n == 0 || patch.isEmpty())
        return 0.0f;
    const Imath::half* values = patch.getData();
    double sum = 0.0;
    for (std::uint64_t i = 0; i < n; ++i)
        sum += double(float(values[i]));
    const double mean = sum / double(n);
    double squares = 0.0;
    for (std::uint64_t i = 0; i < n; ++i) {
        const double difference = mean - double(float(values[i]));
        squares += difference * difference;
    }
    return float(std::sqrt(squares / double(n)));
}

void FlakeBtf::precompute(bool buildMipLevels, utils::ProgressListener* progress)
{
    // An interpolator that already has rows is kept, so new light points take effect only once its
    // rows have been emptied.
    if (m_lightInterpolator.rows.empty()) {
        std::vector<utils::ScatteredDataInterpolator::Sample> points;
        points.reserve(m_lightPoints.size() / 2);
        // Points are stored as consecutive pairs; the bound skips an unpaired last value.
        for (std::size_t i = 0; i + 1 < m_lightPoints.size(); i += 2)
            points.push_back({ m_lightPoints[i], m_lightPoints[i + 1] });
        utils::ProxyProgress<> part(progress, 0.0, 0.5);
        m_lightInterpolator.build(points, part.listener());
    } else if (progress) {
        progress->setProgress(0.5);
    }

    m_viewPolarAngles.resize(viewCount());
    // The third component of a view direction is the cosine of its polar angle. Rounding can push
    // it slightly past 1, where acos would return NaN, hence the clamp.
    for (std::size_t i = 0; i < m_viewPolarAngles.size(); ++i)
        m_viewPolarAngles[i] = std::acos(std::clamp(m_viewDirections[3 * i + 2], -1.0f, 1.0f));

    {
        utils::ProxyProgress<> part(progress, 0.5, 0.75);
        const std::size_t count = m_patches.size();
        // Sized before the loop so that each iteration writes its own slot and the threads need no
        // lock.
        m_patchRanking.resize(count);
        utils::guardedParallelFor(
            std::int64_t(count), "Precompute Stddev", 10, [&](std::int64_t i, int thread) {
                if (thread == 0 && i % 10 == 0)
                    part.setProgress(double(i) / double(count));
                m_patchRanking[std::size_t(i)]
                    = { std::int32_t(i), patchStandardDeviation(m_patches[std::size_t(i)]) };
            });
        // Largest deviation first, which selectPatches relies on to stop early. The stable sort
        // keeps equal patches in index order, so the result doesn't depend on thread timing.
        std::stable_sort(m_patchRanking.begin(), m_patchRanking.end(),
            [](const RankEntry& a, const RankEntry& b) { return a.second > b.second; });
    }

    m_patchMipLevels.clear();
    if (buildMipLevels && !m_patches.empty()) {
        const int levels = std::max(levelsOf(m_patchHeight), levelsOf(m_patchWidth));
        utils::ProxyProgress<> part(progress, 0.75, 1.0);
        // Sized once up front, because the loop holds references to two neighbouring levels and a
        // growing vector would invalidate them.
        m_patchMipLevels.resize(std::size_t(std::max(levels, 0)));
        // The longer side sets the count, so the shorter one may run out first: an 8 by 2 patch
        // gives 4 by 1 and then empty images.
        for (int level = 0; level < levels; ++level) {
            const std::vector<Patch>& finer = level == 0 ? m_patches : m_patchMipLevels[level - 1];
            std::vector<Patch>& halves = m_patchMipLevels[std::size_t(level)];
            halves.resize(finer.size());
            for (std::size_t j = 0; j < finer.size(); ++j)
                halveImage(finer[j], halves[j]);
            part.setProgress(double(level + 1) / double(levels + 1));
        }
    }
    if (progress)
        progress->setProgress(1.0);
}

void FlakeBtf::selectPatches(float threshold, std::vector<std::uint32_t>& selection) const
{
    selection.clear();
    const std::size_t count = m_patches.size();
    selection.reserve(count);
    // A threshold that is zero, negative or NaN skips the ranking and selects every patch in index
    // order.
    if (threshold > 0.0f && !hasNoFlakes()) {
        for (const RankEntry& entry : m_patchRanking) {
            // The ranking is descending, so nothing after the first entry below the threshold can
            // qualify.
            if (!(threshold <= entry.second))
                break;
            // A ranking left from other patches names nothing beyond them.
            if (entry.first >= 0 && std::size_t(entry.first) < count)
                selection.push_back(std::uint32_t(entry.first));
        }
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        selection.push_back(std::uint32_t(i));
}

// Returns width and height of the smallest candidate area that holds count whole tiles. With
// powers of two, five tiles of 64 by 64 don't fit 128 by 128, which holds four, and get 256 by
// 128, which holds eight. If no candidate is large enough, the largest square comes back, so the
// result alone doesn't prove that the tiles fit.
std::pair<std::uint64_t, std::uint64_t> chooseTextureSize(
    std::uint64_t count, std::uint64_t tileWidth, std::uint64_t tileHeight, bool powerOfTwoOnly)
{
    std::vector<std::uint64_t> candidates;
    for (std::uint64_t d = 128; d <= 8192; d *= 2) {
        candidates.push_back(d);
        if (!powerOfTwoOnly)
            candidates.insert(candidates.end(), { d + d / 2, d + d / 4, d + d / 2 + d / 4 });
    }
    const std::size_t extra = powerOfTwoOnly ? 1 : 3;
    const std::uint64_t tw = std::max<std::uint64_t>(tileWidth, 1);
    const std::uint64_t th = std::max<std::uint64_t>(tileHeight, 1);
    std::pair<std::uint64_t, std::uint64_t> best { candidates.back(), candidates.back() };
    std::uint64_t bestArea = candidates.back() * candidates.back();
    for (std::size_t k = 0; k < candidates.size(); ++k) {
        const std::uint64_t h = candidates[k];
        const std::size_t last = std::min(k + extra, candidates.size() - 1);
        for (std::size_t m = k; m <= last; ++m) {
            const std::uint64_t w = candidates[m];
            if ((h / th) * (w / tw) >= count && w * h < bestArea) {
                best = { w, h };
                bestArea = w * h;
            }
        }
    }
    return best;
}

// Positions are in tiles, not texels. The array has one entry more than there are patches; that
// last entry and those of unselected patches point to one shared spare tile. The first patch's
// size is used for the whole grid.
std::pair<std::uint64_t, std::uint64_t> FlakeBtf::layoutPatchAtlas(
    const std::vector<std::uint32_t>& selection, bool powerOfTwoOnly,
    std::vector<std::pair<std::int64_t, std::int64_t>>& positions) const
{
    const std::size_t count = m_patches.size();
    positions.assign(count + 1, { -1, -1 });
    const std::uint64_t pw = std::max<std::uint64_t>(count ? m_patches[0].getWidth() : 1, 1);
    const std::uint64_t ph = std::max<std::uint64_t>(count ? m_patches[0].getHeight() : 1, 1);
    // The extra tile is the spare one.
    const auto size = chooseTextureSize(selection.size() + 1, pw, ph, powerOfTwoOnly);
    std::uint64_t x = 0;
    std::uint64_t y = 0;
    for (const std::uint32_t index : selection) {
        if (index >= count)
            continue;
        positions[index] = { std::int64_t(x / pw), std::int64_t(y / ph) };
        x += pw;
        // Wraps when the next tile would cross the right edge. At width 256 with 64-wide tiles, x
        // = 192 still fits and x = 256 starts a new row.
        if (x + pw > size.first) {
            x = 0;
            y += ph;
        }
    }
    // After the loop x and y stand on the first free tile, which becomes the spare.
    const std::pair<std::int64_t, std::int64_t> spare { std::int64_t(x / pw),
        std::int64_t(y / ph) };
    for (auto& position : positions)
        if (position.first == -1 && position.second == -1)
            position = spare;
    return size;
}

} // namespace MIRAVEL::carpaint
