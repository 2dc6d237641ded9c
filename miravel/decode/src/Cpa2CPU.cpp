/*
 * Evaluates a layered car paint on the CPU: a base lobe model with a colour table, flakes added on
 * top, and an optional clear coat with its own normals. One of the two create calls must succeed
 * first; it fills m_data and then runs updateFromModel, which derives the coat model, the prepared
 * normal texture, the pixel size and the flake scale. The const evaluation methods only read that
 * state, and both reflectance paths ask coatAt for the surface normal and refractive index.
 * Exceptions during loading are logged and turned into a false return.
 */
#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShading.h>

#include "ScratchFloats.h"

#include <miravel/brdf/ClearCoatModels.h>
#include <miravel/brdf/LayerResources.h>
#include <miravel/utils/Progress.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <cmath>
#include <exception>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
/// Per-call floats whose count comes from the file.
using CarPaintScratch = detail::ScratchFloats<32>;

/// Applies `transform` to the `count` values of `in` and writes at most
/// `channels` of its outputs to `out` (added with `accumulate`).
void applyTransform(const ov::ColorTransform& transform, const float* in, std::size_t count,
    float* out, std::size_t channels, bool accumulate)
{
    const std::size_t inputs = transform.getNumberOfInputChannels();
    const std::size_t outputs = transform.getNumberOfOutputChannels();
    // Surplus values are dropped and absent ones become zero: with 3 values and a transform of 4
    // inputs, the fourth input is 0.
    CarPaintScratch input(inputs);
    std::fill_n(input.data(), inputs, 0.0f);
    std::copy_n(in, std::min(count, inputs), input.data());
    CarPaintScratch output(outputs);
    transform.apply(ov::StridedRange<const float*> { input.data(), inputs, input.data() + inputs },
        ov::StridedOpenRange<float*> { output.data(), outputs });
    // Entries of `out` past the transform's outputs are not touched, so a caller with more
    // channels than outputs must clear them first, as evaluateBrdf does.
    const std::size_t n = std::min(outputs, channels);
    for (std::size_t c = 0; c < n; ++c)
        out[c] = accumulate ? out[c] + output.data()[c] : output.data()[c];
}

// One stack with pixels is enough; an empty list gives false, so a true result also guarantees
// that patches.front() exists.
bool hasFlakeData(const cpa2::FlakeBtf& flakes)
{
    return std::any_of(flakes.patches.begin(), flakes.patches.end(),
        [](const cpa2::PatchStack& stack) { return stack.getData() != nullptr; });
}

} // namespace

// Writes the coat normal at `uv` to `normal` and returns the coat's refractive index. Without a
// coat the result is the flat normal (0, 0, 1) and an index of 1, so callers need no separate
// branch for uncoated paint. A null `uv` reads the texture at (0, 0).
float Cpa2CPU::coatAt(const float* uv, float* normal) const
{
    normal[0] = 0.0f;
    normal[1] = 0.0f;
    normal[2] = 1.0f;
    if (!hasCoating())
        return 1.0f;
    if (m_coatNormals && m_coatNormals->getData() && m_coatNormals->getChannels() >= 3) {
        const float u = uv ? uv[0] : 0.0f;
        const float v = uv ? uv[1] : 0.0f;
        // Subtracting the floor wraps the coordinate into one tile, so -0.25 becomes 0.75. The
        // half texel shift puts whole numbers on texel centres: u = 0.25 on a texture 8 wide gives
        // 1.5, midway between texels 1 and 2.
        const float x = (u - std::floor(u)) * float(m_coatNormals->getWidth()) - 0.5f;
        const float y = (v - std::floor(v)) * float(m_coatNormals->getHeight()) - 0.5f;
        m_coatNormals->sampleBilinear(x, y, normal, true, true, 3, 0);
        const float length
            = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
        // Blending neighbouring unit normals shortens the result, hence the rescale; a zero vector
        // is left alone to avoid dividing by zero.
        if (length > 0.0f)
            std::transform(normal, normal + 3, normal, [length](float c) { return c / length; });
    }
    return m_data.coatingLayer.getMeanIor();
}

