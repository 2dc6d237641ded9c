/*
 * Stores and evaluates the sparkle of metallic flakes as a texture that depends on view and light.
 * Small patches are shared by all direction pairs, and each pair has a synth map that names the
 * patch for every tile of the larger surface. initialize clears everything and sets the sizes; the
 * directions must follow, and then setPatches, which derives the rows per view from them. evaluate
 * turns directions into a view, light neighbours and texel lookups, and addLightTexel gathers the
 * weighted patch values.
 */
#include <miravel/carpaint/FlakeBtf.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintError.h>
#include <miravel/carpaint/HalfDifferenceFrame.h>

#include "CarPaintGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

constexpr int defaultInterpolatorResolution = 1024;

std::uint64_t dimension(std::uint64_t x, std::uint64_t divisor)
{
    // Partial tiles are dropped: 1000 texels with patches of 64 give 15 tiles. A patch size of
    // zero gives none.
    return divisor == 0 ? 0 : x / divisor;
}

/// A non-negative x mod m for m > 0.
std::int64_t wrap(std::int64_t x, std::int64_t m)
{
    // The remainder takes the sign of x in C++, so -1 % 4 is -1 and has to be lifted to 3.
    const std::int64_t r = x % m;
    return r < 0 ? r + m : r;
}

} // namespace

FlakeBtf::FlakeBtf()
{
    m_lightInterpolator.resolution = defaultInterpolatorResolution;
}

void FlakeBtf::reset()
{
    m_channels = 0;
    m_synthWidth = m_synthHeight = 0;
    m_synthTilesX = m_synthTilesY = 0;
    m_patchWidth = m_patchHeight = 0;
    m_foreshortening = false;
    m_viewDirections.clear();
    m_lightDirections.clear();
    m_viewPoints.clear();
    m_lightPoints.clear();
    m_viewPolarAngles.clear();
    m_synthMaps.clear();
    m_patches.clear();
    m_spatialScale = 1.0f;
    m_roughScale = 1.0f;
}

void FlakeBtf::initialize(std::uint64_t channels, std::uint64_t patchWidth,
    std::uint64_t patchHeight, std::uint64_t synthWidth, std::uint64_t synthHeight,
    float texelsPerMillimetre, bool foreshortening)
{
    // Also clears the directions, so they have to be set after this call, not before.
    reset();
    m_channels = channels;
    m_patchWidth = patchWidth;
    m_patchHeight = patchHeight;
    m_synthWidth = synthWidth;
    m_synthHeight = synthHeight;
    m_texelsPerMillimetre = texelsPerMillimetre;
    m_foreshortening = foreshortening;
    m_patchWidthFloat = float(patchWidth);
    m_patchHeightFloat = float(patchHeight);
    if (synthWidth != 0) {
        m_synthTilesX = dimension(synthWidth, patchWidth);
        m_synthTilesY = dimension(synthHeight, patchHeight);
    } else {
        m_synthTilesX = m_synthTilesY = 0;
    }
}

// With foreshortening, a view seen at a slant stores fewer tile rows: 10 rows at z = 0.45 become
// ceil(4.5) = 5. setPatches uses the result to cut up its table.
void FlakeBtf::computeRowsPerView()
{
    const std::size_t views = viewCount();
    m_rowsPerView.resize(views);
    m_rowScales.resize(views);
    for (std::size_t i = 0; i < views; ++i) {
        const float z = std::clamp(m_viewDirections[3 * i + 2], -1.0f, 1.0f);
        const float scale = m_foreshortening ? std::cos(std::acos(z)) : 1.0f;
        // lookupTexel scales v by the same factor, which keeps its coordinates within the rows
        // counted here.
        m_rowScales[i] = scale;
        // A view below the horizon gets no rows rather than a wrapped count.
        const double rows = std::ceil(double(m_synthTilesY) * double(scale));
        m_rowsPerView[i] = rows > 0.0 ? std::uint64_t(std::uint32_t(rows)) : 0;
    }
}

