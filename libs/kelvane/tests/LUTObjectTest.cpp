/*
 * Builds small ICC profiles in memory with Little CMS, passes their bytes to the C functions that
 * make LUT objects, and checks the answers against Little CMS or fixed numbers. A profile handle
 * goes through saved(), which turns it into bytes and closes it; makeLUT() turns bytes into an
 * owned LUT object that the getters and applyLUTObject then read. One fixture shares a 64-point
 * object between its tests, so they may only read it, while the other builds a 9-point object for
 * each test. A build that is refused shows up as a null handle. The last tests parse the XYZ
 * profile and count channels by signature.
 */
#include <kelvane/Core/Common/LUT/ColorSpaceProfile.h>
#include <kelvane/KelvaneC.h>

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>
#include <memory>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

// Takes over the handle: the profile is closed here, so a caller must not use or close it
// afterwards.
Bytes saved(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    // With a null buffer the first call only computes the size; the second writes into a vector
    // that has exactly that length.
    EXPECT_TRUE(cmsSaveProfileToMem(profile, nullptr, &size));
    Bytes bytes(size);
    EXPECT_TRUE(cmsSaveProfileToMem(profile, bytes.data(), &size));
    cmsCloseProfile(profile);
    return bytes;
}

/// A pure power curve, or with `gamma` 0 the sRGB curve, whose linear part
/// near black keeps the comparison meaningful where a display channel is
/// close to 0 (a pure power magnifies the last digits of the primaries'
/// matrices there far beyond any tolerance).
cmsHPROFILE rgbProfile(const cmsCIExyYTRIPLE& primaries, double gamma)
{
    cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    // In the order Little CMS expects for type 4: exponent, scale, offset, linear slope, break
    // point. The two branches meet at the break: 0.04045 / 12.92 and ((0.04045 + 0.055) / 1.055) ^
    // 2.4 both give about 0.00313.
    const cmsFloat64Number sRGB[5] = { 2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045 };
    cmsToneCurve* curve = gamma > 0.0 ? cmsBuildGamma(nullptr, gamma)
                                      : cmsBuildParametricToneCurve(nullptr, 4, sRGB);
    // The three channels share one curve. The profile keeps its own copies, so the curve is freed
    // once, and freeing it per channel would free the same memory three times.
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(&d65, &primaries, curves);
    cmsFreeToneCurve(curve);
    return profile;
}

const cmsCIExyYTRIPLE kSRGBPrimaries
    = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
const cmsCIExyYTRIPLE kAdobePrimaries
    = { { 0.64, 0.33, 1.0 }, { 0.21, 0.71, 1.0 }, { 0.15, 0.06, 1.0 } };

/// An sRGB display; Little CMS writes its Bradford "chad".
Bytes displayProfile()
{
    return saved(rgbProfile(kSRGBPrimaries, 0.0));
}

// Works on a profile reopened from the bytes, so the input stays as it was and can still serve as
// the good case beside the changed one.
Bytes withoutChad(const Bytes& bytes)
{
    cmsHPROFILE profile
        = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    // Writing a null pointer makes Little CMS delete the tag.
    cmsWriteTag(profile, cmsSigChromaticAdaptationTag, nullptr);
    return saved(profile);
}

