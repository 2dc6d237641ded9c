/*
 * Checks which display profile a screen helper picks and what colour space, tone mapping block and
 * log lines follow from it. The fixture plants profiles built with Little CMS on the X root
 * window, and each helper reads the state in force when it is constructed, so the profile and data
 * root are set first. The cases run from a usable system profile, through the shipped fallback,
 * down to plain sRGB with gamma 2.2 when no LUT can be made. The last tests cover the sharing of
 * instances per screen and the reading of profile files.
 */
#include <Libraries/View/Helpers/ScreenHelper.h>

#include <lumf/resource/ColorSpaceNonlinear_sRGB.h>
#include <miravel/utils/ColorSpaceNonlinear_IccProfile.h>

#include "LumfLogCapture.h"
#include "TestTools.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QApplication>
#include <QScreen>
#include <QVariant>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// Xlib's macros (Status, None, Bool) break Qt headers included after it.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

using Libraries::View::Helpers::ScreenHelper;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Serialises the profile and closes it, so the caller must not use the handle afterwards. The
// first save, given no buffer, only reports the size needed; the second fills a buffer of that
// size.
Bytes savedProfile(cmsHPROFILE profile)
{
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    Bytes bytes(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

/// An sRGB-like display profile; without a white point Little CMS writes no
/// chromatic adaptation tag.
Bytes rgbProfile(bool withWhitePoint)
{
    cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    const cmsCIExyYTRIPLE primaries
        = { { 0.64, 0.33, 1.0 }, { 0.30, 0.60, 1.0 }, { 0.15, 0.06, 1.0 } };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    // All three channels share one curve. The profile keeps its own copies, so the curve is freed
    // once, right after the profile is made.
    cmsToneCurve* curves[3] = { curve, curve, curve };
    cmsHPROFILE profile = cmsCreateRGBProfile(withWhitePoint ? &d65 : nullptr, &primaries, curves);
    cmsFreeToneCurve(curve);
    return savedProfile(profile);
}

/// A grey display given a chromatic adaptation tag: it qualifies, but no
/// LUT of three channels is made from it.
Bytes greyProfile()
{
    cmsCIExyY d65 = { 0.3127, 0.3290, 1.0 };
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(&d65, curve);
    cmsFreeToneCurve(curve);
    cmsFloat64Number identity[9] = { 1, 0, 0, 0, 1, 0, 0, 0, 1 };
    // The identity matrix adapts nothing; the mere presence of the tag is what makes the profile
    // qualify.
    cmsWriteTag(profile, cmsSigChromaticAdaptationTag, identity);
    return savedProfile(profile);
}

// Tells whether the bytes parse as a profile that has a chromatic adaptation tag. Bytes that do
// not parse give false, and only a profile that was opened is closed.
bool qualifies(const Bytes& bytes)
{
    cmsHPROFILE parsed
        = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    const bool found = parsed && cmsIsTag(parsed, cmsSigChromaticAdaptationTag);
    if (parsed)
        cmsCloseProfile(parsed);
    return found;
}

Bytes fileBytes(const std::filesystem::path& path)
{
    // Binary mode keeps the bytes as they are on disk. A file that cannot be opened gives an empty
    // vector.
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Lets unique_ptr own the Xlib connection; the deleter is not called for a null pointer, so a
// failed open needs no special care.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};

/// Gives the X screen a display profile through the root window's
/// "_ICC_PROFILE" property, and the application a data root, for the
/// fixture's lifetime; profiles are cached in a scratch folder.
class ScreenProfiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_display.reset(XOpenDisplay(nullptr));
        ASSERT_TRUE(m_display) << "the tests' X display does not open";
        m_atom = XInternAtom(m_display.get(), "_ICC_PROFILE", False);
        ::setenv("XDG_CACHE_HOME", (m_scratch.path() / "cache").c_str(), 1);
        // The path of the shipped profile is built from this root, so it must be set before a
        // helper is constructed.
        setDataRoot(OV_VIEW_DATA_ROOT);
        // Removes any profile already on the root window, so that each test starts without one.
        setSystemProfile({});
    }
    void TearDown() override
    {
        // TearDown runs even when SetUp failed to open the display, and there is then no
        // connection to clean up through.
        if (m_display)
            setSystemProfile({});
        // Setting an invalid QVariant removes the dynamic property, so later tests do not inherit
        // this data root.
        qApp->setProperty("DataRootPath", QVariant());
    }

    void setSystemProfile(const Bytes& bytes)
    {
        // Empty bytes mean no profile at all: the property is deleted instead of being set with
        // zero length.
        if (bytes.empty()) {
            XDeleteProperty(m_display.get(), DefaultRootWindow(m_display.get()), m_atom);
        } else {
            XChangeProperty(m_display.get(), DefaultRootWindow(m_display.get()), m_atom,
                XA_CARDINAL, 8, PropModeReplace, bytes.data(), static_cast<int>(bytes.size()));
        }
        // Xlib buffers requests. XSync sends them and waits until the server has handled them, so
        // a reader on another connection sees the new property.
        XSync(m_display.get(), False);
    }
    static void setDataRoot(const std::filesystem::path& root)
    {
        qApp->setProperty("DataRootPath", QString::fromStdString(root.string()));
    }
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::unique_ptr<Display, DisplayCloser> m_display;
    Atom m_atom = 0;
};

// The tests capture this channel to compare the helper's messages; the capture has to exist before
// the helper, which logs while being constructed.
const base::logging::Channel miravelChannel(std::wstring(L"MIRAVEL"));

} // namespace

