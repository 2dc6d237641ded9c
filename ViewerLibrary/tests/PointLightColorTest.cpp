// The point light's colour from the view-model's illuminant: the white
// point's XYZ (Y = 1) in sRGB with D65 white, only for a point light 0, and
// the error of an illuminant without a white point.
#include <ViewerLibrary/View/Rendering/PointLightColor.h>

#include <miravel/mview/Light.h>
#include <miravel/mview/Scene.h>

#include <gtest/gtest.h>

#include <stdexcept>

using Libraries::ViewerLibrary::View::Rendering::applyIlluminantToPointLight;
using lumf::resource::Illuminant;

namespace {

std::shared_ptr<MIRAVEL::mview::Scene> sceneWith(std::shared_ptr<MIRAVEL::mview::Light> light)
{
    auto scene = std::make_shared<MIRAVEL::mview::Scene>();
    // A start colour that no case expects as a result: its luminance is about 5.86, so a light
    // left untouched cannot pass the check for 1.
    light->color = { 5.0f, 6.0f, 7.0f };
    scene->addLight(light, true);
    return scene;
}

float luminance(const std::vector<float>& rgb)
{
    // The Y row of sRGB's RGB-to-XYZ matrix.
    return 0.2126f * rgb[0] + 0.7152f * rgb[1] + 0.0722f * rgb[2];
}

} // namespace

TEST(PointLightColor, TheIlluminantsWhitePointOfUnitLuminanceInSRGB)
{
    struct Case {
        Illuminant::value_type illuminant;
        const char* what;
    };
    const Case cases[] = { { Illuminant::D65, "D65" }, { Illuminant::A, "A" },
        { Illuminant::E, "E" }, { Illuminant::D50, "D50" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets a new scene, so no colour carries over from the illuminant before.
        const auto scene = sceneWith(std::make_shared<MIRAVEL::mview::PointLight>());
        ASSERT_TRUE(applyIlluminantToPointLight(*scene, Illuminant(c.illuminant)));
        const auto color = scene->getLightAt(0)->color;
        // Fatal, because the lines below index three components.
        ASSERT_EQ(color.size(), 3u);
        // The luminance is 1 for all four illuminants; only the balance of the channels differs.
        // For D65 that means 0.2126 + 0.7152 + 0.0722 = 1 with each channel at 1.
        EXPECT_NEAR(luminance(color), 1.0f, 2e-3f);
        if (c.illuminant == Illuminant::D65) {
            // The space's own white.
            EXPECT_NEAR(color[0], 1.0f, 2e-3f);
            EXPECT_NEAR(color[1], 1.0f, 2e-3f);
            EXPECT_NEAR(color[2], 1.0f, 2e-3f);
        } else if (c.illuminant == Illuminant::A) {
            // The warm tungsten light.
            EXPECT_GT(color[0], color[1]);
            EXPECT_GT(color[1], color[2]);
        } else {
            // Bluer than tungsten, warmer than D65.
            EXPECT_GT(color[0], color[2]);
        }
        // Only the colour may change; the position keeps its default.
        EXPECT_EQ(scene->getLightAt(0)->position, MIRAVEL::mview::Vec3f {});
    }
}

TEST(PointLightColor, OnlyAPointLightZeroChanges)
{
    // With no light at index 0 the function must return false instead of reaching for one.
    MIRAVEL::mview::Scene empty;
    EXPECT_FALSE(applyIlluminantToPointLight(empty, Illuminant(Illuminant::A)));

    const auto scene = sceneWith(std::make_shared<MIRAVEL::mview::DirectionalLight>());
    EXPECT_FALSE(applyIlluminantToPointLight(*scene, Illuminant(Illuminant::A)));
    EXPECT_EQ(scene->getLightAt(0)->color, (std::vector<float> { 5.0f, 6.0f, 7.0f }));
}

TEST(PointLightColor, AnIlluminantWithoutWhitePointThrowsAndKeepsTheColour)
{
    const auto scene = sceneWith(std::make_shared<MIRAVEL::mview::PointLight>());
    try {
        // A default-constructed Illuminant serves as the one without a white point.
        applyIlluminantToPointLight(*scene, Illuminant());
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        // rfind() with position 0 can match only at the start, so this tests for a prefix and
        // leaves the rest of the message free.
        EXPECT_EQ(std::string(error.what()).rfind("Unknown illuminant", 0), 0u) << error.what();
    }
    // The error must come before the light is written, so the start colour is still complete.
    EXPECT_EQ(scene->getLightAt(0)->color, (std::vector<float> { 5.0f, 6.0f, 7.0f }));
}
