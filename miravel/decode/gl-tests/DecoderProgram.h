#pragma once

#include <miravel/mview/GLSLShader.h>
#include <miravel/mview/GLSLShaderProgram.h>
#include <miravel/mview/GLTexture.h>

#include <lumf/decoding/TextureDecoderInterface.h>

#include <memory>
#include <string>
#include <vector>

// A texture decoder's model drawn on a flat surface: the renderer's fragment
// stage around the decoder's shader code, its textures on units of their
// own and its uniforms, as the renderer's material sets them up.

namespace MIRAVEL::decode::test {

/// "#version 400", light counts and extra defines, the renderer's common
/// prelude and light code, `model`, and a main that writes shade_btf().
std::string fragmentStage(const std::string& defines, const std::string& model);

/// "#define NUM_POINT_LIGHTS ..." for the five light kinds.
std::string lightCounts(int point, int spot, int surfel, int quad, int dir);

class DecoderProgram {
public:
    /// Links the decoder's shader code behind `defines`, uploads its
    /// textures (skipping empty ones) and uniforms, and sets identity
    /// colour matrices. Throws what linking throws.
    DecoderProgram(
        lumf::decoding::v1_9::detail::TextureDecoderInterface& decoder, const std::string& defines);

    mview::GLSLShaderProgram& program() { return m_program; }

    /// Draws the surface, lit by one directional light from `light` with
    /// irradiance 1 and seen from a camera at infinity in direction `view`,
    /// into a width x height RGBA float picture.
    std::vector<float> renderDirectional(
        const float* view, const float* light, int width, int height);

private:
    void upload(const lumf::decoding::v1_9::detail::TextureRecord& record, unsigned unit);

    mview::GLSLShader m_vertex;
    mview::GLSLShader m_fragment;
    mview::GLSLShaderProgram m_program;
    std::vector<std::unique_ptr<mview::GLTexture>> m_textures;
};

} // namespace MIRAVEL::decode::test
