/*
 * Checks how a display profile is turned into a colour lookup table stored as a half-float image.
 * `sRGBProfile` makes a valid profile in memory, and the tests follow a build without a profile, a
 * good build and a failing rebuild into the same image. The caller owns the image and the table
 * object; the object is handed from call to call and released once at the end.
 */
#include "LogCapture.h"

#include <miravel/mview/ProfileLUT.h>

#include <kelvane/KelvaneC.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <vector>

namespace MIRAVEL::mview {
namespace {

std::vector<std::uint8_t> sRGBProfile()
{
    cmsHPROFILE profile = cmsCreate_sRGBProfile();
    cmsUInt32Number size = 0;
    // The first call passes no buffer and only yields the size; the second fills the vector
    // allocated with it.
    cmsSaveProfileToMem(profile, nullptr, &size);
    std::vector<std::uint8_t> bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

bool allZero(const ov::Image<Imath::half>& image)
{
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        if (float(image.getData()[i]) != 0.0f)
            return false;
    return true;
}

TEST(ProfileLUTs, WithoutAProfileTheTableIsZeroAndTheFailureLogged)
{
    lumf::test::LogCapture log;
    ov::Image<Imath::half> image;
    ProfileLUT lut;
    lut.image = &image;
    // A nonzero start value makes it visible that the failure resets the kind to 0.
    lut.kind = 3;
    KVLUTObjectCell* object = nullptr;
    EXPECT_FALSE(matrixAndLUTFromProfile(nullptr, 0, lut, object, 1, { 0, 0, 0 }));
    EXPECT_EQ(lut.kind, 0u);
    // A failure still leaves an image of a defined size, one row of 256 texels with three
    // channels.
    EXPECT_EQ(image.getDimensions(), (ov::ImageDimensions { 256, 1, 1, 3 }));
    EXPECT_TRUE(allZero(image));
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> { L"matrixAndLUTFromProfile: no profile given" });
}

TEST(ProfileLUTs, AnSRGBDisplayGivesAThreeDimensionalTable)
{
    const std::vector<std::uint8_t> profile = sRGBProfile();
    ov::Image<Imath::half> image;
    ProfileLUT lut;
    lut.image = &image;
    KVLUTObjectCell* object = nullptr;
    ASSERT_TRUE(
        matrixAndLUTFromProfile(profile.data(), profile.size(), lut, object, 1, { 0, 0, 0 }));
    EXPECT_TRUE(lut.kind >= 2 && lut.kind <= 4) << lut.kind;
    EXPECT_EQ(image.getWidth(), static_cast<std::uint64_t>(getLUTSize(object, 0)));
    EXPECT_GT(image.getDepth(), 1u);
    EXPECT_FALSE(allZero(image));
    // Texel (x, y, z) is the entry at that grid point.
    EXPECT_EQ(float(image(1, 2, 3, 0)), float(Imath::half(getLUTValue(object, 1, 2, 3, 0))));

    // A rebuild that fails replaces the good table by the zero table.
    lumf::test::LogCapture log;
    // Sixty-four zero bytes are shorter than the 128-byte header of an ICC profile, so no table
    // can be built from them.
    const std::vector<std::uint8_t> broken(64, 0);
    EXPECT_FALSE(
        matrixAndLUTFromProfile(broken.data(), broken.size(), lut, object, 1, { 0, 0, 0 }));
    EXPECT_EQ(lut.kind, 0u);
    EXPECT_TRUE(allZero(image));
    EXPECT_EQ(log.texts(base::logging::Severity::error),
        std::vector<std::wstring> { L"matrixAndLUTFromProfile: LUT object creation failed" });
    releaseProfileLUTObject(object);
}

} // namespace
} // namespace MIRAVEL::mview
