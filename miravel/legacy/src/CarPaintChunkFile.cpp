/*
 * Reads a car-paint file made of named, sized chunks into the paint data and its XML text. The
 * main function clears what an earlier read left, checks the signature and then hands each chunk
 * to its reader until the declared byte count is used up. HEAD must come before META, because the
 * patch size and channel count it yields are needed to initialize the flake record. After each
 * chunk the stream is set to the chunk's declared end, which also steps over chunks of unknown
 * name.
 */
#include <miravel/legacy/CarPaintChunkFile.h>

#include <miravel/carpaint/CarPaintBrdfString.h>
#include <miravel/carpaint/CarPaintModel.h>
#include <miravel/legacy/BinaryInput.h>
#include <miravel/legacy/BtfHeader.h>

#include <ov/base/Error.h>
#include <ov/base/ProgressListener.h>

#include <cstring>
#include <istream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

using Failure = ov::ErrorOf<std::runtime_error>;

constexpr std::uint64_t chunkHeaderBytes = 12;
constexpr std::uint64_t headChunkBytes = 36;
/// The payload kinds of the flake record's chunk reader.
constexpr int sampleKind = 1;
constexpr int synthesisKind = 2;
constexpr int patchKind = 3;
constexpr int interpolationKind = 4;
/// The synthesis mode of files whose maps ignore foreshortening.
constexpr std::uint32_t modeWithoutForeshortening = 4;

/// Reads of this file fail with the project's error family.
void readExactly(std::istream& stream, void* target, std::uint64_t count, const char* what)
{
    // A short read sets the stream's fail bit, so a partly filled target ends in the exception and
    // is not used.
    stream.read(static_cast<char*>(target), static_cast<std::streamsize>(count));
    if (!stream)
        throw Failure(std::string("Unexpected end of file while reading ") + what);
}

// The bytes are copied straight into the value, so numbers are taken in the machine's own byte
// order.
template <typename T> T readNumber(std::istream& stream, const char* what)
{
    T value {};
    readExactly(stream, &value, sizeof(T), what);
    return value;
}

std::string leftoverMessage(std::uint64_t size, std::uint64_t leftover)
{
    return "Chunk size " + std::to_string(size) + " exceeds leftover size "
        + std::to_string(leftover);
}

/// What the "HEAD" chunk gives the chunks after it.
struct HeadValues {
    std::uint32_t patchSize = 0;
    std::uint32_t channels = 0;
};

HeadValues readHead(std::istream& stream, std::uint64_t size)
{
    if (size != headChunkBytes)
        throw Failure("Header chunk has wrong size: " + std::to_string(size) + " ("
            + std::to_string(headChunkBytes) + " expected)");
    unsigned char bytes[headChunkBytes];
    readExactly(stream, bytes, headChunkBytes, "HEAD chunk");
    HeadValues head;
    // memcpy reads the fields at offsets 12 and 16 without asking for an aligned buffer. The other
    // bytes of the chunk are consumed but not used.
    std::memcpy(&head.patchSize, bytes + 12, 4);
    std::memcpy(&head.channels, bytes + 16, 4);
    return head;
}

void readMeta(
    std::istream& stream, const HeadValues& head, std::string& xml, carpaint::FlakeBtf& flakes)
{
    // The channel count starts at zero, so zero here means that no HEAD chunk has supplied one.
    if (head.channels == 0)
        throw Failure("META chunk before HEAD chunk");
    common::BtfHeader block;
    block.readHeaderBlock(stream);
    xml = std::move(block.xml);
    const auto synthWidth = readNumber<std::uint32_t>(stream, "synthesis width");
    const auto synthHeight = readNumber<std::uint32_t>(stream, "synthesis height");
    const auto mode = readNumber<std::uint32_t>(stream, "synthesis mode");
    // Patches are square, so the one patch size serves as width and height. The last argument is
    // false for mode 4 alone.
    flakes.initialize(head.channels, head.patchSize, head.patchSize, synthWidth, synthHeight,
        block.texelsPerMM, mode != modeWithoutForeshortening);
}

void readBrdf(std::istream& stream, std::uint64_t size, carpaint::CarPaintData& paint)
{
    std::string text(static_cast<std::size_t>(size), '\0');
    readExactly(stream, text.data(), size, "BRDF chunk");
    carpaint::parseCarPaintBrdf(text, paint.m_brdf, paint.m_colorTable);
}

void readEdits(std::istream& stream, std::uint64_t size, carpaint::CarPaintData& paint)
{
    if (size < 4)
        throw Failure("EDIT chunk broken");
    if (readNumber<std::uint32_t>(stream, "EDIT version") != 1)
        throw Failure("Unsupported version of EDIT chunk");
    // An entry is a 4-byte length, the name and a 4-byte float. A chunk of 19 bytes leaves 15
    // after the version; a name of 7 characters uses 8 + 7 = 15, and the loop ends at zero.
    std::uint64_t left = size - 4;
    while (left > 0) {
        if (left < 8)
            throw Failure("EDIT chunk broken");
        const auto length = readNumber<std::uint32_t>(stream, "EDIT name length");
        // At least 8 bytes are left at this point, so the subtraction cannot wrap. The test comes
        // before the string is sized by the file's length value.
        if (std::uint64_t(length) > left - 8)
            throw Failure("EDIT chunk broken");
        std::string name(length, '\0');
        readExactly(stream, name.data(), length, "EDIT name");
        // A name that occurs twice keeps its last value.
        paint.m_presets[name] = readNumber<float>(stream, "EDIT value");
        left -= 8 + std::uint64_t(length);
    }
}

