/*
 * Loads a car paint and evaluates its colour on the CPU. Reading fills the paint data from the
 * chunk file, parses the XML text that came with it, and applies the presets to the settings that
 * scale and recolour the result. Evaluation turns two coordinate pairs into directions, takes the
 * colour-table reflectance, adds the flake layer and rotates the hue last. Directions at or near
 * the horizon give black. The decoder wrapper turns failures while loading into a false result.
 */
#include <miravel/legacy/CarPaintReader.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/legacy/CarPaintChunkFile.h>
#include <miravel/utils/NonNegativeFactorization.h>
#include <miravel/utils/Progress.h>

#include <ov/base/PathText.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <filesystem>
#include <fstream>
#include <locale>
#include <optional>
#include <vector>

namespace MIRAVEL::legacy::btfdecode {

namespace {

/// sin(0.1 degrees): directions closer to the horizon are black.
constexpr float horizonZ = 0.0017453284f;
constexpr unsigned noFlakesOption = 1;
constexpr double readingShare = 0.8;
/// Enough channels for every paint on the stack; more go to the heap.
constexpr std::size_t stackChannels = 8;

// Mode 1 maps the unit square to parabolic coordinates: (0.5, 0.5) gives the normal (0, 0, 1), and
// (1, 0.5) gives the horizon direction (1, 0, 0). Mode 2 takes polar angle and azimuth in radians.
// Another mode gives the zero vector, whose z lies below horizonZ, so the evaluation returns
// black.
void directionOrZero(const float* pair, int mode, float* out)
{
    if (mode == 1) {
        const float x = 2.0f * pair[0] - 1.0f;
        const float y = 2.0f * pair[1] - 1.0f;
        const float d = x * x + y * y;
        out[0] = 2.0f * x / (d + 1.0f);
        out[1] = 2.0f * y / (d + 1.0f);
        out[2] = (1.0f - d) / (d + 1.0f);
    } else if (mode == 2) {
        out[0] = std::sin(pair[0]) * std::cos(pair[1]);
        out[1] = std::sin(pair[0]) * std::sin(pair[1]);
        out[2] = std::cos(pair[0]);
    } else {
        out[0] = out[1] = out[2] = 0.0f;
    }
}

/// Rotates the hue of an RGB colour by `degrees` in the hexcone model.
void rotateHue(float* rgb, float degrees)
{
    const float r = rgb[0];
    const float g = rgb[1];
    const float b = rgb[2];
    // Example: (1, 0.5, 0) turned by 120 degrees has value 1, chroma 1 and hue 30, which becomes
    // 150. That is sector 2 with fraction 0.5, so p is 0 and t is 0.5, and the result is (0, 1,
    // 0.5).
    const float value = std::max({ r, g, b });
    const float chroma = value - std::min({ r, g, b });
    // Black has no saturation; the test avoids dividing zero by zero.
    const float saturation = value == 0.0f ? 0.0f : chroma / value;
    float hue = 0.0f;
    if (chroma != 0.0f) {
        if (value == r)
            hue = (g - b) * 60.0f / chroma;
        else if (value == g)
            hue = ((b - r) / chroma + 2.0f) * 60.0f;
        else
            hue = ((r - g) / chroma + 4.0f) * 60.0f;
        if (hue < 0.0f)
            hue += 360.0f;
    }
    // fmod keeps the sign of its first argument, so a negative rotation can leave a negative hue,
    // which the next step lifts into range.
    hue = std::fmod(hue + degrees, 360.0f);
    if (hue < 0.0f)
        hue += 360.0f;
    const float sector = std::floor(hue / 60.0f);
    const float fraction = hue / 60.0f - sector;
    const float p = value * (1.0f - saturation);
    const float q = value * (1.0f - saturation * fraction);
    const float t = value * (1.0f - saturation * (1.0f - fraction));
    // Adding 360 to a tiny negative hue can round to exactly 360, which is sector 6; the remainder
    // folds it back to sector 0.
    switch (int(sector) % 6) {
    case 0:
        rgb[0] = value, rgb[1] = t, rgb[2] = p;
        break;
    case 1:
        rgb[0] = q, rgb[1] = value, rgb[2] = p;
        break;
    case 2:
        rgb[0] = p, rgb[1] = value, rgb[2] = t;
        break;
    case 3:
        rgb[0] = p, rgb[1] = q, rgb[2] = value;
        break;
    case 4:
        rgb[0] = t, rgb[1] = p, rgb[2] = value;
        break;
    default:
        rgb[0] = value, rgb[1] = p, rgb[2] = q;
        break;
    }
}

/// A scratch row of `count` channel values, on the stack for small counts.
class ChannelBuffer {
public:
    explicit ChannelBuffer(std::size_t count)
        : m_count(count)
    {
        if (count > stackChannels)
            m_heap.resize(count);
    }
    // The pointer leads into this object or its heap row, so it is valid only as long as the
    // buffer lives. Both stores start out as zeros.
    float* data() { return m_count > stackChannels ? m_heap.data() : m_stack.data(); }

private:
    std::size_t m_count;
    std::array<float, stackChannels> m_stack {};
    std::vector<float> m_heap;
};

/// The first three of `count` values into `out`: one value is grey, none black.
void toThreeChannels(const float* values, std::size_t count, float* out)
{
    // With two values the third output repeats the second.
    for (std::size_t k = 0; k < 3; ++k)
        out[k] = count == 0 ? 0.0f : values[count == 1 ? 0 : std::min(k, count - 1)];
}

DecodeWrapper::Directions pairsOf(const std::vector<float>& points)
{
    DecodeWrapper::Directions pairs;
    // Testing i + 1 drops an unpaired last value and handles an empty list without wrapping.
    for (std::size_t i = 0; i + 1 < points.size(); i += 2)
        pairs.emplace_back(points[i], points[i + 1]);
    return pairs;
}

} // namespace

common::XmlMetaDataDefaults cpa::xmlDefaults()
{
    common::XmlMetaDataDefaults defaults;
    defaults.pixelSizeMM[0] = defaults.pixelSizeMM[1] = 0.05615234375f;
    defaults.phongExponent = 0.0f;
    defaults.renderQuality = 0;
    return defaults;
}

void cpa::read(std::istream& stream, unsigned options, ov::ProgressListener* progress)
{
    // The cast gives null for no listener and for one of another type. The latter still receives
    // the raw reading progress, but without a share set aside for the preparation.
    auto* listener = dynamic_cast<utils::ProgressListener*>(progress);
    {
        // The proxy maps the reading to the first 0.8 of the range. The inner block ends its life
        // before the preparing proxy takes over the rest.
        std::optional<utils::SubProgressListenerProxy> reading;
        if (listener)
            reading.emplace(listener, 0.0, readingShare, L"Reading ");
        readCarPaintChunks(stream, xml, m_paint, false, (options & noFlakesOption) != 0,
            reading ? &*reading : progress);
    }
    // The XML text is filled by the chunk reader, so it can be parsed only now.
    metadata.parse(xml, xmlDefaults());
    m_viewPoints = pairsOf(m_paint.m_flakes.m_viewPoints);
    m_lightPoints = pairsOf(m_paint.m_flakes.m_lightPoints);
    if (listener) {
        utils::SubProgressListenerProxy preparing(listener, readingShare, 1.0, L"Preparing ");
        prepare(&preparing);
    } else {
        prepare(nullptr);
    }
}

void cpa::prepare(utils::ProgressListener* progress)
{
    // The flake mip levels are built: the patch texture is mipmapped.
    m_settings.applyPresets(1, m_paint, progress);
}

int cpa::channels() const
{
    return m_paint.m_colorTable.m_channels;
}

void cpa::evaluate(float* colourOut, float* alphaOut, const float* first, const float* second,
    const float* position, int mode) const
{
    float view[3];
    float light[3];
    directionOrZero(first, mode, view);
    directionOrZero(second, mode, light);
    evaluateDirections(colourOut, alphaOut, view, light, position);
}

void cpa::evaluateDirections(float* colourOut, float* alphaOut, const float* view,
    const float* light, const float* position) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    std::fill_n(colourOut, 3, 0.0f);
    if (light[2] < horizonZ || view[2] < horizonZ)
        return;
    // A negative channel count is treated as zero, which toThreeChannels turns into black.
    const auto count = std::size_t(std::max(channels(), 0));
    ChannelBuffer colour(count);
    carpaint::evaluateColorTable(
        colour.data(), 1.0f, m_paint.m_brdf, m_paint.m_colorTable, view, light);