// Adds flakes to the base colour, each taken through its own transform into the target channels.
// `light` and `view` must point to three floats with z along the surface normal, while `alpha` and
// `uv` may be null.
void Cpa2CPU::evaluateBrdf(float* values, float* alpha, const float* light, const float* view,
    const float* uv, const float*) const
{
    if (alpha)
        *alpha = 1.0f;
    // A direction under the horizon limit, or a missing table transform, yields black, but alpha
    // has already been set to 1.
    if (light[2] < carPaintHorizon || view[2] < carPaintHorizon || !colorTableTransform) {
        fillFloats(values, m_channelCount, 0.0f);
        return;
    }
    float normal[3];
    const float ior = coatAt(uv, normal);

    // Counts come from the file: the scratch keeps them off the stack.
    const std::size_t tableChannels = m_data.brdf.colorTable.getChannels();
    // Sized for the larger of the transform's inputs and the table's channels, so both fit; the
    // zero fill keeps unwritten slots from feeding stale floats into the transform.
    CarPaintScratch brdfValues(
        std::max(colorTableTransform->getNumberOfInputChannels(), tableChannels));
    std::fill_n(brdfValues.data(), brdfValues.size(), 0.0f);
    cpa2::evaluateBrdf(brdfValues.data(), brdfScale, m_data.brdf, m_coatTransmission, ior, normal,
        m_data.brdf.colorTable, view, light);
    fillFloats(values, m_channelCount, 0.0f);
    applyTransform(
        *colorTableTransform, brdfValues.data(), brdfValues.size(), values, m_channelCount, false);

    const cpa2::FlakeBtf& flakes = m_data.flakes;
    // This check must come before patches.front() below, which is undefined on an empty list.
    if (!flakeTransform || !hasFlakeData(flakes))
        return;
    const std::size_t flakeChannels = flakes.patches.front().getChannels();
    CarPaintScratch flakeValues(
        std::max(flakeTransform->getNumberOfInputChannels(), flakeChannels));
    std::fill_n(flakeValues.data(), flakeValues.size(), 0.0f);
    const float u = (uv ? uv[0] : 0.0f) * m_flakeUvScale[0];
    const float v = (uv ? uv[1] : 0.0f) * m_flakeUvScale[1];
    cpa2::lookupFlakeBtf(flakes, flakeValues.data(), view, light, u, v, m_textureOrigin,
        m_coatTransmission, ior, normal);
    // Boost and scale act on the stored flake channels, before the transform mixes them into
    // target channels; any padding beyond flakeChannels stays zero.
    for (std::size_t i = 0; i < flakeChannels; ++i)
        flakeValues.data()[i] = boostFlakeValue(flakeValues.data()[i], flakeBoost, flakeScale);
    // Accumulates, so the base colour written above is kept; swapping the two calls would lose the
    // flakes.
    applyTransform(
        *flakeTransform, flakeValues.data(), flakeValues.size(), values, m_channelCount, true);
}

// Mirrors `direction` about the coat normal and fills `values` with the coat's reflectance for
// that angle. Paint without a coat reflects nothing: both outputs are zero. A null `direction` is
// treated as the zero vector.
float* Cpa2CPU::evaluateClearcoatReflection(
    float* values, const float* direction, float* reflected, const float* uv, const float*) const
{
    if (!hasCoating()) {
        std::fill_n(reflected, 3, 0.0f);
        return fillFloats(values, m_channelCount, 0.0f);
    }
    float normal[3];
    const float ior = coatAt(uv, normal);
    const float d[3] = { direction ? direction[0] : 0.0f, direction ? direction[1] : 0.0f,
        direction ? direction[2] : 0.0f };
    const float c = normal[0] * d[0] + normal[1] * d[1] + normal[2] * d[2];
    // For normal (0, 0, 1) and d = (0.6, 0, 0.8), c is 0.8 and the result is (-0.6, 0, 0.8).
    for (int i = 0; i < 3; ++i)
        reflected[i] = 2.0f * c * normal[i] - d[i];
    return fillFloats(values, m_channelCount, coatReflectance(c, ior));
}

void Cpa2CPU::getDefaultBrdfTableResolution(
    int& viewTheta, int& viewPhi, int& halfTheta, int& halfPhi, int& samples) const
{
    viewTheta = 16;
    viewPhi = 16;
    halfTheta = 128;
    halfPhi = 16;
    samples = 1;
}

bool Cpa2CPU::supportsRepresentationNode(const lumf::LumfRepresentationNode* node) const
{
    if (!node || lumf::getRepresentationClass(*node, true) != lumf::RepresentationClass::CarPaint2)
        return false;
    // Version 1.1.0 itself is accepted; only older nodes are refused.
    return !(node->getVersion() < lumf::LumfVersion { 1, 1, 0 });
}

