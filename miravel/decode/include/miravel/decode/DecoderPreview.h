#pragma once

#include <miravel/decode/DecoderBase.h>

#include <cstdint>
#include <memory>
#include <string>

namespace ov {
class ProgressListener;
}

namespace lumf::decoding::v1_9::detail {
class CPUDecoderInterface;
}

namespace lumf::resource {
class PreviewImage;
}

namespace MIRAVEL::decode {

/// What a decoder's preview shows; only the four sizes are read so far.
struct PreviewParameters {
    ColorSpecPtr colorSpec;
    std::string name = "default";
    std::int64_t widthPixel = 256;
    std::int64_t heightPixel = 256;
    float widthMM = 50.0f;
    float heightMM = 50.0f;
};

/// The decoder's preview of `parameters`' size in its target colour
/// specification and texture origin: composited over a checkerboard when
/// the decoder has transmission (then without alpha), with an alpha
/// channel when it has alpha only. Progress 0 and 1 go to `progress` (may
/// be null). Exceptions of the decoder pass through.
std::shared_ptr<lumf::resource::PreviewImage> computeDecoderPreviewImage(
    const PreviewParameters& parameters,
    const lumf::decoding::v1_9::detail::CPUDecoderInterface& decoder,
    ov::ProgressListener* progress);

} // namespace MIRAVEL::decode
