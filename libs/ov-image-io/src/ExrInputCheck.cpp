#include "ExrInputCheck.h"

#include <ov/imageio/ImageFileError.h>

#include <ImfIO.h>

#include <algorithm>
#include <array>
#include <limits>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::detail {

namespace {

constexpr std::int32_t exrMagic = 20000630;
constexpr std::int32_t tiledFlag = 0x200;
constexpr std::int32_t multiPartFlag = 0x1000;
constexpr std::size_t longestName = 255;

/// What the size checks need of one header.
struct HeaderSizes {
    std::optional<std::array<std::int32_t, 4>> dataWindow; // xMin, yMin, xMax, yMax
    std::optional<int> compression;
    std::vector<int> channelTypes;
    std::optional<std::array<std::uint32_t, 2>> tileSize;
    int levelMode = 0; // one level, mipmap, ripmap
    std::string type;
};

/// Reads a stream whose end is known, refusing any read past it.
class BoundedReader {
public:
    BoundedReader(Imf::IStream& stream, std::uint64_t size)
        : m_stream(stream)
        , m_size(size)
    {
    }

    std::uint64_t remaining() { return m_size - std::min(m_size, m_stream.tellg()); }

    void read(void* buffer, std::uint64_t count)
    {
        if (count > remaining())
            throw ImageFileReadError("OpenEXR header ends early: " + std::to_string(count)
                + " bytes needed, " + std::to_string(remaining()) + " remain");
        m_stream.read(static_cast<char*>(buffer), static_cast<int>(count));
    }

    std::int32_t int32()
    {
        unsigned char bytes[4];
        read(bytes, 4);
        return static_cast<std::int32_t>(std::uint32_t { bytes[0] }
            | (std::uint32_t { bytes[1] } << 8) | (std::uint32_t { bytes[2] } << 16)
            | (std::uint32_t { bytes[3] } << 24));
    }

    /// A null-terminated name of at most longestName characters.
    std::string name()
    {
        std::string text;
        for (char c = 0;;) {
            read(&c, 1);
            if (c == '\0')
                return text;
            if (text.size() == longestName)
                throw ImageFileReadError("OpenEXR header holds a name longer than "
                    + std::to_string(longestName) + " characters");
            text.push_back(c);
        }
    }

