#pragma once

#include <lumf/node/NodeClassesFwd.h>
#include <lumf/resource/Resource.h>

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

// The inline "Data" datasets of older tabulated BRDF and flakes BTF nodes,
// turned into resources of the shape the current resource operator "Data"
// gives. Extents are checked before anything is allocated: a product that
// overflows, or that differs from what the dataset stores, throws
// std::runtime_error "Invalid size parameters"; then the stored data is
// trusted. Nodes are borrowed; one thread at a time per file.

namespace lumf::resource {

/// The product of `extents`; throws std::runtime_error "Invalid size
/// parameters" when it does not fit in 64 bits.
std::uint64_t checkedExtentProduct(std::initializer_list<std::uint64_t> extents);

/// The table of extents (e0, e1, e2) as one texture of width e0, height e1
/// and e2 channels, colour spec "sRGB,E", size 0 x 0 mm. Empty when "Data"
/// has fewer than three extents or cannot be read.
ResourcePtr readInlineTabulatedBrdf(const LumfBaseNode& node);

/// The non-empty patches of an inline flakes BTF and where they lie.
struct FlakePatches {
    std::uint64_t incidenceCount = 0;
    std::uint64_t flakeCount = 0;
    /// One component per non-empty patch, incidence index outermost.
    ResourcePtr resource;
    /// For cell (i, j) at i x flakeCount + j: its component, -1 for empty.
    std::vector<std::int32_t> lookup;
};

/// Reads "Data" of extents (incidence, flake, height, width, channels) as
/// half floats and keeps the patches that hold a non-zero value (a NaN
/// counts as non-zero). The resource has the node's size in millimetres and
/// storage precision 2. Nothing when "Data" has fewer than five extents or
/// cannot be read.
std::optional<FlakePatches> readInlineFlakePatches(const LumfRepresentationNode& node);

} // namespace lumf::resource