/// A CMYK output profile that parses and has a "chad", but four channels.
Bytes cmykProfile()
{
    // A placeholder starts without tags, so every header field and tag that the profile needs is
    // set by hand below.
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    // Version 2: a bare grid is a valid "mft2" tag.
    cmsSetProfileVersion(profile, 2.1);
    cmsSetDeviceClass(profile, cmsSigOutputClass);
    cmsSetColorSpace(profile, cmsSigCmykData);
    cmsSetPCS(profile, cmsSigLabData);
    // Two grid points per input channel: Lab to CMYK has 2^3 = 8 nodes of 4 values, CMYK to Lab
    // has 2^4 = 16 nodes of 3. The contents are constant, as only the shape of the tables matters
    // here.
    std::vector<cmsUInt16Number> toCmyk(8 * 4, 0), toLab(16 * 3, 32768);
    cmsPipeline* b2a = cmsPipelineAlloc(nullptr, 3, 4);
    cmsPipelineInsertStage(b2a, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 4, toCmyk.data()));
    cmsPipeline* a2b = cmsPipelineAlloc(nullptr, 4, 3);
    cmsPipelineInsertStage(a2b, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 4, 3, toLab.data()));
    // Writing a tag copies the pipeline, so both pipelines are still owned here and are freed
    // after the writes. Each takes its grid stage with it.
    cmsWriteTag(profile, cmsSigBToA0Tag, b2a);
    cmsWriteTag(profile, cmsSigAToB0Tag, a2b);
    cmsPipelineFree(b2a);
    cmsPipelineFree(a2b);
    cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ());
    // With this tag present, a refusal of the profile cannot be put down to the missing "chad"
    // that withoutChad() is there to test.
    const cmsFloat64Number identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    cmsWriteTag(profile, cmsSigChromaticAdaptationTag, identity);
    return saved(profile);
}

// unique_ptr does not call its deleter for null, so the null result of a refused build never
// reaches releaseLUTObject.
struct Released {
    void operator()(KVLUTObjectCell* lut) const { releaseLUTObject(lut); }
};
using LUT = std::unique_ptr<KVLUTObjectCell, Released>;

/// The program's way: settings box, optional tone map, one profile, both
/// boxes released at once.
LUT makeLUT(const std::vector<const Bytes*>& profiles, int grid,
    KVToneMapSettingsHandle toneMap = nullptr, int intent = 1)
{
    // One grid size serves all three axes.
    const int gridSize[3] = { grid, grid, grid };
    KVLUTObjectSettingsHandle settings = createLUTObjectSettings(5, 0, gridSize);
    std::vector<const void*> data;
    std::vector<uint64_t> sizes;
    // Only pointers are collected, so the callers' byte vectors must outlive the createLUTObject
    // call.
    for (const Bytes* profile : profiles) {
        data.push_back(profile->data());
        sizes.push_back(profile->size());
    }
    // Without profiles these three lists still hold one entry, max(0, 1) = 1, so their data()
    // points at a real element even for the empty-list test.
    const std::vector<int> intents(std::max<size_t>(profiles.size(), 1), intent);
    const std::vector<int> interpolations(intents.size(), 0);
    const std::vector<unsigned char> compensation(intents.size(), 0);
    LUT lut(createLUTObject(static_cast<int>(profiles.size()), data.data(), sizes.data(), settings,
        toneMap, intents.data(), interpolations.data(), compensation.data()));
    // The boxes go before the LUT object is returned, so each test that reads it also shows that
    // it does not lean on them. A tone map passed in is released here too; callers hand it over
    // and must not release it again.
    releaseLUTObjectSettings(settings);
    if (toneMap)
        KVReleaseToneMapSettings(toneMap);
    return lut;
}

// Shares one object of 64 * 64 * 64 = 262144 nodes, built once for the suite.
class LUTObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The bytes come first because makeLUT reads them.
        display = new Bytes(displayProfile());
        // release() moves the ownership out of the unique_ptr into the static, and
        // TearDownTestSuite frees it. A refused build leaves null, which is why the tests start
        // with ASSERT_NE.
        full = makeLUT({ display }, 64).release();
    }
    static void TearDownTestSuite()
    {
        releaseLUTObject(full);
        delete display;
    }
    static Bytes* display;
    static KVLUTObjectHandle full;
};
Bytes* LUTObjectTest::display = nullptr;
KVLUTObjectHandle LUTObjectTest::full = nullptr;