// `table` holds the maps of all pairs back to back, lights varying fastest, and its size must
// match exactly. With 2 views of 5 and 3 rows, 3 lights and 4 tiles per row it needs 3 * 20 + 3 *
// 12 = 96 entries.
void FlakeBtf::setPatches(const std::vector<Patch>& images, const std::vector<std::uint32_t>& table)
{
    m_patches.resize(images.size());
    for (std::size_t j = 0; j < images.size(); ++j) {
        const Patch& image = images[j];
        if (image.getChannels() == m_channels) {
            m_patches[j] = image;
            continue;
        }
        Patch& patch = m_patches[j];
        patch.resize({ image.getWidth(), image.getHeight(), 1, m_channels });
        if (image.getChannels() == 0 || patch.isEmpty())
            continue;
        for (std::uint64_t y = 0; y < image.getHeight(); ++y)
            for (std::uint64_t x = 0; x < image.getWidth(); ++x) {
                // An image with another channel count is spread out: its first channel fills every
                // channel of the patch.
                const Imath::half value = Imath::half(float(*image.texel(x, y, 0)));
                std::fill_n(patch.texel(x, y, 0), m_channels, value);
            }
    }

    const std::size_t lights = lightCount();
    m_synthMaps.assign(viewCount() * lights, SynthMap {});
    computeRowsPerView();
    std::size_t taken = 0;
    for (std::size_t k = 0; k < m_synthMaps.size(); ++k) {
        SynthMap& map = m_synthMaps[k];
        map.width = m_synthTilesX;
        // The loop only runs if there are maps, so `lights` is not zero in this division.
        map.height = m_rowsPerView[k / lights];
        const std::uint64_t entries = map.width * map.height;
        // Comparing with the rest of the table keeps `taken` from passing its size, so the
        // subtraction cannot wrap.
        if (entries > table.size() - taken)
            throw CarPaintErrorOf<std::runtime_error>("Wrong synth table size");
        map.indices.assign(
            table.begin() + std::ptrdiff_t(taken), table.begin() + std::ptrdiff_t(taken + entries));
        taken += entries;
    }
    if (taken != table.size())
        throw CarPaintErrorOf<std::runtime_error>("Wrong synth table size");
}

// Builds the smallest consistent state: one view and one light straight up, and a single patch of
// one texel named by one table entry. The texel scale is kept.
void FlakeBtf::makeEmpty(std::uint64_t channels)
{
    initialize(channels, 1, 1, 1, 1, m_texelsPerMillimetre, false);
    m_viewDirections = { 0.0f, 0.0f, 1.0f };
    m_lightDirections = { 0.0f, 0.0f, 1.0f };
    // The centre of the parabolic map, which is where the direction (0, 0, 1) lands.
    m_viewPoints = { 0.5f, 0.5f };
    m_lightPoints = { 0.5f, 0.5f };
    setPatches({ Patch(1, 1, 1, channels) }, { 0 });
}

// True without patches or with a single all-zero texel, the shape that makeEmpty creates. Several
// patches count as flakes even if all are zero.
bool FlakeBtf::hasNoFlakes() const
{
    if (m_patches.empty())
        return true;
    if (m_patches.size() != 1)
        return false;
    const Patch& patch = m_patches.front();
    if (patch.getWidth() != 1 || patch.getHeight() != 1 || patch.getDepth() != 1
        || patch.getData() == nullptr)
        return false;
    const Imath::half* values = patch.getData();
    return std::all_of(values, values + patch.getChannels(),
        [](Imath::half value) { return float(value) == 0.0f; });
}

