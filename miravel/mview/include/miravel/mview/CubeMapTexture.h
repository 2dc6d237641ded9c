#pragma once

#include <miravel/mview/GLTexture.h>

namespace MIRAVEL::mview {

/// A GL cube map made face by face from float images. The GL object is
/// made by `createGL` and deleted by `releaseGL`/`release` on the GL thread;
/// faces read back through `readImage` with the face's target.
class CubeMapTexture final : public GLTexture {
public:
    /// Replaces the GL cube map by a new one of `levels` levels with linear
    /// filtering, mirrored-repeat wrapping and seamless filtering.
    void createGL(int levels);
    /// Uploads `image` as face `face` (0 to 5: +x, -x, +y, -y, +z, -z) at
    /// `level`; the formats follow its channel count.
    void uploadFace(int face, const ov::Image<float>& image, int level);

    void upload() override;
    bool hasHostData() const override { return false; }
};

} // namespace MIRAVEL::mview
