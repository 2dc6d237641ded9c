#include <ov/imageio/ImageReaderStb.h>

#include "StbByteStreams.h"
#include "StbCodec.h"
#include "StbInputCheck.h"

#include <ov/image/Image.h>
#include <ov/imageio/ImageFileError.h>

#include <algorithm>
#include <cstring>

namespace ov {

namespace {

template <typename T, typename Load>
std::unique_ptr<ImageBase> decodeWith(ImageReaderStb::Reader& source, Load load)
{
    auto image = std::make_unique<Image<T>>();
    if (!load(source, *image))
        return nullptr;
    return image;
}

bool isPnm(ImageReaderStb::Reader& source)
{
    char start[2] = {};
    const bool pnm
        = source.read(start, 2) == 2 && start[0] == 'P' && (start[1] == '5' || start[1] == '6');
    source.rewind();
    return pnm;
}

/// Samples of 16-bit PNM files as the file stores them, whatever the
/// byte order the stb version returns them in.
void orderPnmSamples(ImageBase& image)
{
    auto* samples = dynamic_cast<Image<std::uint16_t>*>(&image);
    if (!samples || detail::stb::readsSixteenBitPnmInOrder())
        return;
    std::uint16_t* data = samples->getData();
    std::transform(data, data + samples->getElementCount(), data,
        [](std::uint16_t v) { return static_cast<std::uint16_t>((v << 8) | (v >> 8)); });
}

} // namespace

ImageReaderStb::ImageReaderStb() = default;
ImageReaderStb::~ImageReaderStb() = default;

bool ImageReaderStb::readFile(const std::filesystem::path& path)
{
    detail::StbFileReader source(path);
    if (!source.isOpen())
        return fail("Cannot open file " + path.string());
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

const std::string& ImageReaderStb::getFailureText() const
{
    return m_failureText;
}

bool ImageReaderStb::fail(std::string text)
{
    m_failureText = std::move(text);
    return false;
}

bool ImageReaderStb::load(Reader& source)
{
    // Header fields that stb's own format tests would overflow on are
    // refused before any stb code reads the data.
    const std::string refusal = detail::checkStbInput(source);
    source.rewind();
    bool hdr = false;
    bool sixteenBit = false;
    if (refusal.empty()) {
        hdr = detail::stb::isHdr(source);
        source.rewind();
        sixteenBit = !hdr && detail::stb::is16Bit(source);
        source.rewind();
    }
    m_image.reset();
    m_linearized = false;
    m_failureText.clear();
    if (!refusal.empty())
        return fail(refusal);

    const detail::stb::AllocationLimit limit(detail::stb::allocationLimitFor(source.size()));
    std::unique_ptr<ImageBase> image;
    if (hdr)
        image = decodeWith<float>(source, detail::stb::loadFloat);
    else if (sixteenBit)
        image = decodeWith<std::uint16_t>(source, detail::stb::load16);
    else
        image = decodeWith<std::uint8_t>(source, detail::stb::load8);

    // stb asked to skip past the end: whatever it made of the data is not
    // the file's image, from a file or from memory alike.
    const std::string overrun = source.overrunText();
    if (!overrun.empty()) {
        m_failureText = overrun;
        throw ImageFileReadError(overrun);
    }
    if (!image)
        return fail("stb_image cannot decode the data: " + detail::stb::failureReason());
    source.rewind();
    if (sixteenBit && isPnm(source))
        orderPnmSamples(*image);
    m_image = std::move(image);
    m_linearized = hdr;
    return true;
}

} // namespace ov
