/*
 * Round-trips images through ImageWriterOpenEXR and ImageReaderOpenEXR, mostly in byte vectors,
 * and checks samples, channel order, header facts and refusals. Where a fault shared by writer and
 * reader could hide, the written bytes are opened with the OpenEXR library itself. Files the
 * writer does not produce come from test::writeExrFile and tiledExr, and damaged ones from
 * patching or cutting valid bytes. A reader keeps its image and header facts between reads and
 * replaces them at different moments, so several tests reuse one reader on purpose. The last tests
 * derive from writer and reader to check that overridden steps take part.
 */
#include <ov/base/Error.h>
#include <ov/image/Image.h>
#include <ov/imageio/ImageFileError.h>
#include <ov/imageio/ImageReaderOpenEXR.h>
#include <ov/imageio/ImageWriterOpenEXR.h>

#include "ExrStreams.h"
#include "ExrTestFiles.h"
#include "TestBytes.h"

#include <ImfChromaticitiesAttribute.h>
#include <ImfInputFile.h>
#include <ImfStringAttribute.h>
#include <ImfTiledOutputFile.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

namespace ov {
namespace {

using test::Bytes;
using test::ExrChannel;
using Names = std::vector<std::string>;

// Values repeat after 1000 elements, so a step of 0.5 gives 0 to 499.5. Steps of 0.5 and 0.25 are
// exact in float, which lets the tests compare samples for equality.
template <typename T>
Image<T> rampImage(std::uint64_t width, std::uint64_t height, std::uint64_t channels, T step)
{
    Image<T> image(width, height, 1, channels);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i]
            = static_cast<T>(static_cast<float>(step) * static_cast<float>(i % 1000));
    return image;
}

// Takes the caller's reader so that options can be set before the read and header facts queried
// after it. An exception from readMemory passes through to the test.
std::unique_ptr<ImageBase> readExr(const Bytes& bytes, ImageReaderOpenEXR& reader)
{
    EXPECT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    return reader.releaseImage();
}

std::unique_ptr<ImageBase> readExr(const Bytes& bytes)
{
    ImageReaderOpenEXR reader;
    return readExr(bytes, reader);
}

/// The channel list of a file as "name:type" in the file's order.
Names fileChannels(const Bytes& bytes)
{
    // The library's file object reads through the stream by reference, so the stream is declared
    // first and outlives it.
    detail::MemoryImfIStream stream(bytes.data(), bytes.size());
    Imf::InputFile file(stream);
    Names channels;
    // The library keeps a channel list sorted by name, so an RGB image shows up here as B, G, R
    // whatever order its channels were inserted in.
    for (auto it = file.header().channels().begin(); it != file.header().channels().end(); ++it)
        channels.push_back(std::string(it.name()) + ":"
            + (it.channel().type == Imf::HALF        ? "half"
                    : it.channel().type == Imf::UINT ? "uint"
                                                     : "float"));
    return channels;
}

Imf::Compression fileCompression(const Bytes& bytes)
{
    detail::MemoryImfIStream stream(bytes.data(), bytes.size());
    // The temporary InputFile lasts until the end of the return statement, long enough for the
    // compression to be copied out of its header.
    return Imf::InputFile(stream).header().compression();
}

Bytes writeExr(const ImageBase& image, ImageWriterOpenEXR& writer)
{
    Bytes bytes;
    // EXPECT and not ASSERT, because ASSERT macros need a function that returns void. After a
    // refused write the test goes on with whatever bytes holds.
    EXPECT_TRUE(writer.writeImage(image, bytes, ImageFormat::Exr));
    return bytes;
}

Bytes writeExr(const ImageBase& image)
{
    ImageWriterOpenEXR writer;
    return writeExr(image, writer);
}

// Checks type and dimensions before the samples, since std::equal trusts the second range to be as
// long as the first. A null image fails the cast too, so a read without a result gets the same
// message as a wrong element type. The assertions leave only this helper, not the calling test.
template <typename T> void expectSameSamples(const ImageBase* read, const Image<T>& expected)
{
    const auto* typed = dynamic_cast<const Image<T>*>(read);
    ASSERT_NE(typed, nullptr) << "read as another element type";
    ASSERT_EQ(typed->getDimensions(), expected.getDimensions());
    EXPECT_TRUE(std::equal(
        expected.getData(), expected.getData() + expected.getElementCount(), typed->getData()));
}

TEST(ExrWriter, ChannelNamesByCount)
{
    // The expected names are in the file's sorted order, not the image's: for three channels R is
    // image channel 0 but stands last. The two-digit numbers of Chan00 and its successors make
    // byte order agree with numeric order.
    const struct {
        std::uint64_t channels;
        Names inFile;
    } cases[] = {
        { 1, { "Y:float" } },
        { 2, { "Chan00:float", "Chan01:float" } },
        { 3, { "B:float", "G:float", "R:float" } },
        { 4, { "A:float", "B:float", "G:float", "R:float" } },
        { 5, { "Chan00:float", "Chan01:float", "Chan02:float", "Chan03:float", "Chan04:float" } },
    };
    for (const auto& c : cases) {
        const Image<float> image = rampImage<float>(5, 3, c.channels, 0.5f);
        const Bytes bytes = writeExr(image);
        EXPECT_EQ(fileChannels(bytes), c.inFile) << c.channels;
        // Each file channel holds its own image channel: reading restores the order.
        expectSameSamples(readExr(bytes).get(), image);
    }
}

// 8-bit and 16-bit samples are scaled so that their maximum becomes 1.0. 32-bit samples are stored
// unscaled as uint, unless half is forced: 4294967295 is far beyond the range of half, so that
// case is scaled to 1.0 as well.
TEST(ExrWriter, ElementTypesAndHalfForcing)
{
    Image<std::uint8_t> bytes(1, 1, 1, 1);
    bytes.getData()[0] = 255;
    Image<std::uint16_t> shorts(1, 1, 1, 1);
    shorts.getData()[0] = 65535;
    Image<std::uint32_t> uints(1, 1, 1, 1);
    uints.getData()[0] = 4294967295u;
    Image<double> doubles(1, 1, 1, 1);
    doubles.getData()[0] = 0.25;
    Image<float> floats(1, 1, 1, 1);
    floats.getData()[0] = 1.0f / 3.0f;
    Image<half> halves(1, 1, 1, 1);
    halves.getData()[0] = half(0.75f);

    const struct {
        const char* name;
        // The table refers to the images above instead of copying them, so they must outlive it.
        const ImageBase& image;
        bool forceHalf;
        const char* fileType;
        // The value as read back in float. The literal 4294967295.0f rounds to 4294967296, the
        // nearest float, and 1/3 forced to half comes back as 1365/4096, about 0.33325.
        float value;
    } cases[] = {
        { "8-bit", bytes, false, "float", 1.0f },
        { "8-bit, half forced", bytes, true, "half", 1.0f },
        { "16-bit", shorts, false, "float", 1.0f },
        { "32-bit", uints, false, "uint", 4294967295.0f },
        { "32-bit, half forced", uints, true, "half", 1.0f },
        { "double", doubles, false, "float", 0.25f },
        { "float", floats, false, "float", 1.0f / 3.0f },
        { "float, half forced", floats, true, "half", float(half(1.0f / 3.0f)) },
        { "half", halves, false, "half", 0.75f },
        { "half, half forced", halves, true, "half", 0.75f },
    };
    for (const auto& c : cases) {
        ImageWriterOpenEXR writer;
        writer.setForceWritingAsHalf(c.forceHalf);
        EXPECT_EQ(writer.isWritingAsHalfForced(), c.forceHalf);
        const Bytes file = writeExr(c.image, writer);
        EXPECT_EQ(fileChannels(file), Names { std::string("Y:") + c.fileType }) << c.name;
        ImageReaderOpenEXR reader;
        // Reading everything as float lets one cast and one comparison serve half, uint and float
        // files alike.
        reader.setForceReadingAsFloat(true);
        const auto read = readExr(file, reader);
        const auto* value = dynamic_cast<const Image<float>*>(read.get());
        ASSERT_NE(value, nullptr) << c.name;
        EXPECT_EQ(value->getData()[0], c.value) << c.name;
    }
}

TEST(ExrWriter, CompressionSetting)
{
    // 33 rows leave a partly filled last chunk for the codecs that pack several rows: ZIP splits
    // them into 16, 16 and 1, and DWAA into 32 and 1.
    const Image<float> image = rampImage<float>(40, 33, 3, 0.25f);
    for (int code = 0; code <= 9; ++code) {
        ImageWriterOpenEXR writer;
        // Code 3 is ZIP in the library's numbering. Leaving the setter out for it checks that ZIP
        // is also the writer's default.
        if (code != 3)
            writer.setCompression(static_cast<ImageWriterOpenEXR::Compression>(code));
        const Bytes bytes = writeExr(image, writer);
        // Comparing by number also holds the writer's enumeration to the same values as
        // Imf::Compression, which the casts depend on.
        EXPECT_EQ(fileCompression(bytes), static_cast<Imf::Compression>(code)) << code;
        const auto read = readExr(bytes);
        ASSERT_NE(read, nullptr) << code;
        EXPECT_EQ(read->getDimensions(), image.getDimensions()) << code;
        // Codes 0 to 4 are none, RLE, ZIPS, ZIP and PIZ, which preserve every bit. The codes above
        // them include lossy ones, such as PXR24, which rounds floats to 24 bits, so for these
        // only the dimensions are compared.
        const bool lossless = code <= 4;
        if (lossless)
            expectSameSamples(read.get(), image);
    }
}

TEST(ExrWriter, FlatImagesReadBackWithEveryCompression)
{
    // Flat images are where compression expands most; the reader's checks
    // of header sizes against the file size must accept them all.
    Image<half> flat(2048, 256, 1, 3);
    // 2048 x 256 x 3 half samples are 3 MiB of equal values. The 256 rows also fill one whole
    // chunk of DWAB, the codec with the tallest chunks.
    std::fill_n(flat.getData(), flat.getElementCount(), half(0.5f));
    for (int code = 0; code <= 9; ++code) {
        ImageWriterOpenEXR writer;
        writer.setCompression(static_cast<ImageWriterOpenEXR::Compression>(code));
        const Bytes bytes = writeExr(flat, writer);
        ImageReaderOpenEXR reader;
        // Only acceptance is tested here, as the samples of the lossy codecs need not match
        // exactly.
        EXPECT_TRUE(reader.readMemory(bytes.data(), bytes.size()))
            << code << ": " << bytes.size() << " bytes";
    }
}

// A refusal is a false return, not an exception, and it must come before any output is touched.
TEST(ExrWriter, RefusesWhatItDoesNotWrite)
{
    ImageWriterOpenEXR writer;
    // Two marker bytes show that no refused call clears or extends the vector.
    Bytes bytes { 1, 2 };
    EXPECT_FALSE(writer.writeImage(Image<float>(1, 1, 1, 1), bytes, ImageFormat::Png));
    // A byte vector has no file name, so there is no extension to take the format from.
    EXPECT_FALSE(writer.writeImage(Image<float>(1, 1, 1, 1), bytes, ImageFormat::FromExtension));
    // The third dimension is depth: an image of two slices is refused, and so is the empty image
    // after it.
    EXPECT_FALSE(writer.writeImage(Image<float>(1, 1, 2, 1), bytes, ImageFormat::Exr));
    EXPECT_FALSE(writer.writeImage(Image<float>(), bytes, ImageFormat::Exr));
    EXPECT_EQ(bytes, (Bytes { 1, 2 }));

    test::TemporaryFolder folder;
    EXPECT_FALSE(
        writer.writeImage(Image<float>(1, 1, 1, 1), folder / "a.png", ImageFormat::FromExtension));
    // An explicit format wins over the file name, so .exr does not rescue a request for PNG.
    EXPECT_FALSE(writer.writeImage(Image<float>(1, 1, 1, 1), folder / "a.exr", ImageFormat::Png));
    // Opening the output before checking the format would leave an empty file behind and fail
    // here.
    EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST(ExrWriter, ByteVectorContentIsReplaced)
{
    const Bytes alone = writeExr(Image<float>(2, 2, 1, 1));
    // Old content that differs from any real file start: appending to it, or leaving a tail of it,
    // would make the result differ from a file written into an empty vector.
    Bytes bytes(100, 0xAB);
    ImageWriterOpenEXR writer;
    ASSERT_TRUE(writer.writeImage(Image<float>(2, 2, 1, 1), bytes, ImageFormat::Exr));
    EXPECT_EQ(bytes, alone);
}

TEST(ExrFiles, PathRoundTripAndMissingFile)
{
    test::TemporaryFolder folder;
    const Image<float> image = rampImage<float>(3, 2, 4, 0.5f);
    ImageWriterOpenEXR writer;
    // The upper-case extension checks that the format is recognised from the file name without
    // regard to case.
    ASSERT_TRUE(writer.writeImage(image, folder / "x.EXR", ImageFormat::FromExtension));
    // Writing to a path and writing to a vector must give the same bytes.
    EXPECT_EQ(test::readFileBytes(folder / "x.EXR"), writeExr(image));

    ImageReaderOpenEXR reader;
    ASSERT_TRUE(reader.readFile(folder / "x.EXR"));
    expectSameSamples(reader.releaseImage().get(), image);

    // A file that cannot be opened is reported by an exception naming the path, not by a false
    // return. FAIL returns from the test and does not throw, so the handler below does not catch
    // it.
    try {
        reader.readFile(folder / "missing.exr");
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (folder / "missing.exr").string());
    }
    try {
        // The folder "no" does not exist, and the writer is expected to report that instead of
        // creating it.
        writer.writeImage(image, folder / "no" / "x.exr", ImageFormat::Exr);
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file " + (folder / "no" / "x.exr").string());
    }
}

TEST(ExrReader, ChannelTypesAndOrder)
{
    // Both corners of a data window are inclusive, so (0, 0) to (2, 1) is 3 x 2 pixels.
    const Imath::Box2i window({ 0, 0 }, { 2, 1 });
    const struct {
        const char* name;
        // Listed in the sorted order of the file. The image stays half or uint only if every
        // channel has that type; a mix such as half alpha with float colour is read as float.
        std::vector<ExrChannel> channels;
        bool forceFloat;
        Names ordered;
        const std::type_info& imageType;
    } cases[] = {
        { "all half",
            { { "A", Imf::HALF }, { "B", Imf::HALF }, { "G", Imf::HALF }, { "R", Imf::HALF } },
            false, { "R", "G", "B", "A" }, typeid(Image<half>) },
        { "all half, float forced", { { "G", Imf::HALF }, { "R", Imf::HALF } }, true, { "G", "R" },
            typeid(Image<float>) },
        { "half and float",
            { { "A", Imf::HALF }, { "B", Imf::FLOAT }, { "G", Imf::FLOAT }, { "R", Imf::FLOAT } },
            false, { "R", "G", "B", "A" }, typeid(Image<float>) },
        { "all uint", { { "Y", Imf::UINT }, { "Z", Imf::UINT } }, false, { "Y", "Z" },
            typeid(Image<std::uint32_t>) },
        { "layers",
            { { "A", Imf::FLOAT }, { "color.B", Imf::FLOAT }, { "color.G", Imf::FLOAT },
                { "color.R", Imf::FLOAT }, { "diffuse.B", Imf::FLOAT }, { "diffuse.G", Imf::FLOAT },
                { "diffuse.R", Imf::FLOAT } },
            false, { "color.R", "color.G", "color.B", "diffuse.R", "diffuse.G", "diffuse.B", "A" },
            typeid(Image<float>) },
        { "nested layers", { { "a.X", Imf::FLOAT }, { "a.b.R", Imf::FLOAT } }, false,
            { "a.X", "a.b.R" }, typeid(Image<float>) },
    };
    for (const auto& c : cases) {
        const Bytes bytes = test::writeExrFile(c.channels, window);
        ImageReaderOpenEXR reader;
        reader.setForceReadingAsFloat(c.forceFloat);
        ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size())) << c.name;
        EXPECT_EQ(reader.getChannelNames(), c.ordered) << c.name;
        const auto image = reader.releaseImage();
        ASSERT_NE(image, nullptr) << c.name;
        // typeid of the dereferenced pointer gives the dynamic type of the image, so this tells
        // Image<half> from Image<float>.
        EXPECT_EQ(typeid(*image), c.imageType) << c.name;
        EXPECT_EQ(image->getDimensions(), (ImageDimensions { 3, 2, 1, c.ordered.size() }))
            << c.name;

