/*
 * Stores the colour factor of a car paint and evaluates it for a pair of directions. The values
 * lie either on a regular grid of half and difference angles or at scattered view and light
 * directions, and m_tabulated decides which layout the other members describe.
 * setFromParameterChunks fills the table, prepare then builds the interpolators that scattered
 * data needs, and evaluate dispatches to the matching lookup. evaluateColorTable multiplies the
 * result by the scalar BRDF.
 */
#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintColorTable.h>
#include <miravel/carpaint/HalfDifferenceFrame.h>

#include "CarPaintGeometry.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

constexpr int interpolatorResolution = 512;

const char* const tabulatedSizeError = "Color table has incorrect size!";
const char* const samplingHeaderError = "hemisphere sampling param table has incorrect size!";
const char* const sampledSizeError = "Color table has wrong size";

/// (cos phi sin theta, sin phi sin theta, cos theta) of each (theta, phi).
std::vector<float> directionsOf(const float* angles, std::int32_t count)
{
    std::vector<float> directions;
    directions.reserve(std::size_t(count) * 3);
    for (std::int32_t i = 0; i < count; ++i) {
        const float theta = angles[2 * i];
        const float phi = angles[2 * i + 1];
        directions.insert(directions.end(),
            { std::cos(phi) * std::sin(theta), std::sin(phi) * std::sin(theta), std::cos(theta) });
    }
    return directions;
}

/// The parabolic point of a direction of the upper hemisphere.
utils::ScatteredDataInterpolator::Sample parabolic(const float* d)
{
    // Straight up lands on (0.5, 0.5) and the horizon on a circle of radius 0.5 around it, so (1,
    // 0, 0) gives (1, 0.5). A z of -1 would divide by zero.
    return { 0.5f * d[0] / (d[2] + 1.0f) + 0.5f, 0.5f * d[1] / (d[2] + 1.0f) + 0.5f };
}

void buildInterpolator(
    utils::ScatteredDataInterpolator& interpolator, const std::vector<float>& directions)
{
    std::vector<utils::ScatteredDataInterpolator::Sample> points;
    // Point i belongs to direction i, so the indices in the interpolator's cells can be used
    // directly as view or light numbers.
    for (std::size_t i = 0; i + 2 < directions.size(); i += 3)
        points.push_back(parabolic(&directions[i]));
    interpolator.build(points, nullptr);
}

/// The three neighbours of a direction: those of its interpolator cell, or
/// index 0 alone while the interpolator has no cells.
utils::ScatteredDataInterpolator::Cell neighboursOf(
    const utils::ScatteredDataInterpolator& interpolator, const float* d)
{
    if (interpolator.cells.empty())
        return { { 0, 0, 0 }, { 1.0f, 0.0f, 0.0f } };
    const auto point = parabolic(d);
    return interpolator.cellAt(point.u, point.v);
}

/// The lower grid index of x and its fraction, the index kept below `count`.
struct GridStep {
    std::int32_t index;
    float fraction;
};
GridStep gridStep(float x, std::int32_t count)
{
    // For x = 3.25 and a count of 10 this gives index 3 and fraction 0.25. When the index is held
    // at count - 1, the fraction takes up the rest and may reach 1 or more.
    const auto index = std::min(static_cast<std::int32_t>(x), count - 1);
    return { index, x - float(index) };
}

} // namespace

CarPaintColorTable::CarPaintColorTable()
{
    m_viewInterpolator.resolution = interpolatorResolution;
    m_lightInterpolator.resolution = interpolatorResolution;
}

// With zero channels and no directions left, evaluate writes nothing until the table is filled
// again. The resolution of the interpolators stays.
void CarPaintColorTable::clear()
{
    m_viewDirections.clear();
    m_lightDirections.clear();
    m_values.clear();
    m_channels = 0;
    m_thetaHalfCount = 0;
    m_thetaDifferenceCount = 0;
    m_phiDifferenceCount = 0;
}

