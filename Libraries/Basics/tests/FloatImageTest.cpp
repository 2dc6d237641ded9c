/*
 * Checks how floating-point pictures become 8-bit images: exposure and gamma for the colours, a
 * plain clamp for alpha, and the choice of channels by name. Small pictures of one row are built
 * in memory, and their bytes are compared with worked numbers or with a reference formula kept
 * here. The last test goes through real EXR files to check row order, channel names and the
 * failures for unsupported or missing input.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Basics/Images/FloatImage.h>

#include <miravel/utils/ImageHeader.h>
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Texture.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

using namespace Libraries::Basics::Images;
using namespace Libraries::Basics::Exceptions;

namespace {

constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/// A picture of one row holding the given pixels.
void fill(
    FloatImage& image, const QStringList& names, const std::vector<std::vector<float>>& pixels)
{
    // Each entry of pixels needs at least one value per name, since the copy below indexes it
    // without a range check.
    const auto channels = static_cast<std::uint64_t>(names.size());
    image.texture().resize(ov::ImageDimensions { pixels.size(), 1, 1, channels });
    for (std::size_t x = 0; x < pixels.size(); ++x) {
        for (std::uint64_t c = 0; c < channels; ++c)
            image.texture()(x, 0, 0, c) = pixels[x][c];
    }
    image.setChannelNames(names);
}

/// The defining formula of a colour byte.
int expectedByte(double sample, double exposure, double gamma)
{
    const double v = sample * exposure;
    // NaN compares false with everything, so the test for v <= 0 alone would let it through to the
    // power function.
    if (std::isnan(v) || v <= 0)
        return 0;
    // The cast truncates rather than rounds. A sample of 0.5 at gamma 2.2 gives about 0.7297,
    // times 255 is 186.08, so the byte is 186. Capping at 1 first keeps bright samples at 255.
    return static_cast<int>(std::pow(std::min(v, 1.0), 1.0 / gamma) * 255.0);
}

} // namespace

TEST(FloatImage, SamplesBecomeBytesWithExposureGammaAndClampedAlpha)
{
    FloatImage image;
    // The second pixel holds the colours that must end as 0: a negative value, NaN and zero. The
    // alphas cover a normal value, one above 1, NaN and a half.
    fill(image, { "R", "G", "B", "A" },
        { { 0.5f, 0.25f, 2.0f, 1.0f }, { -1.0f, notANumber, 0.0f, 1.5f },
            { 1.0f, 1.0f, 1.0f, notANumber }, { 0.0f, 0.0f, 0.0f, 0.5f } });
    const QImage picture = image.toQImage(1.0, 2.2, DefaultAlphaChannel {});
    ASSERT_EQ(picture.format(), QImage::Format_ARGB32);
    EXPECT_EQ(picture.pixel(0, 0), qRgba(186, expectedByte(0.25, 1, 2.2), 255, 255));
    EXPECT_EQ(qRed(picture.pixel(0, 0)), 186);
    EXPECT_EQ(picture.pixel(1, 0), qRgba(0, 0, 0, 255)); // alpha 1.5 stays opaque
    EXPECT_EQ(picture.pixel(2, 0), qRgba(255, 255, 255, 0)); // NaN alpha: 0
    // Alpha takes no gamma: 0.5 * 255 = 127.5 truncates to 127, where a colour of 0.5 gives 186.
    EXPECT_EQ(qAlpha(picture.pixel(3, 0)), 127);
    // Exposure multiplies before gamma, so 0.5 * 2 reaches 1 and the full byte.
    EXPECT_EQ(qRed(image.toQImage(2.0, 2.2, DefaultAlphaChannel {}).pixel(0, 0)), 255);
}

TEST(FloatImage, EveryByteFollowsTheFormulaAcrossGammasAndExposures)
{
    // Values straddling each byte's threshold, and random ones.
    std::vector<float> samples;
    for (const double gamma : { 2.2, 1.0, 1.8, 0.45 }) {
        for (int k = 1; k < 256; ++k) {
            // Around this value the byte changes from k - 1 to k. For k = 128 at gamma 1 it is
            // about 0.50196: just below truncates to 127, just above gives 128. The neighbouring
            // floats catch a conversion that is off by one step.
            const float t = static_cast<float>(std::pow(k / 255.0, gamma));
            samples.insert(samples.end(), { std::nextafter(t, 0.0f), t, std::nextafter(t, 2.0f) });
        }
    }
    // A fixed seed repeats the same samples on each run, so a failure can be reproduced. The range
    // runs past 0 and 1 to reach both clamps.
    std::mt19937 random(59);
    std::uniform_real_distribution<float> spread(-0.1f, 1.1f);
    for (int i = 0; i < 20000; ++i)
        samples.push_back(spread(random));
    std::vector<std::vector<float>> pixels;
    for (const float s : samples)
        pixels.push_back({ s, s, s });
    FloatImage image;
    fill(image, { "R", "G", "B" }, pixels);
    // Gamma 3.0 is missing from the list that made the thresholds, so it meets only samples not
    // chosen for it.
    for (const double gamma : { 2.2, 1.0, 1.8, 0.45, 3.0 }) {
        for (const double exposure : { 1.0, 0.5, 3.7 }) {
            const QImage picture = image.toQImage(exposure, gamma, DefaultAlphaChannel {});
            ASSERT_EQ(picture.format(), QImage::Format_RGB32);
            int wrong = 0;
            for (std::size_t x = 0; x < samples.size(); ++x) {
                const int expected = expectedByte(samples[x], exposure, gamma);
                // All three channels hold the same sample, so green stands for them. The counter
                // rises only on a mismatch, and at most four are reported per combination of gamma
                // and exposure.
                if (qGreen(picture.pixel(static_cast<int>(x), 0)) != expected && ++wrong < 5) {
                    ADD_FAILURE() << "sample " << samples[x] << " exposure " << exposure
                                  << " gamma " << gamma << ": "
                                  << qGreen(picture.pixel(static_cast<int>(x), 0)) << " instead of "
                                  << expected;
                }
            }
        }
    }
}

TEST(FloatImage, ChannelSelectionAndMissingColours)
{
    FloatImage image;
    fill(image, { "R", "G", "B", "W" }, { { 0, 0, 0, 0.5f } });
    // The default alpha need not be called "A": with R, G and B present, the extra channel W is
    // taken.
    EXPECT_EQ(image.channelIndex(DefaultAlphaChannel {}), 3);
    EXPECT_EQ(image.channelIndex(QString("G")), 1);
    EXPECT_EQ(image.channelIndex(QString("Q")), std::nullopt);
    EXPECT_EQ(image.channelIndex(-1), std::nullopt);
    EXPECT_EQ(image.channelIndex(4), std::nullopt);
    EXPECT_EQ(qAlpha(image.toQImage(1, 1, DefaultAlphaChannel {}).pixel(0, 0)), 127);
    // Asking for an alpha channel that does not exist gives an opaque picture, not a failure.
    EXPECT_EQ(image.toQImage(1, 1, QString("none")).format(), QImage::Format_RGB32);

    fill(image, { "A", "R", "G", "B" }, { { 0.2f, 1, 0, 0 } });
    EXPECT_EQ(image.channelIndex(DefaultAlphaChannel {}), 0);
    fill(image, { "R", "G", "B" }, { { 1, 0, 0 } });
    EXPECT_EQ(image.channelIndex(DefaultAlphaChannel {}), std::nullopt);
    // Three channels are not enough; without one named B the conversion throws.
    fill(image, { "R", "G", "X" }, { { 1, 0, 0 } });
    try {
        image.toQImage(1, 2.2, DefaultAlphaChannel {});
        FAIL() << "no failure";
    } catch (const InternalException& error) {
        EXPECT_STREQ(error.what(), "Internal error: Unsupported EXR format");
    }
}

TEST(FloatImage, FilesAndBitmapsKeepTheTopRowFirst)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    // Dimensions and indices run x, y, depth, channel, so this is one column of two rows and the
    // second index picks the row.
    ov::Image<float> pixels(1, 2, 1, 3);
    pixels(0, 0, 0, 0) = 1.0f; // top: red
    pixels(0, 1, 0, 2) = 1.0f; // bottom: blue
    MIRAVEL::utils::ImageHeader header;
    header.channelNames = { "R", "G", "B" };
    ASSERT_TRUE(MIRAVEL::utils::writeImageWithHeader(scratch / "rgb.exr", pixels, header, false));
    FloatImage image;
    image.load(scratch / "rgb.exr");
    EXPECT_EQ(image.channelNames(), QStringList({ "R", "G", "B" }));
    const auto bitmap = image.toBitmap(1.0, 2.2, DefaultAlphaChannel {});
    EXPECT_EQ(bitmap->getPixel(0, 0).r, 255);
    EXPECT_EQ(bitmap->getPixel(0, 1).b, 255);
    EXPECT_EQ(bitmap->getPixel(0, 1).a, 255);

    // A file with only a Y channel loads normally; the refusal comes when it is converted.
    ov::Image<float> luminance(2, 2, 1, 1);
    MIRAVEL::utils::ImageHeader luminanceHeader;
    luminanceHeader.channelNames = { "Y" };
    ASSERT_TRUE(
        MIRAVEL::utils::writeImageWithHeader(scratch / "y.exr", luminance, luminanceHeader, false));
    FloatImage grey;
    grey.load(scratch / "y.exr");
    EXPECT_EQ(grey.channelNames(), QStringList({ "Y" }));
    try {
        grey.toQImage(1, 2.2, DefaultAlphaChannel {});
        FAIL() << "no failure";
    } catch (const InternalException& error) {
        EXPECT_STREQ(error.what(), "Internal error: Unsupported EXR format");
    }

    try {
        grey.load(scratch / "missing.exr");
        FAIL() << "no failure";
    } catch (const FilesystemException& error) {
        // A missing file is reported here as not readable, not with the code FileNotFound.
        EXPECT_EQ(error.code(), FileNotReadable);
    }
}