        // Every image channel holds the samples of its named file channel.
        const Image<float> floats = image->convertToFloat(ValueCast::keep);
        for (std::size_t channel = 0; channel < c.ordered.size(); ++channel) {
            // exrSample depends on a channel's position in the list as written, so the ordered
            // name is looked up there. For { A, B, G, R }, image channel 0 is R and its samples
            // are those of index 3.
            const auto spec = std::find_if(c.channels.begin(), c.channels.end(),
                [&](const ExrChannel& e) { return e.name == c.ordered[channel]; });
            const std::size_t index = static_cast<std::size_t>(spec - c.channels.begin());
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < 3; ++x)
                    EXPECT_EQ(floats(x, y, 0, channel), test::exrSample(index, x, y))
                        << c.name << " channel " << c.ordered[channel];
        }
    }
}

TEST(ExrReader, DataWindowThatDoesNotStartAtZero)
{
    // Corners (10, 20) and (19, 29) give 19 - 10 + 1 = 10 columns and likewise 10 rows. Taking the
    // maximum corner for the size would give 20 x 30.
    const Bytes bytes
        = test::writeExrFile({ { "Y", Imf::FLOAT } }, Imath::Box2i({ 10, 20 }, { 19, 29 }));
    const auto image = readExr(bytes);
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->getDimensions(), (ImageDimensions { 10, 10, 1, 1 }));
    const auto& floats = dynamic_cast<const Image<float>&>(*image);
    // Image coordinates start at the window's minimum corner: pixel (0, 0) holds the file's pixel
    // (10, 20), and (9, 9) its pixel (19, 29).
    EXPECT_EQ(floats(0, 0, 0, 0), test::exrSample(0, 10, 20));
    EXPECT_EQ(floats(9, 9, 0, 0), test::exrSample(0, 19, 29));
}

