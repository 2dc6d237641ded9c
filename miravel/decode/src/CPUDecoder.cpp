#include <miravel/decode/CPUDecoder.h>

#include <lumf/node/LightsAndViews.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/preview/CheckerboardComposite.h>
#include <lumf/resource/ColorSpec.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;

bool isBottomLeft(const lumf::ImageOrigin& origin)
{
    return origin == lumf::ImageOrigin::BOTTOM_LEFT;
}

/// The row or column at the same distance from the middle of the `side`
/// ones from `offset` on as `index`, on the other side: negative for the
/// last of an image one longer after the square than before it.
int mirroredAcrossMiddle(int index, int offset, int side)
{
    return 2 * offset + side - 1 - index;
}

/// The lamp directions of a preview, normalise(-x, -y, 1) in double and
/// stored as floats, a row at a time. A pixel's x depends on its column
/// alone, so the columns' terms are worked out once per image. Columns
/// mirrored about the square's middle have opposite x and so the same length:
/// a row works out each pair once, with one division a pixel pair instead of
/// three a pixel. Rows mirrored about the middle likewise differ only in the
/// sign of y, so the second of two such rows takes the first one's lights
/// with y negated. The square roots and divisions of a row run in a loop of
/// their own, two at a time where the processor can, back to back.
class PreviewRowLights {
public:
    /// `width` (at least 1) columns, of which the `side` from `offX` on span
    /// x in [-1, 1].
    PreviewRowLights(int width, int side, int offX)
        : m_lights(static_cast<std::size_t>(width) * 3)
    {
        for (int j = 0; j < width; ++j) {
            const int mirrored = mirroredAcrossMiddle(j, offX, side);
            if (mirrored >= 0 && mirrored < j)
                continue;
            m_negatedX.push_back(-(2.0 * (j - offX + 0.5) / side - 1.0));
            m_pairs.push_back({ j, mirrored >= 0 ? mirrored : j });
        }
        m_inverseLengths.resize(m_pairs.size());
    }

    /// The lights of the row at height `y`, three floats per column.
    const float* row(double y)
    {
        const double negatedY = -y;
        workOutInverseLengths(negatedY * negatedY);
        float* lights = m_lights.data();
        for (std::size_t k = 0; k < m_pairs.size(); ++k) {
            const double inverseLength = m_inverseLengths[k];
            const auto z = static_cast<float>(inverseLength);
            const auto lightY = static_cast<float>(negatedY * inverseLength);
            const auto lightX = static_cast<float>(m_negatedX[k] * inverseLength);
            float* light = lights + 3 * m_pairs[k].column;
            float* mirrored = lights + 3 * m_pairs[k].mirroredColumn;
            // The mirrored column first: on the middle column, the same one,
            // the light keeps its own x.
            mirrored[0] = -lightX;
            mirrored[1] = lightY;
            mirrored[2] = z;
            light[0] = lightX;
            light[1] = lightY;
            light[2] = z;
        }
        return lights;
    }

    /// The lights of the row mirrored about the middle from the last one
    /// worked out, in place of those.
    const float* mirroredRow()
    {
        for (std::size_t k = 1; k < m_lights.size(); k += 3)
            m_lights[k] = -m_lights[k];
        return m_lights.data();
    }

private:
    /// 1 / sqrt(x² + y² + 1) for every pair's x. Packed square roots and
    /// divisions round each lane as the scalar ones do, so the bits are the
    /// same either way.
    void workOutInverseLengths(double ySquared)
    {
        std::size_t k = 0;
#if defined(__SSE2__)
        const __m128d y2 = _mm_set1_pd(ySquared);
        const __m128d one = _mm_set1_pd(1.0);
        for (; k + 2 <= m_negatedX.size(); k += 2) {
            const __m128d x = _mm_loadu_pd(&m_negatedX[k]);
            const __m128d squared = _mm_add_pd(_mm_add_pd(_mm_mul_pd(x, x), y2), one);
            _mm_storeu_pd(&m_inverseLengths[k], _mm_div_pd(one, _mm_sqrt_pd(squared)));
        }
#endif
        for (; k < m_negatedX.size(); ++k)
            m_inverseLengths[k] = 1.0 / std::sqrt(m_negatedX[k] * m_negatedX[k] + ySquared + 1.0);
    }

    /// Two columns mirrored about the middle: the left one and the right one
    /// (the same for the middle column and a column without a mirror in the
    /// image).
    struct ColumnPair {
        int column;
        int mirroredColumn;
    };
    std::vector<ColumnPair> m_pairs;
    /// The negated x of each pair's left column.
    std::vector<double> m_negatedX;
    std::vector<double> m_inverseLengths;
    std::vector<float> m_lights;
};

