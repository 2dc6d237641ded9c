#pragma once

#include <lumf/node/NodeClassesFwd.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/ResourceCache.h>

#include <memory>
#include <vector>

namespace lumf::resource {

class LumfRepresentationItem;

/// The colour tree mul(colour, factors) of a model that scales its colour:
/// the first operand is read from `colorNode`, the second is a uniform
/// three-channel colour holding `factors` in the colour's specification.
/// Fewer than three factors are extended with the last one, so that one
/// factor scales all channels; none gives zeros. The colour specification is
/// that of the first lookup leaf with a resource below the colour operand,
/// "sRGB,E" without one. `owner` becomes the tree's parent; the caller stores
/// the tree. Passes on what reading the colour node throws.
std::unique_ptr<LumfResourceItem> makeModulatedColor(LumfRepresentationItem& owner,
    const LumfResourceOperatorNode& colorNode, const std::vector<float>& factors,
    ResourceCache& cache);

/// The three channel factors of a "Modulate" list: its first three values,
/// a shorter list extended with its last value, zeros for an empty one.
std::vector<float> toChannelFactors(const std::vector<float>& factors);

} // namespace lumf::resource
