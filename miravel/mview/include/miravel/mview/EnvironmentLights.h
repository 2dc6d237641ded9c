#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::utils {
template <typename T> class Texture;
}

namespace MIRAVEL::mview {

struct DirectionalLight;

/// Directional lights standing for an environment picture: per light the
/// unit vector towards it, the irradiance its region delivers to a surface
/// facing it (one value per picture channel) and the solid angle of the
/// region. A plain value type.
struct EnvironmentLightRecord {
    /// The layout of the cache files; older files are regenerated.
    static constexpr int kCurrentVersion = 2;

    int version = kCurrentVersion;
    std::uint64_t count = 0;
    std::vector<std::array<float, 3>> directions;
    std::vector<std::vector<float>> colors;
    std::vector<float> solidAngles;

    /// `count` is not 0 and every list holds `count` entries.
    bool isValid() const;
    /// Writes the cache text (classic locale, 6 significant digits): the
    /// version, then per light "x y z", a tab before each colour value and
    /// before the solid angle. Creates missing folders and replaces the file
    /// only after a complete write. False, with a warning in the log, for an
    /// invalid record or when the folder or the file cannot be written.
    bool save(const std::filesystem::path& path) const;
};

/// A half-open pixel rectangle [x0, x1) x [y0, y1) of the luminance-weighted
/// picture of an extraction, measured through its summed-area table. Both
/// tables are borrowed: they must outlive the region.
class LightRegion {
public:
    LightRegion() = default;
    /// `weighted`: width x height values; `summedArea`: (width + 1) x
    /// (height + 1), zero on row and column 0.
    LightRegion(const float* weighted, const float* summedArea, std::uint64_t width,
        std::uint64_t height, std::uint64_t x0, std::uint64_t y0, std::uint64_t x1,
        std::uint64_t y1);

    /// The weighted sum over the rectangle; 0 without tables.
    float energy() const;
    /// The energy-weighted centre of the pixel centres; the rectangle's
    /// centre when the energy is not above the smallest normal float.
    std::array<float, 2> centroid() const;
    /// The standard deviation of the weighted values; 0 when empty.
    float deviation() const;
    /// Median cut of the region at `position` into two of about half its
    /// energy, across its longer side (rows weighted by the sine of the
    /// polar angle), recursing until `levels`: the children of the last
    /// split lie side by side. A region too small to cut gives two copies.
    static void splitRegion(
        std::vector<LightRegion>& regions, std::size_t position, int depth, int levels);
    /// The bounding rectangle of two regions of one picture.
    static LightRegion bounding(const LightRegion& first, const LightRegion& second);

    std::uint64_t x0() const { return m_x0; }
    std::uint64_t y0() const { return m_y0; }
    std::uint64_t x1() const { return m_x1; }
    std::uint64_t y1() const { return m_y1; }

private:
    float rectangleSum(
        std::uint64_t x0, std::uint64_t y0, std::uint64_t x1, std::uint64_t y1) const;
    float weightedAt(std::uint64_t x, std::uint64_t y) const { return m_weighted[y * m_width + x]; }

    const float* m_weighted = nullptr;
    const float* m_summedArea = nullptr;
    std::uint64_t m_width = 0;
    std::uint64_t m_height = 0;
    std::uint64_t m_x0 = 0, m_y0 = 0, m_x1 = 0, m_y1 = 0;
};

/// Fills `record` (version 2) with `lightCount` lights cut from a float
/// lat-long picture (row 0 at the +z pole): regions of equal luminance
/// energy, each light at its region's energy centroid, its colour and solid
/// angle gathered from the pixels nearest to it. A picture of one or two
/// channels is read as a grey picture of three. `progress` may be null.
/// The sums are floats: lights are finite for finite values within
/// ±SceneEnvironment::kLargestRadiance, as the scene installs them.
void extractEnvironmentLights(EnvironmentLightRecord& record, const utils::Texture<float>& picture,
    std::uint64_t lightCount, ov::ProgressListener* progress);

/// @name The passes of the extraction, apart for measurement
/// @{
/// E(x, y): the luminance of pixel (x, y) times the sine of its row
/// centre's polar angle, row after row.
std::vector<float> luminanceWeightedPicture(const utils::Texture<float>& picture);
/// (width + 1) x (height + 1) sums of `weighted` above and left of each
/// corner, zero on row and column 0.
std::vector<float> summedAreaTable(
    const std::vector<float>& weighted, std::uint64_t width, std::uint64_t height);
/// Colours and solid angles of the record's directions: every pixel (at
/// its corner direction) adds to the nearest light.
void gatherLightColors(EnvironmentLightRecord& record, const utils::Texture<float>& picture);
/// @}

/// Reads `lightCount` lights of `channelCount` colour values from a cache
/// file into `record`; false, with the reason in the log, for a missing,
/// too old or short file.
bool loadLightCache(EnvironmentLightRecord& record, const std::filesystem::path& path,
    std::uint64_t lightCount, std::uint64_t channelCount);

/// New directional lights of the record, brightest first (green per solid
/// angle; lights of no solid angle last), the first `shadowCount` casting
/// shadows.
std::vector<std::shared_ptr<DirectionalLight>> makeEnvironmentLights(
    const EnvironmentLightRecord& record, std::uint64_t shadowCount);

/// folder / (cacheName + ".envl." + lightCount + ".dat").
std::filesystem::path lightCachePath(
    const std::filesystem::path& folder, const std::wstring& cacheName, std::uint64_t lightCount);

/// The lights of an environment for `lightCount` lights of which
/// `shadowCount` cast shadows: from the cache file when it is usable, else
/// extracted and saved (a failed save only logs). None for a picture
/// without pixels or a count of 0.
std::vector<std::shared_ptr<DirectionalLight>> lightsFromEnvironment(
    const utils::Texture<float>& picture, const std::filesystem::path& cacheFolder,
    const std::wstring& cacheName, std::uint64_t lightCount, std::uint64_t shadowCount,
    ov::ProgressListener* progress);

} // namespace MIRAVEL::mview
