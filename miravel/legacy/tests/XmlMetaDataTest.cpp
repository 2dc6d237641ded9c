/*
 * Checks how XML header text becomes the fields of an XmlMetaData. Apart from the empty-text case,
 * which calls parse directly to pass its own defaults and catch the console message, the tests
 * feed small documents through `parsed` and compare fields with fixed numbers. Refusals go through
 * `errorOf`, so the exact wording of a message is part of what is tested. The last test swaps the
 * process-wide locale and has to put it back, since tests in the same process share it.
 */
#include <miravel/legacy/XmlMetaData.h>

#include "ParsedMetaData.h"

#include <gtest/gtest.h>

#include <locale>
#include <stdexcept>
#include <string>

namespace MIRAVEL::legacy::common {
namespace {

using test::parsed;

// Turns a refusal into comparable text. Another exception type passes through and fails the
// calling test, so "no error" means that parsing finished.
std::string errorOf(const std::string& xml)
{
    try {
        parsed(xml);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "no error";
}

TEST(XmlMetaData, EmptyTextResetsAndSaysSo)
{
    XmlMetaData meta;
    // A value that differs from the 10 expected below, so the check fails if parse leaves old
    // state in place.
    meta.unitScale = 3.0f;
    XmlMetaDataDefaults defaults;
    defaults.pixelSizeMM[0] = 0.25f;
    defaults.renderQuality = 2;
    testing::internal::CaptureStdout();
    meta.parse("", defaults);
    // The match is exact, so a line break after the message would fail here.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Xml not found!");
    EXPECT_EQ(meta.unitScale, 10.0f);
    EXPECT_EQ(meta.pixelSizeMM[0], 0.25f);
    EXPECT_EQ(meta.renderQuality, 2);
}

TEST(XmlMetaData, MetaEntriesSetUnitNamesAndHandedness)
{
    const XmlMetaData meta = parsed("<r><meta>"
                                    "<entry name='3DUnit' value='M'/>"
                                    "<entry name='name' value='first'/>"
                                    "<entry name='NAME' value='second'/>"
                                    "<entry name='Handedness' value='Right'/>"
                                    "</meta></r>");
    EXPECT_EQ(meta.unitScale, 1000.0f);
    // Four entries leave three: 'name' and 'NAME' share one key regardless of case, and the later
    // value wins.
    EXPECT_EQ(meta.entries.size(), 3u);
    EXPECT_EQ(meta.name, "second");
    EXPECT_EQ(meta.entryText(L"Name"), "second");
    EXPECT_TRUE(meta.rightHanded);
    EXPECT_TRUE(meta.targetRightHanded);
    // An unknown unit is not refused; the scale stays at 10.
    EXPECT_EQ(parsed("<r><meta><entry name='3DUnit' value='km'/></meta></r>").unitScale, 10.0f);
}

TEST(XmlMetaData, PixelSizeFromElementTargetAndCorners)
{
    // A width of 0.05 in cm, at 10 mm each, gives 0.5 mm.
    EXPECT_FLOAT_EQ(parsed("<r><meta><entry name='3DUnit' value='cm'/></meta>"
                           "<pixelsize width='0.05' height='0.1'/></r>")
                        .pixelSizeMM[0],
        0.5f);
    // The second point gives its coordinates as text instead of attributes; both forms have to
    // work within one target.
    const std::string target = "<target3dpos><point x='0' y='0' z='0'/><point>2048 0 0</point>"
                               "<point x='2048' y='1024' z='0'/><point x='0' y='1024' z='0'/>"
                               "</target3dpos>";
    const XmlMetaData fromTarget = parsed("<r>" + target + "</r>");
    // Without corners the target's 2048 by 1024 units are spread over 2048 pixels each way: 2048 *
    // 10 / 2048 = 10 and 1024 * 10 / 2048 = 5.
    EXPECT_FLOAT_EQ(fromTarget.pixelSizeMM[0], 10.0f);
    EXPECT_FLOAT_EQ(fromTarget.pixelSizeMM[1], 5.0f);
    const XmlMetaData fromCorners = parsed("<r>" + target
        + "<wbcorners><camera camera='1' rotation='0'><corner>0,0</corner>"
          "<corner>100,0</corner><corner>100,50</corner><corner>0,50</corner>"
          "</camera></wbcorners></r>");
    // With corners, their distance in pixels is the divisor: the top edge runs from 0 to 100,
    // giving 204.8.
    EXPECT_FLOAT_EQ(fromCorners.pixelSizeMM[0], 2048.0f * 10.0f / 100.0f);
    EXPECT_EQ(errorOf("<r><target3dpos><point/><point/><point/></target3dpos></r>"),
        "Number of point elements in 'target3dpos' not FOUR (4) in Xml-Header!");
}

TEST(XmlMetaData, CornersNeedAComma)
{
    const std::string start = "<r><wbcorners><camera camera='2' rotation='0.5'><corner>";
    const std::string rest = "</corner><corner>1,1</corner><corner>2,2</corner>"
                             "<corner>3,3</corner></camera></wbcorners></r>";
    const XmlMetaData meta = parsed(start + "12.5,7" + rest);
    // The key pairs camera number and rotation; 0.5 is exact in binary, so looking it up by float
    // equality is reliable.
    const auto& corners = meta.wbCorners.at({ 2, 0.5f });
    EXPECT_EQ(corners[0][0], 12.5f);
    EXPECT_EQ(corners[0][1], 7.0f);
    EXPECT_EQ(errorOf(start + "12.5;7" + rest), "Format of corner not understood: 12.5;7");
    // A blank before the comma raises no error, but the first coordinate then reads as 0.
    EXPECT_EQ(parsed(start + "12.5 ,7" + rest).wbCorners.begin()->second[0][0], 0.0f);
}

TEST(XmlMetaData, CamerasReadZoomLevelsAndGetDefaultLights)
{
    const std::string camera = "<cameras><camera id='3' theta='0.5' phi='1'><calib3d>"
                               "<zoom zoom='9'><intrinsic>1 0 0 0 1 0 0 0 1</intrinsic>"
                               "<translation>1 0 0</translation><rotation>0 0 0</rotation>"
                               "</zoom></calib3d></camera></cameras>";
    const XmlMetaData meta = parsed("<r>" + camera + "</r>");
    ASSERT_EQ(meta.cameras.count(3), 1u);
    EXPECT_EQ(meta.cameras.at(3).viewAngles[0], 0.5f);
    // With no rotation the centre is the negated translation, so 1 becomes -1.
    EXPECT_EQ(meta.cameras.at(3).calibration.center[0], -1.0f);
    ASSERT_EQ(meta.lights.count(3), 1u);
    EXPECT_FLOAT_EQ(meta.lights.at(3).position[0], -1.0f - 2.048f);
    // A zoom on the root element selects the calibration level, and this camera only has level 9.
    EXPECT_EQ(errorOf("<r zoom='4'>" + camera + "</r>"),
        "Camera 3: 'calib3d' does not contain information for zoom 4");
    // An empty lights element still counts as given and suppresses the default lights.
    EXPECT_TRUE(parsed("<r>" + camera + "<lights/></r>").lights.empty());
}

TEST(XmlMetaData, SynthMapReadsTileIndicesRowByRow)
{
    const XmlMetaData meta = parsed("<r><SynthMap width='2' height='2' tilewidth='64' "
                                    "tileheight='64' numtilesX='2' numtilesY='1'>"
                                    "0 1\n257 0</SynthMap></r>");
    ASSERT_EQ(meta.synthMap.getWidth(), 2u);
    EXPECT_EQ(meta.synthMap.getData()[1], 1);
    // Index 2 starts the second row of a map two wide; the 257 written there is stored as 1.
    EXPECT_EQ(meta.synthMap.getData()[2], 1);
    EXPECT_EQ(meta.tileWidth, 64);
    EXPECT_EQ(meta.numTilesX, 2u);
    // The size announces 10^12 entries but supplies one. Only a std::runtime_error passes, so a
    // failed allocation (std::bad_alloc) would not.
    EXPECT_THROW(parsed("<r><SynthMap width='1000000' height='1000000'>0</SynthMap></r>"),
        std::runtime_error);
}

TEST(XmlMetaData, WavelengthsThatDoNotStrictlyAscendAreRefused)
{
    const std::string refusal = "Wavelengths in XML do not strictly ascend";
    // Each list has as many values as wavelengths, leaving the order as the only ground for
    // refusal. Equal neighbours count as well as falling ones, in all three elements that carry
    // wavelengths.
    const struct {
        const char* xml;
        std::string error;
    } cases[] = {
        { "<r><lightspectrum><wavelengths>400 500 600</wavelengths>"
          "<spectrum>1 2 3</spectrum></lightspectrum></r>",
            "no error" },
        { "<r><lightspectrum><wavelengths>400 500 500</wavelengths>"
          "<spectrum>1 2 3</spectrum></lightspectrum></r>",
            refusal },
        { "<r><spectralresp><wavelengths>600 500</wavelengths>"
          "<response channel='0'>1 2</response></spectralresp></r>",
            refusal },
        { "<r><spectra><wavelengths>400 400</wavelengths><spectrum>1 2</spectrum></spectra></r>",
            refusal },
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.xml);
        EXPECT_EQ(errorOf(entry.xml), entry.error);
    }
}

// Narrow and wide streams look up separate facets, so both character types need a comma version.
struct CommaPoint : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};
struct WideCommaPoint : std::numpunct<wchar_t> {
    wchar_t do_decimal_point() const override { return L','; }
};

TEST(XmlMetaData, GlobalLocaleWithDecimalCommaChangesNothing)
{
    const std::string xml = "<r><pixelsize width='0.05' height='0.5'/>"
                            "<turntable><rotaxis>0.5 0.25 1.5</rotaxis>"
                            "<rotcenter x='1.5' y='2.5' z='0'/></turntable></r>";
    const XmlMetaData classic = parsed(xml);
    // The locale owns the facets made with new and deletes them with its last copy.
    const std::locale previous = std::locale::global(
        std::locale(std::locale(std::locale::classic(), new CommaPoint), new WideCommaPoint));
    XmlMetaData underComma;
    try {
        underComma = parsed(xml);
    } catch (...) {
        // Restored before rethrowing, or later tests would run with the decimal comma.
        std::locale::global(previous);
        throw;
    }
    std::locale::global(previous);
    EXPECT_EQ(underComma.pixelSizeMM[0], classic.pixelSizeMM[0]);
    EXPECT_EQ(underComma.turntableAxis, classic.turntableAxis);
    EXPECT_EQ(underComma.turntableCenter, classic.turntableCenter);
    // Pins a fraction to a known value, as two equally wrong results would pass the comparisons
    // above.
    EXPECT_EQ(classic.turntableAxis[1], 0.25f);
}

} // namespace
} // namespace MIRAVEL::legacy::common
