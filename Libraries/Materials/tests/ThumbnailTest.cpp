/*
 * Tests how a Thumbnail becomes a pixmap: the size that follows from pixels, physical size and
 * request, the conversion of float channels to 8 bits, and the null pixmap where nothing can be
 * rendered. grey() builds the thumbnails in memory, and the fixture offers two encodings, sRGB and
 * a pass-through one that lets clamping and rounding be seen alone.
 */
#include <Libraries/Materials/Thumbnails/Thumbnail.h>

#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/Illuminants.h>
#include <lumf/resource/PreviewImage.h>

#include "PassThroughEncoding.h"

#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <vector>

using namespace Libraries::Materials::Thumbnails;
using namespace lumf::resource;
using Texture = PreviewImage::Texture;

namespace {

const Illuminant d65(Illuminant::D65);

// Fills every channel with 0.5, then overwrites from the first pixel on with `values`, three per
// pixel. There must be no more than width * height * 3 of them.
ThumbnailPtr grey(std::size_t width, std::size_t height, PreviewImage::SizeMM size,
    ColorSpecPtr spec = ColorSpec::sRGB_E(), std::vector<float> values = {})
{
    Texture pixels(width, height, 1, 3);
    std::fill(pixels.getData(), pixels.getData() + width * height * 3, 0.5f);
    std::copy(values.begin(), values.end(), pixels.getData());
    return std::make_shared<Thumbnail>(makePreviewImage(
        std::move(pixels), size, lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), spec));
}

} // namespace

class ThumbnailPixmaps : public ::testing::Test {
protected:
    const Thumbnail::EncodingPtr m_sRGB
        = std::make_shared<ColorSpaceNonlinear_sRGB>(false, 0, whitePointOfIlluminant(d65));
    const Thumbnail::EncodingPtr m_passThrough
        = std::make_shared<Libraries::Materials::test::PassThroughEncoding>();
};

TEST_F(ThumbnailPixmaps, SizesFollowThePhysicalAspectRatio)
{
    // Without a request the pixels are fitted to the physical ratio: 256 x 200 for a square patch
    // shrinks to 200 x 200, and 64 wide at 100 x 30 mm gives 64 * 30 / 100 = 19.2, so 19. 256 /
    // 255 is about 1.004, close enough to 1 to stay as it is. A request is a box to fit into, but
    // is taken as it stands if there is no physical size.
    const struct {
        const char* title;
        int width, height;
        PreviewImage::SizeMM millimetres;
        QSize requested; ///< empty: the preview's own size
        QSize expected;
    } cases[] = {
        { "taller than its square patch", 256, 200, { 50, 50 }, {}, { 200, 200 } },
        { "within 0.01 of its ratio", 256, 255, { 50, 50 }, {}, { 256, 255 } },
        { "no physical size", 30, 20, { 0, 0 }, {}, { 30, 20 } },
        { "square at 100 x 50", 8, 8, { 50, 50 }, { 100, 50 }, { 50, 50 } },
        { "wide at 100 x 50", 8, 8, { 100, 50 }, { 100, 50 }, { 100, 50 } },
        { "wide at its own width", 64, 64, { 100, 30 }, {}, { 64, 19 } },
        { "no physical size, requested", 8, 8, { 0, 0 }, { 40, 10 }, { 40, 10 } },
    };
    for (const auto& c : cases) {
        const ThumbnailPtr thumbnail = grey(
            static_cast<std::size_t>(c.width), static_cast<std::size_t>(c.height), c.millimetres);
        // The reported width is that of the stored pixels, even where the pixmap comes out
        // narrower.
        EXPECT_EQ(thumbnail->getWidth(), c.width);
        const QPixmap pixmap = c.requested.isEmpty()
            ? thumbnail->toPixmap(m_sRGB, d65)
            : thumbnail->toPixmap(c.requested, m_sRGB, d65);
        EXPECT_EQ(pixmap.size(), c.expected) << c.title;
    }
}

TEST_F(ThumbnailPixmaps, ChannelsAreClampedAndRoundedIntoOpaqueArgb)
{
    // The physical size matches the 3 x 1 pixels, so no scaling mixes them. 0.5 * 255 = 127.5 must
    // round up to 128; values outside 0 to 1 end at 0 and 255.
    const ThumbnailPtr values = grey(3, 1, { 3, 1 }, ColorSpec::sRGB_E(),
        { -0.1f, -0.1f, -0.1f, 0.5f, 0.5f, 0.5f, 1.3f, 1.3f, 1.3f });
    const QImage image
        = values->toPixmap(m_passThrough, d65).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(3, 1));
    EXPECT_EQ(image.pixel(0, 0), qRgba(0, 0, 0, 255));
    EXPECT_EQ(image.pixel(1, 0), qRgba(128, 128, 128, 255));
    EXPECT_EQ(image.pixel(2, 0), qRgba(255, 255, 255, 255));

    const QImage encoded = grey(1, 1, { 1, 1 })
                               ->toPixmap(m_sRGB, d65)
                               .toImage()
                               .convertToFormat(QImage::Format_ARGB32);
    // The sRGB curve takes linear 0.5 to about 0.735, and 0.735 * 255 rounds to 188.
    EXPECT_EQ(encoded.pixel(0, 0), qRgba(188, 188, 188, 255));
}

TEST_F(ThumbnailPixmaps, APreviewThatCannotRenderGivesNullPixmaps)
{
    // The missing colour specification is what prevents rendering; both overloads must answer with
    // a null pixmap.
    const ThumbnailPtr unrenderable = grey(4, 4, { 1, 1 }, ColorSpecPtr());
    EXPECT_TRUE(unrenderable->toPixmap(m_sRGB, d65).isNull());
    EXPECT_TRUE(unrenderable->toPixmap(QSize(10, 10), m_sRGB, d65).isNull());
    const Thumbnail fresh(nullptr);
    EXPECT_EQ(fresh.type, EThumbnailType::Default);
    EXPECT_FALSE(fresh.illumination.isSet());
    // The flag starts out true, so whoever fills a thumbnail has to clear it for a preview without
    // parameters.
    EXPECT_TRUE(fresh.hasPreviewImageParameters);
    EXPECT_TRUE(fresh.toPixmap(m_sRGB, d65).isNull());
}