TEST_F(LUTObjectTest, ShapeMatrixAndGamma)
{
    ASSERT_NE(full, nullptr);
    // The settings asked for type 5; a LUT object is always a 3-D table.
    EXPECT_EQ(getLUTType(full), 2);
    for (int axis = 0; axis < 3; ++axis)
        EXPECT_EQ(getLUTSize(full, axis), 64);
    EXPECT_EQ(getMatrixSize(full, 1), 4);
    EXPECT_EQ(getMatrixSize(full, 0), 4);
    // 256 / 563 is the inverse of the Adobe RGB (1998) exponent 563 / 256 that
    // differenceFromLittleCMS gives its source profile.
    for (int position = 0; position < 3; ++position)
        EXPECT_EQ(getGamma(full, position), static_cast<float>(256.0 / 563.0));
    // These are entries of the XYZ to Adobe RGB (1998) matrix. The first index picks the XYZ input
    // and the second the RGB output: (1, 0) is what Y adds to red, (0, 1) what X adds to green.
    EXPECT_EQ(getMatrixValue(full, 0, 0), 2.04159f);
    EXPECT_EQ(getMatrixValue(full, 1, 0), -0.56501f);
    EXPECT_EQ(getMatrixValue(full, 0, 1), -0.96924f);
    // The fourth row and column are zero throughout, the corner (3, 3) included, so this is not a
    // homogeneous matrix with a 1 there.
    for (int column = 0; column < 4; ++column) {
        EXPECT_EQ(getMatrixValue(full, 3, column), 0.0f);
        EXPECT_EQ(getMatrixValue(full, column, 3), 0.0f);
    }
}

/// The largest difference between a LUT object's 64-point table and Little
/// CMS converting Adobe RGB (1998) relative colorimetric into `display`, and
/// the grid point and channel where it lies.
struct TableDifference {
    float worst = 0.0f;
    // Flat index into the table: at / 3 is the node and at % 3 the channel. It is also 0 when
    // nothing differs, so it means something only together with `worst`.
    size_t at = 0;
};

// The grid is fixed at 64 points per axis, and the table is read to the length of such a grid. A
// LUT object with fewer points would be read past its end.
TableDifference differenceFromLittleCMS(KVLUTObjectHandle lut, const Bytes& display)
{
    cmsHPROFILE adobe = rgbProfile(kAdobePrimaries, 563.0 / 256.0);
    cmsHPROFILE target
        = cmsOpenProfileFromMem(display.data(), static_cast<cmsUInt32Number>(display.size()));
    cmsHTRANSFORM transform = cmsCreateTransform(
        adobe, TYPE_RGB_FLT, target, TYPE_RGB_FLT, INTENT_RELATIVE_COLORIMETRIC, 0);
    // A function that returns a value cannot use ASSERT_NE, so a missing transform is recorded
    // here and the code below has to cope with null.
    EXPECT_NE(transform, nullptr);
    const int n = 64;
    std::vector<float> rgb(static_cast<size_t>(n * n * n) * 3);
    // Red changes slowest and blue fastest, as in the table. Item 4227 = 1 * 4096 + 2 * 64 + 3
    // becomes (1/63, 2/63, 3/63), so the last node of each axis is exactly 1.
    for (int i = 0; i < n * n * n; ++i) {
        rgb[3 * i] = static_cast<float>(i / (n * n)) / 63.0f;
        rgb[3 * i + 1] = static_cast<float>((i / n) % n) / 63.0f;
        rgb[3 * i + 2] = static_cast<float>(i % n) / 63.0f;
    }
    std::vector<float> expected(rgb.size());
    if (transform)
        cmsDoTransform(
            transform, rgb.data(), expected.data(), static_cast<cmsUInt32Number>(n * n * n));
    cmsDeleteTransform(transform);
    cmsCloseProfile(target);
    cmsCloseProfile(adobe);

    TableDifference difference;
    const float* table = getLUTPointer(lut);
    EXPECT_NE(table, nullptr);
    // A null table skips the loop and leaves `worst` at 0, which looks like a perfect match; the
    // EXPECT_NE above is what makes the test fail then.
    for (size_t k = 0; table && k < expected.size(); ++k) {
        const float d = std::abs(table[k] - expected[k]);
        if (d > difference.worst)
            difference = { d, k };
    }
    return difference;
}

