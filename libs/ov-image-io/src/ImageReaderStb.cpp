#include <ov/imageio/ImageReaderStb.h>

#include "StbByteStreams.h"
#include "StbCodec.h"
#include "StbInputCheck.h"

#include <ov/image/Image.h>

#include <algorithm>

namespace ov {

namespace {

template <typename T> std::unique_ptr<ImageBase> toImage(const detail::stb::Decoded<T>& decoded)
{
    if (!decoded.samples)
        return nullptr;
    auto image = std::make_unique<Image<T>>(ImageDimensions {
        static_cast<std::uint64_t>(decoded.width), static_cast<std::uint64_t>(decoded.height), 1,
        static_cast<std::uint64_t>(decoded.channels) });
    std::copy_n(decoded.samples.get(), image->getElementCount(), image->getData());
    return image;
}

} // namespace

ImageReaderStb::ImageReaderStb() = default;
ImageReaderStb::~ImageReaderStb() = default;

bool ImageReaderStb::readFile(const std::filesystem::path& path)
{
    detail::StbFileReader source(path);
    if (!source.isOpen())
        return false;
    return load(source);
}

bool ImageReaderStb::readMemory(const std::uint8_t* data, std::size_t size)
{
    detail::StbMemoryReader source(data, size);
    return load(source);
}

std::unique_ptr<ImageBase> ImageReaderStb::releaseImage()
{
    return std::move(m_image);
}

bool ImageReaderStb::isImageLinearized() const
{
    return m_linearized;
}

bool ImageReaderStb::load(Reader& source)
{
    const bool hdr = detail::stb::isHdr(source);
    source.rewind();
    const bool sixteenBit = !hdr && detail::stb::is16Bit(source);
    source.rewind();
    m_image.reset();
    m_linearized = false;

    // Data on which stb is known to hang, to make up pixels or to write out
    // of bounds is refused before it reaches the decoder.
    const bool safe
        = hdr ? detail::hdrPixelDataIsComplete(source) : detail::jpegHuffmanTablesFit(source);
    source.rewind();
    if (!safe)
        return false;

    const detail::stb::AllocationLimit limit(detail::stb::allocationLimitFor(source.size()));
    if (hdr) {
        m_image = toImage(detail::stb::loadFloat(source));
        m_linearized = m_image != nullptr;
    } else if (sixteenBit) {
        m_image = toImage(detail::stb::load16(source));
    } else {
        m_image = toImage(detail::stb::load8(source));
    }
    return m_image != nullptr;
}

} // namespace ov
