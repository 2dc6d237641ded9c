/*
 * Turns a volumetric material, optionally under a coat, into uniforms, textures and, for the GLSL
 * target, shader source. Both creation functions take the same path: compute the multiflux tables,
 * derive the extinction basis and colour transform, set the uniforms, then build the textures,
 * which also assembles the shader. The order matters, because the later steps read members filled
 * by the earlier ones. Loading from an item skips the multiflux part for other targets. Exceptions
 * from these steps are logged by the creation functions and reported as false.
 */
#include <miravel/decode/CoefficientSpectra.h>
#include <miravel/decode/CommonFragmentShader.h>
#include <miravel/decode/LayeredRepresentation.h>
#include <miravel/decode/VolumetricParameters.h>
#include <miravel/decode/VolumetricShaderCode.h>
#include <miravel/decode/VolumetricTextures.h>

#include "RangeProgress.h"

#include <miravel/brdf/ClearCoatTextures.h>
#include <miravel/brdf/CoatingLayer.h>
#include <miravel/utils/Progress.h>

#include <lumf/LumfVersion.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <ov/base/ProgressListener.h>
#include <ov/base/StringConversion.h>
#include <ov/color/ColorTransform.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::decode {

namespace {

using Severity = base::logging::Severity;
namespace gl = lumf::decoding::v1_9::detail::gl;

void reportFraction(ov::ProgressListener* progress, double fraction)
{
    if (progress)
        progress->setProgress(fraction);
}

} // namespace

// Relies on hasCoating, which createFromRepresentationItem sets, so the answer means something
// only after such a load. Without a coat it is a default-constructed variant.
TransmissionVariant VolumetricTextures::getClearcoatTransmissionVariant() const
{
    return hasCoating ? TransmissionVariant(TransmissionVariant::RefractiveDirac)
                      : TransmissionVariant();
}

bool VolumetricTextures::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    const lumf::RepresentationClass representationClass
        = node ? lumf::getRepresentationClass(*node, true) : lumf::RepresentationClass();
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Loading data for Lumf representation "
        << (node ? ov::utf8_to_wstring(node->getName()) : std::wstring()) << L": "
        << representationClass.wstring();
    const lumf::resource::LumfMaterialItem material(node);
    reportFraction(progress, 0.25);
    // Loading the material accounts for the first quarter; the nested steps report into the
    // remaining range from 0.25 to 1.0.
    detail::RangeProgress rest(progress, 0.25, 1.0);
    // A material without children gives a null item, which createFromRepresentationItem rejects by
    // returning false.
    lumf::resource::LumfRepresentationItem* item
        = material.getNumChildren() ? material.getRepresentation(0) : nullptr;
    const bool loaded
        = createFromRepresentationItem(item, targetSpec, origin, shaderTarget, rest.listener());
    // Progress is completed even when loading failed, so a listener must not read 1.0 as success.
    if (progress)
        progress->setProgress(1.0);
    return loaded;
}