// Must run after each load of m_data, since the evaluation methods use the members set here and
// not the raw coat layer alone.
void Cpa2CPU::updateFromModel()
{
    const cpa2::FlakeBtf& flakes = m_data.flakes;
    const bool withFlakes = !flakes.patches.empty() && flakes.patches.front().getData();
    m_widthPixel = withFlakes ? std::max<std::int64_t>(flakes.patches.front().getWidth(), 1) : 1;
    m_heightPixel = withFlakes ? std::max<std::int64_t>(flakes.patches.front().getHeight(), 1) : 1;
    // Cleared first so that loading an uncoated paint into a used decoder does not keep the
    // previous coat.
    m_coatTransmission.reset();
    m_coatNormals.reset();
    if (hasCoating()) {
        const lumf::resource::PixelExtent coat = m_data.coatingLayer.getSizePixels();
        // Width and height grow independently: flakes of 512 x 256 with a coat of 128 x 1024 give
        // 512 x 1024.
        m_widthPixel = std::max<std::int64_t>(m_widthPixel, coat.first);
        m_heightPixel = std::max<std::int64_t>(m_heightPixel, coat.second);
        m_coatTransmission = m_data.coatingLayer.transmissionModel();
        m_coatNormals = brdf::preparedTexture(m_data.coatingLayer.getNormalTexture(false));
    }
    m_flakeUvScale[0] = 1.0f;
    m_flakeUvScale[1] = 1.0f;
    if (m_widthMM != flakes.widthMM) {
        const float flakeWidth = withFlakes ? flakes.widthMM : 0.0f;
        const float flakeHeight = withFlakes ? flakes.heightMM : 0.0f;
        m_flakeUvScale[0] = m_widthMM / flakeWidth;
        m_flakeUvScale[1] = m_heightMM / flakeHeight;
    }
}

bool Cpa2CPU::createFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!CPUDecoder::createFromRepresentationNode(node, targetSpec, origin, nullptr))
        return false;
    try {
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Loading data for representation class "
            << lumf::getRepresentationClass(*node, true).wstring();
        // The cast yields null for a listener of another type, and the load then gets no listener.
        loadRepresentation(node, 0, m_data, targetSpec, 7, origin,
            dynamic_cast<utils::ProgressListener*>(progress));
        // Replaced only after the load, which still works with the caller's targetSpec; a spectral
        // spec fails the cast and stays as it is.
        if (const auto* nonSpectral
            = dynamic_cast<const lumf::resource::NonSpectralColorSpec*>(m_targetColorSpec.get()))
            m_targetColorSpec
                = nonSpectral->canonicalizeForSpectrumNode(lumf::getOwningMaterial(*node), false);
        updateFromModel();
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

// Loads from a single item instead of a node, so the sizes come from the item. A null item fails
// silently, an invalid or foreign one with a log entry.
bool Cpa2CPU::createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, ov::ProgressListener* progress)
{
    if (!item)
        return false;
    const lumf::RepresentationClass representationClass = item->getRepresentationClass(true);
    if (!item->isValid() || representationClass != lumf::RepresentationClass::CarPaint2) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Unsupported representation (class " << representationClass.wstring()
            << L", version " << item->getVersion().toString(true) << L")!";
        return false;
    }
    try {
        const lumf::resource::PixelExtent pixels = item->getMaxSizePixels();
        const lumf::resource::SizeMM mm = item->getMaxSizeMM();
        const std::int32_t sizePixel[2]
            = { std::int32_t(pixels.first), std::int32_t(pixels.second) };
        const float sizeMM[2] = { float(mm.first), float(mm.second) };
        // The pixel size set here is provisional, as updateFromModel replaces it with that of the
        // flakes and coat; the millimetre size stays and feeds the flake scale.
        if (!initialize(sizePixel, sizeMM, targetSpec, origin))
            return false;
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Creating CPU decoder for Lumf representation: " << representationClass.wstring();
        // The item belongs to its material's tree, which outlives the load.
        const std::shared_ptr<lumf::resource::LumfRepresentationItem> borrowed(
            item, [](lumf::resource::LumfRepresentationItem*) {});
        // The pointer's deleter does nothing, so releasing `borrowed` never frees the item; a copy
        // kept beyond the item's life would dangle.
        loadRepresentationItem(borrowed, 1, m_data, targetSpec, 7, origin,
            dynamic_cast<utils::ProgressListener*>(progress));
        updateFromModel();
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

} // namespace MIRAVEL::decode