/// Where a preview's pixels go, with strides already checked: rows of
/// `width` pixels, alpha and filter optional.
struct PreviewOutput {
    StridedRange values;
    StridedRange alpha;
    StridedRange filter;
    int width;
};

/// Evaluates row `i` of a preview, pixel by pixel, lit from `lights` (three
/// floats a column) at the texture coordinates (`columnU`[j], `v`).
void evaluatePreviewRow(const CPUDecoder& decoder, const PreviewOutput& output, int i,
    const float* columnU, float v, const float* lights)
{
    // Locals rather than reads through `output`: the evaluation is opaque
    // to the compiler, which would read those again after every call.
    const int width = output.width;
    const std::uint64_t valueStride = output.values.stride;
    const std::uint64_t alphaStride = output.alpha.stride;
    const std::uint64_t filterStride = output.filter.stride;
    const auto firstPixel = static_cast<std::uint64_t>(i) * static_cast<std::uint64_t>(width);
    float* valuePixel = output.values.data + firstPixel * valueStride;
    float* alphaPixel = output.alpha.data ? output.alpha.data + firstPixel * alphaStride : nullptr;
    float* filterPixel
        = output.filter.data ? output.filter.data + firstPixel * filterStride : nullptr;
    const float view[3] = { 0.0f, 0.0f, 1.0f };
    float uv[2] = { 0.0f, v };
    float discardedAlpha = 1.0f;
    const float* light = lights;
    for (int j = 0; j < width; ++j, light += 3) {
        uv[0] = columnU[j];
        decoder.evaluateBrdf(
            valuePixel, alphaPixel ? alphaPixel : &discardedAlpha, light, view, uv, nullptr);
        if (filterPixel)
            decoder.evaluateTransmission(filterPixel, view, uv, nullptr);
        valuePixel += valueStride;
        if (alphaPixel)
            alphaPixel += alphaStride;
        if (filterPixel)
            filterPixel += filterStride;
    }
}

} // namespace

std::int64_t CPUDecoder::evaluateTransmission(
    float* values, const float*, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    return static_cast<std::int64_t>(m_channelCount);
}

float* CPUDecoder::evaluateClearcoatReflection(
    float* values, const float*, float* reflected, const float*, const float*) const
{
    fillFloats(values, m_channelCount, 0.0f);
    fillFloats(reflected, 3, 0.0f);
    return reflected;
}

void CPUDecoder::evaluateParameterRecord(const float*, float*) const
{
}

std::uint64_t CPUDecoder::getParameterRecordSize() const
{
    return 0;
}

void CPUDecoder::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 32;
    halfPhi = 16;
    samples = 64;
}

bool CPUDecoder::createFromRepresentationItem(lumf::resource::LumfRepresentationItem*,
    const ColorSpecPtr&, const lumf::ImageOrigin&, ov::ProgressListener*)
{
    return false;
}

