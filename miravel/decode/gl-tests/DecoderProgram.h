#pragma once

#include "ShaderTestPrelude.h"

#include <miravel/mview/GLTexture.h>
#include <miravel/utils/Texture.h>

#include <lumf/decoding/TextureDecoderInterface.h>

#include <memory>
#include <string>
#include <vector>

// A texture decoder's model drawn on a flat surface: the renderer's fragment
// stage around the decoder's shader code, its textures on units of their
// own and its uniforms, as the renderer's material sets them up.

namespace MIRAVEL::decode::test {

class DecoderProgram {
public:
    /// Links the decoder's shader code behind `defines`, uploads its
    /// textures (skipping empty ones) and uniforms, and sets identity
    /// colour matrices. Throws what linking throws.
    DecoderProgram(lumf::decoding::v1_9::detail::TextureDecoderInterface& decoder,
        const std::string& defines, const std::string& main = kShadeBtfMain);

    mview::GLSLShaderProgram& program() { return m_surface.program(); }

    /// Draws the surface, lit by one directional light from `light` with
    /// irradiance 1 and seen from a camera at infinity in direction `view`,
    /// into a width x height RGBA float picture.
    std::vector<float> renderDirectional(
        const float* view, const float* light, int width, int height);
    /// Draws the surface seen from a camera at infinity in direction `view`.
    std::vector<float> render(const float* view, int width, int height);
    /// Binds one more float texture under `name`, on a unit of its own.
    void addTexture(const std::string& name, const utils::Texture<float>& image);

private:
    void setFloats(const std::string& name, int location, const std::vector<float>& values);
    void setInts(const std::string& name, int location, const std::vector<int>& values);
    /// On the next free unit; empty records are left out.
    void upload(const lumf::decoding::v1_9::detail::TextureRecord& record);

    FlatSurfaceProgram m_surface;
    std::vector<std::unique_ptr<mview::GLTexture>> m_textures;
    unsigned m_nextUnit = 0;
};

} // namespace MIRAVEL::decode::test
