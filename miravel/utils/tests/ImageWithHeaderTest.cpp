/*
 * Writes small EXR files with writeImageWithHeader, reads them back with readImageWithHeader and
 * compares pixels and ImageHeader fields. What a round trip cannot show is looked at from outside:
 * exrheader prints the stored data window and pixel type, and the OpenEXR library itself reads or
 * builds a file where the header type would hide the case. The last test covers refused input and
 * checks that a failed read leaves the caller's image and header alone. The files go to a
 * ScratchFolder made by each test.
 */
#include <miravel/utils/ImageWithHeader.h>

#include "TestTools.h"

#include <ImfChannelList.h>
#include <ImfFloatAttribute.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>
#include <ImfStringAttribute.h>

#include <gtest/gtest.h>

#include <limits>

using namespace MIRAVEL::utils;
using MIRAVEL::utils::test::capture;
using MIRAVEL::utils::test::quoted;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

ov::Image<float> ramp(std::uint64_t width, std::uint64_t height, std::uint64_t channels)
{
    ov::Image<float> image(width, height, 1, channels);
    // Values are multiples of 0.25 from 0 to 24 (96 * 0.25), which both float and half hold
    // exactly, so tests may compare pixels with EXPECT_EQ even after storage as half.
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i % 97) * 0.25f;
    return image;
}

/// Writes an image whose channels carry the given names, and reads it back
/// with its header.
ImageHeader roundTripNames(const ScratchFolder& scratch, const std::vector<std::string>& names)
{
    ImageHeader written;
    written.channelNames = names;
    const auto path = scratch / "named.exr";
    EXPECT_TRUE(writeImageWithHeader(path, ramp(2, 2, names.size()), written, true));
    ov::Image<float> image;
    ImageHeader read;
    EXPECT_TRUE(readImageWithHeader(path, image, &read));
    return read;
}

using Groups = std::map<std::string, std::pair<std::size_t, std::size_t>>;

} // namespace

TEST(ImageWithHeader, DataWindowIsKeptForImagesOfItsSizeOnly)
{
    UTILS_REQUIRE_PROGRAM("exrheader");
    ScratchFolder scratch;
    ImageHeader header;
    header.dataWindowOrigin = { 10, 20 };
    header.dataWindowSize = { 100, 200 };
    const auto fitting = scratch / "fitting.exr";
    // The image matches dataWindowSize, so the origin is kept. The window's upper corner is
    // inclusive: 10 + 100 - 1 = 109 and 20 + 200 - 1 = 219.
    ASSERT_TRUE(writeImageWithHeader(fitting, ramp(100, 200, 3), header, true));
    const std::string fittingText = capture("exrheader " + quoted(fitting), scratch.path());
    EXPECT_NE(fittingText.find("dataWindow (type box2i): (10 20) - (109 219)"), std::string::npos)
        << fittingText;

    ov::Image<float> image;
    ImageHeader read;
    ASSERT_TRUE(readImageWithHeader(fitting, image, &read));
    EXPECT_EQ(read.dataWindowOrigin, (std::array<std::int32_t, 2> { 10, 20 }));
    EXPECT_EQ(read.dataWindowSize, (std::array<std::int32_t, 2> { 100, 200 }));
    EXPECT_EQ(image.getDimensions(), (ov::ImageDimensions { 100, 200, 1, 3 }));
    EXPECT_EQ(image(5, 7, 0, 1), ramp(100, 200, 3)(5, 7, 0, 1));
    // Structured attributes come back as text only.
    const HeaderAttribute& window = read.attributes.at("datawindow");
    EXPECT_EQ(std::get<std::string>(window.value), "10 20 109 219");
    EXPECT_EQ(window.textOnly, 1);

    const auto small = scratch / "small.exr";
    // The header just read still states 100 x 200, which a 50 x 50 image does not match, so the
    // window falls back to origin 0 with its upper corner at 49.
    ASSERT_TRUE(writeImageWithHeader(small, ramp(50, 50, 3), read, false));
    const std::string smallText = capture("exrheader " + quoted(small), scratch.path());
    EXPECT_NE(smallText.find("dataWindow (type box2i): (0 0) - (49 49)"), std::string::npos)
        << smallText;
}

