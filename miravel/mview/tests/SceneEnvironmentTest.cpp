/*
 * Follows an environment picture from its file to the lighting made from it. TextureMetaData::load
 * fills a float, half or byte picture and its colour space; SceneEnvironment::setEnvironmentMap
 * installs the pixels as floats and derives names, mean colour and colour matrices;
 * Scene::prePrepareGL then makes the lights, the diffuse map and the spherical harmonics that the
 * settings ask for. The cache name, made of file name and pixel hash, ties the last two steps
 * together, because the files in the scene's cache folder are named by it. One test runs in a GL
 * fixture, for the deletion of cube maps.
 */
#include "CutOpenExr.h"
#include "HeadlessGL.h"
#include "LogCapture.h"
#include "ReturnsWithin.h"
#include "ScratchFolder.h"

#include <miravel/mview/CubeMapTexture.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/EnvironmentLights.h>
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneEnvironment.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/TextureFiles.h>

#include <ov/base/StringConversion.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

namespace MIRAVEL::mview {
namespace {

// Makes a picture of two pixels side by side and repeats the values over its interleaved elements.
// With 3 channels and the values 1, 2, 3, 4 the pixels are (1, 2, 3) and (4, 1, 2). The list must
// not be empty, since the index is taken modulo its size.
template <typename T> utils::Texture<T> filled(std::uint64_t channels, std::vector<float> values)
{
    utils::Texture<T> picture(2, 1, 1, channels);
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        picture.getData()[i] = T(values[i % values.size()]);
    return picture;
}

// Fills the float picture alone; the half and byte pictures, the header names and the colour space
// keep their defaults.
TextureMetaData environmentOf(utils::Texture<float> picture)
{
    TextureMetaData environment;
    environment.floatImage = std::move(picture);
    return environment;
}

// --- the loaded picture ------------------------------------------------------

/// An OpenEXR header whose chromaticities differ from every default.
utils::ImageHeader headerWithChromaticities()
{
    utils::ImageHeader header;
    header.chromaticities.present = true;
    header.chromaticities.red = { 0.7f, 0.3f };
    header.chromaticities.green = { 0.2f, 0.7f };
    header.chromaticities.blue = { 0.1f, 0.05f };
    header.chromaticities.white = { 0.32f, 0.33f };
    return header;
}

TEST(TextureMetaData, TheExtensionChoosesTheReaderWhateverItsCase)
{
    test::ScratchFolder folder;
    // Three values for three channels make both pixels alike, and a quarter, a half and three
    // quarters are exact in half floats too.
    const utils::Texture<float> picture = filled<float>(3, { 0.25f, 0.5f, 0.75f });

    const utils::ImageHeader written = headerWithChromaticities();
    ASSERT_TRUE(utils::writeImageWithHeader(folder.path() / "PANO.EXR", picture, written, true));
    ASSERT_TRUE(utils::saveFloatTextureWithFreeImage(folder.path() / "pano.hdr", picture));
    ASSERT_TRUE(utils::saveFloatTextureWithFreeImage(folder.path() / "pano.png", picture, true));
    // These are a PNG's bytes under another extension. The case below expects a byte picture from
    // them even when floats are asked for, so .hdri does not select the float reader that .hdr
    // does.
    std::filesystem::copy_file(folder.path() / "pano.png", folder.path() / "pano.hdri");

    struct Case {
        const char* file;
        bool asFloat;
        bool loaded;
        char image; // 'f' float, 'h' half, 'b' byte, '-' none
        bool chromaticities;
    };
    // The flag asFloat chooses between float and half for the .EXR and .hdr files, while the PNG
    // data stay bytes either way. Chromaticities are expected from the OpenEXR file alone, as it
    // is the one written with a header that holds them.
    const Case cases[] = {
        { "PANO.EXR", true, true, 'f', true },
        { "PANO.EXR", false, true, 'h', true },
        { "pano.hdr", true, true, 'f', false },
        { "pano.hdr", false, true, 'h', false },
        { "pano.hdri", true, true, 'b', false },
        { "pano.png", false, true, 'b', false },
        { "missing.png", true, false, '-', false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.asFloat ? " as float" : " as half"));
        TextureMetaData environment;
        // Leftovers of an earlier picture are planted first. A load has to clear them even when it
        // fails: for the missing file both the byte picture and the header names must end up
        // empty.
        environment.headerNames = { "stale" };
        environment.byteImage = filled<unsigned char>(1, { 9 });
        utils::ImageHeader header;
        EXPECT_EQ(environment.load(folder.path() / c.file, c.asFloat, &header), c.loaded);
        EXPECT_EQ(environment.floatImage.getElementCount() != 0, c.image == 'f');
        EXPECT_EQ(environment.halfImage.getElementCount() != 0, c.image == 'h');
        EXPECT_EQ(environment.byteImage.getElementCount() != 0, c.image == 'b');
        // Pixel 1, channel 1 is element 1 * 3 + 1 = 4, which filled() gave the value at 4 % 3 = 1,
        // that is 0.5.
        if (c.image == 'f') {
            EXPECT_FLOAT_EQ(environment.floatImage(1, 0, 0, 1), 0.5f);
        }
        const auto& primaries = environment.colorSpace.colorSpace.primaries;
        if (c.chromaticities) {
            EXPECT_NEAR(primaries[0][0], 0.7f, 1e-6f);
            EXPECT_NEAR(primaries[2][1], 0.05f, 1e-6f);
            EXPECT_NEAR(environment.colorSpace.colorSpace.whitePoint[0], 0.32f, 1e-6f);
            EXPECT_EQ(environment.headerNames, header.channelNames);
            EXPECT_EQ(environment.headerNames.size(), 3u);
        } else {
            // Without chromaticities in the file the colour space must equal that of a fresh
            // object, so the expected value is read from one instead of being written out.
            const TextureMetaData defaults;
            EXPECT_EQ(primaries[0][0], defaults.colorSpace.colorSpace.primaries[0][0]);
            EXPECT_TRUE(environment.headerNames.empty());
        }
    }
}

TEST(TextureMetaData, AnOpenExrPictureUnderAnotherNameIsReadAsOne)
{
    test::ScratchFolder folder;
    const utils::ImageHeader written = headerWithChromaticities();
    const utils::Texture<float> picture = filled<float>(3, { 0.25f, 0.5f, 0.75f });
    for (const char* name : { "sound.hdr", "sound.png" }) {
        SCOPED_TRACE(name);
        // The writer produces OpenEXR whatever the file is called, which gives files whose
        // extension contradicts their content.
        ASSERT_TRUE(utils::writeImageWithHeader(folder.path() / name, picture, written, true));
        TextureMetaData environment;
        EXPECT_TRUE(environment.load(folder.path() / name, true, nullptr));
        // Two pixels of three channels make 6 elements. This has to hold before an element is read
        // below, hence the assertion that ends the test.
        ASSERT_EQ(environment.floatImage.getElementCount(), 6u);
        EXPECT_FLOAT_EQ(environment.floatImage(1, 0, 0, 2), 0.75f);
        EXPECT_NEAR(environment.colorSpace.colorSpace.primaries[0][0], 0.7f, 1e-6f);
        EXPECT_EQ(environment.byteImage.getElementCount(), 0u);
    }

    // Its header is checked before the library reads it: a channel list cut
    // off by the file's end is refused instead of read for ever.
    for (const char* name : { "cut.hdr", "cut.png" }) {
        SCOPED_TRACE(name);
        const std::filesystem::path path = folder.path() / name;
        {
            // The inner block closes the stream, so that all bytes are in the file before it is
            // loaded.
            std::ofstream file(path, std::ios::binary);
            file << utils::test::openExrWithCutChannelList();
        }
        TextureMetaData environment;
        // The first load shows only that the call comes back in time; the second, made directly,
        // is the one whose exception is examined. In the other order a load that never ended would
        // block the whole test instead of failing it.
        ASSERT_TRUE(utils::test::returnsWithin(std::chrono::seconds(30), [&] {
            environment.load(path, true, nullptr);
        })) << "the load does not return";
        try {
            environment.load(path, true, nullptr);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            // Only a part of the message is matched, so text around it may change. A refused file
            // must also leave the float picture empty, as checked after the handler.
            EXPECT_NE(
                std::string(error.what()).find("OpenEXR header ends early"), std::string::npos)
                << error.what();
        }
        EXPECT_EQ(environment.floatImage.getElementCount(), 0u);
    }
}

TEST(TextureMetaData, ChannelCountsAreChangedByRepeatingTheChannels)
{
    struct Case {
        std::uint64_t from;
        std::uint64_t to;
        std::vector<float> expected; // the first pixel
    };
    // Channel i of the result is channel i % from of the source. From 2 to 3 channels, channel 2
    // takes 2 % 2 = 0, giving (1, 2, 1); from 4 to 3 the last channel is dropped.
    const Case cases[] = {
        { 1, 3, { 1, 1, 1 } },
        { 3, 3, { 1, 2, 3 } },
        { 4, 3, { 1, 2, 3 } },
        { 3, 4, { 1, 2, 3, 1 } },
        { 2, 3, { 1, 2, 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        TextureMetaData environment;
        // The three pictures get the same numbers because setChannelCount has to convert each one
        // that is present. In each, the first pixel starts at 1, so one expected list serves all
        // three types.
        environment.floatImage = filled<float>(c.from, { 1, 2, 3, 4 });
        environment.halfImage = filled<Imath::half>(c.from, { 1, 2, 3, 4 });
        environment.byteImage = filled<unsigned char>(c.from, { 1, 2, 3, 4 });
        environment.setChannelCount(c.to);
        for (std::uint64_t i = 0; i < c.to; ++i) {
            EXPECT_EQ(environment.floatImage(0, 0, 0, i), c.expected[i]);
            EXPECT_EQ(float(environment.halfImage(0, 0, 0, i)), c.expected[i]);
            EXPECT_EQ(environment.byteImage(0, 0, 0, i), c.expected[i]);
        }
        EXPECT_EQ(environment.floatImage.getWidth(), 2u);
        EXPECT_EQ(environment.floatImage.getChannels(), c.to);
    }
    // A picture without pixels has nothing to repeat, and the call must leave it empty rather than
    // fail.
    TextureMetaData empty;
    empty.setChannelCount(3);
    EXPECT_EQ(empty.floatImage.getElementCount(), 0u);
}

TEST(TextureMetaData, ResetClearsTheDescriptionButKeepsThePixels)
{
    TextureMetaData environment;
    environment.floatImage = filled<float>(3, { 1 });
    environment.headerNames = { "R", "G", "B" };
    // The XYZ space differs from the default one, so the comparison below would notice if reset()
    // left it in place.
    environment.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
    environment.reset();
    EXPECT_TRUE(environment.headerNames.empty());
    EXPECT_EQ(environment.colorSpace.colorSpace.primaries[0][0],
        TextureMetaData().colorSpace.colorSpace.primaries[0][0]);
    EXPECT_EQ(environment.floatImage.getElementCount(), 6u);
}

// --- the scene's environment -------------------------------------------------

TEST(SceneEnvironment, APictureIsNamedByItsFileAndTheHashOfItsPixels)
{
    SceneEnvironment scene;
    // Before any picture is set the mean colour is white, not black. The picture of ones installed
    // next has the same mean.
    EXPECT_EQ(scene.getMeanColor(), (Vec3f { 1, 1, 1 }));
    scene.setEnvironmentMap(environmentOf(filled<float>(3, { 1.0f })), "/data/envs/pano.hdr");
    EXPECT_EQ(scene.getFileName(), L"pano.hdr");
    // The digits are written out to pin the hash itself. Cache files are named by it, so a changed
    // hash would no longer find the files already on disk.
    EXPECT_EQ(scene.getCacheName(), L"pano.hdr.38449b3f77973707");
    EXPECT_EQ(scene.getFolder(), L"/data/envs");
    EXPECT_EQ(scene.getMeanColor(), (Vec3f { 1, 1, 1 }));
    EXPECT_EQ(scene.getMap().getLatLong().getWidth(), 2u);

    struct Case {
        const char* name;
        utils::Texture<float> picture;
        std::filesystem::path path;
        bool sameCache;
    };
    // The folder is no part of the cache name, so a picture that is moved still finds its cache.
    // The file name and each pixel value are: changing the last of six values from 1 to 0.5 must
    // give another name.
    const Case cases[] = {
        { "another folder", filled<float>(3, { 1.0f }), "/elsewhere/pano.hdr", true },
        { "another name", filled<float>(3, { 1.0f }), "/data/envs/pano2.hdr", false },
        { "another pixel", filled<float>(3, { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f }),
            "/data/envs/pano.hdr", false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneEnvironment other;
        other.setEnvironmentMap(environmentOf(c.picture), c.path);
        EXPECT_EQ(other.getCacheName() == scene.getCacheName(), c.sameCache);
    }
}

TEST(SceneEnvironment, ASmallHashStillPrintsSixteenDigits)
{
    // This picture's hash fits into eight hexadecimal digits. Padding it with zeros keeps the
    // suffix sixteen digits wide for every picture.
    SceneEnvironment scene;
    scene.setEnvironmentMap(environmentOf(utils::Texture<float>(1, 1, 1, 1)), "zero.exr");
    EXPECT_EQ(scene.getCacheName(), L"zero.exr.000000009e3779b9");
    // A bare file name has no parent path, which gives an empty folder and not the current one.
    EXPECT_EQ(scene.getFolder(), L"");
}

TEST(SceneEnvironment, TheMeanColourFollowsTheChannelCount)
{
    struct Case {
        const char* name;
        utils::Texture<float> picture;
        Vec3f mean;
    };
    // Three channels are averaged one by one: (1, 2, 3) and (3, 4, 5) give (2, 3, 4). With one or
    // two channels the mean of the first is used for all three, so the 7s of the second channel do
    // not show. No pixels give zero instead of a division by the pixel count.
    const Case cases[] = {
        { "three", filled<float>(3, { 1, 2, 3, 3, 4, 5 }), { 2, 3, 4 } },
        { "grey", filled<float>(1, { 1, 2 }), { 1.5f, 1.5f, 1.5f } },
        { "two", filled<float>(2, { 1, 7, 3, 7 }), { 2, 2, 2 } },
        { "no pixels", utils::Texture<float>(), { 0, 0, 0 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneEnvironment scene;
        scene.setEnvironmentMap(environmentOf(c.picture), "/e/env.hdr");
        EXPECT_EQ(scene.getMeanColor(), c.mean);
    }

    // With no float picture present, the half picture is installed, converted to floats. Its
    // values are exact in half precision, which allows the comparison for equality.
    TextureMetaData half;
    half.halfImage = filled<Imath::half>(3, { 0.5f, 0.25f, 2.0f });
    SceneEnvironment scene;
    scene.setEnvironmentMap(half, "/e/half.exr");
    EXPECT_EQ(scene.getMeanColor(), (Vec3f { 0.5f, 0.25f, 2.0f }));
    EXPECT_EQ(scene.getMap().getLatLong().getChannels(), 3u);
}

TEST(SceneEnvironment, FourChannelsAreRejectedWithThePictureInstalledAndNoNames)
{
    SceneEnvironment scene;
    scene.setEnvironmentMap(environmentOf(filled<float>(3, { 1 })), "/e/first.hdr");
    // Kept from the first, valid picture, to show below that the rejected one did not replace it.
    // The rejected picture gets the XYZ space for that purpose, since its matrix would differ.
    const ov::ColorMatrix toXYZ = scene.getToXYZ();
    TextureMetaData four = environmentOf(filled<float>(4, { 1 }));
    four.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
    try {
        scene.setEnvironmentMap(four, "/e/four.exr");
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(
            error.what(), "number of elements between begin and end do not match Matrix dimension");
    }
    // The exception leaves a mixed state that callers have to know: the new pixels are already in
    // place, the names are empty and the colour matrix is still the earlier one. Empty names keep
    // the new pixels from being taken for the first picture's.
    EXPECT_EQ(scene.getMap().getLatLong().getChannels(), 4u);
    EXPECT_TRUE(scene.getCacheName().empty());
    EXPECT_TRUE(scene.getFileName().empty());
    EXPECT_EQ(scene.getToXYZ(), toXYZ);
}

TEST(SceneEnvironment, NonFiniteValuesCountAsZeroAndAreLogged)
{
    const float infinity = std::numeric_limits<float>::infinity();
    struct Case {
        const char* name;
        float value;
        bool half;
    };
    const Case cases[] = {
        { "NaN", std::numeric_limits<float>::quiet_NaN(), false },
        { "infinity", infinity, false },
        { "minus infinity", -infinity, false },
        { "half infinity", infinity, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Black with one bright pixel, and one value that is not finite.
        utils::Texture<float> picture(64, 32, 1, 3);
        // The bright pixel holds (1, 2, 3), and everything else but the bad value is left black,
        // so the mean is known exactly.
        for (std::uint64_t channel = 0; channel < 3; ++channel)
            picture(16, 8, 0, channel) = float(channel + 1);
        // The bad value sits in one channel of a black pixel. Counted as 0, it leaves the mean as
        // if it had never been there; one NaN in the sum would spoil that channel's mean.
        picture(40, 20, 0, 1) = c.value;
        TextureMetaData environment;
        if (c.half) {
            environment.halfImage = utils::Texture<Imath::half>(64, 32, 1, 3);
            for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
                environment.halfImage.getData()[i] = Imath::half(picture.getData()[i]);
        } else {
            environment.floatImage = picture;
        }

        // The capture has to exist before the picture is installed, because the warning is logged
        // during that call.
        lumf::test::LogCapture log;
        SceneEnvironment scene;
        scene.setEnvironmentMap(environment, "/e/bad.exr");
        const utils::Texture<float>& installed = scene.getMap().getLatLong();
        EXPECT_EQ(installed(40, 20, 0, 1), 0.0f);
        EXPECT_EQ(installed(16, 8, 0, 2), 3.0f);
        const float pixels = 64.0f * 32.0f;
        // The divisor 64 * 32 = 2048 is a power of two, so 1 / 2048, 2 / 2048 and 3 / 2048 are
        // exact and can be compared for equality.
        EXPECT_EQ(scene.getMeanColor(), (Vec3f { 1.0f / pixels, 2.0f / pixels, 3.0f / pixels }));
        // Comparing the whole list also demands that there is just one warning. The count is of
        // channel values, not pixels, and the message names the file without its folder.
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> {
                L"Environment picture bad.exr: 1 non-finite pixel values (NaN or infinite) "
                L"counted as 0" });

        // The lights are cut from the installed picture, not from the one passed in, so this
        // checks that the replacement reaches what later steps read.
        EnvironmentLightRecord lights;
        extractEnvironmentLights(lights, installed, 4, nullptr);
        for (std::uint64_t k = 0; k < lights.count; ++k) {
            for (float value : lights.directions[k])
                EXPECT_TRUE(std::isfinite(value)) << "light " << k;
            for (float value : lights.colors[k])
                EXPECT_TRUE(std::isfinite(value)) << "light " << k;
        }
    }
}

TEST(SceneEnvironment, TheColourDataComeFromTheEnvironmentsMetadata)
{
    SceneEnvironment scene;
    // Taken before any picture is set, so this is the default matrix. Its columns are the
    // primaries: (1, 0) is red's Y and (0, 0) red's X, and their ratio, about 0.5155, is free of
    // the white scaling.
    const ov::ColorMatrix sRGB = scene.getToXYZ();
    // sRGB's red primary in XYZ: (0.4124, 0.2126, 0.0193) up to the white
    // scaling of the matrix.
    EXPECT_NEAR(sRGB(1, 0) / sRGB(0, 0), 0.2126 / 0.4124, 1e-3);
    ASSERT_TRUE(scene.getColorSpec());

    TextureMetaData xyz = environmentOf(filled<float>(3, { 1 }));
    xyz.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
    scene.setEnvironmentMap(xyz, "/e/xyz.exr");
    // The primaries of the XYZ space are the axes themselves, so the entries off the diagonal
    // vanish.
    EXPECT_NEAR(scene.getToXYZ()(1, 0), 0.0f, 1e-6f);
    EXPECT_NEAR(scene.getToXYZ()(0, 1), 0.0f, 1e-6f);
    EXPECT_EQ(scene.getSystemResponse().rows(), 3);
    // One column for each wavelength. The values checked below fit steps of 2 from 380, since 380
    // + 175 * 2 = 730, which makes 176 samples counting both ends.
    EXPECT_EQ(scene.getSystemResponse().cols(), 176);
    EXPECT_EQ(SceneEnvironment::wavelengths()(1), 382.0f);
    EXPECT_EQ(SceneEnvironment::wavelengths()(175), 730.0f);
}

// --- GL ----------------------------------------------------------------------

class SceneEnvironmentGL : public test::GLTest { };

TEST_F(SceneEnvironmentGL, TheOldCubeMapIsQueuedWhenNoContextIsCurrent)
{
    test::HeadlessGL* gl = test::HeadlessGL::instance();
    SceneEnvironment scene;
    utils::Texture<float> picture(16, 8, 1, 3);
    scene.setEnvironmentMap(environmentOf(picture), "/e/a.hdr");
    // Creates the texture, which needs the current context; until then the map's id is 0, as the
    // replaced map shows further down.
    scene.getMap().upload();
    const unsigned int name = scene.getMap().getId();
    ASSERT_NE(name, 0u);
    ASSERT_TRUE(glIsTexture(name));

    // GL can delete a texture only with a context current. From here on the replaced map's name
    // has to be kept in the queue, or the texture would leak.
    gl->doneCurrent();
    scene.setEnvironmentMap(environmentOf(picture), "/e/b.hdr");
    EXPECT_EQ(scene.queuedTextureCount(), 1u);
    EXPECT_EQ(scene.getMap().getId(), 0u);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix and leaves the hash open.
    EXPECT_EQ(scene.getCacheName().rfind(L"b.hdr.", 0), 0u);
    gl->makeCurrent();
    // Making the context current does not empty the queue by itself. The texture lives on until
    // releaseQueuedTextures is called, which must happen with the context current.
    EXPECT_TRUE(glIsTexture(name));
    scene.releaseQueuedTextures();
    EXPECT_FALSE(glIsTexture(name));
    EXPECT_EQ(scene.queuedTextureCount(), 0u);

    // With the context current the old map is deleted at once.
    scene.getMap().upload();
    const unsigned int second = scene.getMap().getId();
    scene.setEnvironmentMap(environmentOf(picture), "/e/c.hdr");
    EXPECT_FALSE(glIsTexture(second));
    EXPECT_EQ(scene.queuedTextureCount(), 0u);
}

// --- the scene's use of its environment ----------------------------------------

/// Black with one pixel (16, 8) of (1, 2, 3).
TextureMetaData onePixelEnvironment()
{
    utils::Texture<float> picture(64, 32, 1, 3);
    for (std::uint64_t c = 0; c < 3; ++c)
        picture(16, 8, 0, c) = float(c + 1);
    return environmentOf(std::move(picture));
}

// Leaves all other settings at their defaults. The number of shadows may exceed the number of
// lights; the pre-preparation limits it, as the case with 4 lights and 9 shadows checks.
RenderSettings environmentLighting(int lights, int shadows)
{
    RenderSettings settings;
    settings.environmentLighting = true;
    settings.numEnvironmentLights = lights;
    settings.numShadowEnvironmentLights = shadows;
    return settings;
}

TEST(SceneEnvironmentLights, PrePreparationCutsTheLightsAndKeepsThemInTheCache)
{
    // Declared first and so destroyed last, after the scene that writes its cache files into this
    // folder.
    test::InScratchFolder folder;
    Scene scene;
    EXPECT_EQ(scene.getLightCacheFolder(), folder.path() / "envl_cache");
    scene.setEnvironmentMap(onePixelEnvironment(), "/envs/pano.hdr");
    const std::wstring cacheName = scene.getEnvironment().getCacheName();

    scene.prePrepareGL(environmentLighting(16, 3), nullptr, true);
    EXPECT_EQ(scene.getEnvironmentLights().size(), 16u);
    EXPECT_EQ(scene.getEnvironmentShadowLightCount(), 3u);
    // Entry 4 of the counts by type is the one for environment lights and has to agree with the
    // list at every step.
    EXPECT_EQ(scene.getNumLightsPerType()[4], 16u);
    // The file name holds the number of lights but not that of the shadows. A change of the shadow
    // count alone can therefore use the same file again.
    const std::filesystem::path cache
        = folder.path() / "envl_cache" / (cacheName + L".envl.16.dat");
    EXPECT_TRUE(std::filesystem::exists(cache));

    // Another shadow count: the lights come again from the cache file.
    {
        lumf::test::LogCapture log;
        scene.prePrepareGL(environmentLighting(16, 1), nullptr, true);
        EXPECT_EQ(scene.getEnvironmentShadowLightCount(), 1u);
        const auto infos = log.texts(base::logging::Severity::info);
        EXPECT_NE(std::find_if(infos.begin(), infos.end(),
                      [](const std::wstring& text) {
                          return text.rfind(L"Found directional lights cache file", 0) == 0;
                      }),
            infos.end());
    }
    // Unchanged counts change nothing.
    const auto before = scene.getEnvironmentLights();
    scene.prePrepareGL(environmentLighting(16, 1), nullptr, true);
    // The member light is compared as a pointer, so this asks for the same light object, not for a
    // new one with equal values.
    EXPECT_EQ(scene.getEnvironmentLights().front().light, before.front().light);

    struct Case {
        const char* name;
        std::function<void()> change;
        std::size_t lights;
    };
    // The cases run in this order on one scene, and each starts from the state the one before it
    // left. A new environment drops the lights at once, without a pre-preparation, which shows
    // only because the case before it made 2. Their order must be kept.
    const Case cases[] = {
        { "more shadows than lights",
            [&] { scene.prePrepareGL(environmentLighting(4, 9), nullptr, true); }, 4 },
        { "environment lighting off",
            [&] {
                RenderSettings off;
                off.environmentLighting = false;
                scene.prePrepareGL(off, nullptr, true);
            },
            0 },
        { "again on", [&] { scene.prePrepareGL(environmentLighting(2, 0), nullptr, true); }, 2 },
        { "a new environment", [&] { scene.setEnvironmentMap(onePixelEnvironment(), "b.hdr"); },
            0 },
        { "no pixels",
            [&] {
                scene.setEnvironmentMap(TextureMetaData(), "empty.hdr");
                scene.prePrepareGL(environmentLighting(16, 3), nullptr, true);
            },
            0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.change();
        EXPECT_EQ(scene.getEnvironmentLights().size(), c.lights);
        EXPECT_EQ(scene.getNumLightsPerType()[4], c.lights);
        // With 4 lights and 9 shadows asked for, at most 4 may cast shadows; with no lights the
        // count has to be 0 as well.
        EXPECT_LE(scene.getEnvironmentShadowLightCount(), c.lights);
    }
}

TEST(SceneEnvironmentLights, TheDiffuseMaterialAsksForTheDiffuseMapOnlyWhenTheEnvironmentReachesIt)
{
    test::InScratchFolder folder;
    Scene scene;
    scene.setEnvironmentMap(onePixelEnvironment(), "pano.hdr");
    auto material = DiffuseMaterial::create();
    scene.addMaterial(material);
    auto object = std::make_shared<TriangleMeshObject>(
        std::vector<float> { 0, 0, 0, 1, 0, 0, 0, 1, 0 }, std::vector<std::uint32_t> { 0, 1, 2 });
    object->material = material;
    scene.addObject(object);

    // No lights are asked for, so the diffuse map is the only product in question. Environment
    // lighting is on, but the flag keeps it from the diffuse material.
    RenderSettings ignoring = environmentLighting(0, 0);
    ignoring.diffuseIgnoresEnvironment = true;
    scene.prePrepareGL(ignoring, nullptr, true);
    // Asking for a map that was not prepared throws; the getter does not compute it on demand.
    EXPECT_THROW(scene.getPrefilteredEnvironmentMap(CubeMapBase::Diffuse), std::runtime_error);

    scene.prePrepareGL(environmentLighting(0, 0), nullptr, true);
    const CubeMapTexture& diffuse = scene.getPrefilteredEnvironmentMap(CubeMapBase::Diffuse);
    EXPECT_EQ(diffuse.getLatLong().getWidth(), 64u);
    // The name begins with the cache name, so the prefiltered map is tied to the picture's pixels
    // just as the cached lights are.
    const std::filesystem::path file
        = folder.path() / "envl_cache" / (scene.getEnvironment().getCacheName() + L".diffuse.exr");
    EXPECT_TRUE(std::filesystem::exists(file));
}

/// A 16 x 8 RGBE picture of flat scan lines, all (0.25, 0.5, 0.125) but
/// pixel (5, 3), whose exponent byte is the largest: about 1.7e38 in each
/// channel, a finite float.
std::string rgbePictureWithAHugeExponent()
{
    // The resolution line gives 8 rows from top to bottom with 16 pixels each, in the order in
    // which the loops append them.
    std::string bytes = "#?RADIANCE\nFORMAT=32-bit_rle_rgbe\n\n-Y 8 +X 16\n";
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 16; ++x) {
            // Mantissa m and exponent e stand for m * 2^(e - 136).
            const bool huge = x == 5 && y == 3;
            // The common pixel has exponent 128: 64 / 256 = 0.25, 128 / 256 = 0.5 and 32 / 256 =
            // 0.125. The huge one is 255 * 2^119, about 1.7e38, half the float maximum. No pixel
            // starts with the bytes 2, 2 that mark a run-length coded line, so readers take the
            // lines as flat.
            const char pixel[4] = { char(huge ? 255 : 64), char(huge ? 255 : 128),
                char(huge ? 255 : 32), char(huge ? 255 : 128) };
            // The length is given because the four bytes are no terminated string.
            bytes.append(pixel, 4);
        }
    return bytes;
}

// Finite values near the float maximum overflowed the float sums of the
// lights: a colour of infinity and a NaN direction, which every lit surface
// took. They are clamped to the radiance bound on installation, with a
// warning that counts them. The pictures go the viewer's way: read from
// their files, installed in the scene, cut into lights by the preparation.
TEST(SceneEnvironmentLights, HugeFiniteValuesAreClampedSoTheLightsStayFinite)
{
    test::InScratchFolder folder;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before it is loaded.
    std::ofstream(folder.path() / "huge.hdr", std::ios::binary) << rgbePictureWithAHugeExponent();
    utils::Texture<float> nearMaximum(16, 8, 1, 3);
    // Just below the float maximum of about 3.4028e38, so that the sum of only two such values
    // already overflows.
    std::fill_n(nearMaximum.getData(), nearMaximum.getElementCount(), 3.4e38f);
    ASSERT_TRUE(utils::writeImageWithHeader(
        folder.path() / "huge.exr", nearMaximum, utils::ImageHeader(), false));

    // The numbers count channel values: one pixel with three channels gives 3, and the picture
    // that is huge throughout gives 16 * 8 * 3 = 384.
    const struct {
        const char* file;
        std::uint64_t clamped;
    } cases[] = { { "huge.hdr", 3 }, { "huge.exr", 16 * 8 * 3 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TextureMetaData environment;
        ASSERT_TRUE(environment.load(folder.path() / c.file, true));
        ASSERT_EQ(environment.floatImage.getElementCount(), 16u * 8u * 3u);
        const float* read = environment.floatImage.getData();
        // Makes sure the huge values survive the reading. Otherwise the clamping on installation
        // would have nothing to do and the test would prove nothing.
        ASSERT_GT(*std::max_element(read, read + 16 * 8 * 3), 1e37f);

        // Started after the load, so the list compared below holds only warnings from the
        // installation.
        lumf::test::LogCapture log;
        Scene scene;
        scene.setEnvironmentMap(environment, folder.path() / c.file);
        EXPECT_EQ(log.texts(base::logging::Severity::warning),
            std::vector<std::wstring> { L"Environment picture " + ov::utf8_to_wstring(c.file)
                + L": " + std::to_wstring(c.clamped)
                + L" pixel values beyond 1e+12 in magnitude clamped to it" });
        const utils::Texture<float>& installed = scene.getEnvironment().getMap().getLatLong();
        // The largest value must be the bound itself: values beyond it are set to it, not to zero
        // as the non-finite ones are.
        EXPECT_EQ(*std::max_element(installed.getData(), installed.getData() + 16 * 8 * 3),
            SceneEnvironment::kLargestRadiance);
        for (const float value : scene.getEnvironment().getMeanColor())
            EXPECT_TRUE(std::isfinite(value)) << "mean colour";

        scene.prePrepareGL(environmentLighting(8, 2), nullptr, true);
        const auto lights = scene.getEnvironmentLights();
        // Without this check an empty list would pass the loop below with nothing tested.
        ASSERT_EQ(lights.size(), 8u);
        for (std::size_t k = 0; k < lights.size(); ++k) {
            for (const float value : lights[k].light->direction)
                EXPECT_TRUE(std::isfinite(value)) << "direction of light " << k;
            for (const float value : lights[k].light->color)
                EXPECT_TRUE(std::isfinite(value)) << "colour of light " << k;
        }
    }
}

TEST(SceneEnvironmentSH, PrePreparationProjectsOnlyWhenTheLevelsChange)
{
    Scene scene;
    // Each pixel is (1, 2, 3), so each channel is constant over the sphere and its projection can
    // be worked out by hand.
    utils::Texture<float> picture(1024, 512, 1, 3);
    for (std::uint64_t i = 0; i < picture.getElementCount(); ++i)
        picture.getData()[i] = float(i % 3 + 1);
    scene.setEnvironmentMap(environmentOf(std::move(picture)), "grey.hdr");

    struct Case {
        int levels;
        int projections;
        std::size_t coefficients;
    };
    // 0 never projects; 2, then 3, each once; 3 again keeps the result.
    for (const Case& c :
        { Case { 0, 0, 0 }, Case { 2, 1, 4 }, Case { 3, 1, 9 }, Case { 3, 0, 9 } }) {
        SCOPED_TRACE(c.levels);
        RenderSettings settings;
        settings.shLevels = c.levels;
        // A new capture for each case, so the count below covers this pre-preparation alone.
        lumf::test::LogCapture log;
        scene.prePrepareGL(settings, nullptr, true);
        const auto debug = log.texts(base::logging::Severity::debug);
        EXPECT_EQ(std::count(debug.begin(), debug.end(),
                      std::wstring(L"Computing SH projection of environment...")),
            c.projections);
        const auto channels = scene.getSHChannels();
        // For n levels there are n * n coefficients in each channel: 4 for 2 and 9 for 3. For 0
        // levels the channel list itself is empty, so the loop below does not run and never reads
        // a first coefficient.
        ASSERT_EQ(channels.size(), c.coefficients == 0 ? 0u : 3u);
        for (std::size_t channel = 0; channel < channels.size(); ++channel) {
            // The size is asserted before indexing. The third channel, for example, holds the
            // constant 3 and must give 3 * 3.5449077 = 10.634723.
            ASSERT_EQ(channels[channel].size(), c.coefficients);
            // A constant v projects onto the first function only: v 2 sqrt(pi).
            EXPECT_NEAR(channels[channel][0], float(channel + 1) * 3.5449077f, 0.01f);
            // The higher functions average to zero over the sphere, so a constant leaves nothing
            // in them beyond the error of summing over pixels.
            for (std::size_t k = 1; k < c.coefficients; ++k)
                EXPECT_NEAR(channels[channel][k], 0.0f, 0.01f) << k;
        }
    }

    // Setting another environment discards the coefficients at once, so those of the old picture
    // cannot be used with the new one.
    scene.setEnvironmentMap(TextureMetaData(), "none.hdr");
    EXPECT_TRUE(scene.getSHChannels().empty());
    try {
        // Called directly, the projection throws for an empty picture instead of returning zero
        // coefficients.
        scene.projectEnvironmentSH(2);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Empty image given to SphericalHarmonics::projectLatLong");
    }
}

} // namespace
} // namespace MIRAVEL::mview
