/*
 * Checks how a camera calibration derives its centre from rotation and translation, and how it
 * reads its text form. The setters must keep rotation and centre in step, where the centre is
 * minus the transposed rotation times the translation. Text passes through one helper with a fixed
 * locale.
 */
#include <miravel/legacy/CameraCalibration.h>

#include <gtest/gtest.h>

#include <locale>
#include <numbers>
#include <sstream>
#include <stdexcept>

namespace MIRAVEL::legacy::common {
namespace {

TEST(CameraCalibration, QuarterTurnAboutZMovesTheCentre)
{
    CameraCalibration calibration;
    calibration.setTranslation({ 1.0f, 0.0f, 0.0f });
    // The translation was set first, so this call has to recompute the centre. The transposed
    // rotation takes (1, 0, 0) to (0, -1, 0), and negating that gives (0, 1, 0).
    calibration.setRotationVector({ 0.0f, 0.0f, std::numbers::pi_v<float> / 2 });
    EXPECT_NEAR(calibration.rotation(0, 1), -1.0f, 1e-6f);
    EXPECT_NEAR(calibration.rotation(1, 0), 1.0f, 1e-6f);
    EXPECT_NEAR(calibration.center[0], 0.0f, 1e-6f);
    EXPECT_NEAR(calibration.center[1], 1.0f, 1e-6f);
    EXPECT_NEAR(calibration.center[2], 0.0f, 1e-6f);
}

TEST(CameraCalibration, ZeroRotationGivesMinusTranslation)
{
    CameraCalibration calibration;
    calibration.setTranslation({ 1.0f, 2.0f, 3.0f });
    // No rotation was set, so this also checks that a new calibration starts from the identity.
    EXPECT_EQ(calibration.rotation, (ov::MatrixT<float, 3, 3>::identity()));
    EXPECT_EQ(calibration.center, (ov::MatrixT<float, 3, 1> { -1.0f, -2.0f, -3.0f }));
}

CameraCalibration readText(const std::string& text)
{
    std::istringstream stream(text);
    // The classic locale fixes the point as decimal separator, whatever the global locale is.
    stream.imbue(std::locale::classic());
    CameraCalibration calibration;
    calibration.read(stream);
    return calibration;
}

TEST(CameraCalibration, TextFormatFillsEveryField)
{
    const CameraCalibration c = readText("1 2 3 4 5 6 7 8 9 10 11 12 cam\n"
                                         "100 0 50  0 100 40  0 0 1\n"
                                         "0.1 0.2 0.3 0.4\n"
                                         "1 0 0\n"
                                         "0 0 0\n");
    // The nine values are stored row by row, so the third one, 50, lands in row 0, column 2.
    EXPECT_EQ(c.intrinsic(0, 2), 50.0f);
    EXPECT_EQ(c.intrinsic(1, 2), 40.0f);
    EXPECT_EQ(c.distortion[3], 0.4f);
    // The first triple is the translation and the second the rotation; with a zero rotation the
    // centre is (-1, 0, 0).
    EXPECT_EQ(c.center[0], -1.0f);
}

TEST(CameraCalibration, ShortLeadIsInvalid)
{
    EXPECT_THROW(readText("1 2 3 4 5 6 7 8 9 10 11"), std::runtime_error);
    // All twelve numbers are there, but the word that must follow them is not.
    EXPECT_THROW(readText("1 2 3 4 5 6 7 8 9 10 11 12"), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::legacy::common