void CarPaintColorTable::setFromParameterChunks(
    const std::vector<float>& header, const std::vector<float>& values)
{
    if (header.empty())
        throw std::runtime_error(tabulatedSizeError);
    // The sign of the first header value selects the layout: negative announces the angle grid,
    // otherwise it is the number of views.
    m_tabulated = header[0] < 0.0f;
    const auto count = static_cast<std::int64_t>(values.size());
    if (m_tabulated) {
        if (header.size() < 4)
            throw std::runtime_error(tabulatedSizeError);
        m_thetaHalfCount = static_cast<std::int32_t>(header[1]);
        m_thetaDifferenceCount = static_cast<std::int32_t>(header[2]);
        m_phiDifferenceCount = static_cast<std::int32_t>(header[3]);
        // A count of 0 or below would divide by zero and index nothing.
        if (m_thetaHalfCount <= 0 || m_thetaDifferenceCount <= 0 || m_phiDifferenceCount <= 0)
            throw std::runtime_error(tabulatedSizeError);
        m_stride = m_phiDifferenceCount * m_thetaDifferenceCount;
        const std::int64_t grid = std::int64_t(m_stride) * m_thetaHalfCount;
        // The channel count is not stored but follows from the sizes: a grid of 2 x 3 x 4 with 72
        // values has 72 / 24 = 3 channels. Values that do not fill whole grid entries are refused.
        m_channels = static_cast<std::int32_t>(count / grid);
        if (m_channels == 0 || count % grid != 0)
            throw std::runtime_error(tabulatedSizeError);
    } else {
        if (header.size() < 2)
            throw std::runtime_error(samplingHeaderError);
        const auto views = static_cast<std::int32_t>(header[0]);
        const auto lights = static_cast<std::int32_t>(header[1]);
        // Each direction takes two angles, so 2 views and 3 lights need a header of 2 + 4 + 6 = 12
        // floats.
        if (views <= 0 || lights <= 0
            || std::int64_t(header.size())
                != 2 + 2 * std::int64_t(views) + 2 * std::int64_t(lights))
            throw std::runtime_error(samplingHeaderError);
        m_viewDirections = directionsOf(header.data() + 2, views);
        // The light angles start behind the two counts and the angle pairs of the views.
        m_lightDirections = directionsOf(header.data() + 2 + 2 * views, lights);
        const std::int64_t pairs = std::int64_t(views) * lights;
        m_channels = static_cast<std::int32_t>(count / pairs);
        // The division rounds down, so this comparison catches a remainder: 6 pairs with 20 values
        // give 3 channels, and 18 is not 20.
        if (count != pairs * m_channels)
            throw std::runtime_error(sampledSizeError);
    }
    m_values = values;
}

// Must run after the directions are set and before scattered data is evaluated; without cells
// every lookup falls back to view 0 and light 0. The angle grid needs no preparation.
void CarPaintColorTable::prepare()
{
    if (m_tabulated)
        return;
    buildInterpolator(m_viewInterpolator, m_viewDirections);
    buildInterpolator(m_lightInterpolator, m_lightDirections);
}

void CarPaintColorTable::evaluate(float* out, const float* view, const float* light) const
{
    if (m_tabulated)
        evaluateTabulated(out, view, light);
    else
        evaluateSampled(out, view, light);
}

// Blends the eight grid entries around the three angles. The result replaces the contents of
// `out`, which must hold m_channels floats.
void CarPaintColorTable::evaluateTabulated(float* out, const float* view, const float* light) const
{
    std::fill(out, out + m_channels, 0.0f);
    if (m_thetaHalfCount <= 0 || m_thetaDifferenceCount <= 0 || m_phiDifferenceCount <= 0)
        return;
    const float up[3] = { 0.0f, 0.0f, 1.0f };
    float h[3];
    float d[3];
    halfDifferenceFrame(view, light, up, h, d);
    const HalfDifferenceAngles angles = halfDifferenceAngles(h, d);
    const std::int32_t nh = m_thetaHalfCount;
    const std::int32_t nd = m_thetaDifferenceCount;
    const std::int32_t np = m_phiDifferenceCount;
    // The theta axes have nodes at both ends of 0 to pi/2, hence count - 1 steps: with 91 nodes,
    // pi/4 falls on node 45.
    const GridStep sh = gridStep(angles.thetaHalf * float(nh - 1) / halfPi, nh);
    const GridStep sd = gridStep(angles.thetaDifference * float(nd - 1) / halfPi, nd);
    // A phi that rounds to 2 pi stays in the last bin, blending fully into bin 0.
    const GridStep sp = gridStep(angles.phiDifference * float(np) / twoPi, np);
    // At the last node both neighbours are the same entry, so their weights add up to 1 there
    // whatever the fraction is.
    const std::int32_t ih1 = std::min(sh.index + 1, nh - 1);
    const std::int32_t id1 = std::min(sd.index + 1, nd - 1);
    // Phi is periodic and has no end node, so the bin after the last one is bin 0.
    const std::int32_t ip1 = (sp.index + 1) % np;
    const auto add = [&](std::int32_t ih, std::int32_t id, std::int32_t ip, float weight) {
        // Channels vary fastest, then phi, theta difference and theta half. toHalfTexture relies
        // on the same order.
        const std::size_t base = (std::size_t(ip) + std::size_t(id) * std::size_t(np)
                                     + std::size_t(ih) * std::size_t(m_stride))
            * std::size_t(m_channels);
        for (std::int32_t c = 0; c < m_channels; ++c)
            out[c] += weight * m_values[base + std::size_t(c)];
    };
    const float fh = sh.fraction;
    const float fd = sd.fraction;
    const float fp = sp.fraction;
    add(sh.index, sd.index, sp.index, (1 - fh) * (1 - fd) * (1 - fp));
    add(sh.index, sd.index, ip1, (1 - fh) * (1 - fd) * fp);
    add(sh.index, id1, sp.index, (1 - fh) * fd * (1 - fp));
    add(sh.index, id1, ip1, (1 - fh) * fd * fp);
    add(ih1, sd.index, sp.index, fh * (1 - fd) * (1 - fp));
    add(ih1, sd.index, ip1, fh * (1 - fd) * fp);
    add(ih1, id1, sp.index, fh * fd * (1 - fp));
    add(ih1, id1, ip1, fh * fd * fp);
}