/// A one-channel float image as a file of 16 x 16 tiles.
Bytes tiledExr(const Image<float>& image)
{
    const auto width = static_cast<int>(image.getWidth());
    Bytes bytes;
    Imf::Header header(width, static_cast<int>(image.getHeight()));
    header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
    // ONE_LEVEL stores the full-size image alone, without reduced-resolution levels.
    header.setTileDescription(Imf::TileDescription(16, 16, Imf::ONE_LEVEL));
    detail::MemoryImfOStream stream(bytes);
    Imf::TiledOutputFile file(stream, header);
    Imf::FrameBuffer frameBuffer;
    // Slice takes a non-const pointer because reading uses it too; here the library only reads
    // from it. The strides are in bytes: one float to the next column, one row of floats to the
    // next line.
    frameBuffer.insert("Y",
        Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(const_cast<float*>(image.getData())),
            sizeof(float), sizeof(float) * static_cast<std::size_t>(width)));
    file.setFrameBuffer(frameBuffer);
    // Tile ranges include their last index, hence the - 1.
    file.writeTiles(0, file.numXTiles() - 1, 0, file.numYTiles() - 1);
    return bytes;
}

TEST(ExrReader, TiledFile)
{
    // Neither side is a multiple of 16: the 3 x 2 tiles end in a column 5 pixels wide and a row 7
    // pixels high. Since each sample is its own index, a misplaced tile cannot go unnoticed.
    Image<float> image(37, 23, 1, 1);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i);
    expectSameSamples(readExr(tiledExr(image)).get(), image);
}

