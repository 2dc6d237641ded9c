/*
 * Puts loading and saving through FreeImage under bad conditions: headers that promise far more
 * pixels than the bytes hold, OpenEXR content under other names, full and read-only disks. The
 * helpers assemble BMP and PNG files byte by byte, so a small file can declare a huge picture. One
 * table of save functions runs the same disk checks over the byte and the float save. The failure
 * text is state shared between calls, so it has to be read before the next successful load or save
 * empties it.
 */
#include <miravel/utils/TextureFiles.h>

#include "CutOpenExr.h"
#include "ReturnsWithin.h"
#include "TestTools.h"

#include <SmallFileSystem.h>
#include <SyncRecorder.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <utility>
#include <vector>

using namespace MIRAVEL::utils;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

using Bytes = std::string;

// Least significant byte first, as BMP fields are stored: 40 in four bytes becomes 28 00 00 00. At
// most four bytes may be asked for, since shifting a 32-bit value by 32 is undefined.
void putLittle(Bytes& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// Most significant byte first, the order PNG uses for lengths, sizes and checksums.
void putBig32(Bytes& out, std::uint32_t value)
{
    for (int i = 3; i >= 0; --i)
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

/// An 8-bit run-length BMP of the given size whose pixels the runs give
/// (a grey palette); runs that stop early leave the rest of the picture.
Bytes rleBmp(std::uint32_t width, std::uint32_t height, const Bytes& runs)
{
    // File header, info header and 256 palette entries of four bytes: the runs start at byte 1078.
    const std::uint32_t pixelOffset = 14 + 40 + 256 * 4;
    Bytes out = "BM";
    putLittle(out, pixelOffset + static_cast<std::uint32_t>(runs.size()), 4);
    putLittle(out, 0, 4);
    putLittle(out, pixelOffset, 4);
    putLittle(out, 40, 4);
    putLittle(out, width, 4);
    putLittle(out, height, 4);
    putLittle(out, 1, 2); // planes
    putLittle(out, 8, 2); // bits per pixel
    putLittle(out, 1, 4); // BI_RLE8
    // Run-length data has no size that follows from width and height, so the header has to state
    // it.
    putLittle(out, static_cast<std::uint32_t>(runs.size()), 4);
    putLittle(out, 2835, 4);
    putLittle(out, 2835, 4);
    putLittle(out, 256, 4);
    putLittle(out, 0, 4);
    for (int i = 0; i < 256; ++i)
        out += { char(i), char(i), char(i), '\0' };
    return out + runs;
}

// The length field counts the data alone, while the checksum covers type and data together; that
// is why the two are joined before crc32 sees them.
void putPngChunk(Bytes& out, const char* type, const Bytes& data)
{
    putBig32(out, static_cast<std::uint32_t>(data.size()));
    const Bytes typed = type + data;
    out += typed;
    putBig32(out,
        static_cast<std::uint32_t>(crc32(
            0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()))));
}

/// A black-and-white PNG of zeros, deflated row by row so that even a huge
/// one never exists uncompressed.
Bytes zeroBitPng(std::uint32_t width, std::uint32_t height)
{
    Bytes header;
    putBig32(header, width);
    putBig32(header, height);
    // A brace list keeps the zero bytes; appended as a string literal, the text would end at the
    // first of them.
    header += { '\x01', '\0', '\0', '\0', '\0' }; // 1 bit, grey, no interlace

    // Bits are rounded up to whole bytes: a width of 25000 gives 3125 bytes and the filter byte,
    // 3126 in all.
    const std::vector<Bytef> row(1 + (width + 7) / 8, 0); // filter byte, bits
    z_stream stream {};
    deflateInit(&stream, Z_BEST_COMPRESSION);
    Bytes deflated;
    std::vector<Bytef> buffer(1 << 16);
    // One pass more than there are rows: the last one brings no input and only finishes the
    // stream.
    for (std::uint32_t r = 0; r <= height; ++r) {
        const bool last = r == height;
        stream.next_in = const_cast<Bytef*>(row.data());
        stream.avail_in = last ? 0 : static_cast<uInt>(row.size());
        // A completely filled buffer may mean that deflate holds more output, so it is called
        // again until some room is left over. Leaving earlier would lose compressed bytes.
        do {
            stream.next_out = buffer.data();
            stream.avail_out = static_cast<uInt>(buffer.size());
            deflate(&stream, last ? Z_FINISH : Z_NO_FLUSH);
            deflated.append(
                reinterpret_cast<const char*>(buffer.data()), buffer.size() - stream.avail_out);
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);

    Bytes out = "\x89PNG\r\n\x1A\n";
    putPngChunk(out, "IHDR", header);
    putPngChunk(out, "IDAT", deflated);
    putPngChunk(out, "IEND", {});
    return out;
}

// The temporary stream is closed at the end of the statement, so the bytes have been handed over
// before a test opens the path.
void writeFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened gives an empty string, so comparing with earlier content also
// notices a picture that has vanished.
Bytes readFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Counts direct entries only, which is enough to notice a temporary file left beside a picture.
std::size_t entryCount(const std::filesystem::path& folder)
{
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(folder), {}));
}

} // namespace

