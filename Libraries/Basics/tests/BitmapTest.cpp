/*
 * Exercises the in-memory picture type from allocation through rescaling, saving and loading to
 * conversion into a Qt pixmap. The tests start from a picture of one colour or an empty one and
 * read single pixels back, so the expected values can be worked out by hand. Files go to a scratch
 * folder, and failures are compared by exception type or by their complete text.
 */
#include <Libraries/Basics/Exceptions/Exception.h>
#include <Libraries/Basics/Exceptions/FilesystemException.h>
#include <Libraries/Basics/Images/Bitmap.h>
#include <Libraries/Basics/Images/BitmapPixmap.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QImage>
#include <QPixmap>

#include <fstream>

using namespace Libraries::Basics::Images;
using namespace Libraries::Basics::Exceptions;

namespace {

// A new bitmap has size 0 by 0, so allocate has to come before setPixel. The loops then write the
// whole area, so no test depends on what allocate leaves in the pixels.
std::shared_ptr<Bitmap> filled(int width, int height, Color color)
{
    auto bitmap = std::make_shared<Bitmap>();
    bitmap->allocate(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            bitmap->setPixel(static_cast<unsigned>(x), static_cast<unsigned>(y), color);
    }
    return bitmap;
}

} // namespace

namespace Libraries::Basics::Images {
// GoogleTest finds this through argument-dependent lookup, so it must stay in the namespace of
// Color. Elsewhere it would not be picked up and a failed comparison would print raw bytes.
void PrintTo(const Color& c, std::ostream* out)
{
    *out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}
} // namespace Libraries::Basics::Images

TEST(Bitmap, RescalingKeepingTheAspectLetterboxesOnATransparentCanvas)
{
    const auto bitmap = filled(512, 256, { 255, 0, 0, 255 });
    bitmap->rescale(256, 256, true);
    ASSERT_EQ(bitmap->getWidth(), 256u);
    ASSERT_EQ(bitmap->getHeight(), 256u);
    const Color transparent { 0, 0, 0, 0 };
    const Color red { 255, 0, 0, 255 };
    // Fitting 512 by 256 into 256 by 256 halves it to 256 by 128, which leaves (256 - 128) / 2 =
    // 64 rows above and below. Red therefore covers rows 64 to 191, and the probes sit on both
    // sides of each border.
    const struct {
        unsigned x, y;
        Color expected;
    } probes[] = { { 128, 63, transparent }, { 128, 192, transparent }, { 128, 64, red },
        { 128, 191, red }, { 0, 128, red }, { 255, 128, red } };
    for (const auto& probe : probes)
        EXPECT_EQ(bitmap->getPixel(probe.x, probe.y), probe.expected) << probe.x << ", " << probe.y;
    // The source was fully opaque, so the alpha can come only from the added bars.
    EXPECT_TRUE(bitmap->hasAlpha());

    const auto stretched = filled(512, 256, { 0, 0, 255, 255 });
    stretched->rescale(100, 300, false);
    EXPECT_EQ(stretched->getWidth(), 100u);
    EXPECT_EQ(stretched->getHeight(), 300u);
    // Keeping the aspect would have put a transparent bar in row 0; blue there shows that the
    // picture fills the whole target.
    EXPECT_EQ(stretched->getPixel(50, 0), (Color { 0, 0, 255, 255 }));
}

TEST(Bitmap, EmptyBitmapsAnswerZeroAndRefuseToSave)
{
    Bitmap empty;
    // Rescaling an empty bitmap does nothing: the width stays 0 instead of becoming 10.
    empty.rescale(10, 10, true);
    empty.flipVertical();
    EXPECT_EQ(empty.getWidth(), 0u);
    EXPECT_EQ(empty.getPixel(0, 0), (Color {}));
    EXPECT_FALSE(empty.hasAlpha());
    const MIRAVEL::utils::test::ScratchFolder scratch;
    EXPECT_THROW(empty.save(scratch / "empty.png"), FilesystemException);
    EXPECT_TRUE(bitmapToPixmap(std::make_shared<Bitmap>())->isNull());
    EXPECT_THROW(empty.allocate(0, 5), InternalException);
}

TEST(Bitmap, FilesRoundTripAndFailuresHaveTheirTexts)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    const auto bitmap = filled(3, 2, { 10, 20, 30, 40 });
    // 0x1FF is 511, whose low byte is 0xFF, hence the 255 expected after loading.
    bitmap->setPixel(2, 1, { 0x1FF, 7, 8, 9 }); // only the low byte counts
    bitmap->save(scratch / "b.png");
    // Recognised by content, whatever the name says.
    std::filesystem::copy_file(scratch / "b.png", scratch / "b.unknown");
    Bitmap loaded;
    loaded.load(scratch / "b.unknown");
    ASSERT_EQ(loaded.getWidth(), 3u);
    EXPECT_EQ(loaded.getPixel(0, 0), (Color { 10, 20, 30, 40 }));
    EXPECT_EQ(loaded.getPixel(2, 1), (Color { 255, 7, 8, 9 }));

    // Returning a text even when nothing is thrown makes a missing exception show up as an
    // ordinary mismatch.
    auto failure = [](auto call) -> std::string {
        try {
            call();
        } catch (const Exception& error) {
            return error.what();
        }
        return "no failure";
    };
    const std::string unknown = (scratch / "b.unknown").generic_string();
    // The same bitmap was saved as .png, and load accepted this very name: reading goes by
    // content, writing by the extension.
    EXPECT_EQ(failure([&] { bitmap->save(scratch / "b.unknown"); }),
        "The file \"" + unknown + "\" has an invalid format (File is not a valid image file).");
    std::ofstream(scratch / "text.xyz") << "not a picture";
    EXPECT_EQ(failure([&] { loaded.load(scratch / "text.xyz"); }),
        "The file \"" + (scratch / "text.xyz").generic_string()
            + "\" has an invalid format (File is not a valid image file).");
    // The failed load has dropped the 3 by 2 picture held before.
    EXPECT_EQ(loaded.getWidth(), 0u);
    EXPECT_EQ(failure([&] { loaded.load(scratch / "none.png"); }),
        "The file \"" + (scratch / "none.png").generic_string() + "\" was not found.");
}

TEST(Bitmap, PixmapsTakeTheColoursAndOpaqueAlphaWithoutAnAlphaChannel)
{
    // Black keeps its alpha exactly through the pixmap's premultiplied form.
    const auto bitmap = filled(4, 3, { 0, 0, 0, 128 });
    bitmap->setPixel(1, 2, { 1, 2, 3, 255 });
    ASSERT_TRUE(bitmap->hasAlpha());
    // A pixmap's internal format depends on the platform, so the pixels are compared in a fixed,
    // unpremultiplied one.
    const QImage image = bitmapToPixmap(bitmap)->toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(4, 3));
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 128));
    EXPECT_EQ(image.pixel(1, 2), qRgba(1, 2, 3, 255));

    const auto opaque = filled(2, 2, { 9, 8, 7, 255 });
    EXPECT_FALSE(opaque->hasAlpha());
    const QImage opaqueImage
        = bitmapToPixmap(opaque)->toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(opaqueImage.pixel(1, 1), qRgba(9, 8, 7, 255));
}