// Bytes of one patch at two bytes per channel value: size 64 with 3 channels takes 64 * 64 * 3 * 2
// = 24576. The first factor is widened so that the product is formed in 64 bits.
std::uint64_t patchBytes(const HeadValues& head)
{
    return std::uint64_t(head.patchSize) * head.patchSize * head.channels * 2;
}

} // namespace

std::uint64_t readCarPaintChunks(std::istream& stream, std::string& xml,
    carpaint::CarPaintData& paint, bool skipSynthesis, bool noFlakes,
    ov::ProgressListener* progress)
{
    carpaint::FlakeBtf& flakes = paint.m_flakes;
    flakes.reset();
    // A light interpolation left from an earlier read belongs to other lights.
    flakes.m_lightInterpolator = carpaint::FlakeBtf().m_lightInterpolator;
    flakes.m_patchMipLevels.clear();
    flakes.m_patchRanking.clear();
    paint.m_brdf = carpaint::CarPaintBrdf();
    paint.m_colorTable.clear();
    paint.m_presets.clear();

    char magic[4];
    readExactly(stream, magic, 4, "file signature");
    if (std::memcmp(magic, "CPAC", 4) != 0)
        throw Failure("No carpaint file");
    // The total covers the chunks with their 12-byte headers, as both header and payload are taken
    // off it below.
    const auto total = readNumber<std::uint64_t>(stream, "chunk byte count");
    std::uint64_t left = total;
    HeadValues head;
    std::uint64_t patchCount = 0;

    while (!stream.eof() && left > 0) {
        // The header must fit before it is counted, or the count wraps.
        if (left < chunkHeaderBytes)
            throw Failure(leftoverMessage(chunkHeaderBytes, left));
        char name[5] = {};
        readExactly(stream, name, 4, "chunk name");
        const auto size = readNumber<std::uint64_t>(stream, "chunk size");
        left -= chunkHeaderBytes;
        if (size > left)
            throw Failure(leftoverMessage(size, left));
        // The declared size is compared with what the stream still holds before a reader uses it,
        // as readBrdf does to size its string.
        if (size > common::remainingBytes(stream))
            throw Failure(std::string("Unexpected end of file while reading chunk ") + name);
        const std::streamoff start = stream.tellg();
        const std::string chunk(name, 4);

        if (chunk == "HEAD") {
            head = readHead(stream, size);
        } else if (chunk == "META") {
            readMeta(stream, head, xml, flakes);
        } else if (chunk == "BRDF") {
            readBrdf(stream, size, paint);
        } else if (chunk == "SMPL") {
            flakes.readChunk(sampleKind, stream, size);
        } else if (chunk == "SYNT") {
            if (!skipSynthesis && !noFlakes)
                flakes.readChunk(synthesisKind, stream, size);
        } else if (chunk == "PTCH") {
            if (!skipSynthesis && !noFlakes) {
                if (head.patchSize == 0)
                    throw Failure("PTCH chunk before HEAD chunk");
                flakes.readChunk(patchKind, stream, size);
                patchCount = flakes.m_patches.size();
            } else if (skipSynthesis) {
                // With the synthesis skipped, the patches are counted from the chunk size without
                // being read: 73728 bytes at 24576 each are 3 patches. If only the flakes are left
                // out, the count stays zero.
                const std::uint64_t bytes = patchBytes(head);
                patchCount = bytes == 0 ? 0 : size / bytes;
            }
        } else if (chunk == "LIPL") {
            if (!noFlakes)
                flakes.readChunk(interpolationKind, stream, size);
        } else if (chunk == "EDIT") {
            readEdits(stream, size, paint);
        }

        // Every payload ends where its size says, whatever its reader took.
        const std::streamoff end = start + static_cast<std::streamoff>(size);
        if (stream.tellg() > end)
            throw Failure("Chunk " + chunk + " reads past its size");
        // A stream that had already failed is caught here too: tellg gives -1 and passes the test
        // above, but seekg does not clear the fail bit, so the next check throws.
        stream.seekg(end);
        if (!stream)
            throw Failure("Unexpected end of file while reading chunk " + chunk);
        left -= size;
        // The division is sound because the loop runs only while bytes are left, so the total is
        // above zero.
        if (progress)
            progress->setProgress(double(total - left) / double(total));
    }

    // This waits until the loop is done, because META, SMPL and HEAD are handled even without
    // flakes and META and SMPL write to the flake record.
    if (noFlakes)
        flakes.makeEmpty(3);
    return patchCount;
}

} // namespace MIRAVEL::legacy::btfdecode