TEST_F(ScreenProfiles, WithoutASystemProfileTheShippedProfileIsUsed)
{
    LumfLogCapture log(miravelChannel);
    const ScreenHelper helper(QGuiApplication::primaryScreen());
    // An empty system path shows that the fallback was chosen because nothing was found, not
    // because a profile was passed over.
    EXPECT_TRUE(helper.getSystemProfilePath().empty());
    const std::filesystem::path fallback = ScreenHelper::defaultDisplayProfilePath();
    EXPECT_EQ(helper.getProfilePath(), fallback);
    EXPECT_EQ(fallback,
        std::filesystem::path(OV_VIEW_DATA_ROOT) / "Data/Profiles"
            / "sRGB_v4_ICC_preference_displayclass.icc");

    const auto& block = helper.getToneMappingParameters();
    EXPECT_EQ(block.mode, 4);
    ASSERT_TRUE(block.displayProfile);
    EXPECT_EQ(*block.displayProfile, fileBytes(fallback));
    // The key equals the size of the profile in bytes, here that of the shipped file.
    EXPECT_EQ(block.displayProfileKey, std::filesystem::file_size(fallback));
    EXPECT_EQ(block.hsvToneMapParameters, (std::array<float, 3> { 0.3f, 1.8f, 0.4f }));
    EXPECT_EQ(block.gamma, MIRAVEL::mview::ToneMappingParameters().gamma);

    // The cast goes to the concrete type because the plain sRGB fallback would also give a
    // non-null colour space.
    const auto* icc = dynamic_cast<const MIRAVEL::utils::ColorSpaceNonlinear_IccProfile*>(
        helper.getColorSpace().get());
    ASSERT_NE(icc, nullptr);
    EXPECT_EQ(icc->getInputScale(), 1.8221188f);

    const std::wstring screen = QGuiApplication::primaryScreen()->name().toStdWString();
    EXPECT_EQ(log.lines(),
        std::vector<std::wstring> { L"ScreenHelper: creating instance for screen " + screen
            + L" using the default (fallback) display profile" });
}

