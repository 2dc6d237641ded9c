#pragma once

// Helpers shared by the apply kernels of the colour transforms.

#include <ov/color/ColorFwd.h>
#include <ov/color/StridedRange.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

#ifdef _OPENMP
#define OV_COLOR_PRAGMA(x) _Pragma(#x)
/// A parallel loop when OpenMP is enabled and `condition` holds.
#define OV_COLOR_PARALLEL_FOR(condition) OV_COLOR_PRAGMA(omp parallel for schedule(guided) if (condition))
#else
#define OV_COLOR_PARALLEL_FOR(condition)
#endif

namespace ov::transform_support {

using Input = StridedRange<const float*>;
using Output = StridedOpenRange<float*>;

/// Number of whole elements of the input.
inline std::size_t elementCount(const Input& input)
{
    if (input.stride == 0 || input.end <= input.begin)
        return 0;
    return static_cast<std::size_t>(input.end - input.begin) / input.stride;
}

inline void requireStrides(
    const Input& input, const Output& output, std::size_t inputChannels, std::size_t outputChannels)
{
    if (input.stride < inputChannels || output.stride < outputChannels)
        throw std::runtime_error("Stride of given range is too small");
}

/// Operations that may hand out the transform's own shared pointer take it
/// as `self`: a pointer to any other object would be handed out (or cast) in
/// its place, so a wrong one is a caller's bug and stops the call.
inline void requireSelf(const ColorTransform* self, const ColorTransform* transform)
{
    if (self != transform)
        throw std::invalid_argument(
            "The self pointer given to a colour transform is not that transform");
}

/// Below this many elements threads cost more than they save.
inline constexpr std::size_t parallelThreshold = std::size_t(1) << 15;

/// Elements may be processed in any order when input and output are the very
/// same elements or do not overlap at all; other overlaps need the
/// front-to-back order.
inline bool mayRunInParallel(const Input& input, const Output& output, std::size_t count)
{
    if (count < parallelThreshold)
        return false;
    if (input.begin == output.begin && input.stride == output.stride)
        return true;
    const auto address = [](const float* p) { return reinterpret_cast<std::uintptr_t>(p); };
    const std::uintptr_t outputEnd = address(output.begin) + count * output.stride * sizeof(float);
    return outputEnd <= address(input.begin) || address(input.end) <= address(output.begin);
}

} // namespace ov::transform_support
