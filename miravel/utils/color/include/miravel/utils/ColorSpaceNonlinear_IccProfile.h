#pragma once

#include <lumf/resource/ColorSpaceNonlinear.h>

#include <cstddef>
#include <memory>

struct KVLUTObjectCell;

namespace MIRAVEL::utils {

/// A display's non-linear encoding given by its whole ICC profile: a
/// Kelvane LUT object (64 points per axis, optionally with the simple HSV
/// tone map) built from the profile bytes. Encoding takes each pixel through
/// one 3x3 matrix into XYZ (white Y = 1, D65), then through the LUT object in
/// blocks of 42 pixels, into float, 16-bit or 8-bit display values.
///
/// Pixels of an input stride below 3 are grey: their first value serves all
/// three channels.
///
/// Ownership: owns its LUT object. Thread safety: immutable; several threads
/// may encode through one object at once. Encoding allocates nothing.
/// Throws: std::runtime_error "LUT object creation failed for given ICC
/// profile" from the constructor; std::runtime_error "Stride of given range is
/// too small" from the encoders, before anything is written, for an input
/// stride below the transform's input channel count (1 without one) or an
/// output stride below 3; whatever the colour transform throws.
class ColorSpaceNonlinear_IccProfile final : public lumf::resource::ColorSpaceNonlinear {
public:
    ColorSpaceNonlinear_IccProfile(const void* profileData, std::size_t profileLength,
        int renderingIntent, bool toneMapped, int method, double knee, double scale, double shape,
        const ov::Chromaticity& white);
    ~ColorSpaceNonlinear_IccProfile() override;

    float getInputScale() const override;
    /// Multiplies the XYZ input ahead of the LUT object (1 leaves it). Set
    /// once, before the encoding is shared: encoders read it unlocked.
    void setColorScale(float scale) noexcept { factor = scale; }
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<std::uint16_t*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<std::uint8_t*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;

    /// Pixels per call into the LUT object.
    static constexpr std::size_t blockPixels = 42;

private:
    struct LUTRelease {
        void operator()(KVLUTObjectCell* lut) const;
    };

    template <class Out, class Store>
    void encodeBlocks(ov::StridedRange<const float*> input, ov::StridedOpenRange<Out*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite, Store store) const;

    float factor = 1.0f;
    std::unique_ptr<KVLUTObjectCell, LUTRelease> lut;
};

} // namespace MIRAVEL::utils
