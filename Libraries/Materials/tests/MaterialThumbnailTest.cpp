/*
 * Checks how a thumbnail is made from a renderable material: which preview is asked for, when
 * there is none, and what a built-in material yields. A stub material records the request and
 * keeps the image it returned, so the first test can compare both with what createThumbnail() did.
 * The last test uses a real diffuse material and checks one pixel against a value worked out by
 * hand.
 */
#include <Libraries/Materials/Thumbnails/MaterialThumbnail.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/Material.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <utility>

using namespace Libraries::Materials::Thumbnails;

namespace {

/// Renders a grey preview of the asked size and remembers what was asked.
class GreyMaterial final : public MIRAVEL::mview::Material {
public:
    std::shared_ptr<MIRAVEL::mview::Material> clone() const override
    {
        // Throwing makes the test fail if making a thumbnail ever starts to clone the material.
        throw std::logic_error("This test material is not cloned");
    }
    void evaluate(float* colorOut, float*, const std::array<float, 3>&, const std::array<float, 3>&,
        const std::array<float, 2>&, int) const override
    {
        std::fill_n(colorOut, 3, 0.5f);
    }
    std::shared_ptr<lumf::resource::PreviewImage> computePreviewImage(
        int widthPixel, int heightPixel, double widthMm, double heightMm) override
    {
        asked = { widthPixel, heightPixel, widthMm, heightMm };
        lumf::resource::PreviewImage::Texture pixels(
            static_cast<std::size_t>(widthPixel), static_cast<std::size_t>(heightPixel), 1, 3);
        made = lumf::resource::makePreviewImage(std::move(pixels),
            { static_cast<float>(widthMm), static_cast<float>(heightMm) },
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), lumf::resource::ColorSpec::sRGB_E());
        return made;
    }

    // The fields start at zero, so a preview that was never requested fails the size checks.
    struct Request {
        int widthPixel = 0;
        int heightPixel = 0;
        double widthMm = 0.0;
        double heightMm = 0.0;
    } asked;
    // Holds the very image handed out, so that the test can check by pointer that it is shared.
    std::shared_ptr<lumf::resource::PreviewImage> made;
};

} // namespace

TEST(MaterialThumbnail, WrapsTheMaterialsPreviewOf256PixelsOver50Millimetres)
{
    const auto material = std::make_shared<GreyMaterial>();
    const ThumbnailPtr thumbnail = createThumbnail(material);
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(material->asked.widthPixel, 256);
    EXPECT_EQ(material->asked.heightPixel, 256);
    EXPECT_DOUBLE_EQ(material->asked.widthMm, 50.0);
    EXPECT_DOUBLE_EQ(material->asked.heightMm, 50.0);
    EXPECT_EQ(thumbnail->getImage(), material->made) << "the preview is shared, not copied";
    EXPECT_EQ(thumbnail->getWidth(), 256);
    EXPECT_EQ(thumbnail->getHeight(), 256);
    EXPECT_EQ(thumbnail->type.value(), EThumbnailType::Default);
}

TEST(MaterialThumbnail, NoMaterialOrNoPreviewGivesNoThumbnail)
{
    EXPECT_EQ(createThumbnail(nullptr), nullptr);
    // An empty file-backed material has no colour specification to preview in.
    EXPECT_EQ(createThumbnail(std::shared_ptr<MIRAVEL::mview::Material>(
                  MIRAVEL::mview::LumfMaterial::create())),
        nullptr);
}

TEST(MaterialThumbnail, ABuiltInMaterialIsPreviewedFromItsEvaluation)
{
    // The default diffuse material: 0.5 grey, so 0.5 cos / pi under the lamp.
    const ThumbnailPtr thumbnail
        = createThumbnail(std::make_shared<MIRAVEL::mview::DiffuseMaterial>());
    ASSERT_NE(thumbnail, nullptr);
    EXPECT_EQ(thumbnail->getWidth(), 256);
    EXPECT_EQ(thumbnail->getHeight(), 256);
    const auto& image = thumbnail->getImage()->getImage();
    // The centre of pixel 128 lies at 2 * 128.5 / 256 - 1 = 1/256 from the middle in x and in y,
    // measured in half widths. With the lamp at distance 1 the cosine is 1 / sqrt(1 + 2 / 65536),
    // about 0.99998, which makes the expected grey about 0.159.
    const float cosine = 1.0f / std::sqrt(1.0f + 2.0f * (1.0f / 256.0f) * (1.0f / 256.0f));
    EXPECT_NEAR(image(128, 128, 0, 0), 0.5f * cosine / 3.1415927f, 1e-3f);
    // Channel 3 is the opacity; a preview computed from the evaluation carries it, unlike the
    // three-channel image of the stub.
    EXPECT_EQ(image(128, 128, 0, 3), 1.0f) << "opaque";
}
