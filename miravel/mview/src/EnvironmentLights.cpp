/*
 * Reduces an environment picture to a given number of directional lights and caches the result as
 * text. lightsFromEnvironment loads a record from the cache or extracts and saves one, then turns
 * it into lights sorted by radiance. Extraction halves the picture repeatedly into regions of
 * similar weighted luminance, merges sibling regions down to the requested count, takes their
 * centroids as directions and gives every pixel to the nearest direction. Regions keep plain
 * pointers to the weighted picture and its summed-area table, so both must outlive them.
 */
#include <miravel/mview/EnvironmentLights.h>
#include <miravel/mview/Light.h>

#include "GlobalLog.h"

#include <miravel/utils/Logger.h>
#include <miravel/utils/TemporaryFile.h>
#include <miravel/utils/Texture.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>
#include <ov/base/ProgressListener.h>

#include <nanoflann.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <locale>
#include <numbers>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

using detail::log;

void report(ov::ProgressListener* progress, double fraction)
{
    if (progress)
        progress->setProgress(fraction);
}

// Converts char by char without decoding, which suits plain ASCII messages.
std::wstring widen(const std::string& text)
{
    return std::wstring(text.begin(), text.end());
}

/// The light directions as a point cloud for the k-d tree.
struct DirectionCloud {
    // Held by reference: the vector must outlive the cloud and the tree, and must not be resized
    // while they are in use.
    const std::vector<std::array<float, 3>>& points;
    std::size_t kdtree_get_point_count() const { return points.size(); }
    float kdtree_get_pt(std::size_t index, std::size_t dimension) const
    {
        return points[index][dimension];
    }
    // Returning false makes nanoflann compute the bounding box from the points itself.
    template <class Box> bool kdtree_get_bbox(Box&) const { return false; }
};

using DirectionTree
    = nanoflann::KDTreeSingleIndexAdaptor<nanoflann::L2_Simple_Adaptor<float, DirectionCloud>,
        DirectionCloud, 3, std::size_t>;

/// The picture itself when it has three channels or more, else a grey copy
/// of three (the luminance and the sort key read three channels).
const utils::Texture<float>& atLeastThreeChannels(
    const utils::Texture<float>& picture, utils::Texture<float>& widened)
{
    // The result refers to one of the two arguments, so both must stay alive as long as it is
    // used.
    const std::uint64_t channels = picture.getChannels();
    if (channels >= 3)
        return picture;
    widened = utils::Texture<float>(picture.getWidth(), picture.getHeight(), 1, 3);
    // The modulo repeats the channels there are: one channel v gives (v, v, v), two channels a and
    // b give (a, b, a).
    for (std::uint64_t y = 0; y < picture.getHeight(); ++y)
        for (std::uint64_t x = 0; x < picture.getWidth(); ++x)
            for (std::uint64_t c = 0; c < 3; ++c)
                widened(x, y, 0, c) = picture(x, y, 0, c % channels);
    return widened;
}

/// Joins `regionCount - lightCount` sibling pairs, those of the least summed
/// deviation first, each into the bounding rectangle of the two.
void mergeSiblings(std::vector<LightRegion>& regions, std::uint64_t lightCount)
{
    // Relies on the order splitRegion leaves behind, where the two halves of each last cut sit at
    // 2 * j and 2 * j + 1.
    const std::size_t pairs = regions.size() / 2;
    std::vector<float> scores(pairs);
    for (std::size_t j = 0; j < pairs; ++j)
        scores[j] = regions[2 * j].deviation() + regions[2 * j + 1].deviation();
    std::vector<bool> merged(pairs, false);
    // Each merge removes one region: 8 regions for 5 lights need 3 merges, which leaves 3 joined
    // pairs and one pair apart. The caller starts from the smallest power of two that suffices, so
    // there are fewer merges than pairs and one pair at least stays split.
    for (std::uint64_t k = lightCount; k < regions.size(); ++k) {
        const auto smallest
            = std::size_t(std::min_element(scores.begin(), scores.end()) - scores.begin());
        merged[smallest] = true;
        // Takes the pair out of the search, so the next pass finds another one.
        scores[smallest] = std::numeric_limits<float>::max();
    }
    std::vector<LightRegion> result;
    result.reserve(lightCount);
    for (std::size_t j = 0; j < pairs; ++j) {
        const LightRegion& first = regions[2 * j];
        const LightRegion& second = regions[2 * j + 1];
        if (!merged[j]) {
            result.push_back(first);
            result.push_back(second);
            continue;
        }
        result.push_back(LightRegion::bounding(first, second));
    }
    regions = std::move(result);
}

} // namespace

