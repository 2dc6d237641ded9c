/*
 * Checks a Pollux4L description by asking it for geometries and comparing the answers with
 * positions in its own list. The fixture holds the device; its tests read the list, look
 * geometries up by aperture and illumination, or add further ones, and then use the count to see
 * whether the list grew. That count starts at 18, and the expected indices rest on the list order
 * that the first test establishes. The model tests further down mostly call static functions that
 * turn types into display names and back, and end with a description built through the archive
 * key.
 */
#include <ov/measurement/devices/PolluxxDeviceDescription.h>

#include "GeometryTestSupport.h"
#include "families/FamilyTestSupport.h"

#include <ov/color/EigenTypes.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace ov::measurement {
namespace {

using PolluxType = PolluxInstrumentType;
using Aperture = PolluxDefaultAperture;
using testing::latin1;
using testing::standardIlluminationOf;
using testing::throwsWithMessage;

using ov::measurement::testing::m0;
using ov::measurement::testing::m1;
using ov::measurement::testing::m2;

class PolluxxDeviceDescriptionTest : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture object for each test, so geometries added by one test never
    // reach another and every count can start from 18.
    PolluxxDeviceDescription device { PolluxType(PolluxType::POLLUX4L_TEN), L"77" };
};

TEST_F(PolluxxDeviceDescriptionTest, StandardGeometries)
{
    EXPECT_EQ(device.getManufacturer(), L"Orvane");
    EXPECT_EQ(device.getModel(), L"Pollux4L");
    // The full name is put together from maker, model and serial number, here the 77 given in the
    // fixture.
    EXPECT_EQ(device.getName(), L"Orvane Pollux4L S/N 77");
    EXPECT_EQ(device.getSphereRadiusMM(), 75.0);
    EXPECT_EQ(device.getSphereOpeningRadiusMM(), 20.0);

    const auto& geometries = device.getGeometries();
    // Stops the test on a wrong size, because the loop runs to size() while apertures has three
    // rows: with 19 geometries, i = 18 would read apertures[3], past its end.
    ASSERT_EQ(geometries.size(), 18u);
    const struct {
        const wchar_t* aperture;
        double diameterMM;
    } apertures[] = { { L"SMALL", 4.0 }, { L"MEDIUM", 8.0 }, { L"LARGE", 14.0 } };
    const wchar_t* const names[] = { L"d/8/spex", L"d/8/spin", L"60°" };
    // The position encodes the geometry: the aperture changes every six entries, the illumination
    // every three, the kind with every entry. For i = 10, 10 / 6 = 1 gives MEDIUM, 10 % 6 = 4
    // gives m2 and 10 % 3 = 1 gives d/8/spin.
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const GeometryPtr& geometry = geometries[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(geometry->getName(), names[i % 3]);
        EXPECT_EQ(geometry->getAperture()->getName(), apertures[i / 6].aperture);
        EXPECT_DOUBLE_EQ(geometry->getAperture()->getDiameterMM(), apertures[i / 6].diameterMM);
        EXPECT_EQ(standardIlluminationOf(*geometry), i % 6 < 3 ? m0 : m2);
        // The first get() unwraps the not-null holder, the second yields the raw pointer that
        // dynamic_cast needs.
        EXPECT_EQ(dynamic_cast<const GlossGeometry*>(geometry.get().get()) != nullptr, i % 3 == 2);
    }
    EXPECT_TRUE(testing::sameGeometry(device.getPreviewGeometry(), geometries[0]));
}

