#pragma once

#include <ov/image/ImageFwd.h>

#include <ov/image/Half.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

/// A GL texture together with a host-side copy of its pixels and everything
/// needed to (re)create it: target, formats, per-level sizes, filters and
/// wrap modes. Filled from 8-bit, half-float or float images on any thread;
/// uploaded, changed and read back on a thread whose context knows it. The
/// destructor does not delete the GL texture, so that a texture can also
/// wrap one owned elsewhere (`adopt`): owners call `releaseGL` first.
/// Throws std::runtime_error.
class GLTexture {
public:
    GLTexture() = default;
    virtual ~GLTexture();
    GLTexture(const GLTexture&) = delete;
    GLTexture& operator=(const GLTexture&) = delete;

    /// Deletes the GL texture.
    virtual void releaseGL();
    /// `releaseGL`, then `freeHostData`.
    virtual void release();
    virtual void reservedHook();
    /// Creates the GL texture from the sizes, formats and host data.
    virtual void upload();
    virtual bool hasHostData() const;
    /// Drops the host copy; sizes and formats stay.
    virtual void freeHostData();

    /// One level from `image`; throws "Texture format not supported" for a
    /// channel count the element type has no format for, leaving the texture
    /// unchanged. Uploads at once when `uploadNow` is set.
    void setImageByte(unsigned int target, const ov::Image<std::uint8_t>& image, bool uploadNow);
    void setImageHalf(unsigned int target, const ov::Image<Imath::half>& image, bool uploadNow);
    void setImageFloat(unsigned int target, const ov::Image<float>& image, bool uploadNow);
    /// A mip chain: image i is level i.
    void setImageArrayByte(
        unsigned int target, const std::vector<ov::Image<std::uint8_t>>& images, bool uploadNow);
    void setImageArrayHalf(
        unsigned int target, const std::vector<ov::Image<Imath::half>>& images, bool uploadNow);
    void setImageArrayFloat(
        unsigned int target, const std::vector<ov::Image<float>>& images, bool uploadNow);

    /// Store the value; applied at once when the GL texture exists.
    void setMagFilter(unsigned int filter);
    void setMinFilter(unsigned int filter);
    void setWrapS(unsigned int wrap);
    void setWrapT(unsigned int wrap);
    void setWrapR(unsigned int wrap);
    /// `glTexParameteri` on the live texture, keeping the caller's binding.
    void setParameter(unsigned int name, int value);

    /// Takes a GL texture made elsewhere as this texture's own (after
    /// `releaseGL`), without host data. Discard such a texture without
    /// `releaseGL`.
    void adopt(unsigned int texture, unsigned int target);

    /// Reads `level` back into `image` (resized to the level, float
    /// channels of its format); false without a GL texture. A negative
    /// target means the texture's own.
    bool readImage(ov::Image<float>& image, int level, int target = -1);

    unsigned int getId() const { return m_id; }
    unsigned int getTarget() const { return m_target; }
    unsigned int getMinFilter() const { return m_minFilter; }
    unsigned int getWrapS() const { return m_wrapS; }
    unsigned int getWrapT() const { return m_wrapT; }
    unsigned int getInternalFormat() const { return m_internalFormat; }
    unsigned int getPixelFormat() const { return m_pixelFormat; }
    unsigned int getComponentType() const { return m_componentType; }
    int getChannelCount() const { return m_channels; }
    int getLevelCount() const { return static_cast<int>(m_levelWidths.size()); }

protected:
    unsigned int m_id = 0;
    unsigned int m_target = 0x0DE1; // GL_TEXTURE_2D
    unsigned int m_magFilter = 0x2600; // GL_NEAREST
    unsigned int m_minFilter = 0x2600;
    unsigned int m_wrapS = 0x812F; // GL_CLAMP_TO_EDGE
    unsigned int m_wrapT = 0x812F;
    unsigned int m_wrapR = 0x812F;
    std::unique_ptr<std::uint8_t[]> m_hostData;
    unsigned int m_internalFormat = 0;
    unsigned int m_pixelFormat = 0;
    unsigned int m_componentType = 0;
    int m_channels = 0;
    int m_componentSize = 0;
    std::vector<int> m_levelWidths;
    std::vector<int> m_levelHeights;
    std::vector<int> m_levelDepths;

private:
    template <typename T>
    void setLevels(
        unsigned int target, const ov::Image<T>* const* images, std::size_t count, bool uploadNow);
};

/// Keeps the binding of a texture's target: remembers the bound name, binds
/// the texture (when forced or not bound yet) and rebinds the remembered
/// name at the end of the scope.
class ScopedTextureBinding {
public:
    ScopedTextureBinding(const GLTexture& texture, bool force);
    ~ScopedTextureBinding();
    ScopedTextureBinding(const ScopedTextureBinding&) = delete;
    ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

private:
    const GLTexture& m_texture;
    unsigned int m_previous = 0;
};

/// The GL query of the texture bound to `target` (GL_TEXTURE_BINDING_2D for
/// targets without one of their own).
unsigned int textureBindingQuery(unsigned int target);

} // namespace MIRAVEL::mview
