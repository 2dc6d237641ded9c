/*
 * Converts a loaded car paint model into what a GPU renderer needs: half float textures, named
 * uniforms and, for the GLSL renderer target, shader source. Both load methods fill m_data and
 * hand over to buildFromModel, which picks the model kinds, sets the uniforms, builds the textures
 * one by one and assembles the shader last. That order matters, because the uniforms depend on the
 * chosen coat model and the shader's defines on the number of textures. Any step may throw a
 * standard exception; the load methods log it and return false.
 */
#include "EmbeddedShaderTargets.h"
#include <miravel/decode/CarPaintDecoders.h>
#include <miravel/decode/CarPaintShaderCode.h>
#include <miravel/decode/FlakeTextureArray.h>

#include "RangeProgress.h"

#include <miravel/brdf/LayerResources.h>
#include <miravel/utils/Progress.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>

#include <ov/base/ProgressListener.h>
#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
namespace gl = lumf::decoding::v1_9::detail::gl;

// Length of the slice table uniform, also written into the shader as a define so that both sides
// agree.
constexpr int sliceTableSize = 64;

// Converts element by element, so the layout is unchanged but precision drops to 16 bits;
// magnitudes beyond the half range, about 65504, become infinite.
utils::Texture<Imath::half> toHalf(const utils::Texture<float>& image)
{
    utils::Texture<Imath::half> half(ov::ImageDimensions {
        image.getWidth(), image.getHeight(), image.getDepth(), image.getChannels() });
    std::copy_n(image.getData(), image.getElementCount(), half.getData());
    return half;
}

} // namespace

// The index matches the texture order of buildTexture, where 1 is the flake array. Null means that
// no transform is handed out for that texture.
std::shared_ptr<const ov::ColorTransform> Cpa2Textures::getColorTransform(int index) const
{
    if (index == 1 && isMatrixFlakeTransformLeftToTheRenderer())
        return flakeTransform;
    return nullptr;
}

// True only for a spectral target with a matrix transform that is not the identity; a missing
// transform or target spec gives false.
bool Cpa2Textures::isMatrixFlakeTransformLeftToTheRenderer() const
{
    return flakeTransform && m_targetColorSpec && m_targetColorSpec->isSpectral()
        && !flakeTransform->isIdentityTransform()
        && dynamic_cast<const ov::MatrixColorTransform*>(flakeTransform.get());
}