bool EnvironmentLightRecord::isValid() const
{
    // The arrays are indexed together by light, so each must have exactly count entries. An empty
    // record counts as invalid and is neither saved nor accepted from a cache.
    return count != 0 && directions.size() == count && colors.size() == count
        && solidAngles.size() == count;
}

bool EnvironmentLightRecord::save(const std::filesystem::path& path) const
{
    if (!isValid())
        return false;
    const std::wstring failure
        = L" - Could not save directional lights cache file " + ov::path_to_display_wstring(path);
    try {
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        // The text goes to a temporary file, and commit is reached only after the stream has
        // closed without an error, so a failed write does not get as far as replacing an existing
        // cache.
        utils::TemporaryFileBeside staged(path);
        std::ofstream out(staged.path(), std::ios::out | std::ios::trunc);
        // loadLightCache reads with the same locale; a decimal comma or grouped digits would not
        // parse there.
        out.imbue(std::locale::classic());
        out << version << '\n';
        // isValid has ruled out an empty list, so front exists. The first light sets the number of
        // color values per line and shorter ones are padded with 0, because the reader expects
        // equally long lines.
        const std::size_t channels = colors.front().size();
        for (std::uint64_t i = 0; i < count; ++i) {
            out << directions[i][0] << ' ' << directions[i][1] << ' ' << directions[i][2];
            for (std::size_t c = 0; c < channels; ++c)
                out << '\t' << (c < colors[i].size() ? colors[i][c] : 0.0f);
            out << '\t' << solidAngles[i] << '\n';
        }
        // Closing flushes the buffer, so a late write error shows in the stream state tested next.
        out.close();
        if (!out || !staged.commit()) {
            log(base::logging::Severity::warning, L"Cannot write the file" + failure);
            return false;
        }
        return true;
    } catch (const std::exception& error) {
        // Failures end as a warning and false, since the lights can be used without a cache.
        log(base::logging::Severity::warning, widen(error.what()) + failure);
        return false;
    }
}

LightRegion::LightRegion(const float* weighted, const float* summedArea, std::uint64_t width,
    std::uint64_t height, std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1)
    : m_weighted(weighted)
    , m_summedArea(summedArea)
    , m_width(width)
    , m_height(height)
    , m_x0(x0)
    , m_y0(y0)
    , m_x1(x1)
    , m_y1(y1)
{
}

// Sums a half-open rectangle, x0 and y0 included, x1 and y1 not, from four table entries. In a
// picture of ones, (1, 1) to (3, 3) gives 1 + 9 - 3 - 3 = 4. A region without a table sums to 0.
float LightRegion::rectangleSum(
    std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1) const
{
    if (!m_summedArea)
        return 0.0f;
    const std::uint64_t stride = m_width + 1;
    return m_summedArea[y0 * stride + x0] + m_summedArea[y1 * stride + x1]
        - m_summedArea[y1 * stride + x0] - m_summedArea[y0 * stride + x1];
}

float LightRegion::energy() const
{
    return rectangleSum(m_x0, m_y0, m_x1, m_y1);
}

// Returns the mean position in pixel units, weighted by luminance. Two pixels in a row with
// weights 1 and 3 give x = (0.5 + 4.5) / 4 = 1.25.
std::array<float, 2> LightRegion::centroid() const
{
    const float total = energy();
    // A black region has no weighted mean, so its geometric centre stands in and the division by
    // zero is avoided.
    if (total <= std::numeric_limits<float>::min())
        return { float(double(m_x0 + m_x1) * 0.5), float(double(m_y0 + m_y1) * 0.5) };
    float sumX = 0.0f;
    float sumY = 0.0f;
    for (std::uint64_t y = m_y0; y < m_y1; ++y)
        for (std::uint64_t x = m_x0; x < m_x1; ++x) {
            const float value = weightedAt(x, y);
            sumX += value * (float(x) + 0.5f);
            sumY += value * (float(y) + 0.5f);
        }
    return { sumX / total, sumY / total };
}

