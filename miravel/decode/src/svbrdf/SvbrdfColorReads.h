#pragma once

#include <miravel/decode/SvbrdfModel.h>

#include <ov/color/ColorTransform.h>

#include <array>
#include <atomic>
#include <cstddef>
#include <memory>
#include <mutex>
#include <vector>

namespace MIRAVEL::brdf {

/// One colour resource with its transform into the model's colour spec
/// (null: the stored values are taken as they are).
struct ColorRead {
    svbrdf::ResourcePtr resource;
    /// The resource's own spec when the transform was taken: it may be set
    /// again later.
    svbrdf::ColorSpecPtr resourceSpec;
    ov::ColorTransformPtr transform;
    std::size_t inputs = 0;
    std::size_t outputs = 0;
    /// The converted values of a resource of one texel in one level, the
    /// same at every position; empty otherwise or when they cannot be read.
    std::vector<float> constant;
};

/// Which colour resource a record fill reads.
enum class ColorSlot : std::size_t {
    Diffuse,
    Transmission,
    Specular,
    DiffuseFactor,
    SpecularFactor,
    CoatTransmission,
    Sheen,
    Count
};

struct svbrdf::ColorReads {
    ColorSpecPtr colorSpec;
    int channels = 0;
    std::array<ColorRead, std::size_t(ColorSlot::Count)> reads;

    const ColorRead& operator[](ColorSlot slot) const { return reads[std::size_t(slot)]; }
};

/// The current reads, published for lock-free use by concurrent
/// evaluations; rebuilt under the mutex when the model has changed.
struct svbrdf::ColorReadStore {
    std::mutex mutex;
    std::unique_ptr<const ColorReads> current;
    std::atomic<const ColorReads*> published { nullptr };
};

} // namespace MIRAVEL::brdf
