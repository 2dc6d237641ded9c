/*
 * Turns the car paint model into what a shader needs: uniforms, up to four textures and, for one
 * target, the shader source. loadFromRepresentationNode fills m_data and hands over to
 * buildFromModel, which runs the steps in a fixed order. The uniform map is shared: setUniforms
 * writes the model parameters, and buildTexture later adds values that are known only once a
 * texture exists. Embedded shader targets get byte images for the colour table and the flake
 * patches, while the other targets keep half floats.
 */
#include "EmbeddedShaderTargets.h"
#include <miravel/decode/CarPaintByteEncoding.h>
#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShaderCode.h>

#include <miravel/carpaint/FlakePacking.h>
#include <miravel/utils/ParabolicMap.h>

#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/base/ProgressListener.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
namespace gl = lumf::decoding::v1_9::detail::gl;

/// The view directions' parabolic positions i and j, when there are two.
bool firstTwoViews(const carpaint::FlakeBtf& flakes, const float*& first, const float*& second)
{
    // The positions lie in one flat array, two floats per view, so two views need four floats. On
    // false the pointers stay as they were; on true they point into the model and hold only as
    // long as its array is unchanged.
    if (flakes.m_viewPoints.size() < 4)
        return false;
    first = flakes.m_viewPoints.data();
    second = flakes.m_viewPoints.data() + 2;
    return true;
}

// Input and output are the same memory. The stride is the image's channel count, so the conversion
// steps from pixel to pixel whatever the number of channels.
void convertHalfRgbInPlace(const float* m, utils::Texture<Imath::half>& image)
{
    Imath::half* data = image.getData();
    const std::size_t stride = image.getChannels();
    transformHalfRgbRange(m,
        ov::StridedRange<const Imath::half*> { data, stride, data + image.getElementCount() },
        ov::StridedOpenRange<Imath::half*> { data, stride });
}

} // namespace