TEST(ExrReader, Chromaticities)
{
    const Imf::Chromaticities chromaticities(
        { 0.64f, 0.33f }, { 0.3f, 0.6f }, { 0.15f, 0.06f }, { 0.3127f, 0.329f });
    // Primaries come in the order red, green, blue, with the white point apart. The assertion
    // guards the dereference after it, but it leaves only the lambda, so the test itself goes on.
    const auto expectChromaticities = [&](const ImageReaderOpenEXR& reader, const char* name) {
        ASSERT_TRUE(reader.getPrimaries()) << name;
        const ImageReader::Primaries primaries = *reader.getPrimaries();
        EXPECT_EQ(primaries[0], (ImageReader::Chromaticity { 0.64f, 0.33f })) << name;
        EXPECT_EQ(primaries[1], (ImageReader::Chromaticity { 0.3f, 0.6f })) << name;
        EXPECT_EQ(primaries[2], (ImageReader::Chromaticity { 0.15f, 0.06f })) << name;
        EXPECT_EQ(reader.getWhitePoint(), (ImageReader::Chromaticity { 0.3127f, 0.329f })) << name;
    };
    const Imath::Box2i window({ 0, 0 }, { 1, 1 });

    ImageReaderOpenEXR reader;
    // The returned image is dropped at once; the chromaticities belong to the reader and stay
    // available after the image is released.
    readExr(test::writeExrFile({ { "Y", Imf::HALF } }, window,
                [&](Imf::Header& header) {
                    header.insert("chromaticities", Imf::ChromaticitiesAttribute(chromaticities));
                }),
        reader);
    expectChromaticities(reader, "standard name");

    // The name is matched ignoring case; an attribute of another type is passed over.
    readExr(test::writeExrFile({ { "Y", Imf::HALF } }, window,
                [&](Imf::Header& header) {
                    // The header sorts its attributes by byte, and upper-case C comes before
                    // lower-case c, so a search in header order meets the string attribute first
                    // and must carry on past it.
                    header.insert("Chromaticities", Imf::StringAttribute("not these"));
                    header.insert("chromaticitieS", Imf::ChromaticitiesAttribute(chromaticities));
                }),
        reader);
    expectChromaticities(reader, "other case");

    // The same reader now reads a file without chromaticities, so values left over from the
    // previous file would show up here.
    readExr(test::writeExrFile({ { "Y", Imf::HALF } }, window), reader);
    EXPECT_FALSE(reader.getPrimaries());
    EXPECT_FALSE(reader.getWhitePoint());
    EXPECT_TRUE(reader.isImageLinearized());
}