// The base call gets no listener, so the whole progress range belongs to the two stages here: the
// model takes the first 40 percent and the textures the rest. Halfway through the textures is thus
// 0.4 + 0.5 * 0.6 = 0.7 overall.
bool Cpa2Textures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!TextureDecoder::loadFromRepresentationNode(
            node, targetSpec, origin, shaderTarget, nullptr))
        return false;
    try {
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Loading data for representation class "
            << lumf::getRepresentationClass(*node, true).wstring();
        detail::RangeProgress modelProgress(progress, 0.0, 0.4);
        loadRepresentation(node, 1, m_data, targetSpec, shaderTarget == ID_MIRAVEL_GLSL ? 15 : 1,
            origin, modelProgress.listener());
        detail::RangeProgress textureProgress(progress, 0.4, 1.0);
        buildFromModel(shaderTarget, m_widthMM, m_heightMM, textureProgress.listener());
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

// Sets the decoder's target, colour spec, channel count and origin itself instead of going through
// the base class loader. They must be in place before buildFromModel, whose steps read them. The
// physical size comes from the item.
bool Cpa2Textures::createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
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
        m_shaderTarget = shaderTarget;
        m_targetColorSpec = targetSpec;
        // Without a target spec the decoder assumes three channels.
        m_channelCount = targetSpec ? targetSpec->getNumChannels() : 3;
        m_textureOrigin = origin;
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Creating texture decoder for Lumf representation: "
            << representationClass.wstring();
        // The item belongs to its material's tree, which outlives the load.
        const std::shared_ptr<lumf::resource::LumfRepresentationItem> borrowed(
            item, [](lumf::resource::LumfRepresentationItem*) {});
        detail::RangeProgress modelProgress(progress, 0.0, 0.4);
        loadRepresentationItem(borrowed, 1, m_data, targetSpec,
            shaderTarget == ID_MIRAVEL_GLSL ? 15 : 1, origin, modelProgress.listener());
        const lumf::resource::SizeMM mm = item->getMaxSizeMM();
        detail::RangeProgress textureProgress(progress, 0.4, 1.0);
        buildFromModel(shaderTarget, float(mm.first), float(mm.second), textureProgress.listener());
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

// Derives the complete renderer output from m_data, which must already be loaded. The sizes are
// stored before setUniforms because the texture scales there are ratios of them.
void Cpa2Textures::buildFromModel(
    int shaderTarget, float widthMM, float heightMM, ov::ProgressListener* progress)
{
    m_shaderTarget = shaderTarget;
    const std::vector<cpa2::PatchStack>& images = m_data.flakes.patches;
    // Stacks without pixels are skipped when looking for the size; if none has data, the size
    // falls back to 1 x 1.
    const auto first = std::find_if(images.begin(), images.end(),
        [](const cpa2::PatchStack& image) { return image.getData() != nullptr; });
    m_widthPixel = first == images.end() ? 1 : std::max<std::int64_t>(first->getWidth(), 1);
    m_heightPixel = first == images.end() ? 1 : std::max<std::int64_t>(first->getHeight(), 1);
    m_widthMM = widthMM;
    m_heightMM = heightMM;
    // Has to precede setUniforms, which reads the coat transmission chosen here.
    setModelKinds();

    MIRAVEL_LOG(logger(), Severity::info) << L"retrieve parameters...";
    setUniforms();

    MIRAVEL_LOG(logger(), Severity::info) << L"compute textures...";
    // The GLSL renderer gets a normal texture only if the coat has a resource that varies over the
    // surface; other targets get one whenever there is a clear coat.
    const bool normalMap = m_shaderTarget == ID_MIRAVEL_GLSL
        ? hasCoating() && m_data.coatingLayer.hasNonUniformResource()
        : hasClearcoat();
    std::shared_ptr<const utils::Texture<float>> normals;
    if (normalMap) {
        normals = brdf::preparedTexture(m_data.coatingLayer.getNormalTexture(true));
        if (normals) {
            m_widthPixel = std::max<std::int64_t>(m_widthPixel, normals->getWidth());
            m_heightPixel = std::max<std::int64_t>(m_heightPixel, normals->getHeight());
        }
    }
    // The colour table and the flake array are always built, and the normal map is the optional
    // third; assembleShader recognises it by this count.
    const std::size_t count = normalMap ? 3 : 2;
    // Clearing before the resize gives fresh records, so names, sizes and images of an earlier
    // load cannot survive.
    m_textures.clear();
    m_textures.resize(count);
    for (std::size_t kind = 0; kind < count; ++kind) {
        // Each texture gets an equal share of the range: with three textures, kind 1 covers one
        // third to two thirds.
        detail::RangeProgress kindProgress(
            progress, double(kind) / double(count), double(kind + 1) / double(count));
        buildTexture(kind, kindProgress.listener());
        if (progress)
            progress->setProgress(double(kind + 1) / double(count));
    }

    MIRAVEL_LOG(logger(), Severity::info) << L"Assemble shader...";
    assembleShader();
}

// Maps the model number in the data to the specular model and variant, and takes over the coat's
// transmission settings. An unknown number throws, which makes the load fail.
void Cpa2Textures::setModelKinds()
{
    m_specularVariant.reset();
    switch (m_data.brdf.model) {
    case 0:
        m_specularModel = SpecularVariant(SpecularVariant::CookTorrance);
        break;
    case 1:
        m_specularModel = SpecularVariant(SpecularVariant::GGX);
        break;
    // Uses the same specular model as 0 and differs by the variant. assembleShader throws for this
    // number, so it loads only for targets that need no shader text.
    case 2:
        m_specularModel = SpecularVariant(SpecularVariant::CookTorrance);
        m_specularVariant = BrdfModelVariant(BrdfModelVariant::CpaBramm);
        break;
    default:
        throw std::runtime_error("invalid BRDF model");
    }
    // Emptied first so that an uncoated model does not inherit the coat settings of a previous
    // load.
    m_coatTransmission.reset();
    m_coatRefraction.reset();
    if (hasCoating()) {
        m_coatTransmission = m_data.coatingLayer.getTransmissionModel();
        m_coatRefraction = m_data.coatingLayer.getTransmissionVariant();
    }
}

// Fills the uniform map from the model, with a group of extra entries that only the GLSL renderer
// target receives. It also validates the flake table and the shader target, so unsupported input
// fails before any texture is built.
void Cpa2Textures::setUniforms()
{
    const cpa2::CarPaintBRDF& brdf = m_data.brdf;
    const cpa2::FlakeBtf& flakes = m_data.flakes;
    std::vector<float> coefficients;
    std::vector<float> f0s;
    std::vector<float> spreads;
    // Bounds the count to the fixed lobe array: a negative count gives empty lists, a too large
    // one stops at maxLobes.
    const int lobes = std::clamp(brdf.lobeCount, 0, cpa2::CarPaintBRDF::maxLobes);
    for (int l = 0; l < lobes; ++l) {
        coefficients.push_back(brdf.lobes[l].weight);
        f0s.push_back(brdf.lobes[l].f0);
        spreads.push_back(brdf.lobes[l].roughness);
    }
    const std::size_t k = flakes.patches.size();
    // The loop below writes entry k, so k stacks need k + 1 entries: 63 stacks just fit, while 64
    // would write past the end.
    if (k >= std::size_t(sliceTableSize))
        throw std::runtime_error("Internal shader uniform too small");
    if (k != flakes.maxThetaI)
        throw std::runtime_error("Inconsistent FlakeBTF parameters");
    // Running sum of the stack depths, giving the first slice of each stack in the joined array.
    // Depths 3, 2 and 4 produce 0, 3, 5, 9, so stack 1 occupies slices 3 and 4. Entry k holds the
    // total and the entries after it stay 0.
    std::vector<int> slices(sliceTableSize, 0);
    for (std::size_t i = 0; i < k; ++i)
        slices[i + 1] = slices[i] + int(flakes.patches[i].getDepth());
    if (isEmbeddedShaderTarget(m_shaderTarget))
        throw std::runtime_error("TargetSystem not supported");
    if (m_shaderTarget > ID_IOS || m_shaderTarget < 0)
        throw std::runtime_error("Not implemented yet");

    const bool renderer = m_shaderTarget == ID_MIRAVEL_GLSL;
    UniformMap& u = m_uniforms;
    u["IOR"] = hasCoating() ? m_data.coatingLayer.getMeanIor() : 1.0f;
    u["CT_diffuse"] = brdf.diffuse;
    u["CT_coeffs"] = coefficients;
    u["CT_F0s"] = f0s;
    u["CT_spreads"] = spreads;
    if (renderer) {
        u["hue_rot"] = hueRotation;
        u["clearcoat_scale"] = clearCoatScale;
        u["brdf_scale"] = brdfScale;
        u["flake_scale"] = flakeScale;
        u["btf_flake_boost"] = flakeBoost;
        if (hasCoating() && m_data.coatingLayer.hasNonUniformResource()) {
            const lumf::resource::LumfResourceItem* normal
                = m_data.coatingLayer.getNormalResourceItem();
            const lumf::resource::SizeMM normalMM
                = normal ? normal->getMaxSizeMM() : lumf::resource::SizeMM { 0.0, 0.0 };
            // Ratio of material size to map size: 100 mm of material over a 50 mm map gives 2, so
            // the map is run through twice, which relies on the repeat wrapping set in
            // buildTexture.
            u["cc_uv_scale"] = std::vector<float> { float(m_widthMM / normalMM.first),
                float(m_heightMM / normalMM.second) };
        }
    }
    // Without a coat the transmission is empty, compares unequal and gives 0.
    u["cc_no_refraction"] = m_coatTransmission == TransmissionVariant::NonRefractiveDirac ? 1 : 0;
    u["num_thetaF"] = int(flakes.numThetaF);
    u["num_thetaI"] = int(flakes.numThetaI);
    u["max_thetaI"] = int(flakes.maxThetaI);
    u["thetaFI_sliceLUT"] = slices;
    if (renderer) {
        const bool withFlakes = !flakes.patches.empty() && flakes.patches.front().getData();
        u["flakes_uv_scale"] = withFlakes
            ? std::vector<float> { m_widthMM / flakes.widthMM, m_heightMM / flakes.heightMM }
            : std::vector<float> { 1.0f, 1.0f };
        u["btf_lightsigma_sqr"] = lightSigma * lightSigma;
    }
}

// Fills the record at index `kind`, which buildFromModel must have allocated: 0 is the colour
// table, 1 the flake array and anything else the coat normals. The settings before the switch are
// defaults that a case may override.
void Cpa2Textures::buildTexture(std::size_t kind, ov::ProgressListener* progress)
{
    TextureRecord& record = m_textures[kind];
    record.wrapS = gl::clampToEdge;
    record.wrapT = gl::clampToEdge;
    record.isTextureArray = false;
    record.byteImages.clear();
    record.floatImages.clear();
    // Leaves one image slot, which the colour table and normal cases fill through front().
    record.halfImages.resize(1);

    switch (kind) {
    case 0: {
        record.name = "BRDFcolors";
        record.minFilter = record.magFilter = gl::linear;
        if (isEmbeddedShaderTarget(m_shaderTarget)) {
            record.minFilter = record.magFilter = gl::nearest;
            throw std::runtime_error("TargetSystem not supported for now");
        }
        const cpa2::CarPaintBRDF::ColorTable& table = m_data.brdf.colorTable;
        if (!colorTableTransform)
            throw std::runtime_error("The colour table has no transform into the target");
        const std::size_t outputs = colorTableTransform->getNumberOfOutputChannels();
        // Keeps the table's width, height and depth; only the channel count changes, to the number
        // of transform outputs.
        utils::Texture<float> converted(
            ov::ImageDimensions { table.getWidth(), table.getHeight(), table.getDepth(), outputs });
        // Converts the whole table in one call. The strides are the channel counts on each side,
        // so every step moves by one texel in both buffers.
        colorTableTransform->apply(
            ov::StridedRange<const float*> {
                table.getData(), table.getChannels(), table.getData() + table.getElementCount() },
            ov::StridedOpenRange<float*> { converted.getData(), outputs });
        record.halfImages.front() = toHalf(converted);
        break;
    }
    case 1: {
        FlakeArraySource source;
        source.shaderTarget = m_shaderTarget;
        source.decoderOrigin = m_textureOrigin;
        source.spectralTarget = m_targetColorSpec && m_targetColorSpec->isSpectral();
        source.flakeTransform = flakeTransform;
        // Points into m_data without copying, so the stacks must stay unchanged while the array is
        // assembled.
        source.images = &m_data.flakes.patches;
        source.imageOrigin = m_data.flakes.textureOrigin;
        source.widthMM = m_data.flakes.widthMM;
        source.heightMM = m_data.flakes.heightMM;
        assembleFlakeTextureArray(source, record, dynamic_cast<utils::ProgressListener*>(progress));
        break;
    }
    default: {
        record.name = "ClearcoatNormal";
        record.minFilter = gl::linearMipmapLinear;
        record.magFilter = gl::linear;
        // The normal map tiles across the surface, so it repeats, unlike the other defaults that
        // clamp at the edge.
        record.wrapS = gl::repeat;
        record.wrapT = gl::repeat;
        const auto normals = brdf::preparedTexture(m_data.coatingLayer.getNormalTexture(true));
        if (normals)
            record.halfImages.front() = toHalf(*normals);
        // The coat's textures come with row 0 at the top.
        const lumf::ImageOrigin topLeft(lumf::ImageOrigin::value_type(0));
        // An unset origin is treated like top left, leaving the rows in their stored order.
        if (m_textureOrigin.isSet() && m_textureOrigin != topLeft) {
            utils::Texture<float> flipped = *normals;
            flipped.flipVertically();
            record.halfImages.front() = toHalf(flipped);
        }
        if (const lumf::resource::LumfResourceItem* normal
            = m_data.coatingLayer.getNormalResourceItem()) {
            const lumf::resource::SizeMM mm = normal->getMaxSizeMM();
            record.widthMM = float(mm.first);
            record.heightMM = float(mm.second);
        }
        break;
    }
    }
}

// Produces source only for the GLSL renderer target; for others the code is left empty and that is
// no error. The defines go ahead of the shader body because the preprocessor has to see them
// before the text that tests them.
void Cpa2Textures::assembleShader()
{
    m_shaderCode.clear();
    if (m_shaderTarget != ID_MIRAVEL_GLSL)
        return;
    std::ostringstream code;
    // The classic locale keeps the numbers plain; a global locale could insert digit grouping that
    // GLSL cannot parse.
    code.imbue(std::locale::classic());
    code << "#define NUM_LOBES " << m_data.brdf.lobeCount << "\n";
    if (!isSpatiallyVarying())
        code << "#define NO_FLAKES\n";
    // Three textures mean that buildFromModel added the coat normal map.
    if (m_textures.size() == 3)
        code << "#define CLEARCOAT_LUMF\n#define CLEARCOAT_LUMF_NORMAL_ONLY\n";
    // Must equal the length of the thetaFI_sliceLUT uniform, so both use the same constant.
    code << "#define THETA_FI_SLICE_LUT_SIZE " << sliceTableSize << "\n";
    switch (m_data.brdf.model) {
    case 0:
        code << "#define MODEL_CT\n";
        break;
    case 1:
        code << "#define MODEL_GGX\n";
        break;
    default:
        throw std::runtime_error("Unsupported BRDF model");
    }
    code << carPaint2ShaderText();
    m_shaderCode = code.str();
}

} // namespace MIRAVEL::decode