// Standard deviation of the weighted luminance: values 1 and 3 have mean 2 and deviation 1. Even
// regions score near 0, so mergeSiblings joins them first.
float LightRegion::deviation() const
{
    if (m_x1 <= m_x0 || m_y1 <= m_y0 || !m_weighted)
        return 0.0f;
    const auto pixels = float((m_x1 - m_x0) * (m_y1 - m_y0));
    const float mean = energy() / pixels;
    float sum = 0.0f;
    for (std::uint64_t y = m_y0; y < m_y1; ++y)
        for (std::uint64_t x = m_x0; x < m_x1; ++x) {
            const float difference = mean - weightedAt(x, y);
            sum += difference * difference;
        }
    return std::sqrt(sum / pixels);
}

// Cuts the region at position in two and recurses until depth reaches levels. The results fill
// 2^(levels - depth) consecutive slots from position, so the vector must already have room for
// them, and depth must be below levels on entry or the shift below would be negative.
void LightRegion::splitRegion(
    std::vector<LightRegion>& regions, std::size_t position, int depth, int levels)
{
    const LightRegion region = regions[position];
    const float half = region.energy() * 0.5f;
    // Columns draw together towards the poles, so the width is scaled by the sine at the middle
    // row before it is compared with the height. In a picture 16 rows high, the top 4 rows by 8
    // columns have a weight of 0.38 and a width of about 3.1, so the rows are cut.
    const double rowWeight = std::sin(
        double(region.m_y0 + region.m_y1) * 0.5 * std::numbers::pi / double(region.m_height));
    const std::uint64_t rows = region.m_y1 - region.m_y0;
    const std::uint64_t columns = region.m_x1 - region.m_x0;
    LightRegion first = region;
    LightRegion second = region;
    if (double(rows) > rowWeight * double(columns) && rows > 1) {
        // The cut is the first line where the upper part holds at least half the energy. Rows of
        // 1, 1, 4 and 2 have a half of 4 and running sums 1, 2, 6, so the cut falls after the
        // third. The search and this fallback stay inside the region, so neither half is empty.
        std::uint64_t cut = region.m_y1 - 1;
        for (std::uint64_t c = region.m_y0 + 1; c < region.m_y1; ++c)
            if (!(region.rectangleSum(region.m_x0, region.m_y0, region.m_x1, c) < half)) {
                cut = c;
                break;
            }
        first.m_y1 = cut;
        second.m_y0 = cut;
    } else if (columns >= 2) {
        // The same search along x; tall regions of a single row come here too. A region of one
        // pixel takes neither branch, and both results are copies of it.
        std::uint64_t cut = region.m_x1 - 1;
        for (std::uint64_t c = region.m_x0 + 1; c < region.m_x1; ++c)
            if (!(region.rectangleSum(region.m_x0, region.m_y0, c, region.m_y1) < half)) {
                cut = c;
                break;
            }
        first.m_x1 = cut;
        second.m_x0 = cut;
    }
    ++depth;
    // The distance halves with each level: with 3 levels it is 4, then 2, then 1. The last cut
    // therefore puts its halves next to each other, as mergeSiblings needs.
    const std::size_t secondPosition = position + (std::size_t(1) << (levels - depth));
    regions[position] = first;
    regions[secondPosition] = second;
    if (depth < levels) {
        splitRegion(regions, position, depth, levels);
        splitRegion(regions, secondPosition, depth, levels);
    }
}

LightRegion LightRegion::bounding(const LightRegion& first, const LightRegion& second)
{
    // The picture pointers and sizes come from the first region, so both must belong to the same
    // picture. Siblings share an edge or are identical, so their bounding rectangle adds no
    // foreign pixels.
    LightRegion result = first;
    result.m_x0 = std::min(first.m_x0, second.m_x0);
    result.m_y0 = std::min(first.m_y0, second.m_y0);
    result.m_x1 = std::max(first.m_x1, second.m_x1);
    result.m_y1 = std::max(first.m_y1, second.m_y1);
    return result;
}

