/*
 * Holds the start-up common to the decoders: it opens the logger on the decode channel and stores
 * the size, colour target and texture origin.
 */
#include <miravel/decode/DecoderBase.h>

#include <lumf/resource/ColorSpec.h>

#include <boost/log/keywords/channel.hpp>

namespace MIRAVEL::decode {

DecoderBase::DecoderBase()
    : m_logger(
        boost::log::keywords::channel = base::logging::Channel(base::logging::Channel::decode))
{
    // The core must exist before the first statement; making it switches
    // logging off.
    base::logging::getCore();
}

// Checks the origin before storing anything, so a refused call leaves the decoder as it was. Both
// size arrays hold width, then height, and targetSpec must not be null.
bool DecoderBase::initialize(const std::int32_t* sizePixel, const float* sizeMM,
    const ColorSpecPtr& targetSpec, const lumf::ImageOrigin& origin)
{
    if (!origin.isKnownValue()) {
        MIRAVEL_LOG(m_logger, base::logging::Severity::error)
            << L"Invalid value for texture origin argument";
        return false;
    }
    m_widthPixel = sizePixel[0];
    m_heightPixel = sizePixel[1];
    m_widthMM = sizeMM[0];
    m_heightMM = sizeMM[1];
    m_channelCount = targetSpec->getNumChannels();
    m_targetColorSpec = targetSpec;
    m_textureOrigin = origin;
    return true;
}

} // namespace MIRAVEL::decode
