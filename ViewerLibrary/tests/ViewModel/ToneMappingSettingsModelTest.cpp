// The tone-mapping settings model: its two switches kept in the settings
// group, the block it hands to the view, and the environment colour matrix
// against published Bradford values.
#include <ViewerLibrary/ViewModel/Basics/EnvironmentColorMatrix.h>
#include <ViewerLibrary/ViewModel/Basics/ToneMappingSettingsModel.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <array>

using Libraries::ViewerLibrary::ViewModel::Basics::environmentColorMatrix;
using Libraries::ViewerLibrary::ViewModel::Basics::ToneMappingSettingsModel;
using MIRAVEL::mview::Matrix3f;

namespace {

const QString group = QStringLiteral("ToneMappingTest");

void expectMatrixNear(const Matrix3f& actual, const Matrix3f& expected, float tolerance)
{
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

Matrix3f scaled(Matrix3f m, float factor)
{
    for (float& element : m)
        element *= factor;
    return m;
}

class ToneMappingSettingsModelTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove(group); }
    void TearDown() override { QSettings().remove(group); }
};

} // namespace

TEST_F(ToneMappingSettingsModelTest, SwitchesStartOnAndPersistInTheGroup)
{
    {
        ToneMappingSettingsModel model(group);
        EXPECT_TRUE(model.getEnvironmentBrightnessNormalization());
        EXPECT_TRUE(model.getEnvironmentChromaticAdaptation());
        QSignalSpy changed(&model, &ToneMappingSettingsModel::toneMappingSettingsChanged);
        model.setEnvironmentBrightnessNormalization(false);
        model.setEnvironmentChromaticAdaptation(false);
        EXPECT_EQ(changed.count(), 2);
    }
    const QSettings settings;
    EXPECT_EQ(settings.value(group + "/EnvironmentBrightnessNormalization").toBool(), false);
    EXPECT_EQ(settings.value(group + "/EnvironmentChromaticAdaptation").toBool(), false);
    const ToneMappingSettingsModel reopened(group);
    EXPECT_FALSE(reopened.getEnvironmentBrightnessNormalization());
    EXPECT_FALSE(reopened.getEnvironmentChromaticAdaptation());
}

TEST_F(ToneMappingSettingsModelTest, WithoutSceneTheBlockKeepsItsFieldsWithIdentityAndTheViewport)
{
    ToneMappingSettingsModel model(group);
    MIRAVEL::mview::ToneMappingParameters given;
    given.scale = 0.8f;
    given.gamma = 2.4f;
    given.whiteBalance = scaled(MIRAVEL::mview::identityMatrix3f(), 3.0f);
    QSignalSpy changed(&model, &ToneMappingSettingsModel::toneMappingSettingsChanged);
    model.setToneMappingParameters(given);
    EXPECT_EQ(changed.count(), 1);

    const auto block = model.getToneMappingParameters(
        nullptr, MIRAVEL::mview::RenderSettings(), QSize(640, 360));
    EXPECT_EQ(block.scale, 0.8f);
    EXPECT_EQ(block.gamma, 2.4f);
    EXPECT_EQ(block.whiteBalance, MIRAVEL::mview::identityMatrix3f());
    EXPECT_EQ(block.screenWidth, 640);
    EXPECT_EQ(block.screenHeight, 360);
}

TEST(EnvironmentColorMatrix, FollowsTheSwitchesAndTheLightsColour)
{
    // Illuminant A's white (XYZ, Y = 1) and Bradford's A -> D65 matrix as
    // published (column vectors).
    const std::array<float, 3> whiteA { 1.09850f, 1.0f, 0.35585f };
    const float sumA = whiteA[0] + whiteA[1] + whiteA[2];
    const Matrix3f bradfordAToD65 { 0.8446965f, -0.1179225f, 0.3948108f, -0.1366303f, 1.1041226f,
        0.1291718f, 0.0798489f, -0.1348999f, 3.1924009f };
    const Matrix3f identity = MIRAVEL::mview::identityMatrix3f();
    struct Case {
        const char* what;
        std::array<float, 3> xyz;
        bool adaptation;
        bool normalization;
        Matrix3f expected;
    };
    const Case cases[] = {
        { "both switches off", whiteA, false, false, identity },
        { "black light", { 0.0f, 0.0f, 0.0f }, true, true, identity },
        { "colour sum below 1e-6", { 0.4e-6f, 0.3e-6f, 0.2e-6f }, true, true, identity },
        { "normalisation only", whiteA, false, true, scaled(identity, 1.0f / sumA) },
        { "adaptation only", whiteA, true, false, bradfordAToD65 },
        { "adaptation then normalisation", whiteA, true, true,
            scaled(bradfordAToD65, 1.0f / sumA) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectMatrixNear(environmentColorMatrix(c.xyz, c.adaptation, c.normalization), c.expected,
            2e-3f * std::max(1.0f, std::abs(c.expected[8])));
    }
}

TEST(
    EnvironmentColorMatrix, SceneLightIsSeenThroughTheSettingsAndNormalisedOnlyWithEnvironmentLight)
{
    ToneMappingSettingsModel model(QStringLiteral("ToneMappingSceneTest"));
    model.setEnvironmentChromaticAdaptation(false);
    model.setEnvironmentBrightnessNormalization(true);
    MIRAVEL::mview::RenderSettings settings;
    settings.colorMatrix = MIRAVEL::mview::identityMatrix3f();

    // With environment lighting the scene's light is the environment's mean
    // colour (sRGB, D65) seen in XYZ.
    const auto environmentOf = [](float value) {
        auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
        picture->image = MIRAVEL::utils::Texture<float>(2, 1, 1, 3);
        for (std::uint64_t i = 0; i < picture->image.getElementCount(); ++i)
            picture->image.getData()[i] = value;
        return picture;
    };
    MIRAVEL::mview::Scene black;
    black.setEnvironmentMap(environmentOf(0.0f), L"black.exr");
    settings.environmentLighting = true;
    EXPECT_EQ(model.getToneMappingParameters(&black, settings, QSize(4, 4)).whiteBalance,
        MIRAVEL::mview::identityMatrix3f())
        << "a black environment";

    MIRAVEL::mview::Scene lit;
    lit.setEnvironmentMap(environmentOf(2.0f), L"grey.exr");
    auto light = std::make_shared<MIRAVEL::mview::DirectionalLight>();
    light->color = { 2.0f, 2.0f, 2.0f };
    lit.addLight(light);
    settings.environmentLighting = false;
    EXPECT_EQ(model.getToneMappingParameters(&lit, settings, QSize(4, 4)).whiteBalance,
        MIRAVEL::mview::identityMatrix3f())
        << "normalisation has no effect without environment lighting";
    settings.environmentLighting = true;
    // Normalised by the scene's brightest light (its colour sum in XYZ).
    const auto brightest = lit.getBrightestLightColor(settings);
    const float sum = brightest[0] + brightest[1] + brightest[2];
    ASSERT_GT(sum, 5.9f) << "the grey environment of 2";
    expectMatrixNear(model.getToneMappingParameters(&lit, settings, QSize(4, 4)).whiteBalance,
        scaled(MIRAVEL::mview::identityMatrix3f(), 1.0f / sum), 2e-4f);
    QSettings().remove(QStringLiteral("ToneMappingSceneTest"));
}
