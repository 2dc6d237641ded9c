#pragma once

#include <lumf/resource/ColorSpaceNonlinearReversible.h>
#include <lumf/resource/TrichromaticSpace.h>

#include <cmath>

namespace lumf::resource {

/// The sRGB display encoding: CIE XYZ to linear sRGB (sRGB primaries, D65
/// white) and the sRGB transfer function, in single precision.
///
/// Every linear step of a call (a colour transform that is a 3x3 matrix, the
/// given matrix, the chromatic adaptation and the XYZ-to-sRGB matrix) is
/// folded into one 3x3 matrix. A transform that is no 3x3 matrix is applied
/// in blocks of `blockPixels` pixels through a stack buffer, so the pixel
/// loops allocate nothing. Encoding reads pixels of an input stride below 3
/// as grey (the first value for all three channels); decoding into an output
/// stride below 3 writes the mean of the three linear values.
///
/// With the black offset (0.0125) a linear sRGB value L is encoded as
/// (L - 0.0125) / (1 - 0.0125), and decoding maps back.
///
/// Ownership: a value object, shared through pointers once made. Thread
/// safety: immutable; any number of threads may encode and decode through one
/// object at once. Throws: std::runtime_error "Stride of given range is too
/// small", before anything is written, for an encoded-side stride below 3 or
/// a linear-side stride below the separately applied transform's channel
/// count (1 without one); errors of the colour transform pass through, and
/// output written before them stays written.
class ColorSpaceNonlinear_sRGB final : public ColorSpaceNonlinearReversible {
public:
    /// Pixels per call of a transform applied separately: 85 pixels of three
    /// floats fill a 256-float stack buffer.
    static constexpr std::size_t blockPixels = 85;
    static constexpr float blackOffsetValue = 0.0125f;

    ColorSpaceNonlinear_sRGB(
        bool withBlackOffset, std::int32_t method, const ov::Chromaticity& white);

    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<std::uint16_t*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<std::uint8_t*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const override;

    void decode(ov::StridedRange<const float*> input, ov::StridedRange<float*> output,
        const ov::ColorMatrix* matrix, const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const override;
    void decode(ov::StridedRange<const std::uint16_t*> input, ov::StridedRange<float*> output,
        const ov::ColorMatrix* matrix, const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const override;
    void decode(ov::StridedRange<const std::uint8_t*> input, ov::StridedRange<float*> output,
        const ov::ColorMatrix* matrix, const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const override;

    /// The linear sRGB space (a copy of `TrichromaticSpace::sRGB_D65`).
    const TrichromaticSpace& getSpace() const { return space; }
    /// 0, or `blackOffsetValue` when made with the flag.
    float getBlackOffset() const { return blackOffset; }

    /// The sRGB transfer function on one linear value, unclamped.
    static float encodeComponent(float linear)
    {
        // Compared in single precision: 0.0031308 itself takes the linear branch.
        return linear > 0.0031308f ? 1.055f * std::pow(linear, 0.41666666f) - 0.055f
                                   : 12.92f * linear;
    }
    /// Its inverse on one encoded value.
    static float decodeComponent(float encoded)
    {
        return static_cast<double>(encoded) > 0.04045
            ? std::pow((encoded + 0.055f) * 0.94786733f, 2.4f)
            : encoded * 0.07739938f;
    }

private:
    template <class Out, class Store>
    void encodePixels(ov::StridedRange<const float*> input, ov::StridedOpenRange<Out*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite, Store store) const;
    template <class In, class Load>
    void decodePixels(ov::StridedRange<const In*> input, ov::StridedRange<float*> output,
        const ov::ColorMatrix* matrix, const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite, Load load) const;

    TrichromaticSpace space;
    float blackOffset;
};

} // namespace lumf::resource
