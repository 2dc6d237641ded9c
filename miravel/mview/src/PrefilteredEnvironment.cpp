/*
 * Turns a latitude-longitude environment image into blurred maps held in m_latLong and m_levels,
 * and keeps some of them as files named after a base path. prefilterEnvironment builds either a
 * chain of Gaussian levels, each with half the size and twice the angle of the one before, or one
 * small diffuse or GGX map. Where a map may be cached it tries the file first, filters
 * sourcePyramid only if the target is still empty, and then writes the result.
 * prefilteredCachePath names the files for reading, writing and removePrefilteredCache alike, so
 * all must pass it the same angles.
 */
#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/SphericalFilter.h>

#include "GlobalLog.h"

#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Logger.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>
#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <locale>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::mview {

namespace {

/// The Gaussian-chain cache files cover these many doublings of the base.
constexpr int kCachedGaussianAngles = 31;
/// Lobe parameters of the GGX offset maps.
constexpr float kGGXAlphaLow = 0.15f;
constexpr float kGGXAlphaHigh = 0.6f;
/// Size of the diffuse and GGX maps.
constexpr std::uint64_t kSmallMapWidth = 64;
constexpr std::uint64_t kSmallMapHeight = 32;
/// Gaussian levels wider than this are resampled, not convolved.
constexpr std::uint64_t kWidestFilteredLevel = 1024;

using detail::log;

/// Maps a step's progress 0..1 onto [start, end] of the caller's listener.
class ProgressRange final : public ov::ProgressListener {
public:
    // The parent is borrowed and must outlive this object.
    ProgressRange(ov::ProgressListener* parent, double start, double end)
        : m_parent(parent)
        , m_start(start)
        , m_end(end)
    {
    }
    /// Null without a parent, so that steps skip their reports.
    ov::ProgressListener* get() { return m_parent ? this : nullptr; }
    // The result reports straight to m_parent, so it does not need this object to stay alive.
    // Within a range of 0.25 to 0.5, sub(0.1, 0.9) covers 0.275 to 0.475.
    ProgressRange sub(double start, double end)
    {
        return ProgressRange(
            m_parent, m_start + (m_end - m_start) * start, m_start + (m_end - m_start) * end);
    }

    void log(const std::wstring& text) override
    {
        if (m_parent)
            m_parent->log(text);
    }
    bool wasCanceled() override { return m_parent && m_parent->wasCanceled(); }
    void setProgress(double fraction) override
    {
        if (m_parent)
            m_parent->setProgress(m_start + (m_end - m_start) * fraction);
    }
    using ov::ProgressListener::setActionText;
    // The using line above keeps the base class's other overloads visible, which this override
    // would otherwise hide.
    void setActionText(const std::wstring& text) override
    {
        if (m_parent)
            m_parent->setActionText(text);
    }

private:
    ov::ProgressListener* m_parent;
    double m_start;
    double m_end;
};

std::wstring stepText(const wchar_t* action, std::size_t step, std::size_t steps)
{
    return std::wstring(action) + L" (" + std::to_wstring(step) + L"/" + std::to_wstring(steps)
        + L")...";
}

/// Reads a cache file into `target` when it exists and has `channels`
/// channels; leaves `target` empty otherwise.
void readCachedMap(
    const std::filesystem::path& path, std::uint64_t channels, utils::Texture<float>& target)
{
    // With an error code exists does not throw, and a path that cannot be checked counts as
    // missing.
    std::error_code error;
    if (!std::filesystem::exists(path, error))
        return;
    log(base::logging::Severity::info,
        L"Found cached prefiltered environment " + ov::path_to_display_wstring(path));
    // A channel mismatch is thrown so that it ends in the same handler as a read error; the caller
    // then finds an empty map and filters anew.
    try {
        if (!utils::readImageWithHeader(path, target, nullptr))
            target.clear();
        else if (target.getChannels() != channels)
            throw ov::ErrorOf<std::runtime_error>(
                "prefiltered environment: wrong number of channels");
    } catch (const std::exception&) {
        target.clear();
    }
}

void writeCachedMap(
    const std::filesystem::path& path, const utils::Texture<float>& map, bool compress)
{
    // A failed write costs only a warning, since the caller already holds the map in memory.
    bool written = false;
    try {
        // The scene's cache folder is made by the first cache written into
        // it, which need not be the light cache.
        if (path.has_parent_path())
            std::filesystem::create_directories(path.parent_path());
        written = utils::writeImageWithHeader(path, map, utils::ImageHeader(), compress);
    } catch (const std::exception&) {
        written = false;
    }
    if (!written)
        log(base::logging::Severity::warning,
            L"Could not write prefiltered environment cache file "
                + ov::path_to_display_wstring(path));
}

// angleDegrees must be above 0, because the result holds 1 / sigma. norm comes from p, a
// fourth-degree polynomial in sigma: at 90 degrees sigma is about 1.571, p about 1.188 and norm
// about 5.44.
GaussParams gaussParams(double angleDegrees)
{
    const double sigma = angleDegrees * std::numbers::pi / 180.0;
    const double p = 0.099737905375732 * std::pow(sigma, 4) + 0.007946787210079 * std::pow(sigma, 3)
        + 0.158426269593893 * sigma * sigma + 9.700369243e-6 * sigma + 0.159154921978428;
    const double norm = 2.0 * std::numbers::pi - 1.0 / p;
    return { sigma, 1.0 / sigma, norm, 1.0 / norm };
}

std::filesystem::path withSuffix(const std::filesystem::path& base, const std::string& suffix)
{
    // Appending to the native text keeps an extension that base may already have, and adds no
    // separator.
    return std::filesystem::path(base.native() + suffix);
}

// The classic locale fixes the decimal point and leaves out digit grouping, so file names do not
// change with the user's settings. 1.0 at width 7 becomes 01.0000, and 0.15 at width 6 becomes
// 0.1500.
std::string fixedNumber(double value, int width)
{
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::fixed << std::setprecision(4) << std::setfill('0') << std::internal
         << std::setw(width) << value;
    return text.str();
}

} // namespace

