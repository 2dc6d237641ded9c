/*
 * Checks how environment maps are loaded and listed, using small pictures that writeMap() puts
 * into scratch folders. The fixture's list() runs a real EnvironmentsControl over such a folder,
 * waits for a recorder to see the end and merges the batches into one map by name. Thumbnails can
 * come from a picture beside the map, from the user's cache or from rendering, so the cache is
 * emptied before each fixture test.
 */
#include "ListingRecorder.h"

#include <Libraries/Basics/DataPaths.h>
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Viewer/Control/Environments/EnvironmentsControl.h>

#include <miravel/mview/EnvironmentPicture.h>

#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QImage>

#include <map>

namespace {

using namespace Vistrel::Viewer::Control::Environments;
using EnvironmentRecorder = viewer_test::ListingRecorder<EnvironmentDescriptorListPtr>;

// Lies in the user data folder and not in the scratch folder, so no test gets rid of its entries
// just by ending.
std::filesystem::path environmentThumbnailCache()
{
    return Libraries::Basics::getUserDataPath("Cache/Thumbnails/Environments");
}

/// A lat-long picture brighter towards its top, channel c scaled by c + 1.
void writeMap(const std::filesystem::path& path, std::uint64_t channels, ov::ImageFormat format)
{
    // For channel 0 the top row holds 0.2 + 16/8 = 2.2 and the bottom row 0.2 + 1/8 = 0.325;
    // channel 2 holds three times as much.
    ov::Image<float> image(32, 16, 1, channels);
    for (std::uint64_t y = 0; y < 16; ++y)
        for (std::uint64_t x = 0; x < 32; ++x)
            for (std::uint64_t c = 0; c < channels; ++c)
                image.getData()[(y * 32 + x) * channels + c]
                    = static_cast<float>(c + 1) * (0.2f + static_cast<float>(16 - y) / 8.0f);
    // A failed assertion leaves only this helper. The calling test is marked as failed but runs
    // on.
    ASSERT_TRUE(ov::writeImage(image, path, format)) << path;
}

class EnvironmentListing : public testing::Test {
protected:
    // A thumbnail left by an earlier run could otherwise hide that rendering no longer works.
    void SetUp() override { std::filesystem::remove_all(environmentThumbnailCache()); }

    std::map<std::wstring, EnvironmentDescriptorPtr> list(EnvironmentRecorder& recorder)
    {
        EnvironmentsControl control;
        // The recorder has to listen before loading begins, or early batches could be missed.
        recorder.listenTo(control, control.environmentsLoaded());
        control.loadEnvironments(m_folder.path());
        EXPECT_TRUE(recorder.waitForFinished());
        // The key is the name without extension, so two files such as a.exr and a.hdr would fall
        // into one entry and lower the count.
        std::map<std::wstring, EnvironmentDescriptorPtr> entries;
        for (const auto& batch : recorder.batches())
            for (const auto& descriptor : *batch)
                entries[descriptor->name] = descriptor;
        return entries;
    }

    MIRAVEL::utils::test::ScratchFolder m_folder;
};

TEST(EnvironmentImage, GreyMapsWidenToThreeEqualChannelsOthersAreRefused)
{
    MIRAVEL::utils::test::ScratchFolder folder;
    writeMap(folder / "grey.exr", 1, ov::ImageFormat::Exr);
    const auto grey = loadEnvironmentImage(folder / "grey.exr");
    ASSERT_EQ(grey->image.getChannels(), 3u);
    // The three channels are copies of one stored value, so exact comparison of floats is right
    // here.
    const float* texel = grey->image.texel(3, 2, 0);
    EXPECT_EQ(texel[0], texel[1]);
    EXPECT_EQ(texel[0], texel[2]);

    writeMap(folder / "room.hdr", 3, ov::ImageFormat::Hdr);
    EXPECT_EQ(loadEnvironmentImage(folder / "room.hdr")->image.getWidth(), 32u);

    QImage eightBit(8, 4, QImage::Format_RGB32);
    eightBit.fill(Qt::gray);
    // The format is named because save() would otherwise choose it from the .exr ending. The file
    // is a valid PNG under a map's name, so its refusal rests on the content.
    ASSERT_TRUE(eightBit.save(QString::fromStdString((folder / "png.exr").string()), "PNG"));
    EXPECT_THROW(loadEnvironmentImage(folder / "png.exr"),
        Libraries::Basics::Exceptions::FileFormatException);
    EXPECT_THROW(loadEnvironmentImage(folder / "missing.exr"),
        Libraries::Basics::Exceptions::FileFormatException);
}

TEST_F(EnvironmentListing, MapsAreListedWithSideCarCachedOrRenderedThumbnails)
{
    // Also true when the variable is not set at all.
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        GTEST_SKIP() << "environment thumbnails render through OpenGL: no DISPLAY";
    // The upper-case ending must be recognised as well, while sky.exr.tmp must be passed over
    // although its content is a proper map.
    writeMap(m_folder / "SKY.EXR", 3, ov::ImageFormat::Exr);
    writeMap(m_folder / "room.hdr", 3, ov::ImageFormat::Hdr);
    writeMap(m_folder / "sky.exr.tmp", 3, ov::ImageFormat::Exr);
    // At 20 pixels wide, this picture cannot be mistaken for a rendered thumbnail, which is 800
    // wide.
    QImage sideCar(20, 10, QImage::Format_ARGB32);
    sideCar.fill(QColor(1, 2, 3));
    ASSERT_TRUE(sideCar.save(QString::fromStdString((m_folder / "room.hdr.png").string())));
    QImage notAMap(8, 4, QImage::Format_RGB32);
    notAMap.fill(Qt::gray);
    ASSERT_TRUE(notAMap.save(QString::fromStdString((m_folder / "flat.exr").string()), "PNG"));

    EnvironmentRecorder recorder;
    const auto entries = list(recorder);
    // The three are SKY, room and flat. The unreadable flat.exr keeps its entry and accounts for
    // the single error.
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(recorder.errors().size(), 1u);
    for (const auto& [name, descriptor] : entries)
        EXPECT_FALSE(descriptor->isPointLight);

    ASSERT_TRUE(entries.at(L"room")->thumbnail);
    EXPECT_EQ(entries.at(L"room")->thumbnail->getWidth(), 20u);
    // A picture found beside the map is used as it is and not copied into the cache.
    EXPECT_FALSE(std::filesystem::exists(environmentThumbnailCache() / "room.hdr.png"));

    const auto& sky = entries.at(L"SKY");
    EXPECT_EQ(sky->path, m_folder / "SKY.EXR");
    ASSERT_TRUE(sky->thumbnail);
    EXPECT_EQ(sky->thumbnail->getWidth(), 800u);
    EXPECT_EQ(sky->thumbnail->getHeight(), 450u);
    const auto middle = sky->thumbnail->getPixel(400, 225);
    EXPECT_GT(middle.r + middle.g + middle.b, 0) << "the environment is seen";
    EXPECT_EQ(middle.a, 255);
    // The cached file's name is the whole map name, ending and case included, with .png appended.
    EXPECT_EQ(QImage(QString::fromStdString((environmentThumbnailCache() / "SKY.EXR.png").string()))
                  .size(),
        QSize(800, 450));

    // Without a thumbnail nothing may be cached, or a later listing could take up an empty result.
    EXPECT_FALSE(entries.at(L"flat")->thumbnail);
    EXPECT_FALSE(std::filesystem::exists(environmentThumbnailCache() / "flat.exr.png"));
}

} // namespace
