#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/decoding/TextureRecord.h>

#include <miravel/utils/Texture.h>

#include <ov/color/ColorFwd.h>

#include <ov/image/Half.h>

#include <array>
#include <cstdint>
#include <vector>

// The flakes of the second car-paint generation as one 2-D texture array
// with a full mip chain: the angle slices of every flake image one after the
// other, colours converted once, each level a filtered 2:1 reduction of the
// level before.

namespace MIRAVEL::utils {
class ProgressListener;
}

namespace MIRAVEL::decode {

using lumf::decoding::v1_9::detail::TextureRecord;

/// What the assembly reads of a decoder and its flake description.
struct FlakeArraySource {
    int shaderTarget = 1;
    lumf::ImageOrigin decoderOrigin;
    /// The target colour specification is spectral: a matrix flake transform
    /// is then left to the renderer.
    bool spectralTarget = false;
    /// From the flakes' values into the target; empty means none.
    ov::ColorTransformPtr flakeTransform;
    /// width x height x angle slices x channels each.
    const std::vector<utils::Texture<Imath::half>>* images = nullptr;
    lumf::ImageOrigin imageOrigin;
    float widthMM = 0.0f;
    float heightMM = 0.0f;
};

/// Fills `record` as "BTFflakes": floor(log2(min(w, h))) levels (at least
/// one) of the first image's size, layers = all images' slices in order, a
/// texture array that repeats. The images are processed in parallel; each
/// runs under the crash guard. Throws std::runtime_error "Assemble Texture: "
/// followed by the failing images' texts, among them "Flake image i is
/// W x H x C, the first W0 x H0 x C0" for an image whose size or channel
/// count differs from the first image's. `progress` may be null.
void assembleFlakeTextureArray(
    const FlakeArraySource& source, TextureRecord& record, utils::ProgressListener* progress);

/// The mip level count of flake images of the given size.
std::size_t flakeMipLevelCount(std::uint64_t width, std::uint64_t height);

/// The normalised 3 x 3 kernel exp(-2 (x^2 + y^2)), row y = -1 first.
std::array<float, 9> flakeFilterKernel();

/// `source` reduced 2:1 in x and y (sizes rounded down) with `kernel`,
/// edges mirrored; same depth and channels. Throws std::runtime_error
/// "cannot evaluate filter pixel: current filter mode leads to
/// out-of-image pixel access." for an image too small to mirror.
void reduceFlakeImage(const utils::Texture<float>& source, const std::array<float, 9>& kernel,
    utils::Texture<float>& reduced);

} // namespace MIRAVEL::decode
