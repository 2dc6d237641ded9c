/*
 * Reads OpenEXR images with the OpenEXR library into one interleaved Image of uint32, half or
 * float samples. A file or a memory block is wrapped as an Imf::IStream and goes through
 * readStream, which checks sizes before the library opens the input and then hands that input to
 * readInput. There the channel names and chromaticities are taken from the header, the check that
 * readStream left in m_checkChunksStored runs, and only then is the image allocated and filled.
 */
#include <ov/imageio/ImageReaderOpenEXR.h>

#include "ExrChannelOrder.h"
#include "ExrInputCheck.h"
#include "ExrSetup.h"
#include "ExrStreams.h"
#include "PathText.h"

#include <ov/image/Image.h>
#include <ov/imageio/ImageFileError.h>

#include <ImfChannelList.h>
#include <ImfChromaticitiesAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfStdIO.h>
#include <ImfThreading.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <fstream>
#include <functional>
#include <locale>
#include <stdexcept>

namespace ov {

namespace {

std::vector<std::string> channelListNames(const Imf::ChannelList& channels)
{
    std::vector<std::string> names;
    for (auto it = channels.begin(); it != channels.end(); ++it)
        names.emplace_back(it.name());
    return names;
}

// The sizes are compared first because std::equal reads as many characters of wanted as name has.
bool isChromaticitiesName(const std::string& name)
{
    constexpr std::string_view wanted = "chromaticities";
    const std::locale locale;
    return name.size() == wanted.size()
        && std::equal(name.begin(), name.end(), wanted.begin(), [&locale](char a, char b) {
               return std::toupper(a, locale) == std::toupper(b, locale);
           });
}

// Matches by name, ignoring case, and by type: an attribute with the right name but another type
// is passed over and the search goes on. The result points into header and is null if nothing
// fits.
const Imf::ChromaticitiesAttribute* findChromaticities(const Imf::Header& header)
{
    for (auto it = header.begin(); it != header.end(); ++it)
        if (isChromaticitiesName(it.name()))
            if (const auto* attribute
                = dynamic_cast<const Imf::ChromaticitiesAttribute*>(&it.attribute()))
                return attribute;
    return nullptr;
}

ImageReader::Chromaticity toChromaticity(const Imath::V2f& xy)
{
    return { xy.x, xy.y };
}

// Channels of differing types are read as FLOAT, the library converting them: three HALF channels
// and one UINT give FLOAT. An empty list gives FLOAT too.
Imf::PixelType commonPixelType(const Imf::ChannelList& channels)
{
    auto it = channels.begin();
    if (it == channels.end())
        return Imf::FLOAT;
    const Imf::PixelType first = it.channel().type;
    for (; it != channels.end(); ++it)
        if (it.channel().type != first)
            return Imf::FLOAT;
    return first;
}

// T must be the C++ type that corresponds to type: the strides come from sizeof(T), while the
// library writes samples according to type.
template <typename T>
std::unique_ptr<ImageBase> readExrPixels(
    Imf::InputFile& input, Imf::PixelType type, const std::vector<std::string>& names)
{
    // Both corners are inclusive: min.x -2 and max.x 3 give a width of 6. The 64-bit arithmetic
    // keeps extreme int corners from overflowing.
    const Imath::Box2i window = input.header().dataWindow();
    const std::uint64_t width
        = static_cast<std::uint64_t>(std::int64_t { window.max.x } - window.min.x + 1);
    const std::uint64_t height
        = static_cast<std::uint64_t>(std::int64_t { window.max.y } - window.min.y + 1);
    // The library fills every sample of the window (channel sampling must
    // match the frame buffer's): the storage is not zeroed first.
    auto image = std::make_unique<Image<T>>();
    image->resizeForOverwrite(ImageDimensions { width, height, 1, names.size() });
    if (image->isEmpty())
        return image;

    // With half samples, 4 channels and width 100, xStride is 8 and yStride 800. For window.min
    // (10, 20) the origin lies 80 + 16000 bytes before the data; the library adds x * xStride + y
    // * yStride, so pixel (10, 20) lands on the first sample.
    const std::size_t xStride = sizeof(T) * names.size();
    const std::size_t yStride = xStride * width;
    // The window's top-left pixel lands on the image's first pixel. The
    // origin is computed in integers: it may lie outside the image.
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(image->getData())
        - static_cast<std::uintptr_t>(window.min.x) * xStride
        - static_cast<std::uintptr_t>(window.min.y) * yStride;
    // The slices differ only in their start, i * sizeof(T) apart, which interleaves the channels
    // in the order of names.
    Imf::FrameBuffer frameBuffer;
    for (std::size_t i = 0; i < names.size(); ++i)
        frameBuffer.insert(names[i],
            Imf::Slice(type, reinterpret_cast<char*>(origin + i * sizeof(T)), xStride, yStride, 1,
                1, 0.0));
    input.setFrameBuffer(frameBuffer);
    input.readPixels(window.min.y, window.max.y);
    return image;
}

// Leaves the file at its start, where parsing begins. A size that cannot be determined is returned
// as 0.
std::uint64_t streamSize(std::ifstream& file)
{
    file.seekg(0, std::ios::end);
    const std::streamoff end = file.tellg();
    file.seekg(0, std::ios::beg);
    return end < 0 ? 0 : static_cast<std::uint64_t>(end);
}

} // namespace

ImageReaderOpenEXR::ImageReaderOpenEXR()
{
    detail::initialiseOpenEXR();
}

ImageReaderOpenEXR::~ImageReaderOpenEXR() = default;

bool ImageReaderOpenEXR::readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary | std::ios::in);
    if (!file.is_open())
        throw ImageFileReadError("Cannot open file " + path.string());
    const std::uint64_t size = streamSize(file);
    Imf::StdIFStream stream(file, path.string().c_str());
    return readStream(stream, size, detail::quotedPath(path));
}