TEST_F(LUTObjectTest, TableMatchesLittleCMS)
{
    ASSERT_NE(full, nullptr);
    EXPECT_LT(differenceFromLittleCMS(full, *display).worst, 2e-3f);
    // The getter reads the same storage (axis 0 slowest).
    const int n = 64;
    // Node (1, 2, 3), channel 2, is item 3 * 4227 + 2 = 12683 of the flat table.
    EXPECT_EQ(getLUTValue(full, 1, 2, 3, 2), getLUTPointer(full)[3 * ((1 * n + 2) * n + 3) + 2]);
}

// A pure gamma-1.8 curve magnifies the smallest XYZ steps near black: the
// table matches Little CMS only where the XYZ Profile at the head of the
// chain passes XYZ on unrounded.
TEST(LUTObject, WideGamutGamma18TableMatchesLittleCMS)
{
    const cmsCIExyYTRIPLE wideGamut
        = { { 0.7347, 0.2653, 1.0 }, { 0.1152, 0.8264, 1.0 }, { 0.1566, 0.0177, 1.0 } };
    // Example of the magnification: a linear value of 1/32768, about 3.05e-5, becomes about 0.0031
    // after the power 1/1.8, which is already more than the 2e-3 allowed below.
    const Bytes display = saved(rgbProfile(wideGamut, 1.8));
    // The 64 has to match the grid size fixed in differenceFromLittleCMS.
    const LUT lut = makeLUT({ &display }, 64);
    ASSERT_NE(lut, nullptr);
    const TableDifference difference = differenceFromLittleCMS(lut.get(), display);
    EXPECT_LT(difference.worst, 2e-3f)
        << "grid item " << difference.at / 3 << " channel " << difference.at % 3;
}

/// A coarse LUT object for what does not need the program's grid.
class SmallLUTObjectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        display = displayProfile();
        lut = makeLUT({ &display }, kLast + 1);
        // A fatal failure in SetUp keeps GoogleTest from running the test body, so the tests may
        // use `coarse` without checking it.
        ASSERT_NE(lut, nullptr);
        coarse = lut.get();
    }
    // Index of the last node on each axis; the grid has kLast + 1 = 9 points.
    static constexpr int kLast = 8;
    Bytes display;
    LUT lut;
    // Borrowed from `lut`, which frees the object.
    KVLUTObjectHandle coarse = nullptr;
};

TEST_F(SmallLUTObjectTest, ApplyReachesTheTableCorners)
{
    // Two colours in one call: XYZ black and the D65 white, which should reach the first and the
    // last node.
    const double source[6] = { 0.0, 0.0, 0.0, 0.95047, 1.0, 1.08883 };
    const double copy[6] = { 0.0, 0.0, 0.0, 0.95047, 1.0, 1.08883 };
    double out[6] = {};
    ASSERT_EQ(applyLUTObject(coarse, source, out, 2), 1);
    // The source must come back unchanged.
    EXPECT_EQ(std::memcmp(source, copy, sizeof source), 0);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(out[c], getLUTValue(coarse, 0, 0, 0, c), 1e-6);
        // White gets a wider tolerance than black: the matrix entries are rounded to five
        // decimals, so white need not land exactly on 1, while zeros stay zeros.
        EXPECT_NEAR(out[3 + c], getLUTValue(coarse, kLast, kLast, kLast, c), 2e-3);
    }
    // A channel that is negative after the matrix enters the table as 0;
    // NaN and infinity give defined values too.
    const double odd[9] = { 0.0, 0.0, 0.5, std::numeric_limits<double>::quiet_NaN(), 0.0, 0.0,
        std::numeric_limits<double>::infinity(), 1.0, 1.0 };
    double oddOut[9] = {};
    ASSERT_EQ(applyLUTObject(coarse, odd, oddOut, 3), 1);
    // The second colour, NaN in X and zeros elsewhere, has to read like black. The other two are
    // only required to give finite numbers.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(oddOut[3 + c], getLUTValue(coarse, 0, 0, 0, c), 1e-6);
    for (const double v : oddOut)
        EXPECT_TRUE(std::isfinite(v));
}

