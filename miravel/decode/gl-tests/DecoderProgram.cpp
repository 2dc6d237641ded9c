/*
 * Turns a texture decoder into a program that can be drawn. The constructor compiles the decoder's
 * shader code with the given defines, uploads its textures and copies its uniforms, choosing the
 * GL call by the type the shader declares. After that, render and renderDirectional set only the
 * view and the light before drawing, so later changes to the decoder do not reach the program. The
 * texture objects are kept in m_textures, because the program refers to them only by their GL ids.
 */
#include "DecoderProgram.h"

#include <GL/glew.h>

#include <boost/variant/get.hpp>

namespace MIRAVEL::decode::test {

namespace {

// Left active after uploads so that a later bind on the active unit does not replace a decoder
// texture. The units handed out through m_nextUnit therefore have to stay below 15.
constexpr unsigned kScratchUnit = 15;

} // namespace

DecoderProgram::DecoderProgram(lumf::decoding::v1_9::detail::TextureDecoderInterface& decoder,
    const std::string& defines, const std::string& main)
    : m_surface(fragmentStage(defines, decoder.getShaderCode(), main))
{
    mview::GLSLShaderProgram& shading = program();
    for (std::uint64_t i = 0; i < decoder.getNumTextures(); ++i)
        upload(decoder.getTexture(int(i)));
    lumf::decoding::v1_9::detail::UniformMap uniforms;
    decoder.getUniforms(uniforms);
    for (const auto& [name, value] : uniforms) {
        const int location = shading.getUniformLocation(name);
        // Decoders may report uniforms that this combination of defines does not use; those are
        // passed over.
        if (location < 0)
            continue;
        // The pointer form of boost::get returns null when the variant holds another type, so just
        // the matching branch runs.
        if (const int* i = boost::get<int>(&value))
            shading.setUniform1i(location, *i);
        else if (const float* f = boost::get<float>(&value))
            shading.setUniform1f(location, *f);
        else if (const auto* ints = boost::get<std::vector<int>>(&value))
            setInts(name, location, *ints);
        else if (const auto* floats = boost::get<std::vector<float>>(&value))
            setFloats(name, location, *floats);
    }
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
}

namespace {

/// The GL type of the active uniform `name` (arrays by their first element).
GLenum uniformType(GLuint program, const std::string& name)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, GLuint(i), sizeof buffer, &length, &size, &type, buffer);
        const std::string active(buffer, std::size_t(length));
        // GL reports an array as "name[0]", while the decoder may give the bare name, so both
        // spellings are accepted.
        if (active == name || active == name + "[0]")
            return type;
    }
    // No active uniform has this name; the setters then fall back to their scalar calls.
    return 0;
}

} // namespace

// The declared type decides how many floats make up one element: 12 floats are four vec3, three
// vec4 or one mat3x4. Integer division drops an incomplete last element. The program has to be in
// use, as glUniform writes to the current one.
void DecoderProgram::setFloats(const std::string& name, int location, const std::vector<float>& v)
{
    // Vectors and matrices take their values as the renderer's material
    // hands them over: column after column.
    switch (uniformType(program().getId(), name)) {
    case GL_FLOAT_VEC2:
        glUniform2fv(location, GLsizei(v.size() / 2), v.data());
        break;
    case GL_FLOAT_VEC3:
        glUniform3fv(location, GLsizei(v.size() / 3), v.data());
        break;
    case GL_FLOAT_VEC4:
        glUniform4fv(location, GLsizei(v.size() / 4), v.data());
        break;
    case GL_FLOAT_MAT3:
        glUniformMatrix3fv(location, GLsizei(v.size() / 9), GL_FALSE, v.data());
        break;
    // Three columns of four rows, 12 floats for each matrix; GL_FALSE means that the values are
    // already in column order.
    case GL_FLOAT_MAT3x4:
        glUniformMatrix3x4fv(location, GLsizei(v.size() / 12), GL_FALSE, v.data());
        break;
    default:
        glUniform1fv(location, GLsizei(v.size()), v.data());
    }
}

