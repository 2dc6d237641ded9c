/*
 * Checks what an import makes of time stamps, file versions and instrument texts, and how spectra
 * compare. The time tests run under a guard that switches the process-wide TZ variable and puts it
 * back, so they must not share the process with threads that read local time. The instrument tests
 * look at the dynamic type of the returned description, then at its geometries, whose order is
 * part of what is checked.
 */
#include "TinctraTestSupport.h"

#include "LumfLogCapture.h"

#include <miravel/tinctra/InstrumentIdentification.h>
#include <miravel/tinctra/TinctraReadAdaptor.h>
#include <miravel/tinctra/reader/XmlBinding.h>

#include <ov/color/Spectrum.h>
#include <ov/measurement/SphereDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/devices/Altair9xDeviceDescription.h>
#include <ov/measurement/devices/MizarxDeviceDescription.h>
#include <ov/measurement/geometry/DiscAperture.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <optional>
#include <string>

namespace MIRAVEL::tinctra {
namespace {

/// Sets TZ for its lifetime.
class TimeZone {
public:
    explicit TimeZone(const char* zone)
    {
        // Copied into a string at once, because the pointer from getenv may no longer be valid
        // after setenv.
        if (const char* old = std::getenv("TZ"))
            m_old = old;
        setenv("TZ", zone, 1);
        // The C library takes over a changed TZ for certain only after this call.
        tzset();
    }
    ~TimeZone()
    {
        // An empty optional means that TZ was not set. Restoring it as an empty string would be a
        // different setting, so it is removed instead.
        if (m_old)
            setenv("TZ", m_old->c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    std::optional<std::string> m_old;
};

TEST(TinctraTimePoint, StoredFieldsAndOffsetGiveTheSameInstantInEveryZone)
{
    xmlbind::c_datetime stamp;
    stamp.year = 2020;
    stamp.month = 1;
    stamp.day = 2;
    stamp.hour = 3;
    stamp.minute = 4;
    stamp.seconds = 5.5f;
    stamp.tz_offset_minutes = 60;
    for (const char* zone : { "UTC", "Europe/Berlin", "America/New_York" }) {
        SCOPED_TRACE(zone);
        // The guard needs a name: an unnamed object would restore the old zone before the next
        // line. It ends with each round, so the zones never nest.
        const TimeZone scoped(zone);
        // Ticks are 100 ns long, so the count is 1,577,937,845.5 s after the start of 1970, or
        // 04:04:05.5 UTC on 2 January 2020: the stored 03:04:05.5 plus the 60 minutes.
        EXPECT_EQ(toTimePoint(stamp).time_since_epoch().count(), 15'779'378'455'000'000LL);
    }
}

TEST(TinctraTimePoint, FractionOfASecondKeepsItsTicks)
{
    const TimeZone scoped("UTC");
    xmlbind::c_datetime stamp;
    stamp.seconds = 59.9f;
    const long long ticks = toTimePoint(stamp).time_since_epoch().count();
    // The float nearest to 59.9 is about 59.9000015, which is some 15 ticks too many. The
    // tolerance of 20 ticks allows for that but not for a fraction cut to milliseconds and off by
    // one.
    EXPECT_NEAR(static_cast<double>(ticks - 590'000'000LL), 9'000'000.0, 20.0);
}

TEST(TinctraOpening, MissingFileGivesNullAndAWarningWithTheEscapedPath)
{
    // Must exist before the file is opened, so that the warning is captured.
    const LumfLogCapture capture(base::logging::Channel(std::wstring(L"Tinctra")));
    EXPECT_EQ(openTinctraFile(L"/nonexistent/a\"b\\c.tinctra"), nullptr);
    const auto lines = capture.lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], L"\"/nonexistent/a\\\"b\\\\c.tinctra\" is not a supported Tinctra file");
}

TEST(TinctraOpening, EachVersionGoesToItsOwnAdaptor)
{
    const auto version2 = openTinctraFile(tinctra_test::fixture("v2-quality-control.xml"));
    ASSERT_NE(version2, nullptr);
    EXPECT_FALSE(version2->isVersion3());
    const auto version3 = openTinctraFile(tinctra_test::fixture("v3-objects.xml"));
    ASSERT_NE(version3, nullptr);
    EXPECT_TRUE(version3->isVersion3());
}

TEST(InstrumentIdentification, SpecialModelTextLetsTheHintDecide)
{
    // A cast of a null pointer gives null, so this one check covers both that a device was found
    // and that it has the right type.
    EXPECT_NE(dynamic_cast<const ov::measurement::Altair98DeviceDescription*>(
                  identifyInstrument(L"N/A", L"", 19).get()),
        nullptr);
    EXPECT_NE(dynamic_cast<const ov::measurement::Altair98UnofficialGeometriesDeviceDescription*>(
                  identifyInstrument(L"", L"s", 44).get()),
        nullptr);
    EXPECT_EQ(identifyInstrument(L"", L"", std::nullopt), nullptr);
    EXPECT_EQ(identifyInstrument(L"N/A", L"", 20), nullptr);
    // Lower case is no special value: the later rules find nothing in it.
    EXPECT_EQ(identifyInstrument(L"n/a", L"", 19), nullptr);
}

TEST(InstrumentIdentification, FamilyWordsAndPatterns)
{
    EXPECT_NE(dynamic_cast<const ov::measurement::MizarxDeviceDescription*>(
                  identifyInstrument(L"the Mizar7 unit", L"", std::nullopt).get()),
        nullptr);
    // Passes when no device is found as well as when one of another type is.
    EXPECT_EQ(dynamic_cast<const ov::measurement::MizarxDeviceDescription*>(
                  identifyInstrument(L"Mizar-y", L"", std::nullopt).get()),
        nullptr);
    // Both sphere patterns match: the first rule wins.
    const auto both = identifyInstrument(L"Polluxx SF600", L"9", std::nullopt);
    const auto* sphere = dynamic_cast<const ov::measurement::SphereDeviceDescription*>(both.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getManufacturer(), L"Orvane");
    EXPECT_EQ(sphere->getNumGeometries(), 9u);
    EXPECT_EQ(sphere->getSphereRadiusMM(), 75.0);
    EXPECT_EQ(sphere->getSphereOpeningRadiusMM(), 20.0);
}

TEST(InstrumentIdentification, SphereGeometriesComePerApertureInOrder)
{
    const auto listed = createSphereGeometries({ { L"XUSAV", 2.5 }, { L"USAV", 2.5 },
        { L"SAV", 5.0 }, { L"MAV", 16.0 }, { L"LAV", 26.0 } });
    ASSERT_EQ(listed.size(), 15u);
    const wchar_t* names[] = { L"XUSAV", L"USAV", L"SAV", L"MAV", L"LAV" };
    // Three geometries follow each other per aperture: specular excluded, specular included,
    // transmission. For i = 7, 7 / 3 = 2 gives SAV and 7 % 3 = 1 the specular included one.
    for (std::size_t i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        // The cast to a reference throws for another geometry type, which fails the test instead
        // of going on with a null pointer.
        const auto& geometry = dynamic_cast<const ov::measurement::SphereGeometry&>(*listed[i]);
        EXPECT_EQ(geometry.getAperture()->getName(), names[i / 3]);
        EXPECT_EQ(geometry.isForTransmission(), i % 3 == 2);
        EXPECT_EQ(geometry.isSpecularExcluded(), i % 3 == 0);
    }
    const auto& first
        = dynamic_cast<const ov::measurement::geometry::DiscAperture&>(*listed[0]->getAperture());
    // The listed sizes are diameters: 2.5 mm gives a radius of 1.25 mm.
    EXPECT_DOUBLE_EQ(first.getRadiusMM(), 1.25);

    // The description keeps one geometry for each that counts as the same:
    // the two 2.5 mm apertures share theirs.
    const auto found = identifyInstrument(L"SF600 Plus", L"", std::nullopt);
    const auto* sphere = dynamic_cast<const ov::measurement::SphereDeviceDescription*>(found.get());
    ASSERT_NE(sphere, nullptr);
    EXPECT_EQ(sphere->getManufacturer(), L"Datacolor");
    // Four distinct sizes times three geometries make 12. Indices 0 to 2 belong to the shared 2.5
    // mm aperture, so index 3 is the first one of SAV.
    ASSERT_EQ(sphere->getNumGeometries(), 12u);
    EXPECT_EQ(sphere->getGeometry(std::uint64_t(3))->getAperture()->getName(), L"SAV");
}

TEST(SpectrumEquality, ComparesValuesThenWavelengthsAndNeverEqualsNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    EXPECT_EQ(ov::Spectrum {}, ov::Spectrum {});
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_NE((ov::Spectrum { { 400, 500 }, { 1, 2 } }), (ov::Spectrum { { 401, 501 }, { 1, 2 } }));
    EXPECT_NE((ov::Spectrum { { 400 }, { nan } }), (ov::Spectrum { { 400 }, { nan } }));
    // Zeros of either sign are equal, so the comparison has to work on float values and not on
    // their bytes.
    EXPECT_EQ((ov::Spectrum { { 400 }, { 0.0f } }), (ov::Spectrum { { 400 }, { -0.0f } }));
    // Lists of different length are kept as given: nothing is cut or filled up.
    const ov::Spectrum uneven { { 400, 500, 600 }, { 1, 2 } };
    EXPECT_EQ(uneven.wavelengths.size(), 3u);
    EXPECT_EQ(uneven.values.size(), 2u);
}

} // namespace
} // namespace MIRAVEL::tinctra