TEST_F(SmallLUTObjectTest, GettersOutsideTheGridAnswerZero)
{
    // With 9 points, index 9 is the first one outside. The answer 0 can also be a real table
    // value, so a caller cannot tell the two apart from the value alone.
    EXPECT_EQ(getLUTValue(coarse, kLast + 1, 0, 0, 0), 0.0f);
    EXPECT_EQ(getLUTValue(coarse, 0, -1, 0, 0), 0.0f);
    EXPECT_EQ(getLUTValue(coarse, 0, 0, 0, 3), 0.0f);
    EXPECT_EQ(getLUTSize(coarse, 3), 0);
    EXPECT_EQ(getLUTSize(coarse, -1), 0);
    EXPECT_EQ(getGamma(coarse, 3), 0.0f);
    EXPECT_EQ(getGamma(coarse, -1), 0.0f);
    EXPECT_EQ(getMatrixValue(coarse, 4, 0), 0.0f);
    EXPECT_EQ(getMatrixValue(coarse, 0, -1), 0.0f);
    // The count decides whether null pointers matter: one colour without buffers is refused with
    // 0, no colours at all succeed with 1, and a negative count is refused.
    EXPECT_EQ(applyLUTObject(coarse, nullptr, nullptr, 1), 0);
    EXPECT_EQ(applyLUTObject(coarse, nullptr, nullptr, 0), 1);
    EXPECT_EQ(applyLUTObject(coarse, nullptr, nullptr, -1), 0);
}

TEST(LUTObject, NullHandles)
{
    EXPECT_EQ(getLUTType(nullptr), 0);
    EXPECT_EQ(getLUTPointer(nullptr), nullptr);
    EXPECT_EQ(getLUTValue(nullptr, 0, 0, 0, 0), 0.0f);
    EXPECT_EQ(getLUTSize(nullptr, 0), 0);
    EXPECT_EQ(getGamma(nullptr, 0), 0.0f);
    EXPECT_EQ(getMatrixSize(nullptr, 1), 0);
    EXPECT_EQ(getMatrixValue(nullptr, 0, 0), 0.0f);
    double xyz[3] = {};
    EXPECT_EQ(applyLUTObject(nullptr, xyz, xyz, 1), 0);
    EXPECT_EQ(releaseLUTObject(nullptr), 0);
    EXPECT_EQ(releaseLUTObjectSettings(nullptr), 0);
    EXPECT_EQ(KVReleaseToneMapSettings(nullptr), 0);
    EXPECT_EQ(createLUTObjectSettings(2, 0, nullptr), nullptr);
    // Releasing a real handle answers 1, in contrast to the 0 for null above.
    EXPECT_EQ(KVReleaseToneMapSettings(KVCreateSimpleHSVToneMapSettings(0.8, 2.0, 1.0)), 1);
    const int grid[3] = { 4, 4, 4 };
    EXPECT_EQ(releaseLUTObjectSettings(createLUTObjectSettings(2, 0, grid)), 1);
}

