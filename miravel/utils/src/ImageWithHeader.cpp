/*
 * Reads and writes OpenEXR images together with their header, so that an image read and saved
 * again keeps its channel names, attributes, pixel size and chromaticities. Reading goes from
 * readImageWithHeader through readTyped to the reader's readInput, which fills an ImageHeader
 * around the base class's own read. Writing goes the other way: writeImageWithHeader hands the
 * ImageHeader to the writer, whose writeOutput copies it into the file header before the base
 * class writes. In both classes the header is optional, and without one the base class works
 * alone.
 */
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/UtilsError.h>

#include <ImfBoxAttribute.h>
#include <ImfChannelListAttribute.h>
#include <ImfCompressionAttribute.h>
#include <ImfDoubleAttribute.h>
#include <ImfFloatAttribute.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfIntAttribute.h>
#include <ImfLineOrderAttribute.h>
#include <ImfMatrixAttribute.h>
#include <ImfStandardAttributes.h>
#include <ImfStringAttribute.h>
#include <ImfVecAttribute.h>
#include <ImfVersion.h>

#include <cmath>
#include <fstream>
#include <iostream>
#include <locale>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::utils {

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b)
{
    const CaseInsensitiveLess less;
    return !less(a, b) && !less(b, a);
}

// Pins the classic locale: a global locale set by the program could otherwise group digits,
// writing a window edge of 1920 as 1,920.
std::ostringstream classicStream()
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    return out;
}

template <typename Box> std::string boxText(const Box& box)
{
    auto out = classicStream();
    out << box.min.x << ' ' << box.min.y << ' ' << box.max.x << ' ' << box.max.y;
    return out.str();
}

// The names are indexed by the enum's numeric value, so their order must follow OpenEXR's. A value
// past the list comes out as its number: with the eight compression names, 7 gives
// B44A_COMPRESSION and 8 gives "8".
std::string enumText(int value, std::initializer_list<const char*> names)
{
    if (value >= 0 && static_cast<std::size_t>(value) < names.size())
        return names.begin()[value];
    auto out = classicStream();
    out << value;
    return out.str();
}

template <typename Attribute> const Attribute* as(const Imf::Attribute& attribute)
{
    return dynamic_cast<const Attribute*>(&attribute);
}