bool CarPaintTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!requireTrichromaticTargetSpec(targetSpec.get()))
        return false;
    // The base class gets no listener because buildFromModel reports progress over the full range
    // itself.
    if (!TextureDecoder::loadFromRepresentationNode(
            node, targetSpec, origin, shaderTarget, nullptr))
        return false;
    // The build steps signal bad models and unsupported targets by throwing. Here that becomes a
    // log entry and a false return, so the caller deals with one kind of failure.
    try {
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Loading data for representation class "
            << lumf::getRepresentationClass(*node, true).wstring();
        // Start from an empty model so that nothing of an earlier load remains in it.
        m_data = carpaint::CarPaintData();
        loadRepresentation(node, 1, m_data, targetSpec);
        buildFromModel(shaderTarget, progress);
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

// The order matters: setUniforms divides the pixel size set here, and buildTexture reads the
// shader target and adds to the uniforms.
void CarPaintTextures::buildFromModel(int shaderTarget, ov::ProgressListener* progress)
{
    m_shaderTarget = shaderTarget;
    m_widthPixel = std::max<std::int64_t>(std::int64_t(m_data.m_flakes.m_synthWidth), 1);
    m_heightPixel = std::max<std::int64_t>(std::int64_t(m_data.m_flakes.m_synthHeight), 1);
    setModelKinds();

    MIRAVEL_LOG(logger(), Severity::info) << L"retrieve parameters...";
    setUniforms();

    MIRAVEL_LOG(logger(), Severity::info) << L"compute textures...";
    // Kinds 1 to 3 are all flake textures. Only the ID_IOS target drops them when the model has no
    // flakes; the other targets still get four records.
    const std::size_t count = m_shaderTarget == ID_IOS && m_data.m_flakes.hasNoFlakes() ? 1 : 4;
    m_textures.clear();
    m_textures.resize(count);
    for (std::size_t kind = 0; kind < count; ++kind) {
        buildTexture(kind);
        // Progress counts finished textures, so four of them report 0.25, 0.5, 0.75 and 1.
        if (progress)
            progress->setProgress(double(kind + 1) / double(count));
    }

    MIRAVEL_LOG(logger(), Severity::info) << L"Assemble shader...";
    assembleShader();
}

// Picks the shader variants from the BRDF model number. All three models use Cook-Torrance; model
// 1 drops the refraction variant and model 2 adds a specular variant. Any other number throws
// before a texture is built.
void CarPaintTextures::setModelKinds()
{
    m_coatTransmission = TransmissionVariant(TransmissionVariant::RefractiveDirac);
    m_coatRefraction
        = ClearcoatRefractionVariant(ClearcoatRefractionVariant::NoSolidAngleCompression);
    m_specularVariant.reset();
    switch (m_data.m_brdf.model) {
    case 0:
        m_specularModel = SpecularVariant(SpecularVariant::CookTorrance);
        break;
    case 1:
        m_specularModel = SpecularVariant(SpecularVariant::CookTorrance);
        m_coatRefraction.reset();
        break;
    case 2:
        m_specularModel = SpecularVariant(SpecularVariant::CookTorrance);
        m_specularVariant = BrdfModelVariant(BrdfModelVariant::CpaBramm);
        break;
    default:
        throw std::runtime_error("invalid BRDF model");
    }
    // This comes after the switch because it overrides its choice: with an index of 1 the coat
    // does not bend light, so neither coat variant applies, whatever the model.
    if (m_data.m_brdf.eta == 1.0f) {
        m_coatTransmission.reset();
        m_coatRefraction.reset();
    }
}

void CarPaintTextures::setUniforms()
{
    const carpaint::CarPaintBrdf& brdf = m_data.m_brdf;
    const carpaint::FlakeBtf& flakes = m_data.m_flakes;
    std::vector<float> coefficients;
    std::vector<float> f0s;
    std::vector<float> spreads;
    // The clamp keeps a lobe count outside the valid range from reading past the fixed lobe array.
    const int lobes = std::clamp(brdf.lobeCount, 0, carpaint::CarPaintBrdf::maxLobes);
    for (int l = 0; l < lobes; ++l) {
        coefficients.push_back(brdf.lobes[l].weight);
        f0s.push_back(brdf.lobes[l].f0);
        spreads.push_back(brdf.lobes[l].roughness);
    }
    // Size of the synthesised texture counted in patches: 1024 pixels with patches of 64 give 16.
    // Without patches the size is 0, which also avoids a division by zero.
    const std::vector<int> synthSize = flakes.m_patchWidth && flakes.m_patchHeight
        ? std::vector<int> { int(m_widthPixel / std::int64_t(flakes.m_patchWidth)),
              int(m_heightPixel / std::int64_t(flakes.m_patchHeight)) }
        : std::vector<int> { 0, 0 };
    const float* view0 = nullptr;
    const float* view1 = nullptr;
    const bool twoViews = firstTwoViews(flakes, view0, view1);
    // Distance between the first two views in the parabolic map, taken as the spacing of the view
    // grid. With fewer than two views there is no spacing, and 1 stands in.
    const float parabolicDistance
        = twoViews ? std::hypot(view1[0] - view0[0], view1[1] - view0[1]) : 1.0f;

    UniformMap& u = m_uniforms;
    if (m_shaderTarget == 0 || m_shaderTarget == ID_MIRAVEL_GLSL) {
        u["IOR"] = brdf.eta;
        u["CT_diffuse"] = brdf.diffuse;
        u["CT_coeffs"] = coefficients;
        u["CT_F0s"] = f0s;
        u["CT_spreads"] = spreads;
        u["btf_num_light_dirs"] = int(flakes.lightCount());
        u["btf_num_view_dirs"] = int(flakes.viewCount());
        u["btf_patch_size"]
            = std::vector<int> { int(flakes.m_patchWidth), int(flakes.m_patchHeight) };
        u["btf_synth_size"] = synthSize;
        u["btf_rough_scale"] = flakes.m_roughScale;
        u["btf_spatial_scale"] = flakes.m_spatialScale;
        u["hue_rot"] = m_hueRotation;
        u["clearcoat_scale"] = m_clearCoatScale;
        u["brdf_scale"] = m_brdfScale;
        u["flake_scale"] = m_flakeScale;
        u["btf_flake_boost"] = m_flakeBoost ? 1 : 0;
        // Set only for models with foreshortening, the same condition under which assembleShader
        // defines AREA_FORESHORTENING. The spacing here is the difference of the polar angles of
        // the first two views.
        if (flakes.m_foreshortening)
            u["btf_view_polar_dist"] = twoViews
                ? utils::parabolicToSpherical(view1[0], view1[1]).theta
                    - utils::parabolicToSpherical(view0[0], view0[1]).theta
                : 1.0f;
        u["btf_view_parab_dist"] = parabolicDistance;
        u["btf_lightsigma_sqr"] = m_lightSigma * m_lightSigma;
        return;
    }
    // Embedded targets get the smaller set below, without the hue, clearcoat, flake boost and
    // scale entries of the full set. Any target that is neither kind ends here.
    if (!isEmbeddedShaderTarget(m_shaderTarget))
        throw std::runtime_error("Not implemented yet");
    // A different lobe count is only reported; the uniforms are still filled and loading goes on.
    if (brdf.lobeCount != 3)
        std::cerr << "error: CPA BRDF has " << brdf.lobeCount << " lobes, but only 3 are supported."
                  << std::endl;
    u["IOR"] = brdf.eta;
    u["CT_diffuse"] = brdf.diffuse;
    u["CT_coeffs"] = coefficients;
    u["CT_F0s"] = f0s;
    u["CT_spreads"] = spreads;
    u["btf_num_light_dirs"] = int(flakes.lightCount());
    u["btf_num_view_dirs"] = int(flakes.viewCount());
    u["btf_synth_size"] = synthSize;
    u["brdf_scale"] = m_brdfScale;
    u["flake_scale"] = m_flakeScale;
    u["btf_view_parab_dist"] = parabolicDistance;
}

// Builds one of the four records; kind is its index in m_textures, so the order of the cases is
// the order of the textures.
void CarPaintTextures::buildTexture(std::size_t kind)
{
    TextureRecord& record = m_textures[kind];
    record.wrapS = gl::clampToEdge;
    record.wrapT = gl::clampToEdge;
    record.isTextureArray = false;
    record.byteImages.clear();
    if (kind != 1)
        record.halfImages.resize(1);
    const bool embedded = isEmbeddedShaderTarget(m_shaderTarget);
    // The model's matrix takes its colours into the target.
    const bool convert = m_channelCount == 3 && m_targetColorSpec;
    const carpaint::FlakeBtf& flakes = m_data.m_flakes;

    switch (kind) {
    case 0: {
        record.name = "BRDFcolors";
        record.minFilter = record.magFilter = embedded ? gl::nearest : gl::linear;
        if (!embedded)
            record.wrapR = gl::repeat;
        m_data.m_colorTable.toHalfTexture(record.halfImages.front(), false);
        // Colours are converted while they are still half floats. The byte encoding below clamps
        // and rounds, so a later conversion would work on values that have already lost range and
        // precision.
        if (convert)
            convertHalfRgbInPlace(&m_colorMatrix[0][0], record.halfImages.front());
        if (embedded) {
            // The byte image puts the slices one below another and has a depth of 1, so the slice
            // count has to reach the shader as a uniform. It is read before the half image is
            // cleared.
            m_uniforms["BRDFcolors_phid_slices"] = float(record.halfImages.front().getDepth());
            record.byteImages.resize(1);
            encodeColorTableBytes(record.halfImages.front(), record.byteImages.front());
            record.halfImages.clear();
        }
        break;
    }
    case 1: {
        record.name = "BTFpatches";
        record.minFilter = m_shaderTarget == ID_IOS ? gl::nearest : gl::nearestMipmapLinear;
        record.magFilter = gl::nearest;
        record.halfImages.clear();
        carpaint::packFlakePatches(flakes, record.halfImages, m_flakePatchThreshold, true, false,
            embedded, false, -1, m_uniforms);
        // Each mip level is a separate image and needs the same conversion.
        if (convert)
            for (utils::Texture<Imath::half>& level : record.halfImages)
                convertHalfRgbInPlace(&m_colorMatrix[0][0], level);
        // The shader needs both limits to undo the encoding, which stores the square root of the
        // position between them: a value a quarter of the way up becomes byte 128. Only the first
        // level is encoded, and the half images are then dropped.
        if (embedded) {
            m_uniforms["btf_min"] = flakeByteMin;
            m_uniforms["btf_max"] = flakeByteMax;
            record.byteImages.resize(1);
            encodeFlakeBytes(record.halfImages.front(), record.byteImages.front());
            record.halfImages.clear();
        }
        break;
    }
    case 2: {
        record.name = "BTFsynth";
        record.minFilter = record.magFilter = gl::nearest;
        record.halfImages.clear();
        // This texture is made as bytes for every target, so the half image prepared above is not
        // used.
        record.byteImages.resize(1);
        carpaint::synthesizeFlakeTexture(
            flakes, record.byteImages.front(), m_flakePatchThreshold, false, embedded, m_uniforms);
        break;
    }
    default: {
        record.name = "BTFLightIndicesAndWeights";
        record.minFilter = record.magFilter = gl::nearest;
        buildLookupTexture(*this, flakes.m_lightInterpolator, false, record, false, false);
        break;
    }
    }
}

void CarPaintTextures::assembleShader()
{
    m_shaderCode.clear();
    if (m_shaderTarget != ID_MIRAVEL_GLSL)
        return;
    std::ostringstream code;
    // Numbers in shader source must not follow the user's locale, which could insert digit
    // grouping into them.
    code.imbue(std::locale::classic());
    code << "#define NUM_LOBES " << m_data.m_brdf.lobeCount << "\n";
    // The defines have to stand before the shader text, since the preprocessor applies them only
    // to what follows.
    if (!isSpatiallyVarying())
        code << "#define NO_FLAKES\n";
    if (m_data.m_flakes.m_foreshortening)
        code << "#define AREA_FORESHORTENING\n";
    code << carPaintShaderText();
    m_shaderCode = code.str();
}

} // namespace MIRAVEL::decode