    void skip(std::uint64_t count)
    {
        if (count > remaining())
            throw ImageFileReadError("OpenEXR header ends early: " + std::to_string(count)
                + " bytes needed, " + std::to_string(remaining()) + " remain");
        m_stream.seekg(m_stream.tellg() + count);
    }

private:
    Imf::IStream& m_stream;
    std::uint64_t m_size;
};

/// The value size of the attribute types the library reads by their type,
/// whatever the attribute's size field says.
std::optional<std::uint64_t> fixedValueSize(const std::string& type)
{
    static const std::map<std::string, std::uint64_t> sizes {
        { "box2i", 16 },
        { "box2f", 16 },
        { "chromaticities", 32 },
        { "compression", 1 },
        { "deepImageState", 1 },
        { "double", 8 },
        { "envmap", 1 },
        { "float", 4 },
        { "int", 4 },
        { "keycode", 28 },
        { "lineOrder", 1 },
        { "m33f", 36 },
        { "m33d", 72 },
        { "m44f", 64 },
        { "m44d", 128 },
        { "rational", 8 },
        { "tiledesc", 9 },
        { "timecode", 8 },
        { "v2i", 8 },
        { "v2f", 8 },
        { "v2d", 16 },
        { "v3i", 12 },
        { "v3f", 12 },
        { "v3d", 24 },
    };
    const auto found = sizes.find(type);
    if (found == sizes.end())
        return std::nullopt;
    return found->second;
}

/// The pixel types of a channel list, read up to the empty name that ends
/// it, as the library reads it.
std::vector<int> readChannelTypes(BoundedReader& in)
{
    std::vector<int> types;
    while (!in.name().empty()) {
        types.push_back(in.int32());
        in.skip(12); // linearity, reserved bytes, sampling
    }
    return types;
}

[[noreturn]] void throwTooLarge(const std::string& name, std::uint64_t size, BoundedReader& in)
{
    throw ImageFileReadError("OpenEXR attribute \"" + name + "\" claims " + std::to_string(size)
        + " bytes, but " + std::to_string(in.remaining()) + " remain");
}

/// Moves past an attribute value whose size its size field gives, or whose
/// parts give their own sizes; every size is checked before it is skipped.
void skipSizedValue(
    BoundedReader& in, const std::string& name, const std::string& type, std::uint64_t size)
{
    if (type == "preview") {
        const auto width = static_cast<std::uint32_t>(in.int32());
        const auto height = static_cast<std::uint32_t>(in.int32());
        const std::uint64_t pixels = std::uint64_t { width } * height * 4;
        if (pixels > in.remaining())
            throwTooLarge(name, pixels, in);
        in.skip(pixels);
        return;
    }
    if (size > in.remaining())
        throwTooLarge(name, size, in);
    if (type == "stringvector") {
        for (std::uint64_t consumed = 0; consumed < size;) {
            const auto length = static_cast<std::uint32_t>(in.int32());
            if (length > in.remaining())
                throwTooLarge(name, length, in);
            in.skip(length);
            consumed += 4 + std::uint64_t { length };
        }
        return;
    }
    in.skip(size);
}

/// Reads the attributes of one header; false for the empty header that ends
/// the header list of a multi-part file.
bool readHeader(BoundedReader& in, HeaderSizes& header)
{
    for (bool first = true;; first = false) {
        const std::string name = in.name();
        if (name.empty())
            return !first;
        const std::string type = in.name();
        const std::int32_t size = in.int32();
        if (size < 0)
            throw ImageFileReadError("OpenEXR attribute \"" + name + "\" has a negative size");

        if (type == "chlist") {
            const std::vector<int> types = readChannelTypes(in);
            if (name == "channels")
                header.channelTypes = types;
        } else if (const std::optional<std::uint64_t> fixedSize = fixedValueSize(type)) {
            if (name == "dataWindow" && type == "box2i") {
                std::array<std::int32_t, 4> box {};
                for (std::int32_t& value : box)
                    value = in.int32();
                header.dataWindow = box;
            } else if (name == "compression" && type == "compression") {
                unsigned char code = 0;
                in.read(&code, 1);
                header.compression = code;
            } else if (name == "tiles" && type == "tiledesc") {
                header.tileSize = { static_cast<std::uint32_t>(in.int32()),
                    static_cast<std::uint32_t>(in.int32()) };
                unsigned char mode = 0;
                in.read(&mode, 1);
                header.levelMode = mode & 0x0F;
            } else {
                in.skip(*fixedSize);
            }
        } else if (name == "type" && type == "string" && size <= 32) {
            header.type.resize(static_cast<std::size_t>(size));
            in.read(header.type.data(), static_cast<std::uint64_t>(size));
        } else {
            skipSizedValue(in, name, type, static_cast<std::uint64_t>(size));
        }
    }
}

int scanlinesPerChunk(int compression)
{
    switch (compression) {
    case 3:
    case 5:
        return 16; // ZIP, PXR24
    case 4:
    case 6:
    case 7:
    case 8:
        return 32; // PIZ, B44, B44A, DWAA
    case 9:
        return 256; // DWAB
    default:
        return 1; // none, RLE, ZIPS
    }
}

/// The most uncompressed bytes one byte of a chunk can stand for, with room
/// to spare (the test suite measures each method on flat images).
std::optional<std::uint64_t> largestExpansion(int compression)
{
    switch (compression) {
    case 0:
        return 1; // none
    case 1:
        return 128; // RLE: two bytes repeat one up to 128 times
    case 2:
    case 3:
        return 2048; // ZIPS, ZIP: deflate stays under 1032
    case 4:
        return 4096; // PIZ: run-length codes of the Huffman stage
    case 5:
        return 4096; // PXR24: deflate of 24-bit floats
    case 6:
    case 7:
        return 64; // B44, B44A: 32 bytes to 3 at best
    case 8:
    case 9:
        // DWAA, DWAB: run lengths, then deflate, of channels it does not
        // compress lossily reach 64 x 1032; flat images measure below 50000.
        return 1 << 17;
    default:
        return std::nullopt;
    }
}

std::uint64_t saturatingProduct(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    std::uint64_t product = 0;
    if (__builtin_mul_overflow(a, b, &product) || __builtin_mul_overflow(product, c, &product))
        return std::numeric_limits<std::uint64_t>::max();
    return product;
}

std::uint64_t ceilDivide(std::uint64_t a, std::uint64_t b)
{
    return a / b + (a % b != 0);
}

/// Checks one header's sizes against the `available` bytes after the
/// headers and adds its chunks to `chunkTotal`; returns its chunk count
/// (0 when the header leaves sizes to the library to refuse).
std::uint64_t checkPixelSizes(
    const HeaderSizes& header, bool tiled, std::uint64_t available, std::uint64_t& chunkTotal)
{
    if (!header.dataWindow)
        return 0;
    const auto& box = *header.dataWindow;
    const std::int64_t width = std::int64_t { box[2] } - box[0] + 1;
    const std::int64_t height = std::int64_t { box[3] } - box[1] + 1;
    if (width <= 0 || height <= 0)
        return 0; // an invalid window: the library says so
    const int compression = header.compression.value_or(0);

    std::uint64_t chunks = 0;
    if (tiled || header.tileSize) {
        if (!header.tileSize || (*header.tileSize)[0] == 0 || (*header.tileSize)[1] == 0)
            return 0;
        if (__builtin_mul_overflow(
                ceilDivide(static_cast<std::uint64_t>(width), (*header.tileSize)[0]),
                ceilDivide(static_cast<std::uint64_t>(height), (*header.tileSize)[1]), &chunks))
            chunks = std::numeric_limits<std::uint64_t>::max();
    } else {
        chunks = ceilDivide(static_cast<std::uint64_t>(height),
            static_cast<std::uint64_t>(scanlinesPerChunk(compression)));
    }
    if (__builtin_add_overflow(chunkTotal, chunks, &chunkTotal))
        chunkTotal = std::numeric_limits<std::uint64_t>::max();
    const std::string size = std::to_string(width) + " x " + std::to_string(height);
    if (chunkTotal > available / 8)
        throw ImageFileReadError("OpenEXR image of " + size + " pixels has more chunks than its "
            + std::to_string(available) + " bytes of data can index");

    if (header.type.rfind("deep", 0) == 0)
        return chunks; // sample counts, not pixel sizes, decide the size of deep data
    std::uint64_t pixelBytes = 0;
    for (const int type : header.channelTypes)
        pixelBytes += type == 1 ? 2 : 4; // half; uint and float
    const std::optional<std::uint64_t> expansion = largestExpansion(compression);
    if (!expansion)
        return chunks; // the library refuses an unknown method
    std::uint64_t limit = 0;
    if (__builtin_mul_overflow(available, *expansion, &limit))
        limit = std::numeric_limits<std::uint64_t>::max();
    if (saturatingProduct(
            static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), pixelBytes)
        > limit)
        throw ImageFileReadError("OpenEXR image of " + size + " pixels needs more data than the "
            + std::to_string(available) + " bytes in the file");
    // The library sizes a buffer for a whole tile, however little of it
    // lies in the data window.
    constexpr std::uint64_t everyTileAllowed = std::uint64_t { 1 } << 24;
    if (header.tileSize
        && saturatingProduct((*header.tileSize)[0], (*header.tileSize)[1], pixelBytes)
            > std::max(limit, everyTileAllowed))
        throw ImageFileReadError("OpenEXR tiles of " + std::to_string((*header.tileSize)[0]) + " x "
            + std::to_string((*header.tileSize)[1]) + " pixels need more data than the "
            + std::to_string(available) + " bytes in the file");
    return chunks;
}