TEST(ImageWithHeader, ChannelsAreGrouped)
{
    ScratchFolder scratch;
    struct Case {
        std::vector<std::string> names;
        // Maps a group name to its channel range, first index included and last excluded: { 0, 3 }
        // stands for channels 0, 1 and 2.
        Groups groups;
        // Expected to be true just when none of the groups is "color": plain R, G, B or A names
        // make that group, while a lone "Z" or layer-prefixed names do not.
        bool noColorGroup;
    };
    const Case cases[] = {
        { { "A", "B", "G", "R" }, { { "color", { 0, 4 } } }, false },
        { { "R", "G", "B", "Z" }, { { "color", { 0, 3 } }, { "Z", { 3, 4 } } }, false },
        { { "diffuse.R", "diffuse.G", "specular.R" },
            { { "diffuse", { 0, 2 } }, { "specular", { 2, 3 } } }, true },
        { { "Z" }, { { "Z", { 0, 1 } } }, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.names[0]);
        const ImageHeader read = roundTripNames(scratch, c.names);
        EXPECT_EQ(read.channelGroups, c.groups);
        EXPECT_EQ(read.noColorGroup, c.noColorGroup);
    }
    EXPECT_EQ(groupChannels({ "diffuse.R", "diffuse.G", "specular.R" }),
        (Groups { { "diffuse", { 0, 2 } }, { "specular", { 2, 3 } } }));
}

TEST(ImageWithHeader, HalfFilesAreWrittenBackAsHalf)
{
    UTILS_REQUIRE_PROGRAM("exrheader");
    ScratchFolder scratch;
    ImageHeader header;
    header.storedAsHalf = true;
    const auto path = scratch / "half.exr";
    ASSERT_TRUE(writeImageWithHeader(path, ramp(4, 4, 4), header, true));
    ov::Image<float> image;
    ImageHeader read;
    ASSERT_TRUE(readImageWithHeader(path, image, &read));
    EXPECT_TRUE(read.storedAsHalf);
    const auto again = scratch / "again.exr";
    // Passes on the header that was read, not the one built above, to show that storedAsHalf
    // survives reading and steers the second write.
    ASSERT_TRUE(writeImageWithHeader(again, image, read, true));
    const std::string text = capture("exrheader " + quoted(again), scratch.path());
    EXPECT_NE(text.find("16-bit floating-point"), std::string::npos) << text;
    EXPECT_EQ(text.find("32-bit floating-point"), std::string::npos) << text;

    ov::Image<Imath::half> halves;
    ASSERT_TRUE(readImageWithHeader(again, halves, nullptr));
    EXPECT_EQ(float(halves(1, 1, 0, 2)), image(1, 1, 0, 2));
}

TEST(ImageWithHeader, TypedAttributesDensityAndChromaticitiesRoundTrip)
{
    ScratchFolder scratch;
    ImageHeader header;
    header.attributes["owner"] = { std::string("lab"), 0 };
    header.attributes["exposure"] = { 1.5f, 0 };
    header.attributes["samples"] = { 12, 0 };
    header.attributes["offset"] = { Imath::V3f(1, 2, 3), 0 };
    // A density of 25.4 pixels per inch is one pixel per millimetre, as an inch has 25.4 mm, so
    // pixelSizeMM comes back as 1. The name is matched without regard to case, and the attribute
    // itself no longer appears among the read ones.
    header.attributes["XDENSITY"] = { 25.4f, 0 };
    header.attributes["xDensity2"] = { 2.0, 0 };
    // The second member set to 1 marks the value as text only; such an entry is not written, so
    // reading does not find it.
    header.attributes["ignored"] = { std::string("-1 -2 3 4"), 1 };
    header.chromaticities.present = true;
    header.chromaticities.white = { 0.3333f, 0.3333f };
    header.adoptedNeutral = ImageHeader::XY { 0.31f, 0.32f };
    const auto path = scratch / "attributes.exr";
    ASSERT_TRUE(writeImageWithHeader(path, ramp(3, 2, 3), header, true));

    ov::Image<float> image;
    ImageHeader read;
    ASSERT_TRUE(readImageWithHeader(path, image, &read));
    EXPECT_EQ(std::get<std::string>(read.attributes.at("owner").value), "lab");
    EXPECT_EQ(std::get<float>(read.attributes.at("exposure").value), 1.5f);
    EXPECT_EQ(std::get<int>(read.attributes.at("samples").value), 12);
    EXPECT_EQ(std::get<Imath::V3f>(read.attributes.at("offset").value), Imath::V3f(1, 2, 3));
    EXPECT_EQ(std::get<double>(read.attributes.at("xdensity2").value), 2.0);
    EXPECT_EQ(read.attributes.count("xdensity"), 0u);
    EXPECT_EQ(read.attributes.count("ignored"), 0u);
    ASSERT_TRUE(read.pixelSizeMM);
    EXPECT_FLOAT_EQ((*read.pixelSizeMM)[0], 1.0f);
    EXPECT_TRUE(read.chromaticities.present);
    EXPECT_EQ(read.chromaticities.white, (ImageHeader::XY { 0.3333f, 0.3333f }));
    EXPECT_EQ(read.chromaticities.red, (ImageHeader::XY { 0.64f, 0.33f }));
    ASSERT_TRUE(read.adoptedNeutral);
    EXPECT_EQ(*read.adoptedNeutral, (ImageHeader::XY { 0.31f, 0.32f }));
    // The library keeps channels sorted by name, so B comes first; each name is quoted and
    // followed by a space, the last one included.
    EXPECT_EQ(std::get<std::string>(read.attributes.at("channels").value), "\"B\" \"G\" \"R\" ");
}

