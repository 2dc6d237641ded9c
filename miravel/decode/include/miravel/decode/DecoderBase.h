#pragma once

#include <lumf/ImageOrigin.h>
#include <lumf/decoding/TrichromaticTarget.h>

#include <miravel/utils/Logger.h>

#include <boost/smart_ptr/shared_ptr.hpp>

#include <cstdint>

namespace lumf::resource {
class ColorSpec;
}

namespace MIRAVEL::decode {

using ColorSpecPtr = boost::shared_ptr<const lumf::resource::ColorSpec>;

/// What every CPU and texture decoder knows of its representation once
/// loaded: size in pixels and mm, channel count, texture origin, target
/// colour specification, and its logger on the channel "decode". The
/// second, non-virtual base of `CPUDecoder` and `TextureDecoder`.
///
/// Written while the decoder is created and loaded, then only read; the
/// logger may be used from several threads. Shares the target colour
/// specification with the caller. Throws nothing of its own.
class DecoderBase {
public:
    /// Channel count 3, zero sizes, unset origin, no colour specification.
    DecoderBase();

    /// Takes the sizes, the target's channel count, the target and the
    /// origin, and answers true. An origin other than "TOP_LEFT" and
    /// "BOTTOM_LEFT" logs "Invalid value for texture origin argument" and
    /// answers false with nothing changed. `targetSpec` must not be empty.
    bool initialize(const std::int32_t* sizePixel, const float* sizeMM,
        const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin);

    std::int64_t getWidthPixel() const { return m_widthPixel; }
    std::int64_t getHeightPixel() const { return m_heightPixel; }
    float getWidthMM() const { return m_widthMM; }
    float getHeightMM() const { return m_heightMM; }
    ColorSpecPtr getTargetColorSpec() const { return m_targetColorSpec; }
    lumf::ImageOrigin getTextureOrigin() const { return m_textureOrigin; }
    std::uint64_t getChannelCount() const { return m_channelCount; }

protected:
    utils::Logger& logger() const { return m_logger; }

    std::int64_t m_widthPixel = 0;
    std::int64_t m_heightPixel = 0;
    float m_widthMM = 0.0f;
    float m_heightMM = 0.0f;
    std::uint64_t m_channelCount = 3;
    lumf::ImageOrigin m_textureOrigin;
    ColorSpecPtr m_targetColorSpec;

private:
    // Logging takes the logger's own lock, also through a const decoder.
    mutable utils::Logger m_logger;
};

/// The check the car-paint decoders make on their target.
using lumf::requireTrichromaticTargetSpec;

} // namespace MIRAVEL::decode
