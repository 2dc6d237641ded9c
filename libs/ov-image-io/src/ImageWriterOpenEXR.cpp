/*
 * Encodes single-slice images as OpenEXR, into a byte vector or a file. Both writeImage overloads
 * check the image, build a header from its size and the compression setting, wrap the destination
 * in an Imf stream and pass both to writeOutput, which picks the pixel type and leaves the
 * encoding to writePixels. The half and compression settings are members read during each write,
 * so a change affects the next one. File output replaces its target at commit(), once the pixels
 * are written.
 */
#include <ov/imageio/ImageWriterOpenEXR.h>

#include "ExrSetup.h"
#include "ExrStreams.h"
#include "ReplacingFile.h"

#include <ov/image/Image.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>
#include <ImfThreading.h>

#include <climits>
#include <cstdio>
#include <stdexcept>

namespace ov {

namespace {

bool isWritableAsExr(const ImageBase& image, ImageFormat format)
{
    return format == ImageFormat::Exr && !image.isEmpty() && image.getDepth() == 1;
}

Imf::Header makeHeader(const ImageBase& image, ImageWriterOpenEXR::Compression compression)
{
    // OpenEXR's windows have int coordinates, so a larger size must be caught before the casts
    // below.
    if (image.getWidth() > INT_MAX || image.getHeight() > INT_MAX)
        throw std::invalid_argument("image of " + std::to_string(image.getWidth()) + " x "
            + std::to_string(image.getHeight()) + " pixels is too large for OpenEXR");
    return Imf::Header(static_cast<int>(image.getWidth()), static_cast<int>(image.getHeight()),
        1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y,
        static_cast<Imf::Compression>(compression));
}

Image<half> toHalf(const Image<float>& image)
{
    Image<half> result(image.getDimensions());
    const float* in = image.getData();
    half* out = result.getData();
    // Values beyond half's range, from 65520 up, become infinity.
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        out[i] = half(in[i]);
    return result;
}

template <typename T>
void writePixels(Imf::OStream& stream, Imf::Header& header, const Image<T>& image,
    Imf::PixelType type, const std::vector<std::string>& names)
{
    // Samples are interleaved: a float image with 3 channels and 100 columns has an xStride of 12
    // and a yStride of 1200 bytes, and its second channel starts 4 bytes after the first. With
    // fewer names than channels, the strides step over the unnamed ones.
    const std::size_t xStride = sizeof(T) * image.getChannels();
    const std::size_t yStride = xStride * image.getWidth();
    const Imath::Box2i window = header.dataWindow();
    // The image's first pixel is the window's top-left one. The origin is
    // computed in integers: it may lie outside the image.
    const std::uintptr_t origin = reinterpret_cast<std::uintptr_t>(image.getData())
        - static_cast<std::uintptr_t>(window.min.x) * xStride
        - static_cast<std::uintptr_t>(window.min.y) * yStride;
    Imf::FrameBuffer frameBuffer;
    for (std::size_t i = 0; i < names.size(); ++i) {
        // The file and the frame buffer match channels by name, so both get the same names. The
        // header must be complete before OutputFile is constructed, since that writes it to the
        // stream.
        header.channels().insert(names[i], Imf::Channel(type, 1, 1, false));
        frameBuffer.insert(names[i],
            Imf::Slice(type, reinterpret_cast<char*>(origin + i * sizeof(T)), xStride, yStride, 1,
                1, 0.0));
    }
    // The destructor writes the table of line offsets and swallows its errors, so the file
    // overload of writeImage also asks the stream whether it failed.
    Imf::OutputFile file(stream, header, Imf::globalThreadCount());
    file.setFrameBuffer(frameBuffer);
    file.writePixels(static_cast<int>(image.getHeight()));
}

} // namespace

ImageWriterOpenEXR::ImageWriterOpenEXR()
{
    detail::initialiseOpenEXR();
}

ImageWriterOpenEXR::~ImageWriterOpenEXR() = default;

bool ImageWriterOpenEXR::writeImage(
    const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format)
{
    if (!isWritableAsExr(image, format))
        return false;
    Imf::Header header = makeHeader(image, m_compression);
    // Cleared after the checks: a rejected or too large image leaves the caller's bytes as they
    // were.
    bytes.clear();
    detail::MemoryImfOStream stream(bytes);
    return writeOutput(stream, header, image);
}

bool ImageWriterOpenEXR::writeImage(
    const ImageBase& image, const std::filesystem::path& path, ImageFormat format)
{
    // Resolved in this overload alone, as the other has no path; there FromExtension is rejected
    // like any format but Exr.
    if (format == ImageFormat::FromExtension)
        format = getFormatFromExtension(path);
    if (!isWritableAsExr(image, format))
        return false;
    detail::ReplacingFile file(path);
    if (!file.isOpen())
        throw std::runtime_error("Cannot open file " + path.string());
    Imf::Header header = makeHeader(image, m_compression);
    detail::FileImfOStream stream(file, path.string());
    // Returning before commit() lets the destructor of ReplacingFile delete the temporary file,
    // and an existing target keeps its content.
    if (!writeOutput(stream, header, image) || stream.failed())
        return false;
    file.commit();
    return true;
}

void ImageWriterOpenEXR::setForceWritingAsHalf(bool force)
{
    m_forceHalf = force;
}

bool ImageWriterOpenEXR::isWritingAsHalfForced() const
{
    return m_forceHalf;
}

void ImageWriterOpenEXR::setCompression(Compression compression)
{
    m_compression = compression;
}

bool ImageWriterOpenEXR::writeOutput(
    Imf::OStream& stream, Imf::Header& header, const ImageBase& image)
{
    return writeOutput(stream, header, image,
        getDefaultChannelNames(static_cast<std::size_t>(image.getChannels()), true));
}

bool ImageWriterOpenEXR::writeOutput(Imf::OStream& stream, Imf::Header& header,
    const ImageBase& image, const std::vector<std::string>& channelNames)
{
    // A surplus name would get a slice beyond its pixel: the fourth name of a 3-channel image
    // would read the next pixel's first sample, and past the buffer at the last pixel.
    if (channelNames.size() > image.getChannels())
        throw std::invalid_argument(std::to_string(channelNames.size())
            + " channel names for an image of " + std::to_string(image.getChannels())
            + " channels");

    // Half images stay half whatever the setting. 32-bit integers keep their exact values as UINT,
    // unless half is forced: then they take the float path and are normalised.
    if (const auto* halves = dynamic_cast<const Image<half>*>(&image)) {
        writePixels(stream, header, *halves, Imf::HALF, channelNames);
    } else if (const auto* uints = dynamic_cast<const Image<std::uint32_t>*>(&image);
               uints && !m_forceHalf) {
        writePixels(stream, header, *uints, Imf::UINT, channelNames);
    } else {
        // Everything else goes through float: float as it is, unsigned
        // integers normalised to [0, 1].
        const auto* floats = dynamic_cast<const Image<float>*>(&image);
        // Declared outside the if, because floats may point to it until the pixels are written.
        Image<float> converted;
        if (!floats) {
            converted = image.convertToFloat(ValueCast::normalize);
            floats = &converted;
        }
        if (m_forceHalf)
            writePixels(stream, header, toHalf(*floats), Imf::HALF, channelNames);
        else
            writePixels(stream, header, *floats, Imf::FLOAT, channelNames);
    }
    return true;
}

std::vector<std::string> ImageWriterOpenEXR::getDefaultChannelNames(
    std::size_t channels, bool colourNames)
{
    if (colourNames) {
        switch (channels) {
        case 1:
            return { "Y" };
        case 3:
            return { "R", "G", "B" };
        case 4:
            return { "R", "G", "B", "A" };
        default:
            break;
        }
    }
    std::vector<std::string> names;
    for (std::size_t i = 0; i < channels; ++i) {
        char name[32];
        // OpenEXR keeps channels sorted by name; the zero padding makes that the index order for
        // up to 100 channels. Two channels give Chan00 and Chan01.
        std::snprintf(name, sizeof name, "Chan%02zu", i);
        names.emplace_back(name);
    }
    return names;
}

} // namespace ov