TEST(ExrReader, ForcingSetters)
{
    ImageReaderOpenEXR reader;
    // The two settings exclude each other: switching float on must switch half off.
    reader.setForceReadingAsHalf(true);
    reader.setForceReadingAsFloat(true);
    EXPECT_FALSE(reader.isReadingAsHalfForced());
    EXPECT_TRUE(reader.isReadingAsFloatForced());
    // What the program does: half off, then float on.
    reader.setForceReadingAsFloat(false);
    reader.setForceReadingAsHalf(false);
    EXPECT_FALSE(reader.isReadingAsFloatForced());
    reader.setForceReadingAsFloat(true);
    EXPECT_TRUE(reader.isReadingAsFloatForced());

    const Bytes file = writeExr(Image<float>(2, 2, 1, 1));
    // Float is still forced at this point. Forcing half afterwards takes over, so a float file is
    // read as a half image.
    reader.setForceReadingAsHalf(true);
    const auto image = readExr(file, reader);
    EXPECT_NE(dynamic_cast<const Image<half>*>(image.get()), nullptr);
}

TEST(ExrReader, TruncatedDataThrowsAndKeepsTheEarlierImage)
{
    const Image<float> image = rampImage<float>(8, 8, 3, 0.5f);
    const Bytes bytes = writeExr(image);
    ImageReaderOpenEXR reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    // The failed read must leave the image of the earlier successful one in place, still waiting
    // to be released.
    EXPECT_ANY_THROW(reader.readMemory(bytes.data(), bytes.size() / 2));
    expectSameSamples(reader.releaseImage().get(), image);
}