TEST(LUTObject, ProfilesThatGiveNoLUT)
{
    const Bytes display = displayProfile();
    const Bytes noChad = withoutChad(display);
    const Bytes cmyk = cmykProfile();
    const Bytes garbage(200, 0x5a);
    // The good case for this grid: the refusals below each differ from it in the profiles or in
    // the grid size.
    ASSERT_NE(makeLUT({ &display }, 5), nullptr);
    EXPECT_EQ(makeLUT({ &noChad }, 5), nullptr);
    // The same profile that works alone is refused when it is given twice.
    EXPECT_EQ(makeLUT({ &display, &display }, 5), nullptr);
    EXPECT_EQ(makeLUT({ &cmyk }, 5), nullptr);
    EXPECT_EQ(makeLUT({ &garbage }, 5), nullptr);
    EXPECT_EQ(makeLUT({}, 5), nullptr);
    // A single point per axis leaves no interval to interpolate over.
    EXPECT_EQ(makeLUT({ &display }, 1), nullptr);

    // Null arrays and settings.
    const int grid[3] = { 5, 5, 5 };
    // makeLUT always passes filled arrays and its own settings, so these cases call the C function
    // directly.
    KVLUTObjectSettingsHandle settings = createLUTObjectSettings(2, 0, grid);
    const void* data[1] = { display.data() };
    const uint64_t sizes[1] = { display.size() };
    const int intents[1] = { 1 };
    const int interpolations[1] = { 0 };
    const unsigned char compensation[1] = { 0 };
    EXPECT_EQ(createLUTObject(
                  1, nullptr, sizes, settings, nullptr, intents, interpolations, compensation),
        nullptr);
    EXPECT_EQ(
        createLUTObject(1, data, sizes, nullptr, nullptr, intents, interpolations, compensation),
        nullptr);
    EXPECT_EQ(
        createLUTObject(1, data, sizes, settings, nullptr, nullptr, interpolations, compensation),
        nullptr);
    // Only the low 32 bits of a size count.
    const uint64_t wide[1] = { display.size() | (uint64_t { 1 } << 32) };
    LUT lut(
        createLUTObject(1, data, wide, settings, nullptr, intents, interpolations, compensation));
    EXPECT_NE(lut, nullptr);
    releaseLUTObjectSettings(settings);
}

TEST(LUTObject, ToneMapScalesMatrixAndBadSettingsGiveNull)
{
    const Bytes display = displayProfile();
    LUT mapped = makeLUT({ &display }, 9, KVCreateSimpleHSVToneMapSettings(0.8, 2.0, 1.0));
    ASSERT_NE(mapped, nullptr);
    // The second setting, 2.0, divides the matrix: 2.04159 / 2 = 1.020795.
    EXPECT_FLOAT_EQ(getMatrixValue(mapped.get(), 0, 0), static_cast<float>(2.04159 / 2.0));
    // The compressed white still reaches the display's white.
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(getLUTValue(mapped.get(), 8, 8, 8, c), 1.0f, 1e-3f);

    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The first four rows each spoil one value of the working set { 0.8, 2.0, 1.0 }. In the last
    // the knee 1.5 lies above the third value, 1.0, but still below the scale 4.0, unlike the
    // accepted case further down.
    const double bad[][3] = { { -0.5, 2.0, 1.0 }, { 0.8, 0.0, 1.0 }, { 0.8, 2.0, 0.0 },
        { nan, 2.0, 1.0 }, { 1.5, 4.0, 1.0 } };
    for (const auto& settings : bad)
        EXPECT_EQ(makeLUT({ &display }, 5,
                      KVCreateSimpleHSVToneMapSettings(settings[0], settings[1], settings[2])),
            nullptr)
            << settings[0] << " " << settings[1] << " " << settings[2];
    // A knee above the scale is the identity curve, not an error.
    EXPECT_NE(makeLUT({ &display }, 5, KVCreateSimpleHSVToneMapSettings(3.0, 2.0, 1.0)), nullptr);
}

