#pragma once

#include <ov/image/ImageFwd.h>

#include <cstdint>

namespace MIRAVEL::brdf {
class svbrdf;
}

namespace Vistrel::Demo {

/// A sphere of the material, 50 mm across, seen head-on under a key and a
/// fill light, rendered with the material's CPU evaluation: linear RGBA,
/// `size` x `size` pixels, rows top first, transparent around the sphere.
ov::Image<float> renderSpherePreview(const MIRAVEL::brdf::svbrdf& model, std::uint64_t size);

} // namespace Vistrel::Demo
