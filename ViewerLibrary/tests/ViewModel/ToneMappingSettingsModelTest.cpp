// The tone-mapping settings model: its two switches kept in the settings
// group, the block it hands to the view with the scene's white balance.
#include <ViewerLibrary/ViewModel/Basics/ToneMappingSettingsModel.h>

#include <miravel/mview/EnvironmentPicture.h>
#include <miravel/mview/Light.h>
#include <miravel/mview/RenderSettings.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/ToneMappingParameters.h>

#include <QSettings>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <iterator>
#include <memory>

using Libraries::ViewerLibrary::ViewModel::Basics::ToneMappingSettingsModel;
using MIRAVEL::mview::Matrix3f;

namespace {

// Removed before and after each fixture test, so no stored switch carries over from one to the
// next.
const QString group = QStringLiteral("ToneMappingTest");

void expectMatrixNear(const Matrix3f& actual, const Matrix3f& expected, float tolerance)
{
    // Matrix3f is walked as nine elements in a row; the message gives the index of the one that is
    // off.
    for (std::size_t i = 0; i < 9; ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
}

// Takes the matrix by value, so the caller's own stays unscaled.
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
        // The inner block destroys this model before the settings are read back, so what follows
        // sees stored values and not the model's memory.
        ToneMappingSettingsModel model(group);
        EXPECT_TRUE(model.getEnvironmentBrightnessNormalization());
        EXPECT_TRUE(model.getEnvironmentChromaticAdaptation());
        // Attached after the getters and before the setters: the count of 2 is one signal for each
        // switch turned off.
        QSignalSpy changed(&model, &ToneMappingSettingsModel::toneMappingSettingsChanged);
        model.setEnvironmentBrightnessNormalization(false);
        model.setEnvironmentChromaticAdaptation(false);
        EXPECT_EQ(changed.count(), 2);
    }
    const QSettings settings;
    // A missing key would also read as false here. The reopened model settles it, since a model
    // without stored values starts with both switches on.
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
    // Deliberately not the identity, so that the identity expected below shows the given white
    // balance being replaced and not passed through.
    given.whiteBalance = scaled(MIRAVEL::mview::identityMatrix3f(), 3.0f);
    QSignalSpy changed(&model, &ToneMappingSettingsModel::toneMappingSettingsChanged);
    model.setToneMappingParameters(given);
    EXPECT_EQ(changed.count(), 1);

    // A null scene is allowed: there is no light to balance against, so the matrix is the
    // identity. The screen size comes from the QSize argument, while scale and gamma come back
    // exactly as set.
    const auto block = model.getToneMappingParameters(
        nullptr, MIRAVEL::mview::RenderSettings(), QSize(640, 360));
    EXPECT_EQ(block.scale, 0.8f);
    EXPECT_EQ(block.gamma, 2.4f);
    EXPECT_EQ(block.whiteBalance, MIRAVEL::mview::identityMatrix3f());
    EXPECT_EQ(block.screenWidth, 640);
    EXPECT_EQ(block.screenHeight, 360);
}

TEST(EnvironmentColorMatrix, NormalisedOnlyWithEnvironmentLight)
{
    // A group of its own, since this test does not use the fixture; the last line removes it.
    ToneMappingSettingsModel model(QStringLiteral("ToneMappingSceneTest"));
    // Adaptation is off so that normalisation alone shapes the matrix, which makes the expected
    // result a plain multiple of the identity.
    model.setEnvironmentChromaticAdaptation(false);
    model.setEnvironmentBrightnessNormalization(true);
    MIRAVEL::mview::RenderSettings settings;
    settings.colorMatrix = MIRAVEL::mview::identityMatrix3f();

    // With environment lighting the scene's light is the environment's mean
    // colour (sRGB, D65) seen in XYZ.
    const auto environmentOf = [](float value) {
        auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
        picture->image = MIRAVEL::utils::Texture<float>(2, 1, 1, 3);
        // One value throughout makes the picture a uniform grey, so its mean colour is that value
        // however the pixels are weighted.
        for (std::uint64_t i = 0; i < picture->image.getElementCount(); ++i)
            picture->image.getData()[i] = value;
        return picture;
    };
    // A black environment has a colour sum of 0, which has no reciprocal; the expected answer is
    // the identity.
    MIRAVEL::mview::Scene black;
    black.setEnvironmentMap(environmentOf(0.0f), L"black.exr");
    settings.environmentLighting = true;
    EXPECT_EQ(model.getToneMappingParameters(&black, settings, QSize(4, 4)).whiteBalance,
        MIRAVEL::mview::identityMatrix3f())
        << "a black environment";

    MIRAVEL::mview::Scene lit;
    lit.setEnvironmentMap(environmentOf(2.0f), L"grey.exr");
    // The scene has a light besides its environment, so the identity expected next comes from the
    // environment switch being off and not from an unlit scene.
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
    // The white of sRGB is about (0.95, 1, 1.09) in XYZ, a sum near 3.04. A grey of 2 therefore
    // sums to about 6.08, just over the 5.9 asserted, and the expected diagonal is about 1 / 6.08
    // = 0.164.
    const float sum = brightest[0] + brightest[1] + brightest[2];
    ASSERT_GT(sum, 5.9f) << "the grey environment of 2";
    expectMatrixNear(model.getToneMappingParameters(&lit, settings, QSize(4, 4)).whiteBalance,
        scaled(MIRAVEL::mview::identityMatrix3f(), 1.0f / sum), 2e-4f);
    QSettings().remove(QStringLiteral("ToneMappingSceneTest"));
}

// The brightest light's colour is in XYZ already; it used to be taken
// through the settings' colour matrix once more, which only the identity
// matrix left unchanged.
TEST(EnvironmentColorMatrix, IsTheScenesWhiteBalanceWhateverTheColourMatrix)
{
    // The switches are left as they start, both on, to match the two true arguments of
    // computeWhiteBalanceMatrix below.
    ToneMappingSettingsModel model(QStringLiteral("ToneMappingWhiteBalanceTest"));
    MIRAVEL::mview::RenderSettings settings;
    settings.environmentLighting = true;
    // A precondition: with an identity colour matrix, applying it once too often would change
    // nothing and the test could not notice.
    ASSERT_NE(settings.colorMatrix, MIRAVEL::mview::identityMatrix3f());
    MIRAVEL::mview::Scene scene;
    auto picture = std::make_shared<MIRAVEL::mview::EnvironmentPicture>();
    picture->image = MIRAVEL::utils::Texture<float>(2, 1, 1, 3);
    // Two pixels of the same colour, so the mean is (3, 2, 1). Its unequal channels give chromatic
    // adaptation something to correct.
    const float warm[] = { 3.0f, 2.0f, 1.0f, 3.0f, 2.0f, 1.0f };
    std::copy(std::begin(warm), std::end(warm), picture->image.getData());
    scene.setEnvironmentMap(picture, L"warm.exr");
    const Matrix3f expected = scene.computeWhiteBalanceMatrix(settings, true, true);
    // Guards the comparison below: were the scene's own matrix the identity, a model that ignored
    // the scene would pass too.
    ASSERT_NE(expected, MIRAVEL::mview::identityMatrix3f());
    expectMatrixNear(model.getToneMappingParameters(&scene, settings, QSize(4, 4)).whiteBalance,
        expected, 1e-6f);
    QSettings().remove(QStringLiteral("ToneMappingWhiteBalanceTest"));
}
