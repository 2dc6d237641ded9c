/*
 * Checks the building blocks of a scene file one at a time: length-prefixed strings, compressed
 * blocks, spectrum arrays and colour metadata. A test either writes a value to a string stream and
 * reads it back, or crafts bytes with Bytes and compares the text of the error that errorOf
 * catches. Two helpers give the reference for packed data: zlibLevel5 makes one call to zlib
 * itself, and compressedBlock puts the method and the size in front of a payload. The tests share
 * no state, so they can run in any order.
 */
#include "CompressedPieces.h"
#include "SceneFileBytes.h"

#include <miravel/mview/SceneFileBlocks.h>

#include <miravel/utils/ColorMetaData.h>

#include <gtest/gtest.h>

#include <bzlib.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using test::Bytes;
using test::errorOf;

// Packs the data with one compress2 call, as the reference for what the library writes.
// compressBound gives room for the worst case; compress2 then overwrites size with the length it
// really used, and the string is cut to that.
std::string zlibLevel5(const std::string& data)
{
    uLongf size = compressBound(data.size());
    std::string out(size, '\0');
    EXPECT_EQ(compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                  reinterpret_cast<const Bytef*>(data.data()), data.size(), 5),
        Z_OK);
    out.resize(size);
    return out;
}

// Lays out a block by hand: a 16-bit method, a 64-bit count of packed bytes, then the packed
// bytes. Method 1 stands for bzip2 and 2 for zlib. The payload is not checked, so damaged blocks
// can be built the same way as good ones.
std::string compressedBlock(std::uint16_t method, const std::string& payload)
{
    return Bytes().put(method).put(std::uint64_t(payload.size())).text(payload).str();
}

TEST(SceneFileBlocks, StringsAreEscapedAsciiBehindTheirLength)
{
    // The value to write, the characters expected in the file, and what reading gives. The first
    // and last differ for a surrogate without its partner: it is stored as <U?>, which no longer
    // tells which one it was, and comes back as U+FFFD.
    struct Case {
        std::wstring text;
        std::string stored;
        std::wstring readBack;
    };
    // A dot is escaped at the end of the string but not inside it, so a.b. is stored as
    // a.b<U+002E>.
    const Case cases[] = {
        { L"Paint", "Paint", L"Paint" },
        { L"a.b.", "a.b<U+002E>", L"a.b." },
        { L"a:b", "a<U+003A>b", L"a:b" },
        { L"Zo\u00EB", "Zo<U+00EB>", L"Zo\u00EB" },
        { L"$(x)", "<U+0024>(x)", L"$(x)" },
        { std::wstring(L"x") + wchar_t(0xDC00) + L"y", "x<U?>y", L"x\uFFFDy" },
        { L"", "", L"" },
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        SceneFile::writeString(out, c.text);
        // The stored bytes are compared before they are read back; a round trip alone would also
        // pass if writer and reader shared the same mistake.
        EXPECT_EQ(out.str(), Bytes().string(c.stored).str()) << c.stored;
        std::istringstream in(out.str());
        EXPECT_EQ(SceneFile::readString(in), c.readBack) << c.stored;
    }
    // raw bytes above ASCII are read as Windows-1252 and Latin-1
    std::istringstream raw(Bytes().string("\x80\xE9").str());
    // In Windows-1252 the byte 0x80 is the euro sign, U+20AC, while 0xE9 is U+00E9 there and in
    // Latin-1 alike.
    EXPECT_EQ(SceneFile::readString(raw), L"\u20AC\u00E9");
}

