#include <Libraries/Materials/Thumbnails/MaterialThumbnail.h>

#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/PreviewImage.h>

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/Material.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>
#include <utility>

using namespace Libraries::Materials::Thumbnails;

namespace {

/// Renders a grey preview of the asked size and remembers what was asked.
class GreyMaterial final : public MIRAVEL::mview::Material {
public:
    std::shared_ptr<MIRAVEL::mview::Material> clone() const override
    {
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

    struct Request {
        int widthPixel = 0;
        int heightPixel = 0;
        double widthMm = 0.0;
        double heightMm = 0.0;
    } asked;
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
    EXPECT_EQ(createThumbnail(std::make_shared<MIRAVEL::mview::DiffuseMaterial>()), nullptr);
}