bool ImageReaderOpenEXR::readMemory(const std::uint8_t* data, std::size_t size)
{
    detail::MemoryImfIStream stream(data, size);
    return readStream(stream, size, "memory");
}

bool ImageReaderOpenEXR::readStream(
    Imf::IStream& stream, std::uint64_t size, const std::string& sourceName)
{
    const detail::ExrChunkLayout layout = detail::checkExrInputSizes(stream, size);
    // Cleared on every way out, so a later readInput call of a derived reader on an input of
    // its own runs no stale check.
    struct ClearOnExit {
        std::function<void()>& check;
        ~ClearOnExit() { check = nullptr; }
    } clearOnExit { m_checkChunksStored };
    // The closure refers to stream, a local of readFile or readMemory, so it must not outlive this
    // call.
    m_checkChunksStored
        = [&stream, size, layout] { detail::checkExrChunksStored(stream, size, layout); };
    // The library's exceptions stop here, wrapped in the image file family
    // with the source and the part being read; the original stays nested.
    const char* part = "header";
    try {
        Imf::InputFile input(stream, Imf::globalThreadCount());
        part = "pixels";
        m_image = readInput(input);
    } catch (const ImageFileError&) {
        // Errors already in the image file family keep their own text instead of being wrapped a
        // second time.
        throw;
    } catch (const std::exception& e) {
        std::throw_with_nested(ImageFileReadError(std::string("Failed to read the OpenEXR ") + part
            + " of " + sourceName + ": " + e.what()));
    }
    // readInput gives null for a pixel type it does not handle, which makes the read fail without
    // an exception.
    return m_image != nullptr;
}

std::unique_ptr<ImageBase> ImageReaderOpenEXR::releaseImage()
{
    return std::move(m_image);
}

bool ImageReaderOpenEXR::isImageLinearized() const
{
    return true;
}

std::optional<ImageReader::Primaries> ImageReaderOpenEXR::getPrimaries() const
{
    return m_primaries;
}

std::optional<ImageReader::Chromaticity> ImageReaderOpenEXR::getWhitePoint() const
{
    return m_whitePoint;
}

// Half and float share m_forcedType, so forcing one replaces the other; passing false here leaves
// a forced float alone.
void ImageReaderOpenEXR::setForceReadingAsHalf(bool force)
{
    if (force)
        m_forcedType = ForcedType::Half;
    else if (m_forcedType == ForcedType::Half)
        m_forcedType.reset();
}

bool ImageReaderOpenEXR::isReadingAsHalfForced() const
{
    return m_forcedType == ForcedType::Half;
}

void ImageReaderOpenEXR::setForceReadingAsFloat(bool force)
{
    if (force)
        m_forcedType = ForcedType::Float;
    else if (m_forcedType == ForcedType::Float)
        m_forcedType.reset();
}

bool ImageReaderOpenEXR::isReadingAsFloatForced() const
{
    return m_forcedType == ForcedType::Float;
}

std::vector<std::string> ImageReaderOpenEXR::getChannelNames() const
{
    return m_channelNames;
}

std::unique_ptr<ImageBase> ImageReaderOpenEXR::readInput(Imf::InputFile& input)
{
    const Imf::Header& header = input.header();
    m_channelNames = detail::orderChannelNames(channelListNames(header.channels()));

    m_primaries.reset();
    m_whitePoint.reset();
    if (const Imf::ChromaticitiesAttribute* attribute = findChromaticities(header)) {
        const Imf::Chromaticities& value = attribute->value();
        m_primaries = Primaries { toChromaticity(value.red), toChromaticity(value.green),
            toChromaticity(value.blue) };
        m_whitePoint = toChromaticity(value.white);
    }

    // The function is empty when a derived reader passes an input that did not come through
    // readStream.
    if (m_checkChunksStored)
        m_checkChunksStored();

    Imf::PixelType type = commonPixelType(header.channels());
    // A forced type also overrides UINT channels; the library converts while reading.
    if (m_forcedType)
        type = *m_forcedType == ForcedType::Half ? Imf::HALF : Imf::FLOAT;
    switch (type) {
    case Imf::UINT:
        return readExrPixels<std::uint32_t>(input, type, m_channelNames);
    case Imf::HALF:
        return readExrPixels<half>(input, type, m_channelNames);
    case Imf::FLOAT:
        return readExrPixels<float>(input, type, m_channelNames);
    default:
        return nullptr;
    }
}

} // namespace ov