    const carpaint::FlakeBtf& flakes = m_paint.m_flakes;
    if (!flakes.hasNoFlakes() && flakes.m_channels > 0) {
        ChannelBuffer flake(flakes.m_channels);
        flakes.evaluate(
            flake.data(), view, light, position[0], position[1], nullptr, m_paint.m_brdf.eta);
        // With no boost and a scale of 1 the flake value is added unchanged, so the loop can skip
        // the arithmetic.
        const bool plain = !m_settings.m_flakeBoost && m_settings.m_flakeScale == 1.0f;
        // A one-channel flake value adds to every channel.
        for (std::size_t k = 0; k < count; ++k) {
            float f = flake.data()[flakes.m_channels == 1
                    ? 0
                    : std::min<std::size_t>(k, flakes.m_channels - 1)];
            if (!plain) {
                // The boost raises strong flakes more than weak ones: 0.2 becomes 0.2 + 5 * 0.04 =
                // 0.4, before the scale. Negative values are scaled but not boosted.
                if (m_settings.m_flakeBoost && f >= 0.0f)
                    f += 5.0f * f * f;
                f *= m_settings.m_flakeScale;
            }
            colour.data()[k] += f;
        }
    }
    toThreeChannels(colour.data(), count, colourOut);
    // The rotation works on the finished sum of base and flakes, and only for paints with exactly
    // three channels.
    if (m_settings.m_hueRotation != 0.0f && count == 3)
        rotateHue(colourOut, m_settings.m_hueRotation);
}