TEST_F(PolluxxDeviceDescriptionTest, LookupsAnswerWithHeldGeometriesAndNeverGrowTheList)
{
    const auto& geometries = device.getGeometries();
    // The expected positions are 6 * aperture + 3 for m2 + kind: MEDIUM spex under m2 is 6 + 3 + 0
    // = 9, LARGE spin under m0 is 12 + 0 + 1 = 13, SMALL gloss under m2 is 0 + 3 + 2 = 5.
    EXPECT_TRUE(testing::sameGeometry(
        device.getOrCreateSpexGeometry(Aperture(Aperture::MEDIUM), m2), geometries[9]));
    EXPECT_TRUE(testing::sameGeometry(
        device.getOrCreateSpinGeometry(Aperture(Aperture::LARGE), m0), geometries[13]));
    EXPECT_TRUE(testing::sameGeometry(
        device.getOrCreateGlossGeometry(Aperture(Aperture::SMALL), m2), geometries[5]));

    // The list holds nothing under m1, so the lookup has to make this geometry. It hands it out
    // without storing it, which is why the count below is still 18; storing is left to
    // emplaceGeometry.
    const auto daylight = device.getOrCreateSpexGeometry(Aperture(Aperture::MEDIUM), m1);
    EXPECT_EQ(standardIlluminationOf(*daylight), m1);
    EXPECT_EQ(daylight->getAperture()->getName(), L"MEDIUM");
    EXPECT_EQ(daylight->getName(), L"d/8/spex");
    const auto gloss = device.getOrCreateGlossGeometry(Aperture(Aperture::LARGE), m1);
    EXPECT_DOUBLE_EQ(gloss->getGlossAngle(), 60.0);
    EXPECT_DOUBLE_EQ(gloss->getApertureDiameter(), 14.0);
    EXPECT_EQ(device.getNumGeometries(), 18u);

    // Once added, the new geometry is the one found.
    EXPECT_TRUE(testing::sameGeometry(device.emplaceGeometry(GeometryPtr(daylight)), daylight));
    EXPECT_TRUE(testing::sameGeometry(
        device.getOrCreateSpexGeometry(Aperture(Aperture::MEDIUM), m1), daylight));
    EXPECT_TRUE(testing::sameGeometry(device.emplaceGeometry(gloss), gloss));
    EXPECT_TRUE(testing::sameGeometry(
        device.getOrCreateGlossGeometry(Aperture(Aperture::LARGE), m1), gloss));
    // 18 plus daylight and gloss: the repeated lookups in between stored nothing more.
    EXPECT_EQ(device.getNumGeometries(), 20u);
}

TEST_F(PolluxxDeviceDescriptionTest, EveryLookupRejectsAnApertureWithoutDiameter)
{
    using Lookup = std::function<void(const Aperture&)>;
    // One common signature lets the same bad apertures run through the three lookups. The results
    // are dropped because an exception is the expected outcome.
    const Lookup lookups[] = {
        [this](const Aperture& a) { device.getOrCreateSpexGeometry(a, m0); },
        [this](const Aperture& a) { device.getOrCreateSpinGeometry(a, m0); },
        [this](const Aperture& a) { device.getOrCreateGlossGeometry(a, m0); },
    };
    for (const Lookup& lookup : lookups) {
        // An aperture made from unknown text and one that was never set are refused alike. The
        // message quotes the text, so for the unset one the quotes are empty.
        EXPECT_TRUE(throwsWithMessage<MeasurementErrorOf<std::invalid_argument>>(
            [&] { lookup(Aperture(std::wstring(L"HUGE"))); }, "'HUGE' is not a valid aperture"));
        EXPECT_TRUE(throwsWithMessage<MeasurementErrorOf<std::invalid_argument>>(
            [&] { lookup(Aperture()); }, "'' is not a valid aperture"));
    }
    // A refused lookup must leave the list as it was.
    EXPECT_EQ(device.getNumGeometries(), 18u);
}

TEST_F(PolluxxDeviceDescriptionTest, AddsSphereAndGlossGeometriesOnly)
{
    // auto copies the pointer out of the list, so the comparison below does not depend on what
    // emplaceGeometry does to the list.
    const auto listedSpin = device.getGeometries()[10]; // MEDIUM, M2
    const auto equalSpin = SphereDeviceDescription::createD8Spin(listedSpin->getAperture(), m2);
    // For an equal geometry the device answers with the one it already lists. The count of 18 at
    // the end covers this call as well as the refused ones.
    EXPECT_TRUE(testing::sameGeometry(device.emplaceGeometry(GeometryPtr(equalSpin)), listedSpin));

    const auto aperture = ov::make_not_null_shared<geometry::DiscAperture>(2.0, L"");
    // Both candidates use m0, an illumination the device already has, so it is their kind that
    // gets them refused.
    const GeometryPtr others[] = {
        GeometryPtr(AnnularSpotGeometry::fromAngles(45.0, 0.0, aperture, L"", m0)),
        GeometryPtr(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
            45.0, 15.0, 180.0, aperture, L"", m0)),
    };
    for (const GeometryPtr& other : others)
        EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
            [&] { device.emplaceGeometry(other); }, "invalid geometry type"));
    EXPECT_EQ(device.getNumGeometries(), 18u);
}

TEST_F(PolluxxDeviceDescriptionTest, DefaultApertureFromItsExactText)
{
    const auto small = device.createDefaultAperture(L"SMALL");
    ASSERT_NE(small, nullptr);
    EXPECT_DOUBLE_EQ(small->getDiameterMM(), 4.0);
    EXPECT_EQ(small->getName(), L"SMALL");
    EXPECT_DOUBLE_EQ(device.createDefaultAperture(L"LARGE")->getDiameterMM(), 14.0);
    // The text must match exactly: a different case or a trailing blank is enough to miss. A miss
    // gives null here, whereas the geometry lookups throw for an aperture they do not know.
    for (const wchar_t* text : { L"", L"small", L"HUGE", L"SMALL " })
        EXPECT_EQ(device.createDefaultAperture(text), nullptr) << latin1(text);
}