/// The attribute by value, or nothing for a type we do not keep.
std::optional<HeaderAttribute> convertAttribute(const Imf::Attribute& attribute)
{
    if (const auto* a = as<Imf::StringAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::IntAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::FloatAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::DoubleAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::V2iAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::V2fAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::V3iAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::V3fAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::M33fAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    if (const auto* a = as<Imf::M44fAttribute>(attribute))
        return HeaderAttribute { a->value(), 0 };
    // From here on the second field, textOnly, is 1: the value is a description to show, no longer
    // of the attribute's own type. writeOutput skips these, as it would otherwise store a box as a
    // string.
    if (const auto* a = as<Imf::Box2iAttribute>(attribute))
        return HeaderAttribute { boxText(a->value()), 1 };
    if (const auto* a = as<Imf::Box2fAttribute>(attribute))
        return HeaderAttribute { boxText(a->value()), 1 };
    if (const auto* a = as<Imf::LineOrderAttribute>(attribute))
        return HeaderAttribute { enumText(static_cast<int>(a->value()),
                                     { "INCREASING_Y", "DECREASING_Y", "RANDOM_Y" }),
            1 };
    if (const auto* a = as<Imf::CompressionAttribute>(attribute))
        return HeaderAttribute { enumText(static_cast<int>(a->value()),
                                     { "NO_COMPRESSION", "RLE_COMPRESSION", "ZIPS_COMPRESSION",
                                         "ZIP_COMPRESSION", "PIZ_COMPRESSION", "PXR24_COMPRESSION",
                                         "B44_COMPRESSION", "B44A_COMPRESSION" }),
            1 };
    if (const auto* a = as<Imf::ChannelListAttribute>(attribute)) {
        std::string text;
        for (auto channel = a->value().begin(); channel != a->value().end(); ++channel)
            text += '"' + std::string(channel.name()) + "\" ";
        return HeaderAttribute { text, 1 };
    }
    return std::nullopt;
}

void readWindows(const Imf::Header& header, ImageHeader& out)
{
    const Imath::Box2i data = header.dataWindow();
    const Imath::Box2i display = header.displayWindow();
    out.dataWindowOrigin = { data.min.x, data.min.y };
    // Window bounds are inclusive, hence the + 1: min 0 and max 1919 make a width of 1920.
    // writeOutput takes the 1 off again.
    out.dataWindowSize = { data.max.x - data.min.x + 1, data.max.y - data.min.y + 1 };
    out.displayWindowOrigin = { display.min.x, display.min.y };
    out.displayWindowSize
        = { display.max.x - display.min.x + 1, display.max.y - display.min.y + 1 };
}

void readAttributes(const Imf::Header& header, ImageHeader& out)
{
    for (auto it = header.begin(); it != header.end(); ++it) {
        const std::string name = it.name();
        const Imf::Attribute& attribute = it.attribute();
        // xDensity counts pixels per inch, and an inch has 25.4 mm: a density of 100 gives a width
        // of 0.254 mm, and a pixel aspect ratio of 2 then a height of 0.127 mm. An xDensity that
        // is not a float falls through to the general case.
        if (const auto* density = as<Imf::FloatAttribute>(attribute);
            density && equalsIgnoringCase(name, "xDensity")) {
            // A density of 0 (or a pixel aspect ratio of 0) would give
            // an infinite pixel; such a file states no pixel size.
            const float width = 25.4f / density->value();
            const float height = width / header.pixelAspectRatio();
            if (std::isfinite(width) && std::isfinite(height) && width > 0.0f && height > 0.0f)
                out.pixelSizeMM = ImageHeader::XY { width, height };
        } else if (const auto* neutral = as<Imf::V2fAttribute>(attribute);
                   neutral && equalsIgnoringCase(name, "adoptedNeutral")) {
            out.adoptedNeutral = ImageHeader::XY { neutral->value().x, neutral->value().y };
        } else if (equalsIgnoringCase(name, "chromaticities")) {
            // Not kept as an attribute: readInput takes the primaries and white point from the
            // base reader's getters.
            continue;
        } else if (auto converted = convertAttribute(attribute)) {
            // A name differing only in case keeps the first spelling and
            // takes the later value.
            auto [entry, inserted] = out.attributes.try_emplace(name, *converted);
            if (!inserted)
                entry->second = *converted;
        } else {
            std::cout << "Unknown attribute type: " << attribute.typeName() << std::endl;
        }
    }
}

bool allHalf(const Imf::ChannelList& channels)
{
    for (auto it = channels.begin(); it != channels.end(); ++it)
        if (it.channel().type != Imf::HALF)
            return false;
    return true;
}

Imath::V2f toV2f(const ImageHeader::XY& xy)
{
    return { xy[0], xy[1] };
}

// Writes a kept attribute back under its name; std::visit chooses the overload by the value's
// type, so an int stays an int attribute. A type that convertAttribute starts to keep by value
// needs its overload here too. Holds references, so it must not outlive the header and name.
struct InsertAttribute {
    Imf::Header& header;
    const std::string& name;
    void operator()(const std::string& v) const { header.insert(name, Imf::StringAttribute(v)); }
    void operator()(int v) const { header.insert(name, Imf::IntAttribute(v)); }
    void operator()(float v) const { header.insert(name, Imf::FloatAttribute(v)); }
    void operator()(double v) const { header.insert(name, Imf::DoubleAttribute(v)); }
    void operator()(const Imath::V2i& v) const { header.insert(name, Imf::V2iAttribute(v)); }
    void operator()(const Imath::V2f& v) const { header.insert(name, Imf::V2fAttribute(v)); }
    void operator()(const Imath::V3i& v) const { header.insert(name, Imf::V3iAttribute(v)); }
    void operator()(const Imath::V3f& v) const { header.insert(name, Imf::V3fAttribute(v)); }
    void operator()(const Imath::M33f& v) const { header.insert(name, Imf::M33fAttribute(v)); }
    void operator()(const Imath::M44f& v) const { header.insert(name, Imf::M44fAttribute(v)); }
};

// Forces the pixels to T, whatever the file stores. The caller's image and header are touched only
// once the file is read and the cast has succeeded, so on false both keep what they held.
template <typename T>
bool readTyped(const std::filesystem::path& path, ov::Image<T>& image, ImageHeader* header)
{
    ImageWithHeaderReaderOpenEXR reader;
    reader.setForceReadingAsHalf(std::is_same_v<T, Imath::half>);
    reader.setForceReadingAsFloat(std::is_same_v<T, float>);
    reader.setReadHeader(header != nullptr);
    if (!reader.readFile(path))
        return false;
    const std::unique_ptr<ov::ImageBase> read = reader.releaseImage();
    auto* typed = dynamic_cast<ov::Image<T>*>(read.get());
    if (!typed)
        return false;
    image.swap(*typed);
    if (header)
        *header = std::move(*reader.header());
    return true;
}

} // namespace