TEST(TextureFileSafety, PicturesDeclaringMorePixelsThanTheyHoldAreRefusedBeforeDecoding)
{
    ScratchFolder scratch;
    struct Case {
        const char* name;
        Bytes bytes;
        bool loads;
    };
    // Two runs of 4 pixels, end of line, end of picture.
    const Bytes smallRuns { 4, 7, 0, 0, 4, 3, 0, 1 };
    // The run bytes 0, 1 mean end of picture, so the first BMP declares 900 million pixels and
    // encodes none. The small pictures use the same builders and must load, which shows that the
    // refusals are not due to malformed fixtures.
    const Case cases[] = {
        { "bomb.bmp", rleBmp(30000, 30000, { 0, 1 }), false },
        { "bomb.png", zeroBitPng(25000, 25000), false },
        { "small.bmp", rleBmp(4, 2, smallRuns), true },
        { "small.png", zeroBitPng(64, 64), true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Guards the fixture itself: the 25000 rows of the large PNG are about 78 MB before
        // deflating and must shrink below 100000 bytes.
        EXPECT_LT(c.bytes.size(), 100000u);
        writeFile(scratch / c.name, c.bytes);
        // Starts with one element, so a refused load has to empty the texture and not merely leave
        // it alone.
        Texture<float> loaded(1, 1, 1, 1);
        EXPECT_EQ(loadTextureWithFreeImage(scratch / c.name, loaded, false), c.loads);
        EXPECT_EQ(loaded.getElementCount() != 0, c.loads);
    }
}

TEST(TextureFileSafety, OpenExrPicturesAreRefusedWhateverTheirNames)
{
    using MIRAVEL::utils::test::returnsWithin;
    ScratchFolder scratch;
    for (const char* name : { "cut.hdr", "cut.png", "cut.exr" }) {
        SCOPED_TRACE(name);
        writeFile(scratch / name, MIRAVEL::utils::test::openExrWithCutChannelList());
        Texture<float> loaded(1, 1, 1, 1);
        // The first load only has to come back within the time limit; its answer is checked by the
        // second load below.
        ASSERT_TRUE(returnsWithin(std::chrono::seconds(30), [&] {
            loadTextureWithFreeImage(scratch / name, loaded, false);
        })) << "the load does not return";
        EXPECT_FALSE(loadTextureWithFreeImage(scratch / name, loaded, false));
        EXPECT_EQ(loaded.getElementCount(), 0u);
        // The same reason for all three extensions shows that the content decides, not the name.
        EXPECT_EQ(getLastTextureFileFailure(), "OpenEXR picture: read by the OpenEXR reader only");
    }
}

TEST(TextureFileSafety, ARefusedLoadOrSaveTellsWhyUntilTheNextSuccess)
{
    ScratchFolder scratch;
    writeFile(scratch / "huge.png", zeroBitPng(25000, 25000));
    writeFile(scratch / "runs.bmp", rleBmp(10000, 10000, { 0, 1 }));
    writeFile(scratch / "bits.png", zeroBitPng(64, 64));
    writeFile(scratch / "notes.png", "no picture in here");
    const Texture<float> pixels(2, 2, 1, 3);
    // The reason is matched as a prefix, so a case can leave out a tail that varies, such as the
    // limit derived from a file's size.
    struct Case {
        const char* name;
        std::function<bool()> call;
        const char* reason;
    };
    // The two pixel limits need different sizes: 25000 x 25000 exceeds the fixed limit of
    // 268435456, while 10000 x 10000 stays below it and can only fail on what its file can encode.
    const Case cases[] = {
        { "more pixels than any picture may have",
            [&] {
                Texture<float> texture;
                return loadTextureWithFreeImage(scratch / "huge.png", texture, false);
            },
            "picture pixel count: 625000000 (at most 268435456)" },
        { "more pixels than the file can encode",
            [&] {
                Texture<float> texture;
                return loadTextureWithFreeImage(scratch / "runs.bmp", texture, false);
            },
            "picture pixel count: 100000000 (at most " },
        { "one bit per pixel into bytes",
            [&] {
                Texture<unsigned char> texture;
                return loadTextureWithFreeImage(scratch / "bits.png", texture);
            },
            "pixel layout not supported for this texture: 1 bits per pixel" },
        { "no picture",
            [&] {
                Texture<Imath::half> texture;
                return loadTextureWithFreeImage(scratch / "notes.png", texture, false);
            },
            "picture header could not be read" },
        { "unknown extension",
            [&] { return saveFloatTextureWithFreeImage(scratch / "picture.unknown", pixels); },
            "file name extension names no writable picture format: \".unknown\"" },
        { "missing folder",
            [&] { return saveFloatTextureWithFreeImage(scratch / "none" / "a.png", pixels); },
            "temporary file beside the picture not created: " },
        { "no pixel data",
            [&] { return saveTextureWithFreeImage(scratch / "a.png", nullptr, 2, 2, 1, 3); },
            "no pixel data" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A success first empties the reason, so text found after the call cannot stem from the
        // case before.
        ASSERT_TRUE(saveFloatTextureWithFreeImage(scratch / "fine.png", pixels));
        EXPECT_EQ(getLastTextureFileFailure(), "");
        EXPECT_FALSE(c.call());
        // Searching backwards from position 0 can match only at the start, which makes this a
        // prefix test.
        EXPECT_EQ(getLastTextureFileFailure().rfind(c.reason, 0), 0u)
            << getLastTextureFileFailure();
        Texture<float> loaded;
        ASSERT_TRUE(loadTextureWithFreeImage(scratch / "fine.png", loaded, false));
        EXPECT_EQ(getLastTextureFileFailure(), "");
    }
}

namespace {

using SmallFileSystem = ov::testing::SmallFileSystemTest;

/// Pixels that do not compress, so a picture of them needs its full size.
Texture<float> noise(std::size_t width, std::size_t height)
{
    Texture<float> texture(width, height, 1, 3);
    // The fixed seed gives the same pixels on each run, so the compressed sizes do not vary
    // between runs.
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(0.0f, 1.0f);
    for (std::uint64_t i = 0; i < texture.getElementCount(); ++i)
        texture.getData()[i] = value(random);
    return texture;
}

Texture<unsigned char> toBytes(const Texture<float>& texture)
{
    // Scaling truncates. The input has to lie between 0 and 1, as noise gives it, because
    // converting a float beyond the range of a byte is undefined.
    Texture<unsigned char> bytes(texture.getDimensions());
    for (std::uint64_t i = 0; i < texture.getElementCount(); ++i)
        bytes.getData()[i] = static_cast<unsigned char>(texture.getData()[i] * 255.0f);
    return bytes;
}

// A plain function pointer is enough because the lambdas below capture nothing.
struct SaveCase {
    const char* name;
    bool (*save)(const std::filesystem::path&, const Texture<float>&);
};

const SaveCase saveCases[] = {
    { "picture.png",
        [](const std::filesystem::path& path, const Texture<float>& texture) {
            return saveTextureWithFreeImage(path, toBytes(texture));
        } },
    { "picture.tif",
        [](const std::filesystem::path& path, const Texture<float>& texture) {
            return saveFloatTextureWithFreeImage(path, texture);
        } },
};

} // namespace

TEST_F(SmallFileSystem, ASaveThatRunsOutOfSpaceKeepsTheOldFile)
{
    for (const SaveCase& c : saveCases) {
        SCOPED_TRACE(c.name);
        const auto path = m_disk.folder() / c.name;
        ASSERT_TRUE(c.save(path, noise(8, 8)));
        const Bytes before = readFile(path);
        // The old picture is saved while there is room. The new one then needs about 120000 bytes
        // as PNG and 480000 as float samples, both more than the 65536 left.
        ASSERT_TRUE(m_disk.fillLeaving(64 * 1024));
        EXPECT_FALSE(c.save(path, noise(200, 200)));
        EXPECT_EQ(readFile(path), before);
        EXPECT_EQ(entryCount(m_disk.folder()), 2u); // the picture and the filler
        // Both entries go, so the next case again finds free space and counts two entries.
        std::filesystem::remove(m_disk.folder() / "filler");
        std::filesystem::remove(path);
    }
}

TEST_F(SmallFileSystem, ASaveIntoAReadOnlyFolderKeepsTheOldFile)
{
    for (const SaveCase& c : saveCases)
        ASSERT_TRUE(c.save(m_disk.folder() / c.name, noise(8, 8)));
    // Filled by hand for two save cases; a third one needs an entry here as well, since the loop
    // below uses one index for both arrays.
    const Bytes before[] = { readFile(m_disk.folder() / saveCases[0].name),
        readFile(m_disk.folder() / saveCases[1].name) };
    ASSERT_TRUE(m_disk.remountReadOnly());
    for (std::size_t i = 0; i < std::size(saveCases); ++i) {
        SCOPED_TRACE(saveCases[i].name);
        // The other size makes an overwritten file differ from the bytes kept above.
        EXPECT_FALSE(saveCases[i].save(m_disk.folder() / saveCases[i].name, noise(16, 16)));
        EXPECT_EQ(readFile(m_disk.folder() / saveCases[i].name), before[i]);
    }
    EXPECT_EQ(entryCount(m_disk.folder()), std::size(saveCases));
}

TEST(TextureFileSafety, ASaveSyncsTheFileAndItsFolderBeforeAnsweringTrue)
{
    ScratchFolder scratch;
    for (const SaveCase& c : saveCases) {
        SCOPED_TRACE(c.name);
        // Without this the folder, synced for the first case, would already count as synced in the
        // second.
        ov::testing::forgetSyncedFiles();
        const auto path = scratch / c.name;
        ASSERT_TRUE(c.save(path, noise(4, 4)));
        EXPECT_TRUE(ov::testing::wasSynced(path));
        // Syncing a file does not by itself make its directory entry durable; the folder needs a
        // sync of its own.
        EXPECT_TRUE(ov::testing::wasSynced(scratch.path()));
    }
}
