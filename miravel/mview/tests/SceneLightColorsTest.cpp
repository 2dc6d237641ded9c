/*
 * Feeds small hand-made light setups to a Scene and checks the colour results against values known
 * in advance. Colour metadata goes in through one setter for the environment and one for the point
 * lights, and comes out as a light-to-render matrix, a brightest light colour or a white balance
 * matrix. The environmentLighting switch of the render settings decides which kind of light a
 * query answers for. XYZ metadata keeps the expected numbers simple, since the light colours are
 * then XYZ values already. White balance is checked as a bare function and again through the
 * scene, which supplies its brightest colour.
 */
#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/WhiteBalance.h>

#include <miravel/utils/ColorMetaData.h>

#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
    // With the colour space switched off, the zero matrix below is all that is left to derive a
    // specification from.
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
    // An identity here makes the light-to-render matrix show the light's own conversion to XYZ, so
    // XYZ metadata must give the identity.
    settings.colorMatrix = identityMatrix3f();
    return settings;
}

void expectMatrixNear(const Matrix3f& actual, const Matrix3f& expected, float tolerance = 1e-5f)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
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
        // The two settings differ only in the switch: one asks for the kind under test, the other
        // for the opposite kind, so a setter that changes both is noticed.
        const RenderSettings mine = withIdentityColorMatrix(kind.environment);
        const RenderSettings other = withIdentityColorMatrix(!kind.environment);
        // A new scene has sRGB for both: red's Y over its X.
        const Matrix3f sRGB = scene.getLightToRenderSpaceMatrix(mine);
        // A ratio leaves out any common scale of the matrix; the expected value is about 0.516.
        EXPECT_NEAR(sRGB[1] / sRGB[0], 0.2126f / 0.4124f, 1e-3f);
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(other), sRGB);
        EXPECT_EQ(scene.getLightSystemResponse(mine).cols(), 176);

        kind.set(scene, xyzMetaData());
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(mine), identityMatrix3f());
        expectMatrixNear(scene.getLightToRenderSpaceMatrix(other), sRGB);

        // ADD_FAILURE records the failure without throwing, so a setter that accepts the metadata
        // is reported and the loop goes on.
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

// The colour is stored whatever its length, which lets the tests build lights with only two
// values.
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
    // In the last case { 3, 0, 0 } and { 0, 0, 3 } tie, by sum as by largest value, and both beat
    // { 1, 1, 0.5 }, so the earlier must be returned; ranking by Y alone would choose { 1, 1, 0.5
    // }. In the first case { 9, 9, 9 } must not count, because environment lighting is off.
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
        // The cast assigns only the ColorMetaData part and leaves the other members of
        // TextureMetaData as they are.
        static_cast<utils::ColorMetaData&>(environment) = xyzMetaData();
        environment.floatImage = utils::Texture<float>(2, 1, 1, 3);
        // Pixel 0 is black and pixel 1 holds 0.5, 1.0 and 1.5, which gives the mean (0.25, 0.5,
        // 0.75) expected by the second case.
        for (std::uint64_t x = 0; x < 2; ++x)
            for (std::uint64_t ch = 0; ch < 3; ++ch)
                environment.floatImage(x, 0, 0, ch) = 0.25f * float(ch + 1) * float(2 * x);
        scene.setEnvironmentMap(environment, "/envs/mean.exr");
        scene.addLight(lightOf({ 1, 0, 0 }), true);
        scene.addLight(lightOf({ 0, 1, 0 }), false);
        // This light adds nothing to the sum but still counts in the divisor, hence 1/3 and not
        // 1/2 in the first case.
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

// Illuminant A's white (XYZ, Y = 1) and Bradford's A -> D65 matrix as
// published (column vectors).
constexpr Vec3f kWhiteA { 1.09850f, 1.0f, 0.35585f };
// As a check, the first three values times kWhiteA give 0.9279 - 0.1179 + 0.1405 = 0.9505, the X
// of D65.
constexpr Matrix3f kBradfordAToD65 { 0.8446965f, -0.1179225f, 0.3948108f, -0.1366303f, 1.1041226f,
    0.1291718f, 0.0798489f, -0.1348999f, 3.1924009f };

Matrix3f scaled(Matrix3f m, float factor)
{
    for (float& element : m)
        element *= factor;
    return m;
}

TEST(WhiteBalance, FollowsTheSwitchesAndTheLightsColour)
{
    const float sumA = kWhiteA[0] + kWhiteA[1] + kWhiteA[2];
    const Matrix3f identity = identityMatrix3f();
    struct Case {
        const char* what;
        Vec3f xyz;
        bool adapt;
        bool normalize;
        Matrix3f expected;
    };
    // Both dark cases have the switches on and must still give the identity, since dividing by a
    // sum such as 0.9e-6 would blow the matrix up. Illuminant A sums to 2.45435, so normalisation
    // alone puts about 0.407 on the diagonal.
    const Case cases[] = {
        { "both switches off", kWhiteA, false, false, identity },
        { "black light", { 0.0f, 0.0f, 0.0f }, true, true, identity },
        { "colour sum below 1e-6", { 0.4e-6f, 0.3e-6f, 0.2e-6f }, true, true, identity },
        { "normalisation only", kWhiteA, false, true, scaled(identity, 1.0f / sumA) },
        { "adaptation only", kWhiteA, true, false, kBradfordAToD65 },
        { "adaptation then normalisation", kWhiteA, true, true,
            scaled(kBradfordAToD65, 1.0f / sumA) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The tolerance grows with the last element, the largest of the Bradford matrix: 3.19
        // allows about 6.4e-3, while the identity stays at 2e-3.
        expectMatrixNear(whiteBalanceMatrix(c.xyz, c.adapt, c.normalize), c.expected,
            2e-3f * std::max(1.0f, std::abs(c.expected[8])));
    }
}

// The scene balances for its brightest light as it reports it, in XYZ,
// whatever the render settings' colour matrix.
TEST(WhiteBalance, TheSceneBalancesForItsBrightestLight)
{
    Scene scene;
    scene.setPointLightColorMetaData(xyzMetaData());
    // With a single light the mean is that light's own colour, so the scene must arrive at the
    // matrix the bare function gives for kWhiteA.
    scene.addLight(lightOf({ kWhiteA[0], kWhiteA[1], kWhiteA[2] }), true);
    const RenderSettings settings;
    // Were the default colour matrix the identity, the checks below could not tell whether the
    // result depends on it.
    ASSERT_NE(settings.colorMatrix, identityMatrix3f());
    const float sumA = kWhiteA[0] + kWhiteA[1] + kWhiteA[2];
    expectMatrixNear(scene.computeWhiteBalanceMatrix(settings, true, true),
        scaled(kBradfordAToD65, 1.0f / sumA), 2e-3f);
    expectMatrixNear(scene.computeWhiteBalanceMatrix(settings, false, true),
        scaled(identityMatrix3f(), 1.0f / sumA), 1e-6f);
    EXPECT_EQ(scene.computeWhiteBalanceMatrix(settings, false, false), identityMatrix3f());
}

} // namespace
} // namespace MIRAVEL::mview
