/*
 * Encodes an image as BPR into a byte vector or a file. Both writeImage overloads first test
 * whether the image and format fit, then pass a sink to write, which emits header, channel names,
 * metadata and rows in the order ImageReaderBPR reads them. Samples are stored as 8 or 16 bits,
 * and each row is packed at a depth chosen from its own values. An unsuitable image or format
 * gives false before the output is touched.
 */
#include <ov/imageio/ImageWriterBPR.h>

#include "BprByteSink.h"
#include "BprPacking.h"

#include <ov/image/Image.h>

#include <bit>
#include <cstdio>

namespace ov {

namespace {

// The header has no field for image depth, so only single-slice images qualify. FromExtension must
// be resolved beforehand, which only the path overload does.
bool isWritableAsBpr(const ImageBase& image, ImageFormat format)
{
    return format == ImageFormat::Bpr && !image.isEmpty() && image.getDepth() == 1;
}

template <typename T> void writeRows(const Image<T>& image, ImageWriterBPR::Writer& sink)
{
    const auto rowSamples = static_cast<std::size_t>(image.getWidth() * image.getChannels());
    // One buffer serves all rows, with two bytes per sample as room for a row packed at 16 bits.
    std::vector<std::uint8_t> packed(2 * rowSamples);
    const T* row = image.getData();
    for (std::uint64_t y = 0; y < image.getHeight(); ++y, row += rowSamples) {
        const std::uint32_t depth = bpr::chooseDepth(row, rowSamples);
        const auto bytes = static_cast<std::size_t>(*bpr::packedByteCount(rowSamples, depth));
        // 16-bit little-endian samples are their own packing.
        if constexpr (sizeof(T) == 2 && std::endian::native == std::endian::little) {
            if (depth == 16) {
                sink.writeRow(y, depth, reinterpret_cast<const std::uint8_t*>(row), bytes);
                continue;
            }
        }
        bpr::packSamples(row, rowSamples, depth, packed.data());
        sink.writeRow(y, depth, packed.data(), bytes);
    }
}

} // namespace

ImageWriterBPR::ImageWriterBPR() = default;
ImageWriterBPR::~ImageWriterBPR() = default;

bool ImageWriterBPR::writeImage(
    const ImageBase& image, std::vector<std::uint8_t>& bytes, ImageFormat format)
{
    if (!isWritableAsBpr(image, format))
        return false;
    bytes.reserve(bytes.size() + static_cast<std::size_t>(image.getPixelByteSize()));
    detail::BprBufferWriter sink(bytes);
    write(image, sink);
    // The reservation was based on the unpacked size, so rows packed at lower depths leave spare
    // capacity.
    bytes.shrink_to_fit();
    return true;
}

bool ImageWriterBPR::writeImage(
    const ImageBase& image, const std::filesystem::path& path, ImageFormat format)
{
    if (format == ImageFormat::FromExtension)
        format = getFormatFromExtension(path);
    if (!isWritableAsBpr(image, format))
        return false;
    detail::BprFileWriter sink(path);
    write(image, sink);
    // Reached only when write has finished; an exception on the way skips the commit.
    sink.commit();
    return true;
}

// Affects the header only, since writeRows picks its depths from the samples. ImageReaderBPR
// scales by this value: with 10, a stored 1023 reads as 1 in float.
void ImageWriterBPR::setBitsPerPixel(std::uint64_t bitsPerPixel)
{
    m_bitsPerPixel = bitsPerPixel;
}

void ImageWriterBPR::setMetadata(Metadata metadata)
{
    m_metadata = std::move(metadata);
}

void ImageWriterBPR::setChannelNames(std::vector<std::string> names)
{
    m_channelNames = std::move(names);
}

std::vector<std::string> ImageWriterBPR::getDefaultChannelNames(std::uint64_t channels)
{
    switch (channels) {
    case 1:
        return { "L" };
    case 3:
        return { "R", "G", "B" };
    case 4:
        return { "R", "G", "B", "A" };
    // Other counts get numbers padded to four digits: two channels become 0000 and 0001.
    default: {
        std::vector<std::string> names;
        for (std::uint64_t i = 0; i < channels; ++i) {
            char name[24];
            std::snprintf(name, sizeof name, "%04llu", static_cast<unsigned long long>(i));
            names.emplace_back(name);
        }
        return names;
    }
    }
}

void ImageWriterBPR::write(const ImageBase& image, Writer& sink) const
{
    // 8- and 16-bit images are stored as they are; everything else is
    // normalised to 16 bits first.
    Image<std::uint16_t> converted;
    // At most one of the two casts succeeds. When neither does, shorts points at converted, which
    // therefore has to live until the rows are written.
    const auto* bytes = dynamic_cast<const Image<std::uint8_t>*>(&image);
    const auto* shorts = dynamic_cast<const Image<std::uint16_t>*>(&image);
    if (!bytes && !shorts) {
        converted
            = convertToUInt16(image.convertToFloat(ValueCast::normalize), ValueCast::normalize);
        shorts = &converted;
    }

    sink.writeHeader(image.getWidth(), image.getHeight(), image.getChannels(),
        m_bitsPerPixel.value_or(bytes ? 8 : 16));
    sink.writeChannelNames(
        m_channelNames.empty() ? getDefaultChannelNames(image.getChannels()) : m_channelNames);
    sink.writeMetadata(m_metadata);
    if (bytes)
        writeRows(*bytes, sink);
    else
        writeRows(*shorts, sink);
}

} // namespace ov
