#pragma once

#include <array>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace MIRAVEL::mview {

/// One render target of the frame: a GL framebuffer with colour textures
/// of its own (single- or multisampled), a depth texture or renderbuffer,
/// and the set of colour attachments it draws into. `bind` saves the
/// caller's binding and draw buffers, `unbind` gives them back; creation,
/// clearing and status checks leave the caller's binding as they found it.
/// Owns every GL object it made (not those given to `attachColorTexture`).
/// One GL thread; throws std::runtime_error for GL failures; an incomplete
/// framebuffer is reported by `checkStatus`, not thrown.
class Framebuffer {
public:
    /// (width, height); a width of 0 keeps the stored size.
    using Size = std::pair<int, int>;

    Framebuffer() = default;
    ~Framebuffer();
    Framebuffer(const Framebuffer&) = delete;
    Framebuffer& operator=(const Framebuffer&) = delete;

    /// Only when no framebuffer exists: generates it and, for a non-zero
    /// size, creates the colour textures of `attachments` and the depth.
    void create(Size size, unsigned int colorFormat, bool stencil, bool depthAsTexture, int samples,
        const std::vector<int>& attachments);
    /// Replaces all colour textures. Formats: GL_RGBA32F for none, one per
    /// attachment when the counts agree, else the first for all.
    void createColorTextures(const std::vector<int>& attachments, Size size,
        const std::vector<unsigned int>& formats, int samples);
    void createColorTexture(Size size, unsigned int format, int samples);
    void createDepthTexture(Size size, bool stencil, int samples);
    void createDepthRenderbuffer(Size size, bool stencil);
    /// Attaches a texture made elsewhere at colour attachment `attachment`.
    void attachColorTexture(unsigned int texture, unsigned int target, int level, int attachment);
    void clearColorBuffer(int attachment, float red, float green, float blue, float alpha);

    void bind(unsigned int target);
    void unbind();
    /// glCheckFramebufferStatus; an incomplete status is kept as text.
    unsigned int checkStatus();
    bool isComplete();
    std::string getStatusText() const { return m_statusText; }
    /// Deletes every GL object; size, sample count and status text stay.
    void release();

    unsigned int getId() const { return m_id; }
    int getWidth() const { return m_width; }
    int getHeight() const { return m_height; }
    int getSamples() const { return m_samples; }
    unsigned int getTextureTarget() const { return m_textureTarget; }
    const std::vector<unsigned int>& getColorTextures() const { return m_colorTextures; }
    /// Colour texture `index` of its own, 0 when there is none.
    unsigned int getColorTexture(std::size_t index) const;
    unsigned int getDepthTexture() const { return m_depthTexture; }
    unsigned int getDepthRenderbuffer() const { return m_depthRenderbuffer; }
    const std::set<int>& getAttachments() const { return m_attachments; }

private:
    class ScopedBinding;
    void storeSize(Size size);

    unsigned int m_id = 0;
    int m_width = 0;
    int m_height = 0;
    int m_samples = 0;
    std::vector<unsigned int> m_colorTextures;
    unsigned int m_depthTexture = 0;
    unsigned int m_depthRenderbuffer = 0;
    unsigned int m_boundTarget = 0;
    unsigned int m_textureTarget = 0;
    std::array<unsigned int, 16> m_savedDrawBuffers {};
    int m_restoredDrawBufferCount = 1;
    unsigned int m_savedBinding = 0;
    std::set<int> m_attachments;
    std::string m_statusText;
};

/// The name of an incomplete framebuffer status ("GL_FRAMEBUFFER_UNSUPPORTED "
/// ...); "(Unknown Framebuffer status)" outside the table.
const char* framebufferStatusText(unsigned int status);

} // namespace MIRAVEL::mview