// Blends up to nine stored pairs, three views times three lights, each weighted by the product of
// its two interpolation weights.
void CarPaintColorTable::evaluateSampled(float* out, const float* view, const float* light) const
{
    std::fill(out, out + m_channels, 0.0f);
    const auto views = static_cast<std::int32_t>(m_viewDirections.size() / 3);
    const auto lights = static_cast<std::int32_t>(m_lightDirections.size() / 3);
    const auto viewCell = neighboursOf(m_viewInterpolator, view);
    const auto lightCell = neighboursOf(m_lightInterpolator, light);
    double sum = 0.0;
    for (int i = 0; i < 3; ++i) {
        const std::int32_t iv = viewCell.indices[i];
        // A neighbour without a stored direction is left out here, and the division after the
        // loops makes up for its weight.
        if (iv < 0 || iv >= views)
            continue;
        for (int j = 0; j < 3; ++j) {
            const std::int32_t il = lightCell.indices[j];
            if (il < 0 || il >= lights)
                continue;
            const float w = viewCell.weights[i] * lightCell.weights[j];
            sum += w;
            const std::size_t base = (std::size_t(iv) * std::size_t(lights) + std::size_t(il))
                * std::size_t(m_channels);
            for (std::int32_t c = 0; c < m_channels; ++c)
                out[c] += w * m_values[base + std::size_t(c)];
        }
    }
    // Restores full weight after skipped neighbours: if the pairs used add up to 0.8, each channel
    // is divided by 0.8. The lower bound keeps a vanishing sum from being blown up.
    if (sum > 1e-12 && sum < 1.0)
        for (std::int32_t c = 0; c < m_channels; ++c)
            out[c] = float(out[c] / sum);
}

void evaluateColorTable(float* out, float scale, const CarPaintBrdf& brdf,
    const CarPaintColorTable& table, const float* view, const float* light)
{
    const float value = brdf.evaluate(view, light);
    table.evaluate(out, view, light);
    for (std::int32_t c = 0; c < table.m_channels; ++c)
        out[c] *= value * scale;
}

void CarPaintColorTable::toHalfTexture(utils::Texture<Imath::half>& texture, bool flip) const
{
    const std::int32_t nh = m_thetaHalfCount;
    const std::int32_t nd = m_thetaDifferenceCount;
    const std::int32_t np = m_phiDifferenceCount;
    texture.resize(
        { std::uint64_t(nh), std::uint64_t(nd), std::uint64_t(np), std::uint64_t(m_channels) });
    Imath::half* data = texture.getData();
    for (std::int32_t ih = 0; ih < nh; ++ih)
        for (std::int32_t id = 0; id < nd; ++id)
            for (std::int32_t ip = 0; ip < np; ++ip)
                for (std::int32_t c = 0; c < m_channels; ++c) {
                    // Flipping reverses only the theta difference axis: with 90 rows, row 0 goes
                    // to row 89.
                    const std::int32_t y = flip ? nd - 1 - id : id;
                    const std::size_t entry = (std::size_t(ip) + std::size_t(id) * std::size_t(np)
                                                  + std::size_t(ih) * std::size_t(m_stride))
                            * std::size_t(m_channels)
                        + std::size_t(c);
                    data[texture.getElementIndex(
                        std::uint64_t(ih), std::uint64_t(y), std::uint64_t(ip), std::uint64_t(c))]
                        = Imath::half(m_values[entry]);
                }
}

} // namespace MIRAVEL::carpaint