/// The chunks stored after the offset table of a single-part file, counted
/// up to `needed` by their size fields (the table itself may be damaged).
std::uint64_t storedChunks(BoundedReader& in, std::uint64_t needed, bool tiled)
{
    in.skip(8 * needed); // the offset table
    const std::uint64_t coordinateBytes = tiled ? 16 : 4;
    std::uint64_t count = 0;
    while (count < needed && in.remaining() >= coordinateBytes + 4) {
        in.skip(coordinateBytes);
        const auto size = static_cast<std::uint32_t>(in.int32());
        if (size > in.remaining())
            break;
        in.skip(size);
        ++count;
    }
    return count;
}

} // namespace

ExrChunkLayout checkExrInputSizes(Imf::IStream& stream, std::uint64_t streamSize)
{
    ExrChunkLayout layout;
    BoundedReader in(stream, streamSize);
    if (in.remaining() < 8)
        return layout;
    const std::int32_t magic = in.int32();
    const std::int32_t version = in.int32();
    if (magic == exrMagic) {
        std::vector<HeaderSizes> headers;
        const bool multiPart = (version & multiPartFlag) != 0;
        for (HeaderSizes header; readHeader(in, header); header = {}) {
            headers.push_back(header);
            if (!multiPart)
                break;
        }
        const std::uint64_t available = in.remaining();
        const bool tiled = (version & tiledFlag) != 0;
        std::uint64_t chunkTotal = 0;
        for (const HeaderSizes& header : headers)
            checkPixelSizes(header, tiled, available, chunkTotal);
        // Chunks are laid out alike only in single-part flat files of one level.
        if (!multiPart && headers.size() == 1) {
            const HeaderSizes& header = headers.front();
            layout.tiled = tiled || header.tileSize.has_value();
            if (header.type.rfind("deep", 0) != 0 && !(layout.tiled && header.levelMode != 0)) {
                layout.tableOffset = stream.tellg();
                layout.chunks = chunkTotal;
            }
        }
    }
    stream.clear();
    stream.seekg(0);
    return layout;
}

void checkExrChunksStored(
    Imf::IStream& stream, std::uint64_t streamSize, const ExrChunkLayout& layout)
{
    if (layout.chunks == 0)
        return;
    const std::uint64_t position = stream.tellg();
    stream.seekg(layout.tableOffset);
    BoundedReader in(stream, streamSize);
    const std::uint64_t stored = storedChunks(in, layout.chunks, layout.tiled);
    stream.clear();
    stream.seekg(position);
    if (stored < layout.chunks)
        throw ImageFileReadError("OpenEXR image needs " + std::to_string(layout.chunks)
            + " chunks, but its data holds " + std::to_string(stored));
}

} // namespace ov::detail
