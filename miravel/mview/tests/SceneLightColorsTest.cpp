#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>

#include <miravel/utils/ColorMetaData.h>

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {
namespace {

utils::ColorMetaData xyzMetaData()
{
    utils::ColorMetaData metaData;
    metaData.colorSpace = lumf::resource::TrichromaticSpace::XYZ();
    return metaData;
}

/// A camera-to-XYZ matrix of zeros gives no valid colour specification.
utils::ColorMetaData invalidMetaData()
{
    utils::ColorMetaData metaData;
    metaData.hasColorSpace = false;
    metaData.hasCameraToXYZ = true;
    for (int i = 0; i < 9; ++i)
        metaData.cameraToXYZ.data()[i] = 0.0f;
    return metaData;
}

RenderSettings withIdentityColorMatrix(bool environmentLighting)
{
    RenderSettings settings;
    settings.environmentLighting = environmentLighting;
    settings.colorMatrix = identityMatrix3f();
    return settings;
}

void expectMatrixNear(const Matrix3f& actual, const Matrix3f& expected)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], 1e-5f) << "element " << i;
}

// The environment and the point lights share one way from metadata to
// colour data; each kind's queries must answer with its own data only.
TEST(SceneLightColors, EachLightKindTakesItsOwnColourMetadata)
{
    struct Kind {
        const char* name;
        bool environment;
        std::function<void(Scene&, const utils::ColorMetaData&)> set;
        const char* invalidText;
    };
    const Kind kinds[] = {
        { "environment", true,
            [](Scene& scene, const utils::ColorMetaData& metaData) {
                scene.setEnvironmentColorMetaData(metaData);
            },
            "invalid env. light color spec" },
        { "point lights", false,
            [](Scene& scene, const utils::ColorMetaData& metaData) {
                scene.setPointLightColorMetaData(metaData);
            },
            "invalid point light color spec" },
    };
    for (const Kind& kind : kinds) {
        SCOPED_TRACE(kind.name);
        Scene scene;
        const RenderSettings mine = withIdentityColorMatrix(kind.environment);
        const RenderSettings other = withIdentityColorMatrix(!kind.environment);
        // A new scene has sRGB for both: red's Y over its X.
        const Matrix3f sRGB = scene.getLightToRenderSpaceMatrix(mine);
        EXPECT_NEAR(sRGB[1] / sRGB[0], 0.2126f / 0.4124f, 1e-3f);
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(other), sRGB);
        EXPECT_EQ(scene.getLightSystemResponse(mine).cols(), 176);

        kind.set(scene, xyzMetaData());
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(mine), identityMatrix3f());
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(other), sRGB);

        try {
            kind.set(scene, invalidMetaData());
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), kind.invalidText);
        }
        // The matrices keep the last valid metadata's values.
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(mine), identityMatrix3f());
    }
}

std::shared_ptr<const Light> lightOf(const std::vector<float>& color)
{
    auto light = std::make_shared<DirectionalLight>();
    light->color = color;
    return light;
}

// Only the environment lights' colours compete, the first of equal
// brightness wins, and without them the mean colour is taken.
TEST(SceneLightColors, TheBrightestColourFollowsTheEnvironmentLights)
{
    struct Case {
        const char* name;
        bool environmentLighting;
        std::vector<std::vector<float>> environmentLights;
        Vec3f expected;
    };
    const Case cases[] = {
        // The user's lights: (1, 0, 0), (0, 1, 0) and one without three
        // values counting as black.
        { "point lights' mean", false, { { 9, 9, 9 } }, { 1.0f / 3, 1.0f / 3, 0.0f } },
        { "environment's mean without its lights", true, {}, { 0.25f, 0.5f, 0.75f } },
        { "first of the brightest environment lights", true,
            { { 1, 1, 0.5f }, { 3, 0, 0 }, { 0, 0, 3 }, { 2, 0 } }, { 3.0f, 0.0f, 0.0f } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene scene;
        scene.setPointLightColorMetaData(xyzMetaData());
        TextureMetaData environment;
        static_cast<utils::ColorMetaData&>(environment) = xyzMetaData();
        environment.floatImage = utils::Texture<float>(2, 1, 1, 3);
        for (std::uint64_t x = 0; x < 2; ++x)
            for (std::uint64_t ch = 0; ch < 3; ++ch)
                environment.floatImage(x, 0, 0, ch) = 0.25f * float(ch + 1) * float(2 * x);
        scene.setEnvironmentMap(environment, "/envs/mean.exr");
        scene.addLight(lightOf({ 1, 0, 0 }), true);
        scene.addLight(lightOf({ 0, 1, 0 }), false);
        scene.addLight(lightOf({ 5, 5 }), true);
        std::vector<std::shared_ptr<const Light>> lights;
        for (const auto& color : c.environmentLights)
            lights.push_back(lightOf(color));
        scene.setEnvironmentLights(lights, 0);

        // The default colour matrix: the result goes through its inverse and
        // back.
        RenderSettings settings;
        settings.environmentLighting = c.environmentLighting;
        const Vec3f brightest = scene.getBrightestLightColor(settings);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_NEAR(brightest[i], c.expected[i], 1e-5f) << "channel " << i;
    }
}

} // namespace
} // namespace MIRAVEL::mview