TEST(PolluxxDeviceDescriptionModelTest, ModelNames)
{
    // Different types may share one name, as a "_TEN" edition does with its base model. An unset
    // type and one made from unknown text both get the fallback name instead of an error.
    const std::pair<PolluxType, const wchar_t*> cases[] = {
        { PolluxType(PolluxType::POLLUX4UV), L"Pollux4 UV" },
        { PolluxType(PolluxType::POLLUX4UV_TEN), L"Pollux4 UV" },
        { PolluxType(PolluxType::POLLUX4LUV), L"Pollux4L UV" },
        { PolluxType(PolluxType::POLLUX4L), L"Pollux4L" },
        { PolluxType(PolluxType::POLLUX4L_TEN), L"Pollux4L" },
        { PolluxType(PolluxType::POLLUX4), L"Pollux4" },
        { PolluxType(PolluxType::POLLUX4_TEN), L"Pollux4" },
        { PolluxType(PolluxType::POLLUX2L), L"Pollux2L" },
        { PolluxType(PolluxType::POLLUX2L_TEN), L"Pollux2L" },
        { PolluxType(PolluxType::POLLUX2L_RTL), L"Pollux2L+RTL" },
        { PolluxType(PolluxType::POLLUX2S), L"Pollux2S" },
        { PolluxType(PolluxType::POLLUX2S_TEN), L"Pollux2S" },
        { PolluxType(PolluxType::POLLUX2), L"Pollux2" },
        { PolluxType(PolluxType::POLLUX2_TEN), L"Pollux2" },
        { PolluxType(PolluxType::POLLUX1), L"Pollux1" },
        { PolluxType(PolluxType::POLLUX1_RTL), L"Pollux1+RTL" },
        { PolluxType(PolluxType::POLLUX0), L"Pollux0" },
        { PolluxType(), L"Unidentified Polluxx" },
        { PolluxType(std::wstring(L"POLLUX9")), L"Unidentified Polluxx" },
    };
    for (const auto& [type, model] : cases)
        EXPECT_EQ(PolluxxDeviceDescription::getModelName(type), model) << type.string();
}

TEST(PolluxxDeviceDescriptionModelTest, DisplayNamesGuessBackToTheirType)
{
    // A display name leads back to its type, a "_TEN" edition's to its base model.
    for (const auto value : PolluxType::allKnownValues()) {
        const PolluxType type(value);
        const auto guessed = PolluxxDeviceDescription::guessInstrumentType(
            PolluxxDeviceDescription::getModelName(type));
        // Must stop the test on an empty result, since guessed is dereferenced below.
        ASSERT_TRUE(guessed.has_value()) << type.string();
        std::wstring expected = type.wstring();
        // The display name carries no trace of "_TEN", so the guess cannot recover it and the four
        // characters are cut: POLLUX4L_TEN is shown as Pollux4L and comes back as POLLUX4L. "_RTL"
        // stays, because those types have names of their own, such as Pollux2L+RTL.
        if (expected.ends_with(L"_TEN"))
            expected.resize(expected.size() - 4);
        EXPECT_EQ(guessed->wstring(), expected);
    }
}

TEST(PolluxxDeviceDescriptionModelTest, WavelengthsAndArchiveConstructor)
{
    const auto wavelengths = PolluxxDeviceDescription::getWavelengths();
    // 31 values from 400 to 700 make steps of 10 if they are evenly spaced; the checks cover the
    // count and both ends.
    ASSERT_EQ(wavelengths.size(), 31);
    EXPECT_EQ(wavelengths[0], 400.0f);
    EXPECT_EQ(wavelengths[30], 700.0f);

    // The archive constructor leaves list, model and preview empty, to be filled in later. The
    // sphere sizes are already right because they do not depend on restored data.
    const PolluxxDeviceDescription blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getNumGeometries(), 0u);
    EXPECT_EQ(blank.getModel(), L"");
    EXPECT_EQ(blank.getPreviewGeometry(), nullptr);
    EXPECT_EQ(blank.getSphereRadiusMM(), 75.0);
    EXPECT_EQ(blank.getSphereOpeningRadiusMM(), 20.0);
}

} // namespace
} // namespace ov::measurement