// The presence of m_header is the switch readInput looks at. Turning it on, even a second time,
// starts from a fresh header.
void ImageWithHeaderReaderOpenEXR::setReadHeader(bool read)
{
    if (read)
        m_header.emplace();
    else
        m_header.reset();
}

std::unique_ptr<ov::ImageBase> ImageWithHeaderReaderOpenEXR::readInput(Imf::InputFile& input)
{
    if (!m_header)
        return ov::ImageReaderOpenEXR::readInput(input);
    ImageHeader& header = *m_header;
    header.storedAsHalf = false;
    header.noColorGroup = false;
    header.attributes.clear();
    readAttributes(input.header(), header);
    readWindows(input.header(), header);
    // Asks the file's channels, not the type the pixels are converted to: an image read as float
    // still remembers that it was stored as half, and writeImageWithHeader goes by that.
    header.storedAsHalf = allHalf(input.header().channels());

    std::unique_ptr<ov::ImageBase> image = ov::ImageReaderOpenEXR::readInput(input);
    // The names, primaries and white point come from the base reader, so they are asked for only
    // after its readInput.
    header.channelNames = getChannelNames();
    header.channelGroups = groupChannels(header.channelNames);
    const auto primaries = getPrimaries();
    const auto white = getWhitePoint();
    if (primaries && white) {
        auto xy = [](const Chromaticity& c) { return ImageHeader::XY { c[0], c[1] }; };
        header.chromaticities.red = xy((*primaries)[0]);
        header.chromaticities.green = xy((*primaries)[1]);
        header.chromaticities.blue = xy((*primaries)[2]);
        header.chromaticities.white = xy(*white);
        header.chromaticities.present = true;
    }
    header.noColorGroup = header.channelGroups.count("color") == 0;
    return image;
}

