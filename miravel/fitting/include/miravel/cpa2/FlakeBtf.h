#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/resource/ColorSpec.h>
#include <miravel/utils/Texture.h>

#include <ov/image/Half.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

// The flake BTF of the second car-paint generation: per illumination-angle
// row a stack of small half-float patches of flake reflectance, one layer
// per flake angle, and the CPU lookup that blends four of them.

namespace lumf {
class LumfFlakesBtfNode;
} // namespace lumf

namespace lumf::resource {
class LumfRepresentationItem;
} // namespace lumf::resource

namespace MIRAVEL::utils {
class ProgressListener;
} // namespace MIRAVEL::utils

namespace MIRAVEL::brdf {
class ClearCoatTransmissionModel;
} // namespace MIRAVEL::brdf

namespace MIRAVEL::cpa2 {

/// A stack of patches: width x height texels of `channels` halves, layer k
/// is patch k.
using PatchStack = utils::Texture<Imath::half>;

/// The flake BTF record. All stacks share width, height and channels.
///
/// Ownership: owns its stacks; shares its colour spec. Thread safety: read by
/// any number of threads once filled by one. Exceptions: the readers throw
/// lumf::MaterialFileErrorOf<std::runtime_error> with the texts below (a
/// failed read leaves the record partly filled); the item reader also passes
/// on boost::bad_get for a parameter of another kind.
class FlakeBtf {
public:
    /// Counts and sizes 0, no stacks, origin TOP_LEFT, colour spec "sRGB,E".
    FlakeBtf();

    /// Counts and sizes 0, no stacks, origin TOP_LEFT; keeps the colour spec.
    void clear();
    /// One stack of one 1 x 1 zero patch of `channels` channels, every count
    /// 1 and both sizes 1 mm: a record the lookup takes and finds black.
    void makeEmpty(std::size_t channels);

    /// Through the node's "Data" lookup and its "PatchesLookupTable", else
    /// from its own five-dimensional "Data" (readFromDataset). A null node
    /// only clears. Throws "Only ThetaFI type supported", "Patch not found!",
    /// "Missing patch data!" (also for a lookup entry past the locations, a
    /// patch or table that cannot be read) and "Unexpected dimensions of
    /// data property" (patch data not three-dimensional, a table not
    /// two-dimensional, or extents whose product overflows or passes 2^28
    /// values, or more than 2^16 table rows or columns).
    void readFromNode(lumf::LumfFlakesBtfNode* node, utils::ProgressListener* progress);
    /// The node's "Data" of shape (rows, columns, height, width, channels),
    /// its 16-bit values taken as half bit patterns; each row keeps its
    /// patches up to the first all-zero one. Throws "Unexpected dimensions of
    /// data property" for another rank, extents whose product overflows or
    /// passes the limit, or values that cannot be read.
    void readFromDataset(lumf::LumfFlakesBtfNode& node, utils::ProgressListener* progress);
    /// From a flakes item (kind 7) and its resource key 22. A null item only
    /// clears. Throws "Only ThetaFI type supported", "Flakes not found!" and
    /// "Missing patch data!" (a table shorter than MaxThetaI x MaxThetaF, or
    /// an entry past the resource's components).
    void readFromItem(const lumf::resource::LumfRepresentationItem* item);

    std::uint64_t numThetaF = 0;
    std::uint64_t numThetaI = 0;
    /// Columns of the patch lookup table.
    std::uint64_t maxThetaF = 0;
    /// Rows of the patch lookup table, the number of stacks.
    std::uint64_t maxThetaI = 0;
    float widthMM = 0.0f;
    float heightMM = 0.0f;
    std::vector<PatchStack> patches;
    lumf::ImageOrigin textureOrigin;
    lumf::resource::ColorSpecPtr colorSpec;

private:
    /// NumThetaF and NumThetaI at least twice the table's extents where
    /// they fall short of them.
    void fixUpCounts();
};

/// Widens `n` half values into `out`; the end of the written floats.
float* widenHalfValues(const Imath::half* values, std::size_t n, float* out);

/// The flake value at texture position (u, v) for view `a` and light `b`
/// (unit vectors, z along the normal): one float per channel of the first
/// stack into `out`. Writes zeros when the record has no flake angles or its
/// first stack no texels, nothing when it has no stack. `origin` is the
/// origin the caller's v runs from; the transmission model, when given and
/// `ior` > 1, scales by the coat's transmission of the pair.
void lookupFlakeBtf(const FlakeBtf& flakes, float* out, const float* a, const float* b, float u,
    float v, const lumf::ImageOrigin& origin,
    std::shared_ptr<brdf::ClearCoatTransmissionModel> transmission, float ior, const float* normal);

} // namespace MIRAVEL::cpa2