// Only GaussianChain uses angle, and an unknown kind gives an empty path. The names carry nothing
// about the source image, so one cacheBase must stand for one source.
std::filesystem::path CubeMapBase::prefilteredCachePath(
    const std::filesystem::path& cacheBase, int kind, float angle)
{
    switch (kind) {
    case GaussianChain:
        return withSuffix(cacheBase, ".gauss." + fixedNumber(angle, 7) + ".exr");
    case Diffuse:
        return withSuffix(cacheBase, ".diffuse.exr");
    case GGXOffsetLow:
        return withSuffix(cacheBase, ".ggx_offset." + fixedNumber(kGGXAlphaLow, 6) + ".exr");
    case GGXOffsetHigh:
        return withSuffix(cacheBase, ".ggx_offset." + fixedNumber(kGGXAlphaHigh, 6) + ".exr");
    default:
        return {};
    }
}

void CubeMapBase::prefilterEnvironment(std::vector<utils::Texture<float>>& sourcePyramid, int kind,
    const std::filesystem::path& cacheBase, bool forceFilter, ov::ProgressListener* progress)
{
    dropGLTexture();
    clear();
    ProgressRange overall(progress, 0.0, 1.0);
    // The range test relies on GaussianChain being the lowest kind and GGXOffsetHigh the highest.
    if (sourcePyramid.empty() || sourcePyramid.front().getElementCount() == 0
        || kind < GaussianChain || kind > GGXOffsetHigh) {
        overall.setProgress(1.0);
        return;
    }
    const utils::Texture<float>& source = sourcePyramid.front();
    const std::uint64_t channels = source.getChannels();
    const bool caching = !cacheBase.empty();

    if (kind == GaussianChain) {
        double angle = m_baseAngle;
        // One pixel column spans about one angle: 1 degree gives 360 columns, limited by the
        // source width but never below 64.
        std::uint64_t width = std::max<std::uint64_t>(kSmallMapWidth,
            std::min<std::uint64_t>(source.getWidth(), std::uint64_t(360.0 / angle + 0.5)));
        std::uint64_t height = width / 2;
        // The chain stops at a height of 2 or 3 pixels. At 360 by 180, x is 7, so m_levels gets 6
        // entries; with m_latLong that makes 7 maps, the last 5 by 2.
        const int x = int(std::floor(std::log2(double(height))));
        m_levels.resize(std::size_t(std::max(x, 1) - 1));
        const std::size_t maps = m_levels.size() + 1;
        for (std::size_t level = 0; level < maps; ++level) {
            utils::Texture<float>& target = level == 0 ? m_latLong : m_levels[level - 1];
            ProgressRange levelRange
                = overall.sub(double(level) / double(maps), double(level + 1) / double(maps));
            // Level 0, which goes to m_latLong, is neither read from nor written to a file.
            const bool cachedLevel = level >= 1 && caching;
            const std::filesystem::path path
                = cachedLevel ? prefilteredCachePath(cacheBase, kind, float(angle)) : "";
            if (cachedLevel) {
                std::error_code error;
                if (progress && std::filesystem::exists(path, error))
                    progress->setActionText(
                        stepText(L"Loading prefiltered environment", level + 1, maps));
                readCachedMap(path, channels, target);
            }
            if (target.getElementCount() == 0) {
                if (progress)
                    progress->setActionText(stepText(L"Prefiltering environment", level + 1, maps));
                if (forceFilter || width <= kWidestFilteredLevel) {
                    target = utils::Texture<float>(width, height, 1, channels);
                    ProgressRange pyramidRange = levelRange.sub(0.0, 0.1);
                    buildLatLongPyramid(sourcePyramid, pyramidRange.get());
                    SphericalKernelSettings kernel;
                    kernel.kind = SphericalKernel::Gaussian;
                    kernel.gauss = gaussParams(angle);
                    ProgressRange filterRange = levelRange.sub(0.1, 0.9);
                    sphericalFilter(kernel, sourcePyramid, target, filterRange.get());
                } else {
                    ProgressRange pyramidRange = levelRange.sub(0.0, 0.5);
                    buildLatLongPyramid(sourcePyramid, pyramidRange.get());
                    // The search needs the pyramid ordered from wide to narrow. It takes the first
                    // level no wider than the target, or the last level if all are wider.
                    const auto resampled = std::find_if(sourcePyramid.begin(), sourcePyramid.end(),
                        [&](const utils::Texture<float>& candidate) {
                            return candidate.getWidth() <= width;
                        });
                    const utils::Texture<float>& from
                        = resampled != sourcePyramid.end() ? *resampled : sourcePyramid.back();
                    from.downsampleBox(width, height, target);
                }
                if (cachedLevel)
                    writeCachedMap(path, target, false);
            }
            // Size and angle change together, so the blur measured in pixels stays about the same
            // from level to level. The angle also names the next cache file, so another factor
            // here would need the same change in removePrefilteredCache.
            width /= 2;
            height /= 2;
            angle *= 2.0;
            levelRange.setProgress(1.0);
        }
        overall.setProgress(1.0);
        return;
    }

    const float alpha = kind == Diffuse ? 0.0f
        : kind == GGXOffsetLow          ? kGGXAlphaLow
                                        : kGGXAlphaHigh;
    // The angle passed is 0 because the names of these kinds leave it out.
    const std::filesystem::path path = caching ? prefilteredCachePath(cacheBase, kind, 0.0f) : "";
    if (caching)
        readCachedMap(path, channels, m_latLong);
    if (m_latLong.getElementCount() == 0) {
        if (progress)
            progress->setActionText(kind == Diffuse
                    ? L"Prefiltering environment with diffuse kernel..."
                    : L"Prefiltering environment with GGX kernel...");
        m_latLong = utils::Texture<float>(kSmallMapWidth, kSmallMapHeight, 1, channels);
        ProgressRange pyramidRange = overall.sub(0.0, 0.25);
        buildLatLongPyramid(sourcePyramid, pyramidRange.get());
        SphericalKernelSettings kernel;
        kernel.kind = kind == Diffuse ? SphericalKernel::Diffuse : SphericalKernel::GGX;
        // The kernel takes the square, so the two GGX maps use 0.0225 and 0.36.
        kernel.ggxAlphaSquared = double(alpha) * double(alpha);
        ProgressRange filterRange = overall.sub(0.25, 0.9);
        sphericalFilter(kernel, sourcePyramid, m_latLong, filterRange.get());
        if (caching)
            writeCachedMap(path, m_latLong, true);
    }
    overall.setProgress(1.0);
}

void CubeMapBase::removePrefilteredCache(int kind, const std::filesystem::path& cacheBase) const
{
    std::vector<std::filesystem::path> paths;
    if (kind == GaussianChain) {
        // Doubling is exact in floating point, so an unchanged m_baseAngle gives the names the
        // chain wrote. The first angle belongs to the uncached level 0, and removing a missing
        // file is not an error.
        for (int i = 0; i < kCachedGaussianAngles; ++i)
            paths.push_back(
                prefilteredCachePath(cacheBase, kind, float(m_baseAngle * std::ldexp(1.0, i))));
    } else if (kind >= Diffuse && kind <= GGXOffsetHigh) {
        paths.push_back(prefilteredCachePath(cacheBase, kind, 0.0f));
    }
    for (const std::filesystem::path& path : paths) {
        // Ignoring the error lets the loop go on to the other files when one cannot be removed.
        std::error_code ignored;
        std::filesystem::remove(path, ignored);
    }
}

} // namespace MIRAVEL::mview
