/*
 * Provides a nonlinear colour space whose float encoding copies the three colour channels as they
 * are and ignores the transform, matrix and white point arguments. The integer encodings report a
 * test failure, so a conversion that picks another sample type is noticed.
 */
#pragma once

#include <lumf/resource/ColorSpaceNonlinear.h>
#include <lumf/resource/Illuminants.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>

namespace Libraries::Materials::test {

using namespace lumf::resource;

/// Hands the preview's channels through unchanged, so a test sees the
/// conversion into the pixmap alone.
class PassThroughEncoding final : public ColorSpaceNonlinear {
public:
    PassThroughEncoding()
        : ColorSpaceNonlinear(0, whitePointOfIlluminant(Illuminant(Illuminant::D65)))
    {
    }
    void encode(ov::StridedRange<const float*> input, ov::StridedOpenRange<float*> output,
        const ov::ColorTransformPtr&, const ov::ColorMatrix*,
        const std::optional<ov::Chromaticity>&) const override
    {
        // The count comes from the input alone, so the output must have room for at least as many
        // pixels.
        const std::size_t count = input.size();
        for (std::size_t i = 0; i < count; ++i) {
            // Strides count floats, not bytes: with a stride of 4, pixel 2 starts at index 8, and
            // the fourth float of each output pixel is left as it was.
            for (std::size_t c = 0; c < 3; ++c)
                output.begin[i * output.stride + c] = input.begin[i * input.stride + c];
        }
    }
    void encode(ov::StridedRange<const float*>, ov::StridedOpenRange<std::uint16_t*>,
        const ov::ColorTransformPtr&, const ov::ColorMatrix*,
        const std::optional<ov::Chromaticity>&) const override
    {
        // Marks the running test as failed but does not stop it; the output stays unwritten.
        ADD_FAILURE() << "16-bit encoding not expected";
    }
    void encode(ov::StridedRange<const float*>, ov::StridedOpenRange<std::uint8_t*>,
        const ov::ColorTransformPtr&, const ov::ColorMatrix*,
        const std::optional<ov::Chromaticity>&) const override
    {
        ADD_FAILURE() << "8-bit encoding not expected";
    }
};

} // namespace Libraries::Materials::test
