#pragma once

#include <memory>

namespace MIRAVEL::mview {

class FramebufferObject;
class Renderbuffer;

/// A small off-screen target: one framebuffer with a colour texture and a
/// depth texture or renderbuffer, optionally multisampled and with stencil
/// (the ambient-occlusion bake uses 128 x 128 RGB with a depth
/// renderbuffer). Its textures are deleted by the destructor, which needs
/// the context. Throws std::runtime_error.
class TextureRenderTarget {
public:
    TextureRenderTarget() = default;
    ~TextureRenderTarget();
    TextureRenderTarget(const TextureRenderTarget&) = delete;
    TextureRenderTarget& operator=(const TextureRenderTarget&) = delete;

    /// Builds the framebuffer with its attachments and checks it: an
    /// incomplete one is released again and throws "Framebuffer attachement
    /// incomplete: <status text>".
    void create(int width, int height, unsigned int colorFormat, int stencil, bool depthAsTexture,
        int samples);
    void bind();
    void unbind();

    unsigned int getColorTexture() const { return m_colorTexture; }
    unsigned int getDepthTexture() const { return m_depthTexture; }
    unsigned int getTextureTarget() const { return m_textureTarget; }
    const std::shared_ptr<FramebufferObject>& getFramebuffer() const { return m_framebuffer; }

private:
    void releaseAll();

    std::shared_ptr<FramebufferObject> m_framebuffer;
    std::shared_ptr<Renderbuffer> m_depthRenderbuffer;
    unsigned int m_colorTexture = 0;
    unsigned int m_depthTexture = 0;
    unsigned int m_depthFormat = 0;
    unsigned int m_textureTarget = 0;
    int m_samples = 0;
    int m_width = 0;
    int m_height = 0;
    unsigned int m_colorFormat = 0;
    int m_stencil = 0;
};

} // namespace MIRAVEL::mview