TEST(ImageWithHeader, DensitiesGivingNoFinitePixelSizeStateNone)
{
    ScratchFolder scratch;
    // With the pixel size as 25.4 / density, zeros give an infinity, -25.4 gives -1 mm, infinity
    // gives 0 and NaN gives NaN. 1e-40f is above zero, but 25.4 / 1e-40 = 2.54e41 exceeds the
    // largest float, about 3.4e38.
    const float densities[] = { 0.0f, -0.0f, -25.4f, std::numeric_limits<float>::infinity(),
        std::numeric_limits<float>::quiet_NaN(), 1e-40f };
    for (const float density : densities) {
        SCOPED_TRACE(density);
        ImageHeader header;
        header.attributes["xDensity"] = { density, 0 };
        const auto path = scratch / "density.exr";
        ASSERT_TRUE(writeImageWithHeader(path, ramp(2, 2, 3), header, true));
        // Confirms that the attribute really is in the file, so the missing pixel size below is
        // the reader's decision and not a value lost in writing.
        ASSERT_TRUE(Imf::InputFile(path.c_str())
                        .header()
                        .findTypedAttribute<Imf::FloatAttribute>("xDensity"));
        ov::Image<float> image;
        ImageHeader read;
        ASSERT_TRUE(readImageWithHeader(path, image, &read));
        EXPECT_FALSE(read.pixelSizeMM.has_value());
        EXPECT_EQ(read.attributes.count("xDensity"), 0u);
    }
}

TEST(ImageWithHeader, NamesDifferingInCaseShareOneEntry)
{
    ScratchFolder scratch;
    const auto path = scratch / "case.exr";
    {
        // Built with the library directly: its names are case-sensitive, while the attributes map
        // of ImageHeader treats the two spellings as one key and could not hold both.
        Imf::Header header(1, 1);
        header.insert("Note", Imf::StringAttribute("second"));
        header.insert("NOTE", Imf::StringAttribute("first"));
        header.channels().insert("Y", Imf::Channel(Imf::FLOAT));
        float value = 0.5f;
        Imf::FrameBuffer frame;
        frame.insert("Y",
            Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(&value), sizeof(float), sizeof(float)));
        Imf::OutputFile file(path.c_str(), header);
        file.setFrameBuffer(frame);
        file.writePixels(1);
    }
    ov::Image<float> image;
    ImageHeader read;
    ASSERT_TRUE(readImageWithHeader(path, image, &read));
    ASSERT_EQ(read.attributes.count("note"), 1u);
    // The header lists "NOTE" before "Note": the key keeps the first
    // spelling, the value is the later one.
    const auto entry = read.attributes.find("note");
    EXPECT_EQ(entry->first, "NOTE");
    EXPECT_EQ(std::get<std::string>(entry->second.value), "second");
}

TEST(ImageWithHeader, RefusalsAndFailures)
{
    ScratchFolder scratch;
    ImageHeader header;
    header.channelNames = { "R", "G", "B" };
    EXPECT_THROW(
        {
            try {
                // Four channels meet three names. The inner handler checks the text and rethrows,
                // so EXPECT_THROW can check the type.
                writeImageWithHeader(scratch / "x.exr", ramp(2, 2, 4), header, true);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "number of channels and names not identical");
                throw;
            }
        },
        std::runtime_error);
    ov::Image<float> layered(2, 2, 2, 1);
    try {
        writeImageWithHeader(scratch / "x.exr", layered, ImageHeader {}, true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Saving 3D textures using OpenEXR is not supported yet");
    }
    // An image without pixels is reported by the return value, not by an exception.
    EXPECT_FALSE(writeImageWithHeader(scratch / "x.exr", ov::Image<float>(), ImageHeader {}, true));

    ov::Image<float> kept = ramp(1, 1, 1);
    ImageHeader keptHeader;
    keptHeader.channelNames = { "kept" };
    EXPECT_THROW(
        readImageWithHeader(scratch / "absent.exr", kept, &keptHeader), std::runtime_error);
    std::ofstream(scratch / "broken.exr") << "v/1\x01 not really";
    EXPECT_ANY_THROW(readImageWithHeader(scratch / "broken.exr", kept, &keptHeader));
    // After both failed reads the one-pixel image and the name "kept" must still be there, so a
    // caller can go on using its old data.
    EXPECT_EQ(kept.getElementCount(), 1u);
    EXPECT_EQ(keptHeader.channelNames, std::vector<std::string> { "kept" });
}