void FlakeBtf::lookupTexel(float u, float v, FlakeTexelLookup& lookup, std::size_t view) const
{
    const float rowScale = view < m_rowScales.size() ? m_rowScales[view] : 1.0f;
    // Keeps only the fractional part, so the texture repeats: u = -0.25 and u = 1.75 both address
    // 0.75 of the width.
    float x = (u - std::floor(u)) * float(m_synthWidth);
    float y = (v - std::floor(v)) * float(m_synthHeight) * rowScale;
    // A coordinate that is no number addresses texel 0 rather than an
    // undefined integer.
    if (!std::isfinite(x))
        x = 0.0f;
    if (!std::isfinite(y))
        y = 0.0f;
    const float fx = std::fmod(x, 1.0f);
    const float fy = std::fmod(y, 1.0f);
    const auto X = static_cast<std::int64_t>(x);
    const auto Y = static_cast<std::int64_t>(y);
    mapTexel(X, Y, lookup.tiles[0], lookup.positions[0], view);
    lookup.weights[0] = 1.0f;
    // Without bilinear filtering only entry 0 is filled, and addTexel reads no other.
    if (!m_bilinear)
        return;
    // The neighbours may lie beyond the last tile; mapTexel wraps them around to the first.
    mapTexel(X + 1, Y, lookup.tiles[1], lookup.positions[1], view);
    mapTexel(X, Y + 1, lookup.tiles[2], lookup.positions[2], view);
    mapTexel(X + 1, Y + 1, lookup.tiles[3], lookup.positions[3], view);
    // For fx = 0.25 and fy = 0.5 the weights are 0.375, 0.125, 0.375 and 0.125, which add up to 1.
    lookup.weights[0] = (1.0f - fx) * (1.0f - fy);
    lookup.weights[1] = fx * (1.0f - fy);
    lookup.weights[2] = (1.0f - fx) * fy;
    lookup.weights[3] = fx * fy;
}

void FlakeBtf::mapTexel(std::int64_t x, std::int64_t y, std::int64_t& tile, std::int64_t* position,
    std::size_t view) const
{
    const auto pw = std::int64_t(m_patchWidth);
    const auto ph = std::int64_t(m_patchHeight);
    const auto W = std::int64_t(m_synthTilesX);
    const auto R = view < m_rowsPerView.size() ? std::int64_t(m_rowsPerView[view]) : 0;
    if (pw <= 0 || ph <= 0 || W <= 0 || R <= 0) {
        // No tile: the fetch reads nothing.
        tile = -1;
        position[0] = position[1] = 0;
        return;
    }
    // Tiles are numbered row by row, as setPatches stores them. With patches of 64 x 64 and 4 x 4
    // tiles, texel (70, 130) lies in row 2, column 1, which is tile 9, at position (6, 2).
    tile = wrap(y / ph, R) * W + wrap(x / pw, W);
    std::int64_t px = wrap(x, pw);
    std::int64_t py = wrap(y, ph);
    // The tile number also fixes the orientation, and the swap has to come before the mirrors.
    // Tile 9 is divisible by 3 and odd, so (6, 2) becomes (2, 6) and then (61, 6).
    if (tile % 3 == 0)
        std::swap(px, py);
    if (tile % 2 == 1)
        px = pw - 1 - px;
    if (tile % 4 == 0)
        py = ph - 1 - py;
    position[0] = px;
    position[1] = py;
}

namespace {

/// Adds `weight` times the values of one lookup entry to `out`; nothing for
/// a tile outside the map, a patch index beyond the patches or a position
/// outside the patch.
void addEntry(const FlakeBtf& btf, const SynthMap& map, std::int64_t tile,
    const std::int64_t* position, float weight, float* out)
{
    if (tile < 0 || std::uint64_t(tile) >= map.indices.size())
        return;
    const std::uint32_t index = map.indices[std::size_t(tile)];
    if (index >= btf.m_patches.size())
        return;
    const FlakeBtf::Patch& patch = btf.m_patches[index];
    const auto w = std::int64_t(patch.getWidth());
    const auto h = std::int64_t(patch.getHeight());
    std::int64_t px = position[0];
    std::int64_t py = position[1];
    switch (tile % 4) {
    case 1:
        px = w - 1 - px;
        break;
    case 2:
        py = h - 1 - py;
        break;
    case 3:
        px = w - 1 - px;
        py = h - 1 - py;
        break;
    default:
        break;
    }
    if (px < 0 || py < 0 || px >= w || py >= h)
        return;
    const Imath::half* values = patch.texel(std::uint64_t(px), std::uint64_t(py), 0);
    // The smaller count bounds the loop, so neither the patch nor `out` is overrun.
    const std::uint64_t channels = std::min(patch.getChannels(), btf.m_channels);
    for (std::uint64_t c = 0; c < channels; ++c)
        out[c] += weight * float(values[c]);
}

/// Adds w times the texel of the lookup in `map`.
void addTexel(
    const FlakeBtf& btf, const SynthMap& map, const FlakeTexelLookup& lookup, float w, float* out)
{
    if (!btf.m_bilinear) {
        addEntry(btf, map, lookup.tiles[0], lookup.positions[0], w, out);
        return;
    }
    for (int e = 0; e < 4; ++e)
        addEntry(btf, map, lookup.tiles[e], lookup.positions[e], w * lookup.weights[e], out);
}

/// The view weight: 1 - q^4 with q = (exp(-x^2/2) - e^-1/2) / (1 - e^-1/2).
float viewWeight(float x)
{
    // Rises from 0 at x = 0 to 1 at x = 1 and is already about 0.76 at x = 0.5, so the weights of
    // two neighbouring views add up to more than 1 between them.
    const float q = (std::exp(-x * x / 2.0f) - 0.60653067f) / 0.39346933f;
    return 1.0f - q * q * q * q;
}

float azimuth(float x, float y)
{
    // atan2 gives -pi to pi; negative angles are shifted to the range up to 2 pi, so -pi/2 becomes
    // 3 pi/2.
    float phi = std::atan2(y, x);
    if (phi < 0.0f)
        phi += twoPi;
    return phi;
}

} // namespace