TEST(XYZProfile, HeaderAndTags)
{
    const std::vector<unsigned char> bytes = kelvane::writeXYZProfile();
    cmsHPROFILE profile
        = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_NE(profile, nullptr);
    // Version 4.2 in ICC encoding: major version in the top byte, minor version in the next four
    // bits.
    EXPECT_EQ(cmsGetEncodedICCversion(profile), 0x04200000u);
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigColorSpaceClass);
    EXPECT_EQ(cmsGetColorSpace(profile), cmsSigXYZData);
    EXPECT_EQ(cmsGetPCS(profile), cmsSigXYZData);
    EXPECT_EQ(cmsGetHeaderFlags(profile), 0x00020000u);
    // Created now, in UTC.
    struct tm created = {};
    ASSERT_TRUE(cmsGetHeaderCreationDateTime(profile, &created));
    // timegm reads the fields as UTC; mktime would shift them by the local time zone. Two minutes
    // leave room for a slow run.
    EXPECT_LT(std::abs(static_cast<double>(timegm(&created) - std::time(nullptr))), 120.0);
    char text[64] = {};
    cmsGetProfileInfoASCII(profile, cmsInfoDescription, "en", "US", text, sizeof text);
    EXPECT_STREQ(text, "XYZ Profile");
    EXPECT_TRUE(cmsIsTag(profile, cmsSigAToB0Tag));
    EXPECT_TRUE(cmsIsTag(profile, cmsSigBToA0Tag));
    EXPECT_FALSE(cmsIsTag(profile, cmsSigAToB1Tag));
    unsigned char white[20] = {};
    // The tag is 20 bytes: type signature, four reserved bytes, then three 16.16 fixed-point
    // numbers from offset 8. Divided by 65536, the expected values are about 0.96419, 0.99998 and
    // 0.82489.
    ASSERT_EQ(cmsReadRawTag(profile, cmsSigMediaWhitePointTag, white, sizeof white), 20u);
    const unsigned char expected[12]
        = { 0, 0, 0xF6, 0xD5, 0, 0, 0xFF, 0xFF, 0, 0, 0xD3, 0x2C }; // 63189, 65535, 54060
    EXPECT_EQ(std::memcmp(white + 8, expected, sizeof expected), 0);
    // Little CMS takes it as an input profile, and its tags are the identity.
    cmsHPROFILE xyz = cmsCreateXYZProfile();
    cmsHTRANSFORM identity = cmsCreateTransform(
        profile, TYPE_XYZ_FLT, xyz, TYPE_XYZ_FLT, INTENT_RELATIVE_COLORIMETRIC, cmsFLAGS_NOCACHE);
    ASSERT_NE(identity, nullptr);
    // Unrounded: 16-bit XYZ would move the small values by up to 3e-5.
    const float in[9] = { 0.9642f, 1.0f, 0.8249f, 0.2f, 0.5f, 1.3f, 1e-5f, 2.3e-5f, 4e-4f };
    float out[9] = {};
    cmsDoTransform(identity, in, out, 3);
    // The tolerance is relative, with a floor for small values: 1.3 may move by 1.3e-6, and
    // everything up to 0.01 by 1e-8, far below a 16-bit step.
    for (int i = 0; i < 9; ++i)
        EXPECT_NEAR(out[i], in[i], 1e-6f * std::max(in[i], 1e-2f)) << i;
    cmsDeleteTransform(identity);
    cmsCloseProfile(xyz);
    cmsCloseProfile(profile);
    // Fields Little CMS fills in are patched: platform and creator.
    EXPECT_EQ(std::memcmp(&bytes[40], "MSFT", 4), 0);
    EXPECT_EQ(std::memcmp(&bytes[80], "KVLN", 4), 0);
    // Bytes 4 to 7 are the preferred CMM field of the ICC header, which has to stay empty.
    EXPECT_EQ(std::memcmp(&bytes[4], "\0\0\0\0", 4), 0);
}

TEST(XYZProfile, ChannelCounts)
{
    using kelvane::channelCount;
    using kelvane::iccSignature;
    // Signatures are four characters long, so shorter names need their trailing spaces.
    EXPECT_EQ(channelCount(iccSignature("GRAY")), 1);
    EXPECT_EQ(channelCount(iccSignature("XYZ ")), 3);
    EXPECT_EQ(channelCount(iccSignature("CMY ")), 3);
    EXPECT_EQ(channelCount(iccSignature("CMYK")), 4);
    // For the nCLR names the first character is a hexadecimal digit: 2 gives 2 and F gives 15, but
    // 1CLR is not accepted and counts 0 like an unknown name.
    EXPECT_EQ(channelCount(iccSignature("2CLR")), 2);
    EXPECT_EQ(channelCount(iccSignature("FCLR")), 15);
    EXPECT_EQ(channelCount(iccSignature("1CLR")), 0);
    EXPECT_EQ(channelCount(iccSignature("abcd")), 0);
}

} // namespace
