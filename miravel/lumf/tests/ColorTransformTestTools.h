/*
 * Runs a single colour through a transform for the tests.
 */
#pragma once

#include <ov/color/ColorTransform.h>
#include <ov/color/StridedRange.h>

#include <vector>

namespace lumf::test {

/// One colour through `transform`.
inline std::vector<float> applyTo(const ov::ColorTransformPtr& transform, std::vector<float> input)
{
    std::vector<float> output(transform->getNumberOfOutputChannels());
    const float* begin = input.data();
    // The stride equals the channel count, so the input range holds exactly one colour. The output
    // range has no end, so `output` must be sized beforehand.
    transform->apply(ov::StridedRange<const float*> { begin, input.size(), begin + input.size() },
        ov::StridedOpenRange<float*> { output.data(), output.size() });
    return output;
}

} // namespace lumf::test
