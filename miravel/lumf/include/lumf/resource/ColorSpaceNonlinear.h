#pragma once

#include <ov/color/ColorFwd.h>
#include <ov/color/Colorimetry.h>
#include <ov/color/StridedRange.h>

#include <cstdint>
#include <optional>

namespace lumf::resource {

/// A non-linear encoding of linear colour values for display: strided ranges
/// of floats in, three float, 16-bit or 8-bit values per pixel out, as many
/// pixels as the input holds.
///
/// Arguments of the encode operations: the input range; an output range
/// with room for as many pixels; an optional colour transform applied first
/// (null for none); an optional 3x3 matrix applied after it (column vectors,
/// as everywhere in the colour library: xyz = Q v); and an optional source
/// white. Transform and matrix together give CIE XYZ relative to the source
/// white when one is given, which is then adapted to `whitePoint` with
/// `adaptationMethod` (the `ov::ChromaticAdaptation` numbering), and
/// relative to `whitePoint` otherwise.
///
/// Thread safety: implementations are immutable after construction and may
/// encode on several threads at once. Throws: std::runtime_error "Stride of
/// given range is too small" before writing anything when a range's stride
/// is below what the pixels need; whatever the colour transform throws.
class ColorSpaceNonlinear {
public:
    virtual ~ColorSpaceNonlinear() = default;
    ColorSpaceNonlinear(const ColorSpaceNonlinear&) = delete;
    ColorSpaceNonlinear& operator=(const ColorSpaceNonlinear&) = delete;

    /// Factor the encoding applies to its XYZ input.
    virtual float getInputScale() const { return 1.0f; }
    virtual void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
        const ov::ColorTransformPtr& transform, const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const = 0;
    virtual void encode(ov::StridedRange<const float*> input,
        ov::StridedOpenRange<std::uint16_t*> output, const ov::ColorTransformPtr& transform,
        const ov::ColorMatrix* matrix,
        const std::optional<ov::Chromaticity>& sourceWhite) const = 0;
    virtual void encode(ov::StridedRange<const float*> input,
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

    /// An encoded value clamped to [0, 1] and rounded to the 16-bit or 8-bit
    /// code; NaN gives 0.
    static std::uint16_t toUnsigned16(double encoded)
    {
        return static_cast<std::uint16_t>(clampedToUnit(encoded) * 65535.0 + 0.5);
    }
    static std::uint8_t toUnsigned8(double encoded)
    {
        return static_cast<std::uint8_t>(clampedToUnit(encoded) * 255.0 + 0.5);
    }

    std::int32_t adaptationMethod;
    ov::Chromaticity whitePoint;

private:
    static double clampedToUnit(double value)
    {
        return value > 0.0 ? (value < 1.0 ? value : 1.0) : 0.0;
    }
};

} // namespace lumf::resource