// With a header set, its channel names replace the channelNames argument, which is then ignored.
// Empty names are filled with defaults; any other count than the image's throws, so a four-name
// header cannot save a three-channel image.
bool ImageWithHeaderWriterOpenEXR::writeOutput(Imf::OStream& stream, Imf::Header& fileHeader,
    const ov::ImageBase& image, const std::vector<std::string>& channelNames)
{
    if (!m_header)
        return ov::ImageWriterOpenEXR::writeOutput(stream, fileHeader, image, channelNames);
    const ImageHeader& header = *m_header;
    const auto channels = static_cast<std::size_t>(image.getChannels());
    std::vector<std::string> names = header.channelNames;
    if (names.empty())
        names = getDefaultChannelNames(channels, !header.noColorGroup);
    else if (names.size() != channels)
        throw UtilsErrorOf<std::runtime_error>("number of channels and names not identical");

    // A width of 0 means the header states no display window, and the one already in fileHeader
    // stays. Maxima are inclusive: origin 10 and size 100 end at 109.
    if (header.displayWindowSize[0] > 0)
        fileHeader.displayWindow()
            = Imath::Box2i({ header.displayWindowOrigin[0], header.displayWindowOrigin[1] },
                { header.displayWindowOrigin[0] + header.displayWindowSize[0] - 1,
                    header.displayWindowOrigin[1] + header.displayWindowSize[1] - 1 });
    // The data window is taken over only while the image still has its size; a cropped or resized
    // image keeps the window already in fileHeader.
    if (image.getWidth() == static_cast<std::uint64_t>(header.dataWindowSize[0])
        && image.getHeight() == static_cast<std::uint64_t>(header.dataWindowSize[1]))
        fileHeader.dataWindow()
            = Imath::Box2i({ header.dataWindowOrigin[0], header.dataWindowOrigin[1] },
                { header.dataWindowOrigin[0] + header.dataWindowSize[0] - 1,
                    header.dataWindowOrigin[1] + header.dataWindowSize[1] - 1 });

    // Names already in fileHeader win, so a kept attribute does not replace what was set up for
    // this save.
    for (const auto& [name, attribute] : header.attributes)
        if (attribute.textOnly == 0 && fileHeader.find(name) == fileHeader.end())
            std::visit(InsertAttribute { fileHeader, name }, attribute.value);
    // The inverse of readAttributes: 0.254 by 0.127 mm gives an aspect ratio of 2 and a density of
    // 100 pixels per inch.
    if (header.pixelSizeMM) {
        const auto [width, height] = *header.pixelSizeMM;
        fileHeader.pixelAspectRatio() = width / height;
        Imf::addXDensity(fileHeader, 25.4f / width);
    }
    if (header.chromaticities.present) {
        const auto& c = header.chromaticities;
        Imf::addChromaticities(fileHeader,
            Imf::Chromaticities(toV2f(c.red), toV2f(c.green), toV2f(c.blue), toV2f(c.white)));
    }
    if (header.adoptedNeutral)
        Imf::addAdoptedNeutral(fileHeader, toV2f(*header.adoptedNeutral));
    return ov::ImageWriterOpenEXR::writeOutput(stream, fileHeader, image, names);
}

bool readImageWithHeader(
    const std::filesystem::path& path, ov::Image<float>& image, ImageHeader* header)
{
    return readTyped(path, image, header);
}

bool readImageWithHeader(
    const std::filesystem::path& path, ov::Image<Imath::half>& image, ImageHeader* header)
{
    return readTyped(path, image, header);
}

// Looks at the first four bytes only, not at whether the rest can be read. A missing file or one
// shorter than four bytes gives false.
bool hasOpenExrSignature(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char magic[4] = {};
    return file.read(magic, sizeof magic) && Imf::isImfMagic(magic);
}

bool writeImageWithHeader(const std::filesystem::path& path, const ov::Image<float>& image,
    const ImageHeader& header, bool compress)
{
    // The cast picks the ImageBase overload; passing the float image itself would select this
    // function again and never end.
    if (!header.storedAsHalf)
        return writeImageWithHeader(
            path, static_cast<const ov::ImageBase&>(image), header, compress);
    // Back to half, the type the file had: values are rounded to its precision, and those beyond
    // its range, such as 100000, become infinity.
    ov::Image<Imath::half> halves(image.getDimensions());
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        halves.getData()[i] = Imath::half(image.getData()[i]);
    return writeImageWithHeader(path, static_cast<const ov::ImageBase&>(halves), header, compress);
}

bool writeImageWithHeader(const std::filesystem::path& path, const ov::ImageBase& image,
    const ImageHeader& header, bool compress)
{
    if (image.getDepth() > 1)
        throw UtilsErrorOf<std::runtime_error>(
            "Saving 3D textures using OpenEXR is not supported yet");
    ImageWithHeaderWriterOpenEXR writer;
    writer.setCompression(compress ? ov::ImageWriterOpenEXR::Compression::ZIP
                                   : ov::ImageWriterOpenEXR::Compression::None);
    // Must come before writeImage: without a header, writeOutput passes straight on to the base
    // class.
    writer.setHeader(header);
    return writer.writeImage(image, path, ov::ImageFormat::Exr);
}

} // namespace MIRAVEL::utils