// The header is complete and only the last chunk is cut: the read fails, but only after the
// header's channel names and chromaticities have replaced those of the file read before.
TEST(ExrReader, FileCutInItsLastChunkStillReplacesTheHeaderFacts)
{
    const Imf::Chromaticities earlier(
        { 0.64f, 0.33f }, { 0.3f, 0.6f }, { 0.15f, 0.06f }, { 0.3127f, 0.329f });
    // Differs from the earlier set in every colour, so the checks below can tell which header the
    // reader's facts came from.
    const Imf::Chromaticities cut(
        { 0.7f, 0.3f }, { 0.2f, 0.7f }, { 0.1f, 0.05f }, { 0.32f, 0.33f });
    const auto withChromaticities = [](const Imf::Chromaticities& value) {
        return [value](Imf::Header& header) {
            header.insert("chromaticities", Imf::ChromaticitiesAttribute(value));
        };
    };
    ImageReaderOpenEXR reader;
    const Bytes first = test::writeExrFile(
        { { "Y", Imf::FLOAT } }, Imath::Box2i({ 0, 0 }, { 1, 1 }), withChromaticities(earlier));
    ASSERT_TRUE(reader.readMemory(first.data(), first.size()));

    Bytes bytes
        = test::writeExrFile({ { "B", Imf::FLOAT }, { "G", Imf::FLOAT }, { "R", Imf::FLOAT } },
            Imath::Box2i({ 0, 0 }, { 3, 3 }), withChromaticities(cut));
    // Four bytes are one float sample. The last chunk ends the file, so the header and the chunk
    // offsets before the pixel data stay whole.
    bytes.resize(bytes.size() - 4);
    EXPECT_THROW(reader.readMemory(bytes.data(), bytes.size()), ImageFileReadError);

    EXPECT_EQ(reader.getChannelNames(), (std::vector<std::string> { "R", "G", "B" }));
    ASSERT_TRUE(reader.getPrimaries());
    EXPECT_EQ((*reader.getPrimaries())[0], (ImageReader::Chromaticity { 0.7f, 0.3f }));
    EXPECT_EQ(reader.getWhitePoint(), (ImageReader::Chromaticity { 0.32f, 0.33f }));
    // The image is replaced only by a read that succeeds.
    const auto image = reader.releaseImage();
    ASSERT_TRUE(image);
    // The first file is 2 pixels wide and the cut one 4, so a width of 2 identifies the earlier
    // image.
    EXPECT_EQ(image->getWidth(), 2u);
}

/// Overwrites the value of the first attribute `name` of an OpenEXR file.
void patchAttribute(Bytes& bytes, const std::string& name, const std::string& type,
    const std::vector<std::int32_t>& values, bool patchSize = false)
{
    // In the file an attribute is its name, its type name, each ended by a zero byte, then a
    // 4-byte size and the value. Searching for both names with their zeros avoids matching the
    // bare text elsewhere.
    const std::string key = name + '\0' + type + '\0';
    const auto at = std::search(bytes.begin(), bytes.end(), key.begin(), key.end());
    ASSERT_NE(at, bytes.end()) << name;
    // The position after the key is the size field; without patchSize its 4 bytes are skipped to
    // reach the value. The values overwrite in place and must fit the attribute, such as four
    // integers for a box2i.
    auto field = at + static_cast<std::ptrdiff_t>(key.size()) + (patchSize ? 0 : 4);
    // OpenEXR stores integers with the lowest byte first, so 1 << 30 is written as 00 00 00 40 on
    // any host.
    for (const std::int32_t value : values)
        for (int shift = 0; shift < 32; shift += 8)
            *field++ = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> shift);
}