void CPUDecoder::computePreviewImage(StridedRange values, StridedRange alpha, StridedRange filter,
    const int* size, const float* sizeMM, const lumf::ImageOrigin& origin) const
{
    if (!values.data)
        return;
    const int width = size[0];
    const int height = size[1];
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Compute preview image (size=(" << width << L", " << height << L"), sizeMM=("
        << sizeMM[0] << L", " << sizeMM[1] << L"))";

    const lumf::ImageOrigin own = getTextureOrigin();
    const bool flip = origin.isSet() && own.isSet() && origin != own;
    const float widthMM = getWidthMM() == 0.0f ? sizeMM[0] : getWidthMM();
    const float heightMM = getHeightMM() == 0.0f ? sizeMM[1] : getHeightMM();
    const double su = double(sizeMM[0]) / widthMM;
    const double sv = double(sizeMM[1]) / heightMM;
    const double ou = 0.0;
    const double ov = flip ? -sv : 0.0;

    values.requireStride(m_channelCount);
    if (alpha.data && alpha.stride == 0)
        throw std::runtime_error("Stride of given range is too small");
    if (filter.data)
        filter.requireStride(m_channelCount);

    if (width <= 0 || height <= 0)
        return;
    const int side = std::min(width, height);
    const int offX = (width - side) / 2;
    const int offY = (height - side) / 2;
    const bool bottomLeft = isBottomLeft(own);
    PreviewRowLights lights(width, side, offX);
    const auto rowV = [&](int i) { return static_cast<float>(sv * ((i + 0.5) / height) + ov); };
    // The texture u of every column, worked out once for all rows.
    std::vector<float> columnU(static_cast<std::size_t>(width));
    for (std::size_t j = 0; j < columnU.size(); ++j)
        columnU[j] = static_cast<float>(su * ((double(j) + 0.5) / width) + ou);
    const PreviewOutput output { values, alpha, filter, width };
    for (int i = 0; i < height; ++i) {
        // A pair of rows is evaluated when its upper row comes.
        const int mirrored = mirroredAcrossMiddle(i, offY, side);
        if (mirrored >= 0 && mirrored < i)
            continue;
        const double yy = (i - offY + 0.5) / side;
        const double y = bottomLeft ? 2.0 * yy - 1.0 : 1.0 - 2.0 * yy;
        evaluatePreviewRow(*this, output, i, columnU.data(), rowV(i), lights.row(y));
        if (mirrored > i && mirrored < height)
            evaluatePreviewRow(
                *this, output, mirrored, columnU.data(), rowV(mirrored), lights.mirroredRow());
    }
}

void CPUDecoder::computePreviewImages(StridedRange values, StridedRange alpha, bool composite,
    const int* size, const float* sizeMM, const lumf::ImageOrigin& origin) const
{
    if (!composite || (!hasAlpha() && !hasTransmission())) {
        computePreviewImage(values, alpha, StridedRange(), size, sizeMM, origin);
        return;
    }
    const std::uint64_t n = m_channelCount;
    const auto pixels = std::uint64_t(std::max(size[0], 0)) * std::uint64_t(std::max(size[1], 0));
    std::vector<float> rendered(pixels * (n + 1));
    std::vector<float> transmission(hasTransmission() ? pixels * n : 0);
    computePreviewImage({ rendered.data(), n + 1 }, { rendered.data() + n, n + 1 },
        { transmission.empty() ? nullptr : transmission.data(), n }, size, sizeMM, origin);

    const ov::ImageDimensions dimensions { std::uint64_t(std::max(size[0], 0)),
        std::uint64_t(std::max(size[1], 0)), 1, n };
    // The checker's phase makes the first tile light in a TOP_LEFT image.
    lumf::compositeOverCheckerboard({ rendered.data(), n + 1 }, { values.data, values.stride },
        { transmission.empty() ? nullptr : transmission.data(), n }, dimensions,
        !isBottomLeft(getTextureOrigin()), true, true);
    if (alpha.data)
        for (std::uint64_t k = 0; k < pixels; ++k)
            alpha.data[k * alpha.stride] = 1.0f;
}

bool CPUDecoder::evaluateAtMeasurementGeometry(
    float* values, float* alpha, const NamedParameters& parameters) const
{
    const auto rotation = static_cast<float>(getNamedParameter(parameters, "Rotation"));
    const auto camera
        = m_viewDirections.find({ getNamedIntParameter(parameters, "CameraID"), rotation });
    if (camera == m_viewDirections.end())
        return false;
    const auto lamp
        = m_lightDirections.find({ getNamedIntParameter(parameters, "LampID"), rotation });
    if (lamp == m_lightDirections.end())
        return false;
    float light[3];
    float view[3];
    directionFromAngles(lamp->second, light);
    directionFromAngles(camera->second, view);

    const std::int64_t width = getWidthPixel();
    const std::int64_t height = getHeightPixel();
    for (std::int64_t i = 0; i < height; ++i)
        for (std::int64_t j = 0; j < width; ++j) {
            const float uv[2] = { float(j) / float(width), -float(i) / float(height) };
            evaluateBrdf(values, alpha, light, view, uv, nullptr);
            values += m_channelCount;
            if (alpha)
                ++alpha;
        }
    return true;
}

void CPUDecoder::generateBrdfTable(BrdfTable& table, std::mt19937& engine) const
{
    const std::uint64_t n = m_channelCount;
    // Allocated once: nothing is allocated inside the loops.
    std::vector<float> scratch(std::max<std::uint64_t>(n, 1));
    float scratchAlpha = 1.0f;

    int viewTheta = 0, viewPhi = 0, halfTheta = 0, halfPhi = 0, sampleCount = 16;
    getDefaultBrdfTableResolution(viewTheta, viewPhi, halfTheta, halfPhi, sampleCount);
    table.rows = std::int64_t(halfTheta) * halfPhi;
    table.cols = std::int64_t(viewTheta) * viewPhi;
    table.values.assign(std::size_t(table.rows * table.cols), 0.0f);

    const float g = isBottomLeft(getTextureOrigin()) ? -1.0f : 1.0f;
    std::vector<float> positions(std::size_t(std::max(sampleCount, 0)) * 2);
    for (int k = 0; k < sampleCount; ++k) {
        const float r1 = std::generate_canonical<float, 24>(engine);
        const float r2 = std::generate_canonical<float, 24>(engine);
        positions[std::size_t(k) * 2] = r2;
        positions[std::size_t(k) * 2 + 1] = g * r1;
    }
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Generate " << table.rows << L"X" << table.cols << L" BRDF table based on n="
        << sampleCount << L" samples";

    constexpr float halfPi = 1.5707964f;
    constexpr float twoPi = 6.2831855f;
    constexpr float epsilon = 1.1920929e-7f;
    for (int a = 0; a < viewTheta; ++a) {
        const float thetaV = (float(a) + 0.5f) / float(viewTheta) * halfPi;
        for (int b = 0; b < viewPhi; ++b) {
            const float phiV = (float(b) + 0.5f) / float(viewPhi) * twoPi;
            const std::int64_t column = std::int64_t(a) * viewPhi + b;
            const float view[3] = { std::sin(thetaV) * std::cos(phiV),
                std::sin(thetaV) * std::sin(phiV), std::cos(thetaV) };
            std::int64_t row = 0;
            for (int c = 0; c < halfPhi; ++c) {
                float phiH = (float(c) + 0.5f) / float(halfPhi) * twoPi + phiV;
                if (phiH > twoPi)
                    phiH -= twoPi;
                for (int d = 0; d < halfTheta; ++d) {
                    const float thetaH = std::acos((float(d) + 0.5f) / float(halfTheta));
                    float h[3] = { std::sin(thetaH) * std::cos(phiH),
                        std::sin(thetaH) * std::sin(phiH), std::cos(thetaH) };
                    float e = h[0] * view[0] + h[1] * view[1] + h[2] * view[2];
                    if (e < 0.0f) {
                        for (float& component : h)
                            component = -component;
                        e = -e;
                    }
                    float light[3];
                    for (int k = 0; k < 3; ++k)
                        light[k] = 2.0f * e * h[k] - view[k];
                    const float length = std::sqrt(
                        light[0] * light[0] + light[1] * light[1] + light[2] * light[2]);
                    if (length != 0.0f)
                        for (float& component : light)
                            component /= length;

                    float sum = 0.0f;
                    for (int k = 0; k < sampleCount; ++k) {
                        evaluateBrdf(scratch.data(), &scratchAlpha, light, view,
                            &positions[std::size_t(k) * 2], nullptr);
                        float mean = 0.0f;
                        if (n > 0) {
                            for (std::uint64_t channel = 0; channel < n; ++channel)
                                mean += scratch[channel];
                            mean /= float(n);
                        }
                        const float contribution = light[2] > 0.0f ? light[2] * mean : epsilon;
                        sum += std::max(epsilon, contribution);
                    }
                    table.values[std::size_t(row * table.cols + column)] = sum / float(sampleCount);
                    ++row;
                }
            }
        }
    }
}

bool CPUDecoder::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener*)
{
    if (!node)
        return false;
    if (const auto* chunked = dynamic_cast<const lumf::LumfChunkedDataNode*>(node)) {
        std::vector<lumf::ViewRecord> views;
        chunked->getViews(views);
        for (const lumf::ViewRecord& view : views)
            m_viewDirections[{ view.cameraId, view.rotation }] = { view.theta, view.phi };
        std::vector<lumf::LightRecord> lights;
        chunked->getLights(lights);
        for (const lumf::LightRecord& light : lights)
            m_lightDirections[{ light.lampId, light.rotation }] = { light.theta, light.phi };
    }
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating CPU decoder for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring() << L" ("
        << lumf::getRepresentationDescription(*node) << L")";
    const std::int32_t sizePixel[2] = { node->getWidthPixel(), node->getHeightPixel() };
    const float sizeMM[2] = { node->getWidthMM(), node->getHeightMM() };
    return initialize(sizePixel, sizeMM, targetSpec, origin);
}

double getNamedParameter(const NamedParameters& parameters, const std::string& name)
{
    const auto found = parameters.find(name);
    return found == parameters.end() ? 0.0 : found->second;
}

int getNamedIntParameter(const NamedParameters& parameters, const std::string& name)
{
    // Values no int holds (caller data) saturate instead of overflowing.
    const double value = getNamedParameter(parameters, name);
    if (!(value > double(std::numeric_limits<int>::min()) - 1.0))
        return value != value ? 0 : std::numeric_limits<int>::min();
    if (!(value < double(std::numeric_limits<int>::max()) + 1.0))
        return std::numeric_limits<int>::max();
    return static_cast<int>(value);
}

float* fillFloats(float* destination, std::uint64_t count, float value)
{
    return std::fill_n(destination, count, value);
}

void transformRowVector3(const float* m, const float* v, float* out)
{
    const float x = v[0], y = v[1], z = v[2];
    for (int i = 0; i < 3; ++i)
        out[i] = x * m[i] + y * m[3 + i] + z * m[6 + i];
}

void directionFromAngles(const DirectionAngles& angles, float* direction)
{
    direction[0] = std::sin(angles.theta) * std::cos(angles.phi);
    direction[1] = std::sin(angles.theta) * std::sin(angles.phi);
    direction[2] = std::cos(angles.theta);
}

} // namespace MIRAVEL::decode
