#pragma once

#include <lumf/RepresentationParameterType.h>

#include <cstdint>

namespace lumf {
class LumfResourceOperatorNode;
} // namespace lumf

namespace lumf::resource {

/// What a representation description keeps of one resource operator node:
/// the parameter type of its semantic, its sizes ((0, 0) when the node
/// reports none) and whether its data are spectral or can be made so. A
/// plain value; any thread.
struct ResourceSummary {
    RepresentationParameterType parameterType;
    std::uint32_t widthPixels = 0;
    std::uint32_t heightPixels = 0;
    float widthMM = 0.0f;
    float heightMM = 0.0f;
    bool spectral = false;
    bool spectrallyReadable = false;

    ResourceSummary() = default;
    /// Reads the summary from the file under its locks; nothing throws but
    /// for allocation.
    explicit ResourceSummary(const LumfResourceOperatorNode& node);
};

} // namespace lumf::resource