TEST(ExrReader, CraftedHeaderSizesAreRefusedBeforeAllocating)
{
    // The string attribute "owner" is added because its length comes from its size field, which
    // one of the cases patches.
    const Bytes valid
        = test::writeExrFile({ { "B", Imf::FLOAT }, { "G", Imf::FLOAT }, { "R", Imf::FLOAT } },
            Imath::Box2i({ 0, 0 }, { 3, 3 }),
            [](Imf::Header& header) { header.insert("owner", Imf::StringAttribute("someone")); });
    const struct {
        const char* name;
        std::function<void(Bytes&)> patch;
        const char* error;
    } cases[] = {
        { "tall data window",
            [](Bytes& b) {
                // The four integers are the minimum x and y, then the maximum x and y. Since the
                // corners are inclusive, a maximum y of 2^30 declares 1073741825 rows.
                patchAttribute(b, "dataWindow", "box2i", { 0, 0, 3, 1 << 30 });
            },
            "OpenEXR image of 4 x 1073741825 pixels has more chunks than its" },
        { "wide data window",
            [](Bytes& b) {
                patchAttribute(b, "dataWindow", "box2i", { 0, 0, 1 << 30, 3 });
            },
            "OpenEXR image of 1073741825 x 4 pixels needs more data than the" },
        { "window beyond 32 bits",
            [](Bytes& b) {
                // The width is 2^30 + 2^30 + 1 = 2147483649, more than a 32-bit int holds, so the
                // message shows the right number only if the size is computed in a wider type.
                patchAttribute(b, "dataWindow", "box2i", { -(1 << 30), 0, 1 << 30, 3 });
            },
            "OpenEXR image of 2147483649 x 4 pixels needs more data than the" },
        { "attribute size",
            [](Bytes& b) { patchAttribute(b, "owner", "string", { 0x7FFFFFFF }, true); },
            "OpenEXR attribute \"owner\" claims 2147483647 bytes, but" },
    };
    for (const auto& c : cases) {
        Bytes bytes = valid;
        c.patch(bytes);
        ImageReaderOpenEXR reader;
        try {
            reader.readMemory(bytes.data(), bytes.size());
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const std::runtime_error& e) {
            // rfind from position 0 returns 0 only if the text starts with the expected words. The
            // rest of the message is left open.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.name << ": " << e.what();
        }
    }

    // The library reads attributes of fixed-size types by their type and
    // ignores their size field; so do the checks.
    Bytes bytes = valid;
    // Only the size field is changed, not the line order itself, so the file must still be read.
    patchAttribute(bytes, "lineOrder", "lineOrder", { 0x7FFFFFFF }, true);
    ImageReaderOpenEXR reader;
    EXPECT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
}

TEST(ExrReader, WindowsAndTilesBeyondWhatTheFileEncodesAreRefused)
{
    const std::vector<ExrChannel> rgb { { "B", Imf::FLOAT }, { "G", Imf::FLOAT },
        { "R", Imf::FLOAT } };
    // Every file really holds 4 x 4 pixels; only the compression differs, and with it the number
    // of rows in a chunk.
    const auto compressed = [&rgb](Imf::Compression compression) {
        return test::writeExrFile(rgb, Imath::Box2i({ 0, 0 }, { 3, 3 }),
            [compression](Imf::Header& header) { header.compression() = compression; });
    };
    const struct {
        const char* name;
        Bytes bytes;
        std::function<void(Bytes&)> patch;
        const char* error;
    } cases[] = {
        { "window taller than the chunks stored", compressed(Imf::ZIP_COMPRESSION),
            [](Bytes& b) {
                // A maximum y of 39 declares 40 rows, which ZIP splits into chunks of 16, 16 and
                // 8. The file was written with 4 rows and so stores a single chunk.
                patchAttribute(b, "dataWindow", "box2i", { 0, 0, 3, 39 });
            },
            "OpenEXR image needs 3 chunks, but its data holds" },
        // 4 x 2^22 pixels of 12 bytes: 2^17 times the file, where DWA
        // reaches about 50000.
        { "DWAA window beyond its expansion", compressed(Imf::DWAA_COMPRESSION),
            [](Bytes& b) {
                patchAttribute(b, "dataWindow", "box2i", { 0, 0, 1 << 22, 3 });
            },
            "OpenEXR image of 4194305 x 4 pixels needs more data than the" },
        { "tiles larger than the data can fill", tiledExr(Image<float>(37, 23, 1, 1)),
            [](Bytes& b) {
                // A tile description starts with the tile width and height. The mode that follows
                // them is left unpatched.
                patchAttribute(b, "tiles", "tiledesc", { 1 << 20, 1 << 20 });
            },
            "OpenEXR tiles of 1048576 x 1048576 pixels need more data than the" },
    };
    for (const auto& c : cases) {
        ImageReaderOpenEXR reader;
        // The unpatched file must be readable, which ties the refusal below to the patch alone.
        ASSERT_NE(readExr(c.bytes, reader), nullptr) << c.name;
        Bytes bytes = c.bytes;
        c.patch(bytes);
        try {
            reader.readMemory(bytes.data(), bytes.size());
            ADD_FAILURE() << c.name << ": no exception";
        } catch (const ImageFileReadError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << c.name << ": " << e.what();
        }
    }
}

