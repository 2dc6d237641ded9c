/*
 * Supplies what texture decoders have in common: checked access to the texture records, a copy of
 * the uniforms, and a default load. That load takes only the pixel and millimetre sizes from the
 * node and hands them to initialize; it adds no texture records itself.
 */
#include <miravel/decode/TextureDecoder.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>

#include <stdexcept>

namespace MIRAVEL::decode {

void TextureDecoder::getUniforms(UniformMap& out) const
{
    // A caller may pass the decoder's own map, and then nothing is copied.
    if (&out != &m_uniforms)
        out = m_uniforms;
}

const TextureRecord& TextureDecoder::getTexture(int index) const
{
    // The bound is read through the virtual count, as a derived decoder sees it.
    if (index < 0 || std::uint64_t(index) >= getNumTextures())
        throw std::invalid_argument("index out of range");
    return m_textures[std::size_t(index)];
}

TextureRecord& TextureDecoder::getTexture(int index)
{
    // Goes through the const overload so that the range check exists once. Casting const away is
    // sound because this object is itself non-const.
    return const_cast<TextureRecord&>(std::as_const(*this).getTexture(index));
}

bool TextureDecoder::loadFromRepresentationNode(lumf::LumfRepresentationNode* node,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin, int shaderTarget,
    ov::ProgressListener*)
{
    m_shaderTarget = shaderTarget;
    if (!node)
        return false;
    MIRAVEL_LOG(logger(), base::logging::Severity::info)
        << L"Creating texture decoder for Lumf representation " << node->getName().c_str() << L": "
        << lumf::getRepresentationClass(*node, true).wstring() << L" ("
        << lumf::getRepresentationDescription(*node) << L")";
    const std::int32_t sizePixel[2] = { node->getWidthPixel(), node->getHeightPixel() };
    const float sizeMM[2] = { node->getWidthMM(), node->getHeightMM() };
    return initialize(sizePixel, sizeMM, targetSpec, origin);
}

UniformValue& uniformEntry(UniformMap& uniforms, const std::string& name)
{
    // An unknown name is inserted with a default value, so the reference can be assigned to at
    // once.
    return uniforms[name];
}

UniformValue makeFloatVectorUniform(const std::vector<float>& values)
{
    return UniformValue(values);
}

} // namespace MIRAVEL::decode