bool VolumetricTextures::createFromRepresentationItem(lumf::resource::LumfRepresentationItem* item,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener* progress)
{
    if (!item)
        return false;
    const lumf::RepresentationClass representationClass = item->getRepresentationClass(true);
    if (!item->isValid() || representationClass != lumf::RepresentationClass::Volumetric) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"Unsupported representation (class " << representationClass.wstring()
            << L", version " << item->getVersion().toString(true) << L")!";
        return false;
    }
    // These are stored before any work is done, because the texture helpers read the target spec
    // and origin back through this decoder. The sizes follow later, in computeTextures.
    m_shaderTarget = shaderTarget;
    m_targetColorSpec = targetSpec;
    m_textureOrigin = origin;
    // The steps are reading the item, reading the parameters, setting uniforms and computing
    // textures, plus the multiflux tables for GLSL.
    const double steps = shaderTarget == ID_MIRAVEL_GLSL ? 5.0 : 4.0;
    MIRAVEL_LOG(logger(), Severity::info)
        << L"Creating texture decoder for Lumf representation: " << representationClass.wstring();
    try {
        LayeredRepresentation layered;
        detail::RangeProgress reading(progress, 0.0, 1.0 / steps);
        layered.loadFromItem(item, reading.listener());
        reportFraction(progress, 1.0 / steps);
        lumf::VolumetricLayerParameters parameters;
        lumf::readVolumetricParameters(parameters, layered);
        reportFraction(progress, 2.0 / steps);
        // Null for a bare volume. The later steps accept that and leave out whatever concerns the
        // coat.
        const std::shared_ptr<brdf::CoatingLayer> coat = layered.coatingLayer();
        hasCoating = coat != nullptr;
        MIRAVEL_LOG(logger(), Severity::info) << L"retrieve parameters...";
        // Counts finished steps so that the reports below suit both cases. With GLSL it becomes 3,
        // and they give 4/5 and 5/5; otherwise it stays 2, and they give 3/4 and 4/4.
        int done = 2;
        if (shaderTarget == ID_MIRAVEL_GLSL) {
            MIRAVEL_LOG(logger(), Severity::info) << L"Computing multiflux data on-the-fly...";
            // The parameters must be set before compute runs, and the tables must be complete
            // before setUniforms reads thicknessRange and computeTextures looks at the computed
            // flag.
            multiflux.setVolumeParameters(parameters);
            detail::RangeProgress tables(progress, 2.0 / steps, 3.0 / steps);
            multiflux.compute(tables.listener());
            reportFraction(progress, 3.0 / steps);
            prepareExtinctionBasis(parameters, targetSpec);
            prepareMultifluxColorTransform(targetSpec);
            done = 3;
        }
        setUniforms(parameters, coat, m_uniforms);
        reportFraction(progress, std::min(steps, done + 1.0) / steps);
        MIRAVEL_LOG(logger(), Severity::info) << L"compute textures...";
        computeTextures(parameters, coat);
        reportFraction(progress, std::min(steps, done + 2.0) / steps);
        m_channelCount = targetSpec ? targetSpec->getNumChannels() : 3;
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

// Does the work of createFromRepresentationItem for parameters and a coat that the caller already
// has. The multiflux tables are computed here for any shader target, and a null target spec ends
// in false because prepareExtinctionBasis throws on it.
bool VolumetricTextures::createForTranslucentMaterial(
    const lumf::VolumetricLayerParameters& parameters,
    const std::shared_ptr<brdf::CoatingLayer>& coat, const ColorSpecPtr& targetSpec,
    const lumf::ImageOrigin& origin, int shaderTarget, ov::ProgressListener* progress)
{
    try {
        m_shaderTarget = shaderTarget;
        m_targetColorSpec = targetSpec;
        m_textureOrigin = origin;
        m_channelCount = targetSpec ? targetSpec->getNumChannels() : 3;
        MIRAVEL_LOG(logger(), Severity::info)
            << L"Creating texture decoder for translucent material";
        MIRAVEL_LOG(logger(), Severity::info) << L"Computing multiflux data on-the-fly...";
        multiflux.setVolumeParameters(parameters);
        // Most of the progress range goes to the tables; the remaining steps share the last tenth.
        detail::RangeProgress tables(progress, 0.0, 0.9);
        multiflux.compute(tables.listener());
        reportFraction(progress, 0.9);
        prepareExtinctionBasis(parameters, targetSpec);
        prepareMultifluxColorTransform(targetSpec);
        setUniforms(parameters, coat, m_uniforms);
        reportFraction(progress, 0.95);
        MIRAVEL_LOG(logger(), Severity::info) << L"compute textures...";
        computeTextures(parameters, coat);
        reportFraction(progress, 1.0);
    } catch (const std::exception& error) {
        MIRAVEL_LOG(logger(), Severity::error) << error.what();
        return false;
    }
    return true;
}

void VolumetricTextures::setUniforms(const lumf::VolumetricLayerParameters& parameters,
    const std::shared_ptr<brdf::CoatingLayer>& coat, UniformMap& uniforms) const
{
    uniforms["IOR"] = float(parameters.ior);
    // Other targets get the IOR alone, as the remaining uniforms belong to the assembled GLSL
    // shader and the multiflux data.
    if (m_shaderTarget != ID_MIRAVEL_GLSL)
        return;
    // Set to 1 only for the non-refracting Dirac model, and to 0 for any other transmission model
    // of a coat.
    if (coat)
        uniforms["cc_no_refraction"]
            = coat->getTransmissionModel() == TransmissionVariant::NonRefractiveDirac ? 1 : 0;
    uniforms["SceneDepthUnitScale"] = 1.0f;
    uniforms["ExtinctionCoeffInAdaptiveBasis"] = extinctionCoeffInAdaptiveBasis;
    uniforms["AdaptiveBasisToTargetColorSpace"] = adaptiveBasisToTargetColorSpace;
    uniforms["MultifluxThicknessRange"] = multiflux.thicknessRange;
    uniforms["MultifluxColorTransform"] = multifluxColorTransform;
}

// Rebuilds the texture list from scratch in a fixed order: SigmaS, SigmaA, PhaseFuncG, then for
// GLSL the coat textures and the multiflux tables. A rough coat with its Gaussian texture gives 3
// + 2 + 3 = 8 records, and a bare volume with computed tables gives 6.
void VolumetricTextures::computeTextures(const lumf::VolumetricLayerParameters& parameters,
    const std::shared_ptr<brdf::CoatingLayer>& coat)
{
    m_textures.clear();
    // One pixel without physical size describes a uniform volume; a coat replaces these values
    // further down.
    m_widthPixel = 1;
    m_heightPixel = 1;
    m_widthMM = 0.0f;
    m_heightMM = 0.0f;
    for (const auto& [name, color] : { std::pair { "SigmaS", &parameters.sigmaS },
             std::pair { "SigmaA", &parameters.sigmaA } }) {
        m_textures.emplace_back();
        makeUniformColorTexture(*this, m_textures.back(), *color, name);
        // A single texel needs no interpolation or mipmaps. The filters have to be set after the
        // call, since makeUniformColorTexture resets the whole record.
        m_textures.back().minFilter = m_textures.back().magFilter = gl::nearest;
    }
    m_textures.emplace_back();
    m_textures.back().makeScalarTexture(float(parameters.g), "PhaseFuncG");
    if (m_shaderTarget != ID_MIRAVEL_GLSL)
        return;

    bool textured = false;
    bool rough = false;
    bool coloured = false;
    if (coat) {
        lumf::resource::SizeMM sizeMM = coat->getSizeMM();
        coat->prepareTextures(
            15, m_textureOrigin, coat->getSizePixels(), sizeMM, m_targetColorSpec);
        const lumf::resource::PixelExtent pixels = coat->getSizePixels();
        // Raises an extent of zero to 1, so the decoder never reports an empty image.
        m_widthPixel = std::max<std::int64_t>(pixels.first, 1);
        m_heightPixel = std::max<std::int64_t>(pixels.second, 1);
        m_widthMM = float(sizeMM.first);
        m_heightMM = float(sizeMM.second);
        // A coat that is uniform and not GGX is left without a texture. The shader then gets
        // UNIFORM_CLEARCOAT instead of CLEARCOAT_TEXTURE.
        if (coat->hasNonUniformResource() || coat->getSpecularModel() == SpecularVariant::GGX) {
            const brdf::ClearCoatTextureInputs inputs(coat);
            rough = inputs.specularLobe != nullptr;
            coloured = inputs.transmissionColor != nullptr;
            m_textures.emplace_back();
            brdf::makeClearCoatTexture(
                inputs, m_textures.back(), m_textureOrigin, m_targetColorSpec);
            if (rough) {
                if (coatingGaussianTexture.getData()) {
                    m_textures.emplace_back();
                    brdf::makeClearCoatGaussianTexture(coatingGaussianTexture, m_textures.back());
                } else {
                    MIRAVEL_LOG(logger(), Severity::warning)
                        << L"Rough coating is missing its Gaussian texture";
                }
            }
            textured = true;
        }
    }
    MIRAVEL_LOG(logger(), Severity::info) << L"assemble shader...";
    // Packs the findings into the bits that buildShaderSource tests. A rough coat without colour
    // gives 1 + 2 + 4 = 7, and no coat gives 0, because the other three flags are set only inside
    // the coat branch.
    assembleShader((coat ? 1 : 0) | (textured ? 2 : 0) | (rough ? 4 : 0) | (coloured ? 8 : 0));
    // The same flag decides in buildShaderSource whether multiflux is disabled, so the shader and
    // the texture list agree. The range 0 to 2 matches the cases of getTextureFromMultifluxData.
    if (multiflux.computed)
        for (int identifier = 0; identifier < 3; ++identifier) {
            m_textures.emplace_back();
            getTextureFromMultifluxData(identifier, m_textures.back());
        }
}

bool VolumetricTextures::assembleShader(int flags)
{
    MIRAVEL_LOG(logger(), Severity::info) << L"Assemble shader...";
    // Emptied before the target check, so a refused target leaves no source from an earlier run.
    shaderCode.clear();
    if (m_shaderTarget != ID_MIRAVEL_GLSL) {
        MIRAVEL_LOG(logger(), Severity::error)
            << L"VolumetricTextures::assembleShader(): Unsupported target system ID!";
        return false;
    }
    shaderCode = buildShaderSource(flags);
    return true;
}

// Puts the feature switches in front of the shader text, since the preprocessor sees a define only
// from its own line onwards. Roughness and colour count only together with the texture bit: flags
// 7 yields CLEARCOAT_TEXTURE and CLEARCOAT_ROUGHNESS, while flags 1 yields UNIFORM_CLEARCOAT
// alone.
std::string VolumetricTextures::buildShaderSource(int flags) const
{
    std::ostringstream code;
    if (flags & 1) {
        if (flags & 2) {
            code << "#define CLEARCOAT_TEXTURE\n";
            if (flags & 4)
                code << "#define CLEARCOAT_ROUGHNESS\n";
            if (flags & 8)
                code << "#define CLEARCOAT_COLOR\n";
        } else {
            code << "#define UNIFORM_CLEARCOAT\n";
        }
    }
    if (!multiflux.computed)
        code << "#define DISABLE_MULTIFLUX\n";
    code << volumetricShaderText() << commonFragmentShaderCode();
    return code.str();
}

void VolumetricTextures::getTextureFromMultifluxData(int identifier, TextureRecord& record) const
{
    record.minFilter = record.magFilter = gl::linear;
    // With repeat, linear filtering would blend the first and last entries of a table at its
    // borders; clamping keeps them apart.
    record.wrapS = record.wrapT = gl::clampToEdge;
    record.widthMM = record.heightMM = 0.0f;
    // A record holds its images in one of three lists. Emptying the other two keeps a reused
    // record from carrying old images beside the float one.
    record.byteImages.clear();
    record.halfImages.clear();
    record.floatImages.resize(1);
    const utils::Texture<float>* source = nullptr;
    switch (identifier) {
    case 0:
        record.name = "MultifluxR";
        source = &multiflux.reflection;
        break;
    case 1:
        record.name = "MultifluxT";
        source = &multiflux.transmission;
        break;
    case 2:
        record.name = "MultifluxAngleInterp";
        source = &multiflux.angleInterpolation;
        break;
    default:
        MIRAVEL_LOG(logger(), Severity::error)
            << L"VolumetricTextures::getTextureFromMultifluxData(): Encountered unknown texture "
               L"ID!";
        // An unknown identifier must not go on, because source is still null and would be
        // dereferenced below.
        throw std::runtime_error("Multiflux Texture could not be created!");
    }
    record.floatImages.front() = *source;
}

void VolumetricTextures::prepareExtinctionBasis(
    const lumf::VolumetricLayerParameters& parameters, const ColorSpecPtr& targetSpec)
{
    ov::Spectrum absorption;
    ov::Spectrum scattering;
    spectralizeCoefficientPair(parameters.sigmaA, parameters.sigmaS, absorption, scattering);
    if (!targetSpec)
        throw std::runtime_error("Target color space does not provide a from-spectral transform");
    const ExtinctionBasis basis = computeExtinctionBasis(absorption, scattering, *targetSpec);
    // Missing convergence is only worth a warning; the basis reached so far is used all the same.
    if (!basis.converged) {
        MIRAVEL_LOG(logger(), Severity::warning)
            << L"VolumetricTextures::prepareExtinctionBasis(): k-means clustering did not "
               L"converge";
    }
    // Assigning replaces the former contents, so repeated loads do not make the vectors grow.
    // setUniforms later copies both into the uniform map.
    adaptiveBasisToTargetColorSpace.assign(basis.matrix.begin(), basis.matrix.end());
    extinctionCoeffInAdaptiveBasis.assign(basis.sigma.begin(), basis.sigma.end());
}

void VolumetricTextures::prepareMultifluxColorTransform(const ColorSpecPtr& targetSpec)
{
    const ov::ColorTransformPtr transform
        = lumf::resource::ColorSpec::XYZ_E()->transformTo(targetSpec, 1, true);
    // The cast also yields null for a null transform, so a missing transform and one that is not a
    // matrix end in the same exception.
    const auto* matrix = dynamic_cast<const ov::MatrixColorTransform*>(transform.get());
    if (!matrix)
        throw std::runtime_error("Target color space does not provide a transform matrix");
    const ov::RowMajorMatrixXf m = matrix->getTransformMatrix();
    // The loops below read exactly nine coefficients, so any other shape is refused before an
    // element is accessed.
    if (m.rows() != 3 || m.cols() != 3)
        throw std::runtime_error(
            "Target color space from Multiflux data transform matrix has wrong size");
    multifluxColorTransform.clear();
    // Writes the matrix column by column although m is row-major: m(1, 0) lands at index 1 and
    // m(0, 1) at index 3. That is the order in which GLSL lays out a mat3.
    for (int o = 0; o < 3; ++o)
        for (int i = 0; i < 3; ++i)
            multifluxColorTransform.push_back(m(i, o));
}

} // namespace MIRAVEL::decode
