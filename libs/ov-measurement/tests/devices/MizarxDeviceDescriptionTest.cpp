/*
 * Checks the geometry list that a MizarxDeviceDescription builds for itself and the calls that
 * look geometries up in it or add to it. The fixture's device is fully built and const; tests that
 * need control over the contents start from a blank description made with an unarchiving key and
 * fill it through emplaceGeometry. The lookups hand back a held geometry when one fits, and the
 * tests prove this by comparing pointers with list entries. Several tests end by checking the list
 * size again, because neither a lookup nor a refused geometry may change it.
 */
#include <ov/measurement/devices/MizarxDeviceDescription.h>

#include "GeometryTestSupport.h"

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

namespace ov::measurement {
namespace {

using ov::measurement::testing::m0;
using ov::measurement::testing::m1;
using ov::measurement::testing::m2;

class MizarxDeviceDescriptionTest : public ::testing::Test {
protected:
    // Being const, it lets the tests call const members only, so each getOrCreate lookup made on
    // it has to work without a visible change to the description.
    const MizarxDeviceDescription device { L"Mizar", L"42" };
};

TEST_F(MizarxDeviceDescriptionTest, StandardGeometries)
{
    EXPECT_EQ(device.getName(), L"Orvane Mizar S/N 42");
    EXPECT_EQ(device.getSphereRadiusMM(), 75.0);
    EXPECT_EQ(device.getSphereOpeningRadiusMM(), 18.8);

    const auto& geometries = device.getGeometries();
    // Fatal on mismatch, because the code below indexes the list without a bounds check, up to
    // entry 15.
    ASSERT_EQ(geometries.size(), 46u);
    const GeometryPtr& first = geometries.front();
    EXPECT_EQ(first->getName(), L"d/8/spex");
    EXPECT_EQ(first->getAperture()->getName(), L"XSAV");
    EXPECT_EQ(std::get<StandardIllumination>(first->getIllumination()), m0);
    EXPECT_EQ(device.getPreviewGeometry(), first.get());

    // The SAV block: spex, spin, transl/0, direct/0, gloss under M0, then M2.
    const wchar_t* const savNames[]
        = { L"d/8/spex", L"d/8/spin", L"transl/0", L"direct/0", L"60°" };
    // The block starts at entry 6, and each half repeats the five names. For i = 7 the entry is
    // 13, its name is savNames[2], "transl/0", and its illumination is M2.
    for (std::size_t i = 0; i < 10; ++i) {
        const GeometryPtr& geometry = geometries[6 + i];
        EXPECT_EQ(geometry->getName(), savNames[i % 5]) << i;
        EXPECT_EQ(geometry->getAperture()->getName(), L"SAV") << i;
        EXPECT_EQ(std::get<StandardIllumination>(geometry->getIllumination()), i < 5 ? m0 : m2)
            << i;
    }

    std::size_t transmissionCount = 0;
    for (const GeometryPtr& geometry : geometries) {
        // Each cast gives null when the geometry is of another class, so the null tests below must
        // come before the isForTransmission calls.
        const auto* sphere = dynamic_cast<const SphereGeometry*>(geometry.get().get());
        const auto* direct = dynamic_cast<const BidirectionalSpotGeometry*>(geometry.get().get());
        const bool transmission
            = (sphere && sphere->isForTransmission()) || (direct && direct->isForTransmission());
        transmissionCount += transmission ? 1 : 0;
        if (transmission) {
            EXPECT_NE(geometry->getAperture()->getName(), L"XSAV");
        }
    }
    EXPECT_EQ(transmissionCount, 16u);
}

TEST_F(MizarxDeviceDescriptionTest, GetOrCreateAnswersWithHeldGeometriesAndNeverGrowsTheList)
{
    const auto spin = device.getOrCreateSpinGeometry(10.0, m2);
    // Within a half the order is spex, then spin, so the M2 spin geometry is entry 21 + 1 = 22.
    EXPECT_EQ(spin, device.getGeometries()[22]); // MAV block from 16, its M2 half from 21
    EXPECT_EQ(spin->getAperture()->getName(), L"MAV");

    // M1 is answered as well, with the same aperture label as the held M2 geometry; the size check
    // at the end shows that this result does not join the list.
    const auto daylight = device.getOrCreateSpinGeometry(10.0, m1);
    EXPECT_EQ(std::get<StandardIllumination>(daylight->getIllumination()), m1);
    EXPECT_EQ(daylight->getAperture()->getName(), L"MAV");

    // Diameters match within a small tolerance: 6.00001 finds the held 6 mm entry, while 6.1 is
    // refused in the next test.
    EXPECT_EQ(device.getOrCreateSpexGeometry(6.00001, m0), device.getGeometries()[6]);
    EXPECT_EQ(device.getOrCreateTotalTransmissionGeometry(25.0, m2)->getName(), L"transl/0");
    EXPECT_EQ(device.getOrCreateDirectTransmissionGeometry(17.0, m0)->getName(), L"direct/0");

    // Gloss and direct transmission also answer for 8 mm. The gloss aperture is then named after
    // its diameter instead of a label such as SAV, and the angle is 60° without being asked for.
    const auto gloss = device.getOrCreateGlossGeometry(8.0, m0);
    EXPECT_EQ(gloss->getAperture()->getName(), L"8.0 mm");
    EXPECT_DOUBLE_EQ(gloss->getGlossAngle(), 60.0);
    const auto direct = device.getOrCreateDirectTransmissionGeometry(8.0, m1);
    EXPECT_DOUBLE_EQ(direct->getApertureDiameter(), 8.0);

    EXPECT_EQ(device.getNumGeometries(), 46u);
}

TEST_F(MizarxDeviceDescriptionTest, SphereGeometriesNeedASupportedAperture)
{
    using Lookup = std::function<void()>;
    // std::function gives the lambdas one common type, so they can share an array. The expected
    // texts show the diameter with six decimals, so 3.5 becomes 3.500000.
    const struct {
        Lookup lookup;
        const char* message;
    } cases[] = {
        { [&] { device.getOrCreateTotalTransmissionGeometry(3.5, m0); },
            "3.500000 mm is not among the supported apertures" },
        { [&] { device.getOrCreateSpexGeometry(6.1, m0); },
            "6.100000 mm is not among the supported apertures" },
        { [&] { device.getOrCreateSpinGeometry(5.0, m1); },
            "5.000000 mm is not among the supported apertures" },
    };
    for (const auto& c : cases) {
        // A try block rather than EXPECT_THROW, because the text is compared too. ADD_FAILURE does
        // not leave the test, so the remaining cases still run.
        try {
            c.lookup();
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const MeasurementErrorOf<std::invalid_argument>& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    EXPECT_EQ(device.getNumGeometries(), 46u);
}

TEST_F(MizarxDeviceDescriptionTest, HeldGeometriesOfAnyDiameterAreFound)
{
    MizarxDeviceDescription blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getSphereOpeningRadiusMM(), 20.0);
    // DiscAperture takes a radius, so 2.5 here is the 5 mm diameter asked for below. The fixture's
    // device refuses a 5 mm spin lookup, so an answer here has to come from the held geometry and
    // not from a supported aperture.
    const auto odd = SphereDeviceDescription::createD8Spex(
        ov::make_not_null_shared<geometry::DiscAperture>(2.5, L""), m0);
    blank.emplaceGeometry(GeometryPtr(odd));
    EXPECT_EQ(blank.getOrCreateSpexGeometry(5.0, m0), odd);
}

TEST_F(MizarxDeviceDescriptionTest, EmplaceByKind)
{
    MizarxDeviceDescription blank(ov::serialization::UnarchivingKeyForTesting::make());
    const geometry::AperturePtr aperture
        = ov::make_not_null_shared<geometry::DiscAperture>(5.0, L"");
    const MizarxDeviceDescription::GlossGeometryPtr gloss(
        GlossGeometry::fromGlossAngle(60, aperture, L"", m0));
    EXPECT_EQ(blank.emplaceGeometry(gloss), gloss);
    // Wrapping the pointer in GeometryPtr hides the concrete class from the call, so the kind has
    // to be recognised at run time.
    EXPECT_EQ(blank.emplaceGeometry(GeometryPtr(SphereDeviceDescription::createT0(aperture, m0)))
                  ->getName(),
        L"transl/0");
    EXPECT_EQ(blank
                  .emplaceGeometry(GeometryPtr(
                      SphereDeviceDescription::createDirectTransmissionGeometry(aperture, m0)))
                  ->getName(),
        L"direct/0");
    EXPECT_EQ(blank.getNumGeometries(), 3u);

    // A 45/0 ring and a 45° spot geometry are both of a kind this description does not hold. Each
    // must be refused before anything is stored, which the final count of three confirms.
    for (const GeometryPtr& refused : { GeometryPtr(AnnularSpotGeometry::get45_0(aperture, m0)),
             GeometryPtr(BidirectionalSpotGeometry::fromThetaAspecularCoordinates(
                 45, 45, 0, aperture, L"", m0)) }) {
        try {
            blank.emplaceGeometry(refused);
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), "invalid geometry type");
        }
    }
    EXPECT_EQ(blank.getNumGeometries(), 3u);
}

TEST_F(MizarxDeviceDescriptionTest, DefaultApertureByLabel)
{
    // A lower-case label is accepted, and the aperture keeps the caller's spelling as its name. A
    // partial label such as "XL" gives null, not an exception, so callers have to test the result.
    const auto xlav = device.createDefaultAperture(L"xlav");
    ASSERT_NE(xlav, nullptr);
    EXPECT_DOUBLE_EQ(xlav->getDiameterMM(), 25.0);
    EXPECT_EQ(xlav->getName(), L"xlav");
    EXPECT_EQ(device.createDefaultAperture(L"XL"), nullptr);
    EXPECT_EQ(device.createDefaultAperture(L""), nullptr);
}

TEST(MizarxWavelengthsTest, FortyFrom360To750)
{
    // Steps of 10 from 360: the last of the 40 values is 360 + 39 * 10 = 750.
    const VectorXf wavelengths = MizarxDeviceDescription::getWavelengths();
    ASSERT_EQ(wavelengths.size(), 40);
    EXPECT_FLOAT_EQ(wavelengths[0], 360.0f);
    EXPECT_FLOAT_EQ(wavelengths[1], 370.0f);
    EXPECT_FLOAT_EQ(wavelengths[39], 750.0f);
}

} // namespace
} // namespace ov::measurement