// The fallback has to meet the condition by which system profiles are accepted, and must be a
// display profile of version 4 or later.
TEST_F(ScreenProfiles, TheShippedProfileCarriesAChromaticAdaptationTag)
{
    const Bytes bytes = fileBytes(ScreenHelper::defaultDisplayProfilePath());
    cmsHPROFILE profile
        = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
    ASSERT_TRUE(profile);
    EXPECT_TRUE(cmsIsTag(profile, cmsSigChromaticAdaptationTag));
    EXPECT_EQ(cmsGetDeviceClass(profile), cmsSigDisplayClass);
    EXPECT_GE(cmsGetProfileVersion(profile), 4.0);
    cmsCloseProfile(profile);
}

TEST_F(ScreenProfiles, ASystemProfileWithChromaticAdaptationIsUsed)
{
    // Built with a white point, so Little CMS writes the adaptation tag and the profile qualifies.
    const Bytes system = rgbProfile(true);
    setSystemProfile(system);
    LumfLogCapture log(miravelChannel);
    const ScreenHelper helper(QGuiApplication::primaryScreen());
    ASSERT_FALSE(helper.getSystemProfilePath().empty());
    EXPECT_EQ(helper.getProfilePath(), helper.getSystemProfilePath());
    EXPECT_EQ(helper.getToneMappingParameters().mode, 4);
    ASSERT_TRUE(helper.getToneMappingParameters().displayProfile);
    EXPECT_EQ(*helper.getToneMappingParameters().displayProfile, system);
    EXPECT_EQ(helper.getToneMappingParameters().displayProfileKey, system.size());
    // A single line means that the profile was chosen and its LUT made without a failure message.
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].find(L" using system display profile '"
                  + helper.getSystemProfilePath().filename().wstring() + L"'"),
        std::wstring::npos);
}

TEST_F(ScreenProfiles, ASystemProfileWithoutChromaticAdaptationIsPassedOver)
{
    setSystemProfile(rgbProfile(false));
    const ScreenHelper helper(QGuiApplication::primaryScreen());
    // The system profile is still found and reported; only the choice in getProfilePath moves to
    // the shipped one.
    EXPECT_FALSE(helper.getSystemProfilePath().empty());
    EXPECT_EQ(helper.getProfilePath(), ScreenHelper::defaultDisplayProfilePath());
    EXPECT_EQ(helper.getToneMappingParameters().mode, 4);
    EXPECT_EQ(*helper.getToneMappingParameters().displayProfile,
        fileBytes(ScreenHelper::defaultDisplayProfilePath()));
}

TEST_F(ScreenProfiles, AProfileWithoutLUTGivesPlainSRGBAndStaysNamed)
{
    const Bytes grey = greyProfile();
    // Guards the premise: without the tag the helper would pass the profile over and use the
    // shipped one, and the LUT failure would never be reached.
    ASSERT_TRUE(qualifies(grey));
    setSystemProfile(grey);
    LumfLogCapture log(miravelChannel);
    const ScreenHelper helper(QGuiApplication::primaryScreen());
    // The rejected profile stays the reported one; a failed LUT does not lead to a second try with
    // the shipped profile.
    EXPECT_EQ(helper.getProfilePath(), helper.getSystemProfilePath());
    EXPECT_NE(
        dynamic_cast<const lumf::resource::ColorSpaceNonlinear_sRGB*>(helper.getColorSpace().get()),
        nullptr);
    // Mode 1 goes with a plain gamma of 2.2 and no profile data, whereas the tests with a usable
    // LUT expect mode 4 and the profile's bytes.
    EXPECT_EQ(helper.getToneMappingParameters().mode, 1);
    EXPECT_FLOAT_EQ(helper.getToneMappingParameters().gamma, 2.2f);
    EXPECT_FALSE(helper.getToneMappingParameters().displayProfile);
    // The first line announces the chosen profile and the second the failure, so the order is part
    // of the check.
    ASSERT_EQ(log.lines().size(), 2u);
    EXPECT_EQ(log.lines()[1],
        L"ScreenHelper: LUT object creation failed for the given display profile: "
            + helper.getSystemProfilePath().wstring());
}

