/*
 * Evaluates the car paint on the CPU from the model that createFromRepresentationNode loads into
 * m_data. evaluateBrdf sums the colour-table BRDF and the flake layer, then turns the hue and
 * applies the colour matrix. The mirror reflection of the clearcoat is not part of that sum;
 * evaluateClearcoatReflection returns it separately. Both read m_data, so a load has to succeed
 * before either is called.
 */
#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShading.h>

#include "RangeProgress.h"
#include "ScratchFloats.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>

#include <algorithm>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
/// Per-call floats whose count comes from the file.
using CarPaintScratch = detail::ScratchFloats<32>;

bool isBelowHorizon(const float* light, const float* view)
{
    return light[2] < carPaintHorizon || view[2] < carPaintHorizon;
}

} // namespace

void CarPaintCPU::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float*) const
{
    if (alpha)
        *alpha = 1.0f;
    // Alpha is already written at this point, so a direction below the horizon gives opaque black
    // and not an unset alpha.
    if (isBelowHorizon(light, view)) {
        fillFloats(values, m_channelCount, 0.0f);
        return;
    }
    carpaint::evaluateColorTable(
        values, m_brdfScale, m_data.m_brdf, m_data.m_colorTable, view, light);

    const carpaint::FlakeBtf& flakes = m_data.m_flakes;
    if (!flakes.hasNoFlakes()) {
        // The count comes from the file: the scratch keeps it off the stack.
        CarPaintScratch flake(flakes.m_channels);
        std::fill_n(flake.data(), flake.size(), 0.0f);
        const float u = uv ? uv[0] : 0.0f;
        const float v = uv ? uv[1] : 0.0f;
        flakes.evaluate(flake.data(), view, light, u, v, &m_textureOrigin, m_data.m_brdf.eta);
        const float boost = m_flakeBoost ? 5.0f : 0.0f;
        // The flake layer and the output may differ in channel count. The smaller count bounds the
        // loop, so neither buffer is read or written past its end.
        const std::size_t n = std::min<std::uint64_t>(flakes.m_channels, m_channelCount);
        for (std::size_t i = 0; i < n; ++i)
            values[i] += boostFlakeValue(flake.data()[i], boost, m_flakeScale);
    }

    // The hue rotation and the matrix need three values; with fewer channels the plain sum is the
    // result.
    if (m_channelCount < 3)
        return;
    // The hue turns in the model's own colours, so this has to come before the matrix takes them
    // to the target.
    if (m_hueRotation != 0.0f && m_data.m_colorTable.m_channels == 3)
        rotateHue(values, m_hueRotation);
    // The matrix result goes back into values, so the input is copied first and no component is
    // overwritten while it is still needed.
    const float rgb[3] = { values[0], values[1], values[2] };
    transformRowVector3(&m_colorMatrix[0][0], rgb, values);
}

// Mirrors the direction about the z axis, the surface normal: (0.6, 0, 0.8) gives (-0.6, 0, 0.8).
// A null direction counts as the zero vector, and every channel gets the same reflectance.
float* CarPaintCPU::evaluateClearcoatReflection(
    float* values, const float* direction, float* reflected, const float*, const float*) const
{
    const float ior = m_data.m_brdf.eta;
    const float d[3] = { direction ? direction[0] : 0.0f, direction ? direction[1] : 0.0f,
        direction ? direction[2] : 0.0f };
    // With an index of 1 there is no boundary to reflect at, so both the values and the reflected
    // direction are zero.
    if (ior == 1.0f) {
        std::fill_n(reflected, 3, 0.0f);
        return fillFloats(values, m_channelCount, 0.0f);
    }
    reflected[0] = -d[0];
    reflected[1] = -d[1];
    reflected[2] = d[2];
    return fillFloats(values, m_channelCount, coatReflectance(d[2], ior));
}

void CarPaintCPU::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

bool CarPaintCPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    return carpaint::CarPaintBase::canLoad(node);
}

bool CarPaintCPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!requireTrichromaticTargetSpec(targetSpec.get()))
        return false;
    // The base class reports into the first half of the range; the car paint data fills the rest.
    detail::RangeProgress firstHalf(progress, 0.0, 0.5);
    if (!CPUDecoder::createFromRepresentationNode(node, targetSpec, origin, firstHalf.listener()))
        return false;
    if (progress)
        progress->setProgress(0.5);

    const lumf::RepresentationClass representationClass
        = node ? lumf::getRepresentationClass(*node, true) : lumf::RepresentationClass();
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for representation class " << representationClass.wstring();
    loadRepresentation(node, 0, m_data, targetSpec);
    if (progress)
        progress->setProgress(1.0);

    // A model without a synthesised flake texture has size 0 here; the pixel size is kept at 1 or
    // more.
    m_widthPixel = std::max<std::int64_t>(std::int64_t(m_data.m_flakes.m_synthWidth), 1);
    m_heightPixel = std::max<std::int64_t>(std::int64_t(m_data.m_flakes.m_synthHeight), 1);
    return true;
}

} // namespace MIRAVEL::decode
