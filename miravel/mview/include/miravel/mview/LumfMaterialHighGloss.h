#pragma once

#include <lumf/ImageOrigin.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Gaussian high-gloss rendering of the file-backed material: before
// decoding, glossy Ward and GGX lobes of an SVBRDF (and the GGX lobe of a
// rough clear coat) are approximated by Gaussian lobes, which the
// prefiltered environment maps can follow. The fits run on the loading
// thread; the fitting engine parallelises internally.

namespace ov {
class ProgressListener;
template <typename T> class Image;
} // namespace ov

namespace lumf::resource {
class LumfRepresentationItem;
struct PhysicalSize;
} // namespace lumf::resource

namespace MIRAVEL::brdf {
class svbrdf;
class CoatingLayer;
} // namespace MIRAVEL::brdf

namespace MIRAVEL::mview {

/// A new item whose specular model is "Gaussian2" fitted to the item's Ward
/// or GGX lobe; the item itself is not changed. Null when the item is no
/// (energy-preserving) SVBRDF with such a lobe, does not qualify, or the fit
/// is cancelled. Loading or fitting failures throw.
std::shared_ptr<lumf::resource::LumfRepresentationItem> optimizeForRealTime(
    lumf::resource::LumfRepresentationItem* item, ov::ProgressListener* progress);

/// Replaces the specular model of `params` by Gaussian2 lobes fitted to it
/// (key 32); false, `params` unchanged, when they do not qualify or the fit
/// is cancelled. `name` labels the log line.
bool fitGaussianLobes(
    brdf::svbrdf& params, const std::wstring& name, ov::ProgressListener* progress);

/// Whether a fit with `floatsPerTexel` lobe values per texel is supported
/// and worth it: the model and its Fresnel variant, no Gaussian lobes yet, no
/// refracting clear coat, a lobe texture of the right channels, the working
/// set within half of the available memory once it passes 512 MiB, and,
/// without a Fresnel term, at least 15 % glossy texels.
bool canOptimizeForRealTime(const brdf::svbrdf& params, std::size_t floatsPerTexel);
/// The same with the available physical memory given.
bool canOptimizeForRealTime(
    const brdf::svbrdf& params, std::size_t floatsPerTexel, std::uint64_t availableMemory);

/// Fits one Gaussian lobe of two parameters (with the integrals over 19
/// angles) to the rough GGX lobe of a clear coat: one image per mip level of
/// the coat's lobe texture, in a new vector.
bool fitRoughClearcoatLobes(std::shared_ptr<std::vector<ov::Image<float>>>& result,
    const brdf::CoatingLayer& coat, const lumf::ImageOrigin& textureOrigin,
    const lumf::resource::PhysicalSize& physicalSize, ov::ProgressListener* progress);

} // namespace MIRAVEL::mview
