#pragma once

#include <miravel/mview/CubeMapBase.h>
#include <miravel/mview/GLTexture.h>

namespace MIRAVEL::mview {

/// GL internal format, pixel format and component type of a float cube map
/// of `channels` (1 to 4) channels; throws ov::ErrorOf<std::runtime_error>
/// "Texture format not supported" otherwise.
struct CubeMapFormats {
    unsigned int internalFormat;
    unsigned int format;
    unsigned int componentType;
};
CubeMapFormats cubeMapGLFormats(std::uint64_t channels);

/// An environment (`CubeMapBase`) uploaded as a GL cube map with one mip
/// level per prefiltered level, or a GL cube map made face by face. The GL
/// object is made by `upload`/`createGL` and deleted by `releaseGL`,
/// `release`, `setLatLong` and `dropGLTexture`, on the GL thread; faces read
/// back through `readImage` with the face's target. Edge-clamped, linear,
/// seamless.
class CubeMapTexture final : public CubeMapBase, public GLTexture {
public:
    explicit CubeMapTexture(float baseAngle = 0.125f);
    ~CubeMapTexture() override;

    void setLatLong(const utils::Texture<float>& picture) override;
    /// Without pixels but with a GL texture, the level-0 faces read back and
    /// resampled into an 8a x 4a picture, a = floor(faceEdge / 3).
    std::unique_ptr<std::vector<utils::Texture<float>>> createLatLongPyramid() override;
    void dropGLTexture() override;

    void releaseGL() override;
    /// `dropGLTexture`, then `clear`.
    void release() override;
    /// Builds the faces (edge at most 1536) when missing and uploads every
    /// level; nothing when the texture exists or there are no pixels.
    void upload() override;
    bool hasHostData() const override;

    /// Replaces the GL cube map by an empty one of `levels` levels.
    void createGL(int levels);
    /// Uploads `image` as face `face` (0 to 5: GL +x, -x, +y, -y, +z, -z)
    /// at `level`; the formats follow its channel count.
    void uploadFace(int face, const ov::Image<float>& image, int level);

private:
    void createTexture(int levels);
    void chooseFormats(std::uint64_t channels);
};

} // namespace MIRAVEL::mview
