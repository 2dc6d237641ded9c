#pragma once

#include <lumf/resource/ColorSpaceNonlinear.h>

namespace lumf::resource {

/// A non-linear encoding that also decodes: three encoded values per pixel
/// (float, 16-bit or 8-bit) back to linear values.
///
/// Arguments of the decode operations: the encoded input range; a float
/// output range with room for as many pixels; an optional 3x3 matrix (column
/// vectors) applied to the decoded CIE XYZ; an optional colour transform
/// applied after the matrix (null for none); and an optional target white.
/// Decoded XYZ refers to `whitePoint`; with a target white it is first
/// adapted to that white. Note that the matrix comes before the transform
/// here, as it is applied before it.
///
/// Thread safety and exceptions as for `ColorSpaceNonlinear`.
class ColorSpaceNonlinearReversible : public ColorSpaceNonlinear {
public:
    virtual void decode(ov::StridedRange<const float*> input, ov::StridedRange<float*> output,
        const ov::ColorMatrix* matrix, const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const = 0;
    virtual void decode(ov::StridedRange<const std::uint16_t*> input,
        ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
        const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const = 0;
    virtual void decode(ov::StridedRange<const std::uint8_t*> input,
        ov::StridedRange<float*> output, const ov::ColorMatrix* matrix,
        const ov::ColorTransformPtr& transform,
        const std::optional<ov::Chromaticity>& targetWhite) const = 0;

protected:
    using ColorSpaceNonlinear::ColorSpaceNonlinear;
};

} // namespace lumf::resource
