/*
 * Holds the decoder-backed side of a material that needs no GL: cloning, previews, spectral data
 * and evaluation on the CPU. The CPU decoder serves previews and evaluate(), and both have a
 * fallback for when it is missing. The spectral getters compute their matrix on the first
 * successful request and return the stored one afterwards.
 */
#include <miravel/mview/LumfMaterial.h>

#include <miravel/mview/DiffuseMaterial.h>

#include <miravel/decode/DecoderPreview.h>

#include <lumf/decoding/CPUDecoderInterface.h>
#include <lumf/decoding/TextureDecoderInterface.h>
#include <lumf/resource/ColorSpec.h>

#include <ov/color/ColorTransform.h>
#include <ov/color/SpectrumResampler.h>

#include <algorithm>

namespace MIRAVEL::mview {

LumfMaterial::LumfMaterial() = default;

// Empties the textures in the body, while the decoders and the other members still exist, since
// members are destroyed only after it.
LumfMaterial::~LumfMaterial()
{
    m_textures.clear();
    m_textures.shrink_to_fit();
    Material::m_textures.clear();
}

LumfMaterial* LumfMaterial::create()
{
    return new LumfMaterial();
}

// The topmost layer decides; without layers it is the single texture decoder, which may be null.
// The caller does not own the result.
LumfMaterial::TextureDecoderInterface* LumfMaterial::getLastLayerDecoder() const
{
    return m_layerDecoders.empty() ? m_textureDecoder.get() : m_layerDecoders.back().get();
}

// The copy shares the source and the decoders with this material, but gets its own clone of the
// fallback material, so changes to one fallback do not reach the other.
std::shared_ptr<Material> LumfMaterial::clone() const
{
    auto copy = std::make_shared<LumfMaterial>();
    copyPropertiesTo(*copy);
    copy->m_source = m_source;
    copy->m_cpuDecoder = m_cpuDecoder;
    copy->m_textureDecoder = m_textureDecoder;
    copy->m_layerDecoders = m_layerDecoders;
    copy->m_colorSpec = m_colorSpec;
    copy->m_clearcoatLobeImages = m_clearcoatLobeImages;
    copy->m_exampleSpectra = m_exampleSpectra;
    copy->m_hasAlpha = m_hasAlpha;
    copy->m_hasTransmission = m_hasTransmission;
    copy->m_isVolumetric = m_isVolumetric;
    copy->m_displacementLevel = m_displacementLevel;
    if (m_fallbackMaterial)
        copy->m_fallbackMaterial
            = std::dynamic_pointer_cast<DiffuseMaterial>(m_fallbackMaterial->clone());
    return copy;
}

std::shared_ptr<lumf::resource::PreviewImage> LumfMaterial::computePreviewImage(
    int widthPixel, int heightPixel, double widthMm, double heightMm)
{
    // The requested sizes matter only on this path; the decoder preview uses default parameters.
    if (!m_cpuDecoder)
        return Material::computePreviewImage(widthPixel, heightPixel, widthMm, heightMm);
    return decode::computeDecoderPreviewImage(decode::PreviewParameters(), *m_cpuDecoder, nullptr);
}

bool LumfMaterial::hasDisplacement() const
{
    return std::any_of(m_textures.begin(), m_textures.end(),
        [](const auto& texture) { return texture->name == "displacementTex"; });
}

const Material::MatrixXfR& LumfMaterial::getSpectralTransform(const ov::VectorXf& wavelengths)
{
    // An empty matrix marks the cache as unfilled. Once filled, it is returned whatever
    // wavelengths are passed, and it stays empty if the transform is not a matrix.
    MatrixXfR& cache = spectralTransformCache();
    if (cache.size() == 0 && m_colorSpec)
        if (const auto toSpectra = std::dynamic_pointer_cast<const ov::MatrixColorTransform>(
                m_colorSpec->makeTransformToSpectral(wavelengths)))
            cache = toSpectra->getTransformMatrix();
    return cache;
}

const Material::MatrixXdR& LumfMaterial::getResampledSpectra(const ov::VectorXf& wavelengths)
{
    if (m_resampledSpectra.size() == 0 && m_exampleSpectra.values.rows() > 0)
        m_resampledSpectra = ov::resampled(m_exampleSpectra, wavelengths).values.cast<double>();
    return m_resampledSpectra;
}

boost::shared_ptr<const lumf::resource::ColorSpec> LumfMaterial::getColorSpace() const
{
    return m_colorSpec;
}

void LumfMaterial::evaluate(float* colorOut, float* alphaOut,
    const std::array<float, 3>& viewDirection, const std::array<float, 3>& lightDirection,
    const std::array<float, 2>& texCoord, int) const
{
    if (m_cpuDecoder) {
        m_cpuDecoder->evaluateBrdf(colorOut, alphaOut, lightDirection.data(), viewDirection.data(),
            texCoord.data(), nullptr);
        return;
    }
    // Without a decoder the result is opaque black, one zero for each channel of the colour spec;
    // without a colour spec colorOut is left untouched.
    if (m_colorSpec)
        std::fill_n(colorOut, m_colorSpec->getNumChannels(), 0.0f);
    if (alphaOut)
        *alphaOut = 1.0f;
}

} // namespace MIRAVEL::mview
