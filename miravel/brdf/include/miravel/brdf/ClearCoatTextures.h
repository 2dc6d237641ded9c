#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/resource/Resource.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace lumf::decoding::v1_9::detail {
struct TextureRecord;
} // namespace lumf::decoding::v1_9::detail

// The clear-coat parameters packed for the renderer: one half-float array
// texture "clearcoatTex" of the coat's normal, IOR, transmission colour and
// lobe, and the float array texture "cc_gaussianTex" of its Gaussian lobes.

namespace MIRAVEL::brdf {

class CoatingLayer;
using lumf::decoding::v1_9::detail::TextureRecord;

/// The prepared resources packed into "clearcoatTex", each possibly empty.
struct ClearCoatTextureInputs {
    lumf::resource::ResourcePtr normal; ///< 3 channels
    lumf::resource::ResourcePtr ior; ///< 1 channel
    lumf::resource::ResourcePtr transmissionColor; ///< 3 channels
    lumf::resource::ResourcePtr specularLobe; ///< 1 channel

    ClearCoatTextureInputs() = default;
    /// The layer's textures with their defaults; those its description gives
    /// no part stay empty.
    explicit ClearCoatTextureInputs(const std::shared_ptr<const CoatingLayer>& layer);
};

/// Fills `record` as "clearcoatTex": the present inputs at the largest
/// pixel and physical size among them, in `origin`, the colour converted
/// into `colorSpec`, packed by `packHalfArray` in input order. Throws
/// ov::ErrorOf<std::runtime_error> "Clear-coat texture: ..." when an input
/// cannot be converted to that form.
void makeClearCoatTexture(const ClearCoatTextureInputs& inputs, TextureRecord& record,
    const lumf::ImageOrigin& origin, const lumf::resource::ColorSpecPtr& colorSpec);

/// Fills `record` as "cc_gaussianTex" with one float texture, a copy of
/// `image` (unless it is that texture already).
void makeClearCoatGaussianTexture(const lumf::resource::FloatTexture& image, TextureRecord& record);

/// Packs the channels of `images` (null entries skipped) in order into
/// `out`: width x height pixels, (C + 3) / 4 layers of 4 channels for C
/// channels in all; channel c lands in layer c / 4, component c % 4, as
/// `saturatedHalf` of the value. Components without a channel are 0. Each
/// image must hold width x height pixels of one layer.
void packHalfArray(std::uint64_t width, std::uint64_t height,
    const std::vector<const lumf::resource::FloatTexture*>& images,
    MIRAVEL::utils::Texture<Imath::half>& out);

} // namespace MIRAVEL::brdf