void DecoderProgram::setInts(const std::string& name, int location, const std::vector<int>& v)
{
    // Pairs need a call of their own; other integer uniforms are sent as scalars.
    if (uniformType(program().getId(), name) == GL_INT_VEC2)
        glUniform2iv(location, GLsizei(v.size() / 2), v.data());
    else
        glUniform1iv(location, GLsizei(v.size()), v.data());
}

void DecoderProgram::addTexture(const std::string& name, const utils::Texture<float>& image)
{
    lumf::decoding::v1_9::detail::TextureRecord record;
    record.name = name;
    record.floatImages.push_back(image);
    upload(record);
    // upload does not go back to the scratch unit itself, so it is done here as at the end of the
    // constructor.
    glActiveTexture(GL_TEXTURE0 + kScratchUnit);
}

// Uses the first image of the first kind that has data, trying half, then float, then byte. The
// array flag is tested before the depth, so an array with a single layer still gets the array
// target.
void DecoderProgram::upload(const lumf::decoding::v1_9::detail::TextureRecord& record)
{
    auto texture = std::make_unique<mview::GLTexture>();
    texture->setMinFilter(record.minFilter);
    texture->setMagFilter(record.magFilter);
    texture->setWrapS(record.wrapS);
    texture->setWrapT(record.wrapT);
    texture->setWrapR(record.wrapR);
    GLenum target = GL_TEXTURE_2D;
    if (!record.halfImages.empty() && record.halfImages.front().getElementCount() > 0) {
        const auto& image = record.halfImages.front();
        target = record.isTextureArray ? GL_TEXTURE_2D_ARRAY
            : image.getDepth() > 1     ? GL_TEXTURE_3D
                                       : GL_TEXTURE_2D;
        texture->setImageHalf(target, image, true);
    } else if (!record.floatImages.empty() && record.floatImages.front().getElementCount() > 0) {
        const auto& image = record.floatImages.front();
        target = record.isTextureArray ? GL_TEXTURE_2D_ARRAY
            : image.getDepth() > 1     ? GL_TEXTURE_3D
                                       : GL_TEXTURE_2D;
        texture->setImageFloat(target, image, true);
    } else if (!record.byteImages.empty() && record.byteImages.front().getElementCount() > 0) {
        texture->setImageByte(target, record.byteImages.front(), true);
    } else {
        // A record without data takes up no unit, and the new texture object is released again.
        return;
    }
    // The id has to be read before the move below, which leaves the local pointer empty.
    program().setTexture(record.name, target, GL_TEXTURE0 + m_nextUnit++, texture->getId(), 0);
    m_textures.push_back(std::move(texture));
}

std::vector<float> DecoderProgram::renderDirectional(
    const float* view, const float* light, int width, int height)
{
    mview::GLSLShaderProgram& shading = program();
    shading.use();
    shading.setUniform3fArray(shading.getUniformLocation("v_dirlight_dirs"), light, 1);
    const float white[3] = { 1.0f, 1.0f, 1.0f };
    shading.setUniform3fArray(shading.getUniformLocation("v_dirlight_irradiances"), white, 1);
    // With a solid angle of 0 and white irradiance 1, the result can be compared directly with a
    // BRDF evaluation for one direction.
    shading.setUniform1f(shading.getUniformLocation("f_dirlight_solid_angles"), 0.0f);
    return render(view, width, height);
}

std::vector<float> DecoderProgram::render(const float* view, int width, int height)
{
    mview::GLSLShaderProgram& shading = program();
    shading.use();
    // A w of 0 places the centre of projection at infinity, so `view` acts as a direction and is
    // the same for all pixels.
    const float centre[4] = { view[0], view[1], view[2], 0.0f };
    shading.setUniform4f(shading.getUniformLocation("v4_center_of_proj"), centre);
    const ov::Image<float> picture = m_surface.render(width, height);
    shading.unbind();
    // Copies the pixels out, since the picture ends with this call.
    return std::vector<float>(picture.getData(), picture.getData() + picture.getElementCount());
}

} // namespace MIRAVEL::decode::test