/// E(x, y): luminance times the sine of the polar angle of the row centre.
std::vector<float> luminanceWeightedPicture(const utils::Texture<float>& picture)
{
    // Reads interleaved pixels row by row and needs three channels or more, which
    // atLeastThreeChannels provides during extraction.
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const std::uint64_t channels = picture.getChannels();
    std::vector<float> weighted(width * height);
    const float* pixel = picture.getData();
    for (std::uint64_t y = 0; y < height; ++y) {
        // Rows near the poles cover less of the sphere, and the sine keeps them from drawing too
        // many lights. With 2 rows both get sin(pi / 4) = 0.71.
        const auto rowWeight
            = float(std::sin((double(y) + 0.5) * std::numbers::pi / double(height)));
        for (std::uint64_t x = 0; x < width; ++x, pixel += channels)
            weighted[y * width + x]
                = (0.7154f * pixel[1] + 0.2125f * pixel[0] + 0.0721f * pixel[2]) * rowWeight;
    }
    return weighted;
}

std::vector<float> summedAreaTable(
    const std::vector<float>& weighted, std::uint64_t width, std::uint64_t height)
{
    // The extra column and row of zeros let rectangleSum handle rectangles at the left and top
    // border without special cases.
    const std::uint64_t stride = width + 1;
    std::vector<float> table(stride * (height + 1), 0.0f);
    // Each sum waits for its left neighbour's: bands of rows are walked
    // skewed by one column per row, so the rows' chains of additions run
    // side by side. Every sum keeps its order of terms.
    constexpr std::uint64_t kBand = 8;
    float* const sums = table.data();
    const float* const values = weighted.data();
    for (std::uint64_t y0 = 0; y0 < height; y0 += kBand) {
        const std::uint64_t rows = std::min(kBand, height - y0);
        for (std::uint64_t step = 0; step + 1 < width + rows; ++step)
            for (std::uint64_t r = 0; r < rows && r <= step; ++r) {
                // Row r trails the row above by one column, so the entry it needs from there was
                // finished one step earlier. With width 4 and 2 rows, step 3 handles x = 3 in the
                // first row and x = 2 in the second.
                const std::uint64_t x = step - r;
                if (x >= width)
                    continue;
                const std::uint64_t y = y0 + r;
                float* const below = sums + (y + 1) * stride + x;
                const float* const above = sums + y * stride + x;
                // Pixel plus the sum to the left plus the sum above, less the part counted twice.
                // In a picture of ones the entry at (2, 2) is 1 + 2 + 2 - 1 = 4.
                below[1] = values[y * width + x] + below[0] + above[1] - above[0];
            }
    }
    return table;
}

// Needs count and directions in place and rebuilds colors and solid angles from zero. Pixels go to
// the nearest direction rather than to the rectangle it came from; between unit vectors the
// nearest by distance is also the nearest by angle.
void gatherLightColors(EnvironmentLightRecord& record, const utils::Texture<float>& picture)
{
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    const std::uint64_t channels = picture.getChannels();
    record.colors.assign(record.count, std::vector<float>(channels, 0.0f));
    record.solidAngles.assign(record.count, 0.0f);
    const DirectionCloud cloud { record.directions };
    DirectionTree tree(3, cloud, nanoflann::KDTreeSingleIndexAdaptorParams(10));
    const double columnStep = 2.0 * std::numbers::pi / double(width);
    const double rowStep = std::numbers::pi / double(height);
    // Values that depend on the row alone are computed once here instead of again for every
    // column.
    std::vector<double> sinTheta(height);
    std::vector<float> cosTheta(height);
    std::vector<float> omega(height);
    for (std::uint64_t j = 0; j < height; ++j) {
        // The angle is taken at the upper edge of the row, so row 0 sits on the pole with sine 0
        // and adds neither color nor area. With 4 rows, row 2 lies on the equator.
        const double theta = double(j) * rowStep;
        sinTheta[j] = std::sin(theta);
        cosTheta[j] = float(std::cos(theta));
        omega[j] = float(sinTheta[j] * columnStep * rowStep);
    }
    for (std::uint64_t i = 0; i < width; ++i) {
        const double phi = double(i) * columnStep;
        const double sinPhi = std::sin(phi);
        const double cosPhi = std::cos(phi);
        for (std::uint64_t j = 0; j < height; ++j) {
            const float query[3]
                = { float(sinTheta[j] * cosPhi), float(sinPhi * sinTheta[j]), cosTheta[j] };
            std::size_t nearest = 0;
            float distance = 0.0f;
            tree.knnSearch(query, 1, &nearest, &distance);
            const float* pixel = &picture(i, j, 0, 0);
            // Colors are sums of radiance times solid angle, not means; dividing by the light's
            // solid angle gives its mean radiance. The solid angles together approximate 4 * pi.
            float* color = record.colors[nearest].data();
            for (std::uint64_t c = 0; c < channels; ++c)
                color[c] += omega[j] * pixel[c];
            record.solidAngles[nearest] += omega[j];
        }
    }
}