TEST(SceneFileBlocks, DamagedStringsFail)
{
    // The longest string allowed is 104857600 bytes, 100 times 1024 times 1024. One byte more is
    // refused as corrupt on the length alone; an allowed length that the input cannot fill is an
    // IO error, and so is an input that ends within the four bytes of the length, as the two-byte
    // case does.
    const std::pair<std::string, const char*> cases[] = {
        { Bytes().put(std::uint32_t(104857601)).str(), "File corrupt" },
        { Bytes().put(std::uint32_t(10)).text("short").str(), "IO error" },
        { std::string("\x05\x00", 2), "IO error" },
        // a length that is allowed but more than the input holds
        { Bytes().put(std::uint32_t(104857600)).text("x").str(), "IO error" },
    };
    for (const auto& [bytes, message] : cases) {
        std::istringstream in(bytes);
        EXPECT_EQ(errorOf([&] { SceneFile::readNarrowString(in); }), message);
    }
}

TEST(SceneFileBlocks, CompressedBlocksEqualZlibLevel5AndReadBack)
{
    // Bytes that vary without being random: at i = 100 the value is 10000 / 7 = 1428, and 1428 %
    // 251 = 173. The prefixes taken below include the empty one, for which zlib still produces a
    // short stream.
    std::string data(5000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>((i * i / 7) % 251);
    for (std::size_t size : { std::size_t(0), std::size_t(1), std::size_t(999), data.size() }) {
        const std::string payload = data.substr(0, size);
        std::ostringstream out;
        SceneFile::writeCompressedBlock(out, payload.data(), payload.size());
        EXPECT_EQ(out.str(), compressedBlock(2, zlibLevel5(payload))) << size;
        std::istringstream in(out.str());
        // Filled with x so that bytes the reader failed to write would show in the comparison.
        std::string back(size, 'x');
        SceneFile::readCompressedBlock(in, back.data(), back.size());
        EXPECT_EQ(back, payload);
    }
}

TEST(SceneFileBlocks, Bzip2BlocksAreRead)
{
    std::string data(3000, 'a');
    // The first 200 bytes are 200 different values counted up from A, the other 2800 are all the
    // letter a, so the stream holds both varied and repeated data.
    std::iota(data.begin(), data.begin() + 200, 'A');
    // bzip2 asks for room of the source size plus one percent plus 600 bytes, here 3630, so 4000
    // is enough. The call replaces size with the packed length.
    unsigned int size = 4000;
    std::string packed(size, '\0');
    ASSERT_EQ(
        BZ2_bzBuffToBuffCompress(packed.data(), &size, data.data(), data.size(), 9, 0, 0), BZ_OK);
    packed.resize(size);
    std::istringstream in(compressedBlock(1, packed));
    std::string back(data.size(), '\0');
    SceneFile::readCompressedBlock(in, back.data(), back.size());
    EXPECT_EQ(back, data);
}

// Blocks of 4 GiB and more go through zlib and bzip2 in pieces of 1 GiB;
// small pieces show the same handing over on data a test can hold.
TEST(SceneFileBlocks, DataGoesThroughInPiecesWithTheResultOfOneCall)
{
    // 9000 varied bytes followed by 11000 equal ones, so that both poorly and highly compressible
    // data cross the piece borders.
    std::string data(20000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i < 9000 ? (i * i / 7) % 251 : 'z');
    const std::string deflated = zlibLevel5(data);
    unsigned int bzipSize = 30000;
    std::string bzipped(bzipSize, '\0');
    ASSERT_EQ(
        BZ2_bzBuffToBuffCompress(bzipped.data(), &bzipSize, data.data(), data.size(), 9, 0, 0),
        BZ_OK);
    bzipped.resize(bzipSize);
    const auto bytes = [](const std::string& text) {
        return std::vector<unsigned char>(text.begin(), text.end());
    };
    using Decompress
        = bool (*)(const std::vector<unsigned char>&, unsigned char*, std::uint64_t, std::uint64_t);
    // Both decompressors have the same signature, which lets one loop put them through the same
    // checks.
    const struct {
        const char* what;
        Decompress decompress;
        std::string stream;
    } methods[] = {
        { "zlib", &SceneFile::detail::inflateInPieces, deflated },
        { "bzip2", &SceneFile::detail::bunzipInPieces, bzipped },
    };
    // A piece of 1 byte puts a border after every byte, 7 divides neither 20000 nor a power of
    // two, and 1 GiB exceeds all the data here, so everything goes through as a single piece.
    for (const std::uint64_t piece : { 1ull, 7ull, 4096ull, 1ull << 30 }) {
        SCOPED_TRACE(piece);
        const std::vector<unsigned char> packed
            = SceneFile::detail::deflateInPieces(data.data(), data.size(), 5, piece);
        // Compared inside EXPECT_TRUE, since EXPECT_EQ would print thousands of binary bytes on a
        // failure.
        EXPECT_TRUE(std::string(packed.begin(), packed.end()) == deflated);
        for (const auto& method : methods) {
            SCOPED_TRACE(method.what);
            std::string back(data.size(), 'x');
            EXPECT_TRUE(method.decompress(bytes(method.stream),
                reinterpret_cast<unsigned char*>(back.data()), back.size(), piece));
            EXPECT_TRUE(back == data);
            // A stream cut short, or one of more data than the destination
            // holds, fails; a larger destination keeps the rest, as with
            // one call.
            EXPECT_FALSE(method.decompress(bytes(method.stream.substr(0, method.stream.size() / 2)),
                reinterpret_cast<unsigned char*>(back.data()), back.size(), piece));
            std::string smaller(data.size() - 1, 'x');
            EXPECT_FALSE(method.decompress(bytes(method.stream),
                reinterpret_cast<unsigned char*>(smaller.data()), smaller.size(), piece));
            // One byte longer than the data: the call succeeds and the last byte is still the x it
            // was filled with.
            std::string larger(data.size() + 1, 'x');
            EXPECT_TRUE(method.decompress(bytes(method.stream),
                reinterpret_cast<unsigned char*>(larger.data()), larger.size(), piece));
            EXPECT_TRUE(larger == data + "x");
        }
    }
}

TEST(SceneFileBlocks, DamagedCompressedBlocksFailWithTheirMessages)
{
    const std::string good = zlibLevel5(std::string(2000, 'q'));
    // One byte in the middle of the stream is altered, so either the packed data no longer decodes
    // or its checksum no longer matches.
    std::string flipped = good;
    flipped[good.size() / 2] ^= 0x55;
    // A zlib stream ends in a four-byte checksum, so cutting six bytes takes some of the packed
    // data as well. In the last case the size field has four of its eight bytes.
    const std::pair<std::string, const char*> cases[] = {
        { compressedBlock(3, good), "Unsupported compression" },
        { compressedBlock(2, good.substr(0, good.size() - 6)), "zlib failed to decompress" },
        { compressedBlock(2, flipped), "zlib failed to decompress" },
        { compressedBlock(1, "BZh9 not really"), "BZ2_bzBuffToBuffDecompress failed" },
        // the stated size runs beyond the input
        { Bytes().put(std::uint16_t(2)).put(std::uint64_t(1) << 40).text(good).str(), "IO error" },
        { Bytes().put(std::uint16_t(2)).put(std::uint32_t(5)).str(), "IO error" },
    };
    for (const auto& [bytes, message] : cases) {
        std::istringstream in(bytes);
        std::string destination(2000, '\0');
        EXPECT_EQ(errorOf([&] {
            SceneFile::readCompressedBlock(in, destination.data(), destination.size());
        }),
            message);
    }
    // a destination smaller than the data fails too
    std::istringstream in(compressedBlock(2, good));
    std::string small(1999, '\0');
    EXPECT_EQ(errorOf([&] { SceneFile::readCompressedBlock(in, small.data(), small.size()); }),
        "zlib failed to decompress");
}

TEST(SceneFileBlocks, AnEmptyCompressedBlockLeavesTheDestination)
{
    // A stated size of 0 means that there is nothing to unpack, which differs from the packed form
    // of empty data, whose size is not 0. The reader must still stop right behind the size field,
    // so the next four bytes are the word rest.
    std::istringstream in(Bytes().put(std::uint16_t(2)).put(std::uint64_t(0)).text("rest").str());
    std::string destination = "keep";
    SceneFile::readCompressedBlock(in, destination.data(), destination.size());
    EXPECT_EQ(destination, "keep");
    char next[4];
    in.read(next, 4);
    EXPECT_EQ(std::string(next, 4), "rest");
}

// Makes m spectra over n wavelengths from 400 nm in steps of 10. The values are multiples of 0.25,
// which a float holds exactly, so the tests can compare them with ==. For spectra(2, 4, 1) the
// last value is 1 + 0.25 + 1.5 = 2.75.
ov::SpectrumArray spectra(int m, int n, float offset)
{
    ov::SpectrumArray array;
    array.wavelengths.resize(n);
    array.values.resize(m, n);
    for (int j = 0; j < n; ++j) {
        array.wavelengths[j] = 400.0f + 10.0f * j;
        for (int i = 0; i < m; ++i)
            array.values(i, j) = offset + 0.25f * i + 0.5f * j;
    }
    return array;
}

TEST(SceneFileBlocks, ColourMetadataRoundTripRebuildsTheMatrix)
{
    utils::ColorMetaData meta;
    meta.hasColorSpace = false;
    meta.colorSpace = lumf::resource::TrichromaticSpace::sRGB_D65();
    meta.responses = spectra(3, 5, 0.0f);
    meta.spectra = spectra(2, 4, 1.0f);
    meta.materialSpectra = spectra(0, 0, 0.0f);
    meta.hasCameraToXYZ = true;
    for (std::size_t i = 0; i < 9; ++i)
        meta.cameraToXYZ(i / 3, i % 3) = float(i) + 0.5f;
    std::ostringstream out;
    SceneFile::writeColorMetaData(out, meta);

    utils::ColorMetaData back;
    // Cleared so that a correct matrix afterwards can only come from the reader. It is computed
    // again on reading, hence the tolerance in the comparison below.
    back.colorSpace.rgbToXyz = {};
    std::istringstream in(out.str());
    SceneFile::readColorMetaData(in, back);
    EXPECT_FALSE(back.hasColorSpace);
    EXPECT_TRUE(back.hasCameraToXYZ);
    // The matrix was filled row by row with i + 0.5, so element (0, 1) has i = 1 and element (2,
    // 0) has i = 6. A transposed matrix would fail here.
    EXPECT_EQ(back.cameraToXYZ(0, 1), 1.5f);
    EXPECT_EQ(back.cameraToXYZ(2, 0), 6.5f);
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(back.colorSpace.rgbToXyz[i], meta.colorSpace.rgbToXyz[i], 1e-6f);
    EXPECT_EQ(back.responses.values, meta.responses.values);
    EXPECT_EQ(back.spectra.wavelengths, meta.spectra.wavelengths);
    EXPECT_EQ(back.materialSpectra.values.size(), 0);
    // The reader has to consume the block exactly, since in a scene file other data follows
    // directly behind it.
    EXPECT_EQ(in.peek(), std::char_traits<char>::eof());
}

TEST(SceneFileBlocks, ColourMetadataVersions)
{
    std::ostringstream out;
    SceneFile::writeColorMetaData(out, utils::ColorMetaData());
    std::string version1 = out.str();
    // The block starts with its version, low byte first, so changing one byte changes the version.
    version1[0] = 1;
    // The 40 bytes are a four-byte flag and nine floats of four bytes.
    version1.resize(version1.size() - 40); // without the camera matrix
    utils::ColorMetaData back;
    // Set beforehand to show that reading version 1 leaves the camera matrix and its flag as they
    // were.
    back.hasCameraToXYZ = true;
    back.cameraToXYZ(1, 1) = 7.0f;
    std::istringstream in(version1);
    SceneFile::readColorMetaData(in, back);
    EXPECT_TRUE(back.hasCameraToXYZ);
    EXPECT_EQ(back.cameraToXYZ(1, 1), 7.0f);

    std::string version3 = out.str();
    version3[0] = 3;
    std::istringstream newer(version3);
    EXPECT_EQ(errorOf([&] { SceneFile::readColorMetaData(newer, back); }),
        "Color meta data block version too high");
}

TEST(SceneFileBlocks, SpectrumSizesBeyondTheInputAreRefusedBeforeAllocating)
{
    // m * n overflows 32 bits, and 2^20 x 2^20 floats cannot come from a
    // few bytes even at deflate's best ratio
    struct Case {
        std::uint32_t m, n;
        const char* message;
    };
    // In 32 bits the first product would wrap round to 1 and look harmless. The second asks for
    // 2^40 floats, or 4 TiB. Its counts are also above the limits tested below, so the IO error
    // shows that the size of the input is checked before those limits.
    const Case cases[] = { { 0xFFFFFFFFu, 0xFFFFFFFFu, "File corrupt" },
        { 1u << 20, 1u << 20, "IO error" }, { 1, 1u << 30, "IO error" } };
    for (const Case& c : cases) {
        std::istringstream in(Bytes().put(c.m).put(c.n).text(std::string(64, '\0')).str());
        ov::SpectrumArray array;
        EXPECT_EQ(errorOf([&] { SceneFile::readSpectrumArray(in, array); }), c.message);
        EXPECT_EQ(array.values.size(), 0);
    }
}

TEST(SceneFileBlocks, EachSpectrumCountIsBoundedOnItsOwn)
{
    // Two empty compressed blocks and room enough behind them for every
    // count here at deflate's best ratio: only the bounds can refuse.
    struct Case {
        std::uint32_t m, n;
        const char* message;
    };
    // A product of 0 says nothing about the counts, so 48128 spectra over no wavelengths must fail
    // on the count itself. The limits also hold together: both maxima at once are refused, and
    // 2048 x 2048 passes where 2049 x 2048 does not.
    const Case cases[] = {
        { 48128, 0, "File corrupt" },
        { SceneFile::kMostSpectra + 1, 1, "File corrupt" },
        { 1, SceneFile::kMostWavelengths + 1, "File corrupt" },
        { SceneFile::kMostSpectra, 0, "no error" },
        { 0, SceneFile::kMostWavelengths, "no error" },
        { SceneFile::kMostSpectra, SceneFile::kMostWavelengths, "File corrupt" },
        { 2049, 2048, "File corrupt" },
        { 2048, 2048, "no error" },
    };
    const std::string emptyBlock = compressedBlock(2, "");
    // As many bytes as both bounds at once would inflate from.
    const std::string room(
        std::size_t(SceneFile::kMostSpectra) * SceneFile::kMostWavelengths * 4 / 1032 + 1, '\0');
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.m) + " x " + std::to_string(c.n));
        // Wavelengths that ascend, where the counts let them be read.
        std::vector<float> ascending(std::min(c.n, SceneFile::kMostWavelengths));
        std::iota(ascending.begin(), ascending.end(), 380.0f);
        const std::string wavelengths = ascending.empty()
            ? emptyBlock
            : compressedBlock(2,
                zlibLevel5(std::string(reinterpret_cast<const char*>(ascending.data()),
                    ascending.size() * sizeof(float))));
        // The values can stay an empty block even for 2048 x 2048, because a stated size of 0
        // leaves the destination as it is.
        std::istringstream in(
            Bytes().put(c.m).put(c.n).text(wavelengths + emptyBlock + room).str());
        ov::SpectrumArray array;
        EXPECT_EQ(errorOf([&] { SceneFile::readSpectrumArray(in, array); }), c.message);
        if (c.message == std::string("no error")) {
            EXPECT_EQ(array.values.rows(), c.m);
            EXPECT_EQ(array.wavelengths.size(), c.n);
        } else {
            // A refusal has to come before the array is resized.
            EXPECT_EQ(array.values.rows(), 0);
        }
    }
}

} // namespace
} // namespace MIRAVEL::mview
