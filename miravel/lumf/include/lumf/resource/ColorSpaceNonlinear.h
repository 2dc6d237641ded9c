#pragma once

#include <ov/color/ColorFwd.h>
#include <ov/color/Colorimetry.h>
#include <ov/color/StridedRange.h>

#include <cstdint>
#include <optional>

namespace lumf::resource {

/// A non-linear encoding of linear colour values for display: strided ranges
/// of floats in, float, 16-bit or 8-bit values out.
///
/// Arguments of the encode operations: the input range; an output range
/// with room for as many pixels; an optional colour transform applied first
/// (null for none); an optional 3x3 matrix applied to row vectors (v Q); and
/// an optional source white, from which colours are adapted to `whitePoint`
/// with `adaptationMethod` (the `ov::ChromaticAdaptation` numbering).
///
/// Thread safety: implementations are immutable after construction and may
/// encode on several threads at once.
class ColorSpaceNonlinear {
public:
    virtual ~ColorSpaceNonlinear() = default;
    ColorSpaceNonlinear(const ColorSpaceNonlinear&) = delete;
    ColorSpaceNonlinear& operator=(const ColorSpaceNonlinear&) = delete;

    virtual float getFactor() const { return 1.0f; }
    virtual void encodeToFloat(ov::StridedRange<const float*> input,
        ov::StridedOpenRange<float*> output, const ov::ColorTransformPtr& transform,
        const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const = 0;
    virtual void encodeToUnsigned16(ov::StridedRange<const float*> input,
        ov::StridedOpenRange<std::uint16_t*> output, const ov::ColorTransformPtr& transform,
        const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const = 0;
    virtual void encodeToUnsigned8(ov::StridedRange<const float*> input,
        ov::StridedOpenRange<std::uint8_t*> output, const ov::ColorTransformPtr& transform,
        const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const = 0;

    std::int32_t getAdaptationMethod() const { return adaptationMethod; }
    const ov::Chromaticity& getWhitePoint() const { return whitePoint; }

protected:
    ColorSpaceNonlinear(std::int32_t method, const ov::Chromaticity& white)
        : adaptationMethod(method)
        , whitePoint(white)
    {
    }

    std::int32_t adaptationMethod;
    ov::Chromaticity whitePoint;
};

} // namespace lumf::resource