void extractEnvironmentLights(EnvironmentLightRecord& record, const utils::Texture<float>& source,
    std::uint64_t lightCount, ov::ProgressListener* progress)
{
    utils::Texture<float> widened;
    const utils::Texture<float>& picture = atLeastThreeChannels(source, widened);
    const std::uint64_t width = picture.getWidth();
    const std::uint64_t height = picture.getHeight();
    if (lightCount == 0 || width == 0 || height == 0)
        throw ov::ErrorOf<std::invalid_argument>(
            "extractEnvironmentLights: no lights or no pixels to extract them from");

    // Finds the smallest power of two that is not below lightCount, as repeated halving yields
    // only such counts: 5 lights give 8 regions and 3 levels, 1 light gives 1 region and no level.
    int levels = 0;
    std::uint64_t regionCount = 1;
    while (regionCount < lightCount) {
        regionCount *= 2;
        ++levels;
    }

    const std::vector<float> weighted = luminanceWeightedPicture(picture);
    report(progress, 0.2);
    const std::vector<float> summedArea = summedAreaTable(weighted, width, height);
    report(progress, 0.4);

    std::vector<LightRegion> regions(regionCount);
    regions[0]
        = LightRegion(weighted.data(), summedArea.data(), width, height, 0, 0, width, height);
    // One light needs no cut, and splitRegion must not be called with zero levels.
    if (levels > 0)
        LightRegion::splitRegion(regions, 0, 0, levels);
    report(progress, 0.6);
    if (lightCount < regionCount)
        mergeSiblings(regions, lightCount);
    report(progress, 0.8);

    record.version = EnvironmentLightRecord::kCurrentVersion;
    record.count = lightCount;
    record.directions.resize(lightCount);
    for (std::uint64_t i = 0; i < lightCount; ++i) {
        // Turns pixel coordinates into a unit vector with z as the polar axis. In an 8 by 4
        // picture the centroid (2, 2) gives phi and theta of pi / 2 and the direction (0, 1, 0).
        // gatherLightColors has to use the same mapping, or pixels would go to the wrong lights.
        const std::array<float, 2> centre = regions[i].centroid();
        const double phi = double(centre[0]) * (2.0 * std::numbers::pi / double(width));
        const double theta = double(centre[1]) * (std::numbers::pi / double(height));
        record.directions[i] = { float(std::sin(theta) * std::cos(phi)),
            float(std::sin(phi) * std::sin(theta)), float(std::cos(theta)) };
    }

    // Runs after the directions are set, because its search tree is built over them. It gets the
    // widened picture, so the colors have at least three channels.
    gatherLightColors(record, picture);
    report(progress, 1.0);
}

bool loadLightCache(EnvironmentLightRecord& record, const std::filesystem::path& path,
    std::uint64_t lightCount, std::uint64_t channelCount)
{
    std::error_code error;
    // The error_code overload does not throw, and a failed query is treated like an absent file.
    if (!std::filesystem::exists(path, error) || error) {
        log(base::logging::Severity::info,
            L"Did not find directional lights cache file " + ov::path_to_display_wstring(path));
        return false;
    }
    log(base::logging::Severity::info,
        L"Found directional lights cache file " + ov::path_to_display_wstring(path));
    try {
        std::ifstream in(path);
        in.imbue(std::locale::classic());
        int version = 0;
        // An unreadable header counts as version 0. The version the record holds on entry is the
        // lowest one accepted.
        if (!(in >> version))
            version = 0;
        if (version < record.version)
            throw ov::ErrorOf<std::runtime_error>("Cache is too old");
        // Parsed into locals and moved into the record only when every light has been read, so a
        // damaged file leaves the record untouched for the extraction that follows.
        std::vector<std::array<float, 3>> directions(lightCount);
        std::vector<std::vector<float>> colors(lightCount, std::vector<float>(channelCount));
        std::vector<float> solidAngles(lightCount);
        // Neither count is stored in the file: both come from the caller and must match those used
        // for saving. A file that ends early fails the stream test below.
        for (std::uint64_t i = 0; i < lightCount; ++i) {
            in >> directions[i][0] >> directions[i][1] >> directions[i][2];
            for (float& value : colors[i])
                in >> value;
            in >> solidAngles[i];
            if (!in)
                throw ov::ErrorOf<std::runtime_error>("Cannot read " + path.string());
        }
        record.count = lightCount;
        record.directions = std::move(directions);
        record.colors = std::move(colors);
        record.solidAngles = std::move(solidAngles);
        return record.isValid();
    } catch (const std::exception& failure) {
        log(base::logging::Severity::warning,
            widen(failure.what()) + L" - Regenerating cache file");
        return false;
    }
}