TEST_F(ScreenProfiles, WithoutAnyUsableProfilePlainSRGBWithGamma22)
{
    // The scratch folder holds no shipped profile, so the fallback path is still formed but
    // reading it fails.
    setDataRoot(m_scratch.path());
    LumfLogCapture log(miravelChannel);
    // With a null screen there is no system profile to look up, and the log names the screen
    // "(null)".
    const ScreenHelper helper(nullptr);
    EXPECT_TRUE(helper.getSystemProfilePath().empty());
    EXPECT_EQ(helper.getProfilePath(), ScreenHelper::defaultDisplayProfilePath());
    EXPECT_NE(
        dynamic_cast<const lumf::resource::ColorSpaceNonlinear_sRGB*>(helper.getColorSpace().get()),
        nullptr);
    const auto& block = helper.getToneMappingParameters();
    EXPECT_EQ(block.mode, 1);
    EXPECT_FLOAT_EQ(block.gamma, 2.2f);
    EXPECT_FALSE(block.displayProfile);
    // These parameters are the same as with a usable profile; losing the LUT changes only the
    // mode, gamma and profile data.
    EXPECT_EQ(block.hsvToneMapParameters, (std::array<float, 3> { 0.3f, 1.8f, 0.4f }));
    EXPECT_EQ(log.lines(),
        (std::vector<std::wstring> {
            L"ScreenHelper: creating instance for screen (null) using the default (fallback) "
            L"display profile",
            L"ScreenHelper: error reading the default display profile: "
                + ScreenHelper::defaultDisplayProfilePath().wstring() }));
}

TEST_F(ScreenProfiles, OneInstancePerScreenAndNullStandsForThePrimary)
{
    QScreen* primary = QGuiApplication::primaryScreen();
    // The instance is held here, so the comparisons below are between live objects and the new one
    // cannot reuse its address.
    const auto first = ScreenHelper::forScreen(primary);
    EXPECT_EQ(ScreenHelper::forScreen(primary), first);
    EXPECT_EQ(ScreenHelper::forScreen(nullptr), first);
    EXPECT_EQ(ScreenHelper::forWidget(nullptr), first);
    EXPECT_EQ(ScreenHelper::initialScreen(), primary) << "no main window yet";

    // What the screen's destruction does: the next request builds anew,
    // while holders keep the old instance.
    ASSERT_TRUE(QMetaObject::invokeMethod(
        first.get(), "onScreenRemoved", Q_ARG(QObject*, static_cast<QObject*>(primary))));
    const auto second = ScreenHelper::forScreen(primary);
    EXPECT_NE(second, first);
    EXPECT_EQ(ScreenHelper::forScreen(primary), second);
    // Both were built from the same system state, so replacing the instance does not change the
    // chosen profile.
    EXPECT_EQ(first->getProfilePath(), second->getProfilePath());
}

TEST_F(ScreenProfiles, FileDataIsNullForMissingAndEmptyFiles)
{
    EXPECT_EQ(ScreenHelper::readFileData(m_scratch.path() / "missing.icc"), nullptr);
    std::ofstream(m_scratch.path() / "empty.icc").close();
    EXPECT_EQ(ScreenHelper::readFileData(m_scratch.path() / "empty.icc"), nullptr);
    // The length is passed explicitly because a string built from the literal alone would stop at
    // the NUL and hold only "a".
    std::ofstream(m_scratch.path() / "three.icc", std::ios::binary) << std::string("a\0b", 3);
    const auto three = ScreenHelper::readFileData(m_scratch.path() / "three.icc");
    ASSERT_TRUE(three);
    // The NUL in the middle must survive: the data is read as bytes and not as text.
    EXPECT_EQ(*three, (Bytes { 'a', 0, 'b' }));
}