// The output must have room for channels() values, not for a fixed three as in evaluateDirections.
void cpa::evaluateBaseBrdf(
    float* valuesOut, const float* view, const float* light, const float* colour) const
{
    const auto count = std::size_t(std::max(channels(), 0));
    std::fill_n(valuesOut, count, 0.0f);
    if (light[2] < horizonZ || view[2] < horizonZ)
        return;
    float a = m_paint.m_brdf.evaluate(view, light);
    ChannelBuffer table(count);
    m_paint.m_colorTable.evaluate(table.data(), view, light);
    const float* c = table.data();
    // A given colour replaces the table colour, while the table's brightness is kept as a factor.
    // The weights add up to 1: (0.2, 0.4, 0.8) gives (2.2 + 6.4 + 4) / 32 = 0.39375.
    if (colour && count == 3) {
        a *= (11.0f * c[0] + 16.0f * c[1] + 5.0f * c[2]) / 32.0f;
        c = colour;
    }
    for (std::size_t k = 0; k < count; ++k)
        valuesOut[k] = c[k] * a * m_settings.m_brdfScale;
}

void cpa::buildSamplerTable(utils::FloatTable& table, int nThetaOut, int nPhiOut, int nThetaIn,
    int nPhiIn, bool halfVector) const
{
    m_paint.m_brdf.buildSamplerTable(
        table.values, nThetaOut, nPhiOut, nThetaIn, nPhiIn, halfVector);
    // Rows count the incoming directions and columns the outgoing ones; a negative resolution
    // counts as zero.
    table.rows = std::uint64_t(std::max(nThetaIn, 0)) * std::uint64_t(std::max(nPhiIn, 0));
    table.columns = std::uint64_t(std::max(nThetaOut, 0)) * std::uint64_t(std::max(nPhiOut, 0));
}

// After a false result the reader may hold part of the new file, as the chunks are written into
// its members while they are read.
bool DecoderT<cpa>::load(const std::wstring& path, unsigned options, ov::ProgressListener* progress)
{
    try {
        std::ifstream stream(ov::to_path(path), std::ios::binary);
        if (!stream)
            return false;
        // The classic locale keeps formatted number input on this stream independent of the
        // program's global locale.
        stream.imbue(std::locale::classic());
        m_reader.read(stream, options, progress);
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

void DecoderT<cpa>::setXml(std::string text)
{
    m_reader.xml = std::move(text);
    m_reader.metadata.parse(m_reader.xml, cpa::xmlDefaults());
}

} // namespace MIRAVEL::legacy::btfdecode