std::vector<std::shared_ptr<DirectionalLight>> makeEnvironmentLights(
    const EnvironmentLightRecord& record, std::uint64_t shadowCount)
{
    struct Keyed {
        double key;
        std::shared_ptr<DirectionalLight> light;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(record.count);
    for (std::uint64_t i = 0; i < record.count; ++i) {
        auto light = std::make_shared<DirectionalLight>();
        light->direction = record.directions[i];
        light->color = record.colors[i];
        light->area = record.solidAngles[i];
        light->castsShadows = false;
        // A region that received no pixel has no radiance to compare: it
        // goes last, so that the order stays strict and weak.
        const float green = light->color.size() > 1 ? light->color[1] : 0.0f;
        // Ranks by mean green radiance, so a small bright light can precede a large dim one: a sum
        // of 0.6 over a solid angle of 0.2 has the key 3.
        const double key = light->area > 0.0f ? double(green / light->area)
                                              : -std::numeric_limits<double>::infinity();
        // NaN compares false with everything, which would break the ordering std::sort requires,
        // so it gets the lowest key.
        keyed.push_back(
            { std::isnan(key) ? -std::numeric_limits<double>::infinity() : key, std::move(light) });
    }
    std::sort(
        keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) { return a.key > b.key; });
    std::vector<std::shared_ptr<DirectionalLight>> lights;
    lights.reserve(keyed.size());
    for (Keyed& entry : keyed) {
        // The number of lights stored so far is the rank of this one, so it must be read before
        // the push. With a shadowCount of 2, ranks 0 and 1 cast shadows.
        entry.light->castsShadows = lights.size() < shadowCount;
        lights.push_back(std::move(entry.light));
    }
    return lights;
}

// The light count is part of the name, so different counts of one environment do not share a file:
// "sky" with 16 lights becomes sky.envl.16.dat.
std::filesystem::path lightCachePath(
    const std::filesystem::path& folder, const std::wstring& cacheName, std::uint64_t lightCount)
{
    return folder / ov::to_path(cacheName + L".envl." + std::to_wstring(lightCount) + L".dat");
}

std::vector<std::shared_ptr<DirectionalLight>> lightsFromEnvironment(
    const utils::Texture<float>& picture, const std::filesystem::path& cacheFolder,
    const std::wstring& cacheName, std::uint64_t lightCount, std::uint64_t shadowCount,
    ov::ProgressListener* progress)
{
    // Nothing to extract means no lights rather than an error; extractEnvironmentLights would
    // throw on such input.
    if (picture.getElementCount() == 0 || lightCount == 0) {
        report(progress, 1.0);
        return {};
    }
    EnvironmentLightRecord record;
    const std::filesystem::path path = lightCachePath(cacheFolder, cacheName, lightCount);
    // Matches the widening during extraction: a grey picture is cached with three color values per
    // light, so three must be read back.
    const std::uint64_t channels = std::max<std::uint64_t>(picture.getChannels(), 3);
    if (!loadLightCache(record, path, lightCount, channels)) {
        extractEnvironmentLights(record, picture, lightCount, progress);
        // The result is ignored on purpose: without a cache file the lights are simply extracted
        // again next time.
        record.save(path);
    }
    std::vector<std::shared_ptr<DirectionalLight>> lights
        = makeEnvironmentLights(record, std::min(lightCount, shadowCount));
    // A load from the cache reports no progress of its own, so completion is signalled here for
    // both paths.
    report(progress, 1.0);
    return lights;
}

} // namespace MIRAVEL::mview