TEST(ExrReader, LibraryErrorsAreWrappedWithTheSourceAndThePartRead)
{
    ImageWriterOpenEXR writer;
    Bytes bytes = writeExr(rampImage<float>(16, 16, 3, 0.5f), writer);
    // Damage the compressed data of the last chunk, not its size.
    std::fill(bytes.end() - 40, bytes.end() - 8, 0xA5);
    // With the chunk's size intact, the damage comes to light only when the library decodes the
    // pixels, after the header was read.
    ImageReaderOpenEXR reader;
    try {
        reader.readMemory(bytes.data(), bytes.size());
        ADD_FAILURE() << "no exception";
    } catch (const Error& e) {
        const std::string text = e.what();
        // The wrapper's text names the part being read and the source, which is "memory" for a
        // byte buffer.
        EXPECT_EQ(text.rfind("Failed to read the OpenEXR pixels of memory: ", 0), 0u) << text;
        // Code that catches std::runtime_error must receive this error as well.
        EXPECT_NE(dynamic_cast<const std::runtime_error*>(&e), nullptr);
        const auto* wrapper = dynamic_cast<const std::exception*>(&e);
        ASSERT_NE(wrapper, nullptr);
        // The library's own exception travels nested in the wrapper. rethrow_if_nested returns
        // quietly if nothing is nested, which would fail this check.
        EXPECT_THROW(std::rethrow_if_nested(*wrapper), std::exception);
    }
}

/// A writer as the program derives one: it moves the data window and adds
/// an attribute before the base writes the pixels.
class AnnotatingWriter : public ImageWriterOpenEXR {
protected:
    // Overriding one overload hides the base's others by name, so the using declaration below
    // brings them back into view.
    bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ImageBase& image,
        const std::vector<std::string>& names) override
    {
        // Changes to the header must come before the call to the base, which writes the header to
        // the stream along with the pixels.
        header.insert("owner", Imf::StringAttribute("test"));
        const Imath::Box2i window = header.dataWindow();
        // Both corners move by the same offset, so the size is kept: for a 3 x 2 image, (0, 0) to
        // (2, 1) becomes (10, 20) to (12, 21).
        header.dataWindow()
            = Imath::Box2i(window.min + Imath::V2i(10, 20), window.max + Imath::V2i(10, 20));
        header.displayWindow() = header.dataWindow();
        return ImageWriterOpenEXR::writeOutput(stream, header, image, names);
    }
    using ImageWriterOpenEXR::writeOutput;
};

/// A reader as the program derives one: it reads an attribute after the
/// base has read the pixels.
class AnnotationReader : public ImageReaderOpenEXR {
public:
    // Keeps its earlier text if a later file has no string attribute named "owner".
    std::string owner;
    Names namesSeenInHook;

protected:
    std::unique_ptr<ImageBase> readInput(Imf::InputFile& input) override
    {
        // The base call comes first; the names recorded next show that getChannelNames is already
        // filled for this file when it returns.
        auto image = ImageReaderOpenEXR::readInput(input);
        namesSeenInHook = getChannelNames();
        // The lookup yields null if the attribute is absent or of another type, so both cases are
        // passed over.
        if (const auto* attribute
            = input.header().findTypedAttribute<Imf::StringAttribute>("owner"))
            owner = attribute->value();
        // Whatever this hook returns is the image the caller later gets from releaseImage.
        return image;
    }
};

TEST(ExrHooks, DerivedWriterAndReaderTakePartInEveryWrite)
{
    const Image<float> image = rampImage<float>(3, 2, 3, 0.5f);
    AnnotatingWriter writer;
    Bytes bytes;
    ASSERT_TRUE(writer.writeImage(image, bytes, ImageFormat::Exr));

    AnnotationReader reader;
    ASSERT_TRUE(reader.readMemory(bytes.data(), bytes.size()));
    // The text gets here only if the writer's override added the attribute and the reader's
    // override picked it up.
    EXPECT_EQ(reader.owner, "test");
    EXPECT_EQ(reader.namesSeenInHook, (Names { "R", "G", "B" }));
    // The moved data window changes only coordinates in the file, so the samples must come back
    // unshifted.
    expectSameSamples(reader.releaseImage().get(), image);
}

class ExtraNamesWriter : public ImageWriterOpenEXR {
protected:
    // This is the overload without names, where a derived writer can choose its own and pass them
    // on to the overload that takes them.
    bool writeOutput(Imf::OStream& stream, Imf::Header& header, const ImageBase& image) override
    {
        return ImageWriterOpenEXR::writeOutput(stream, header, image, { "a", "b" });
    }
    using ImageWriterOpenEXR::writeOutput;
};

TEST(ExrHooks, MoreNamesThanChannelsIsRefused)
{
    ExtraNamesWriter writer;
    Bytes bytes;
    // Two names for one channel is a caller's mistake and raises an exception, unlike an
    // unsupported format or image, which returns false.
    EXPECT_THROW(writer.writeImage(Image<float>(1, 1, 1, 1), bytes, ImageFormat::Exr),
        std::invalid_argument);
}

} // namespace
} // namespace ov