void FlakeBtf::fetchTexel(const SynthMap& map, const FlakeTexelLookup& lookup, float* out) const
{
    std::fill_n(out, m_channels, 0.0f);
    addTexel(*this, map, lookup, 1.0f, out);
}

void FlakeBtf::addLightTexel(
    float* out, float w, std::size_t view, std::int64_t light, const FlakeTexelLookup& lookup) const
{
    const std::size_t lights = lightCount();
    if (light < 0 || std::size_t(light) >= lights)
        return;
    // The same numbering of the pairs as in setPatches.
    const std::size_t map = view * lights + std::size_t(light);
    if (map >= m_synthMaps.size())
        return;
    addTexel(*this, m_synthMaps[map], lookup, w, out);
}

void FlakeBtf::evaluate(float* out, const float* view, const float* light, float u, float v,
    const lumf::ImageOrigin* origin, float eta) const
{
    std::fill_n(out, m_channels, 0.0f);
    const std::size_t nV = viewCount();
    // The view search below needs one polar angle per view; until they exist the result stays
    // zero.
    if (nV == 0 || m_viewPolarAngles.size() != nV)
        return;
    if (origin && *origin == lumf::ImageOrigin::BOTTOM_LEFT)
        v = -v;

    float V[3] = { view[0], view[1], view[2] };
    float L[3] = { light[0], light[1], light[2] };
    // Changes the apparent roughness inside the coat: both directions are refracted in, the polar
    // angle of their half vector is divided by the scale, and the new pair is refracted out again.
    // A scale of 2 turns 20 degrees into 10. A scale of 1 skips the round trip.
    if (m_roughScale != 1.0f) {
        float inV[3] = {}, inL[3] = {};
        refractDirection(view, 1.0f, eta, inV);
        refractDirection(light, 1.0f, eta, inL);
        const float a[3] = { -inV[0], -inV[1], -inV[2] };
        const float b[3] = { -inL[0], -inL[1], -inL[2] };
        const float normal[3] = { 0.0f, 0.0f, 1.0f };
        float h[3], d[3];
        halfDifferenceFrame(a, b, normal, h, d);
        const float thetaH = std::acos(std::clamp(h[2], -1.0f, 1.0f)) / m_roughScale;
        const float phiH = azimuth(h[0], h[1]);
        const float hScaled[3] = { std::cos(phiH) * std::sin(thetaH),
            std::sin(phiH) * std::sin(thetaH), std::cos(thetaH) };
        float A[3], B[3];
        directionsFromHalfDifference(hScaled, d, normal, A, B);
        float outB[3], outA[3];
        // If refractDirection reports true for either direction, the flakes contribute nothing and
        // `out` stays zero.
        if (refractDirection(B, eta, 1.0f, outB) || refractDirection(A, eta, 1.0f, outA))
            return;
        for (int k = 0; k < 3; ++k) {
            L[k] = -outB[k];
            V[k] = -outA[k];
        }
    }

    const float theta = std::acos(std::clamp(V[2], -1.0f, 1.0f));
    const float phi = azimuth(V[0], V[1]);
    // Turns the light by the view's azimuth, so that the stored lights are relative to the view: a
    // view at 90 degrees and a light along y give (1, 0).
    const float rotatedX = std::cos(-phi) * L[0] - std::sin(-phi) * L[1];
    const float rotatedY = std::cos(-phi) * L[1] + std::sin(-phi) * L[0];

    std::size_t J = 0;
    if (theta > m_viewPolarAngles.back()) {
        J = nV - 1;
    } else {
        // Finds the last view whose polar angle does not exceed theta, which requires ascending
        // angles: for 0, 15 and 30 degrees, theta = 20 gives J = 1.
        while (J < nV && m_viewPolarAngles[J] <= theta)
            ++J;
        J = J > 0 ? J - 1 : 0;
    }

    u *= m_spatialScale;
    v *= m_spatialScale;
    FlakeTexelLookup lookup0;
    lookupTexel(u, v, lookup0, J);

    const float m = 1.0f / (L[2] + 1.0f);
    const float lu = 0.5f * rotatedX * m + 0.5f;
    const float lv = 0.5f * rotatedY * m + 0.5f;
    const bool noCells = m_lightInterpolator.cells.empty();
    const utils::ScatteredDataInterpolator::Cell single { { 0, 0, 0 }, { 1.0f, 0.0f, 0.0f } };

    if (!m_viewInterpolation) {
        std::int64_t index = 0;
        if (!noCells) {
            const auto& cell = m_lightInterpolator.cellAt(lu, lv);
            const float* w = cell.weights;
            // Picks the light with the largest weight: 0.2, 0.5 and 0.3 select entry 1.
            const int pick = w[0] > w[1] ? (w[2] > w[0] ? 2 : 0) : (w[2] > w[1] ? 2 : 1);
            index = cell.indices[pick];
        }
        addLightTexel(out, 1.0f, J, index, lookup0);
        return;
    }

    float weights[2];
    FlakeTexelLookup lookup1;
    const bool hasNext = J + 1 < nV;
    if (hasNext) {
        const float t
            = (theta - m_viewPolarAngles[J]) / (m_viewPolarAngles[J + 1] - m_viewPolarAngles[J]);
        lookupTexel(u, v, lookup1, J + 1);
        // At t = 0 view J has weight 1 and the next one 0, and at t = 1 the reverse, so there is
        // no jump when theta passes a stored view.
        weights[0] = viewWeight(1.0f - t);
        weights[1] = viewWeight(t);
    } else {
        // Beyond the last view there is no partner to blend with, so its contribution fades to
        // zero at the horizon.
        const float g = 1.0f - (theta - m_viewPolarAngles[J]) / (halfPi - m_viewPolarAngles[J]);
        weights[0] = viewWeight(g);
        weights[1] = 0.0f;
    }

    const auto& nextCell = noCells ? single : m_lightInterpolator.cellAt(lu, lv);
    const utils::ScatteredDataInterpolator::Cell* thisCell = &nextCell;
    // Near the vertical the view's azimuth is arbitrary, so view 0 uses only the light's distance
    // from the centre: (0.5, 0.8) is looked up at (0.8, 0.5). The next view keeps the full
    // position.
    if (J == 0 && !noCells) {
        const float r = std::sqrt((lu - 0.5f) * (lu - 0.5f) + (lv - 0.5f) * (lv - 0.5f));
        thisCell = &m_lightInterpolator.cellAt(0.5f + r, 0.5f);
    }
    for (int n = 0; n < 3; ++n)
        addLightTexel(out, weights[0] * thisCell->weights[n], J, thisCell->indices[n], lookup0);
    if (hasNext)
        for (int n = 0; n < 3; ++n)
            addLightTexel(
                out, weights[1] * nextCell.weights[n], J + 1, nextCell.indices[n], lookup1);
}

} // namespace MIRAVEL::carpaint
