/*
 * Tests the Lyra device description: its ten standard geometries, the calls that find or make a
 * geometry for a given size, the recognition of a description as a Lyra, and the spectral response
 * of its normal images. The fixture holds one constant device, and many tests identify geometries
 * by their position in its list, so the order of that list matters throughout. Descriptions made
 * with an unarchiving key start without geometries and serve as blank devices that the tests fill
 * themselves.
 */
#include <ov/measurement/devices/LyraDeviceDescription.h>

#include "GeometryTestSupport.h"

#include <ov/color/CIEData.h>
#include <ov/color/Spectrum.h>
#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/MeasurementError.h>
#include <ov/measurement/MultiAngleDeviceDescription.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <typeinfo>

namespace ov::measurement {
namespace {

using LyraType = LyraInstrumentType;
using ov::measurement::testing::disc;
using ov::measurement::testing::m0;

class LyraDeviceDescriptionTest : public ::testing::Test {
protected:
    // The device is const, so the calls that get or create a geometry can be made without the
    // right to change the description.
    const LyraDeviceDescription device { LyraType(LyraType::LY3100), L"5" };
};

TEST_F(LyraDeviceDescriptionTest, StandardGeometries)
{
    struct Expected {
        // A type_info can't be copied, so the table holds a reference to it.
        const std::type_info& kind;
        const wchar_t* name;
        const wchar_t* apertureName;
    };
    // The positions are relied on below: spots at 0, 2 and 4, each followed by the gloss geometry
    // of the same aperture, the full image at 6 and the three normal images from 7 to 9.
    const Expected expected[] = {
        { typeid(AnnularSpotGeometry), L"45°/0°", L"SAV" },
        { typeid(GlossGeometry), L"60°", L"SAV" },
        { typeid(AnnularSpotGeometry), L"45°/0°", L"MAV" },
        { typeid(GlossGeometry), L"60°", L"MAV" },
        { typeid(AnnularSpotGeometry), L"45°/0°", L"LAV" },
        { typeid(GlossGeometry), L"60°", L"LAV" },
        { typeid(AnnularImageGeometry), L"45°/0°", L"14.3 x 14.3 mm" },
        { typeid(BidirectionalImageGeometry), L"Phi 90°", L"14.3 x 14.3 mm" },
        { typeid(BidirectionalImageGeometry), L"Phi 330°", L"14.3 x 14.3 mm" },
        { typeid(BidirectionalImageGeometry), L"Phi 210°", L"14.3 x 14.3 mm" },
    };
    const auto& geometries = device.getGeometries();
    // Stops the test on a wrong count, since the loop and the fixed positions below would
    // otherwise read past an end.
    ASSERT_EQ(geometries.size(), std::size(expected));
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const Geometry& geometry = *geometries[i];
        // Applied to a reference to a polymorphic object, typeid gives the actual class. The match
        // is exact, so a class derived from the expected one would fail.
        EXPECT_EQ(typeid(geometry), expected[i].kind) << i;
        EXPECT_EQ(geometry.getName(), expected[i].name) << i;
        EXPECT_EQ(geometry.getAperture()->getName(), expected[i].apertureName) << i;
    }
    EXPECT_EQ(device.getPreviewGeometry(), geometries[6].get());
    EXPECT_EQ(device.getCalibrationStandard(), L"OTHER");
    EXPECT_EQ(device.getManufacturer(), L"Orvane");
    EXPECT_EQ(device.getModel(), L"Lyra");
    EXPECT_EQ(geometries[6]->getRows(), 164u);

    const auto& phi330 = dynamic_cast<const BidirectionalImageGeometry&>(*geometries[8]);
    // The entry at index 3 is the azimuth in radians: 330 / 180 * pi is about 5.7596.
    EXPECT_NEAR(phi330.getPolarCoordinates()[3], 330.0 / 180.0 * 3.14159265358979, 1e-9);
    // The square root of 0.5 is the cosine of 45°, the vertical part of a unit vector tilted by
    // that angle.
    EXPECT_NEAR(phi330.getLightDirection()[2], std::sqrt(0.5), 1e-12);
    // std::get throws if the variant holds another kind of illumination, so this checks the kind
    // as well as that no value is set.
    EXPECT_FALSE(std::get<StandardIllumination>(phi330.getIllumination()).isSet());
}

TEST_F(LyraDeviceDescriptionTest, ModelNames)
{
    EXPECT_EQ(LyraDeviceDescription(LyraType(LyraType::LY3200), L"").getModel(), L"Lyra LY3200");
    // A default type is allowed: the model says that it is unidentified, and the ten standard
    // geometries are there all the same.
    EXPECT_EQ(LyraDeviceDescription(LyraType(), L"").getModel(), L"Unidentified Lyra");
    EXPECT_EQ(LyraDeviceDescription(LyraType(), L"").getNumGeometries(), 10u);
}

TEST_F(LyraDeviceDescriptionTest, SpectralAndGlossGeometriesOfADiameter)
{
    // 6 mm is the MAV aperture, so the held spot at position 2 is returned and no new one is made.
    const auto mav = device.getOrCreateSpectralGeometry(6.0);
    EXPECT_EQ(mav, device.getGeometries()[2]);

    // 4 mm is in range but has no standard aperture, so a new spot is made and named by its
    // diameter. The count at the end shows that it isn't added to the device.
    const auto unlisted = device.getOrCreateSpectralGeometry(4.0);
    EXPECT_EQ(unlisted->getAperture()->getName(), L"4.0 mm");
    EXPECT_DOUBLE_EQ(unlisted->getApertureDiameter(), 4.0);
    EXPECT_EQ(unlisted->getName(), L"45°/0°");

    EXPECT_EQ(device.getOrCreateGlossGeometry(2.0), device.getGeometries()[1]);
    // Both ends of the range belong to it: 2.0 and 12.0 are accepted, while the next test has 1.99
    // and 12.5 refused.
    EXPECT_NO_THROW(device.getOrCreateSpectralGeometry(2.0));
    EXPECT_NO_THROW(device.getOrCreateGlossGeometry(12.0));
    EXPECT_EQ(device.getNumGeometries(), 10u);
}

TEST_F(LyraDeviceDescriptionTest, DiametersOutsideTheRangeAreRefused)
{
    // The nan case matters because every ordered comparison with it is false: a check that just
    // asks whether the value is below 2 or above 12 would let it through. The normal images have
    // indices 0 to 2, so 3 is the first one refused.
    const struct {
        std::function<void()> call;
        const char* message;
    } cases[] = {
        { [&] { device.getOrCreateSpectralGeometry(12.5); },
            "12.500000 mm is outside the supported aperture range" },
        { [&] { device.getOrCreateGlossGeometry(1.99); },
            "1.990000 mm is outside the supported aperture range" },
        { [&] { device.getOrCreateSpectralGeometry(std::nan("")); },
            "nan mm is outside the supported aperture range" },
        { [&] { device.createCroppedImageGeometry(13.0); },
            "13.000000 mm is outside the supported aperture range" },
        { [&] { device.getOrCreateNormalImageGeometry(3); },
            "normal index 3 is outside the supported range" },
    };
    for (const auto& c : cases) {
        try {
            c.call();
            // ADD_FAILURE records the miss and goes on, so the remaining calls are still tried.
            ADD_FAILURE() << "no exception for " << c.message;
        } catch (const MeasurementErrorOf<std::invalid_argument>& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST_F(LyraDeviceDescriptionTest, ImageGeometries)
{
    EXPECT_EQ(device.getOrCreateImageGeometry(), device.getGeometries()[6]);
    // Normal images start at position 7, so index 1 is position 8, Phi 330°.
    EXPECT_EQ(device.getOrCreateNormalImageGeometry(1), device.getGeometries()[8]);

    struct Case {
        double sizeMM;
        std::uint64_t pixels;
    };
    // The pixel count follows the density of the full image, 164 pixels over about 14.3 mm. For 12
    // mm that is about 137.6 and gives 138, for 10 mm about 114.7 gives 115, and for 2 mm about
    // 22.9 gives 23.
    for (const Case c : { Case { 12.0, 138 }, Case { 10.0, 115 }, Case { 2.0, 23 } }) {
        const auto cropped = device.createCroppedImageGeometry(c.sizeMM);
        EXPECT_EQ(cropped->getWidthPixel(), c.pixels) << c.sizeMM;
        EXPECT_EQ(cropped->getHeightPixel(), c.pixels) << c.sizeMM;
        EXPECT_DOUBLE_EQ(cropped->getWidthMM(), c.sizeMM);
        EXPECT_EQ(cropped->getName(), L"45°/0°");
    }
    EXPECT_EQ(device.getNumGeometries(), 10u);

    // Without images the description makes them.
    LyraDeviceDescription blank(ov::serialization::UnarchivingKeyForTesting::make());
    const auto image = blank.getOrCreateImageGeometry();
    EXPECT_EQ(typeid(*image), typeid(AnnularImageGeometry));
    EXPECT_EQ(blank.getOrCreateNormalImageGeometry(2)->getName(), L"Phi 210°");
    // This description isn't const, so the count proves that images made on demand are handed out
    // without being stored.
    EXPECT_EQ(blank.getNumGeometries(), 0u);
}

TEST_F(LyraDeviceDescriptionTest, EmplaceByKind)
{
    LyraDeviceDescription blank(ov::serialization::UnarchivingKeyForTesting::make());
    // Every geometry comes back as itself, so none of the ten counts as the same as another,
    // although several share a name and differ in aperture.
    for (const GeometryPtr& geometry : device.getGeometries())
        EXPECT_EQ(blank.emplaceGeometry(geometry), geometry);
    EXPECT_EQ(blank.getNumGeometries(), 10u);
    // The 2 mm spot is already held, so emplacing it again returns the entry at position 0 and the
    // count stays at ten.
    EXPECT_EQ(blank.emplaceGeometry(GeometryPtr(device.getOrCreateSpectralGeometry(2.0))),
        device.getGeometries()[0]);
    EXPECT_EQ(blank.getNumGeometries(), 10u);
}

TEST_F(LyraDeviceDescriptionTest, DefaultApertureByLabel)
{
    // The label is matched without regard to case and kept as written for the name. An unknown
    // label gives null, with no fallback size.
    const auto mav = device.createDefaultAperture(L"mav");
    ASSERT_NE(mav, nullptr);
    EXPECT_DOUBLE_EQ(mav->getDiameterMM(), 6.0);
    EXPECT_EQ(mav->getName(), L"mav");
    EXPECT_EQ(device.createDefaultAperture(L"XLAV"), nullptr);
}

TEST(LyraRecognitionTest, CouldBeLyra)
{
    LyraDeviceDescription lyra(LyraType(LyraType::LY3200), L"1");
    EXPECT_TRUE(LyraDeviceDescription::couldBeLyraDeviceDescription(lyra));
    const LyraDeviceDescription withoutManufacturer(
        ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_FALSE(LyraDeviceDescription::couldBeLyraDeviceDescription(withoutManufacturer));

    // Manufacturer and model read like a Lyra here, and that isn't enough for recognition.
    const MultiAngleDeviceDescription multiAngle(L"Orvane", L"Lyra", L"1");
    EXPECT_FALSE(LyraDeviceDescription::couldBeLyraDeviceDescription(multiAngle));

    // The manufacturer is compared with its case. It is put back afterwards so that the geometry
    // checks below start from a recognised device.
    lyra.setManufacturer(L"orvane");
    EXPECT_FALSE(LyraDeviceDescription::couldBeLyraDeviceDescription(lyra));
    lyra.setManufacturer(L"Orvane");

    // 1.5 mm lies below the smallest size that the device makes itself, yet a 45/0 spot of that
    // size without a set illumination doesn't spoil recognition. A spot with the same angles and
    // aperture under M1 does, and one such geometry is enough.
    const auto aperture = ov::make_not_null_shared<geometry::DiscAperture>(1.5, L"");
    lyra.emplaceGeometry(
        GeometryPtr(AnnularSpotGeometry::get45_0(aperture, StandardIllumination())));
    EXPECT_TRUE(LyraDeviceDescription::couldBeLyraDeviceDescription(lyra));
    lyra.emplaceGeometry(GeometryPtr(AnnularSpotGeometry::fromAngles(
        45, 0, aperture, L"", StandardIllumination(StandardIllumination::M1_Daylight))));
    EXPECT_FALSE(LyraDeviceDescription::couldBeLyraDeviceDescription(lyra));
}

TEST(LyraRecognitionTest, GeometriesOutsideTheFamily)
{
    // Each geometry is tried alone on a blank device. Spots pass at 12 mm and fail at 13 mm. The
    // larger image fails with 165 pixels per side against the device's 164, although its 14.0 mm
    // are less than 14.3. The cropped one passes with 100 pixels on 8 mm, so the pixel density
    // need not be that of the full image.
    const struct {
        const char* what;
        GeometryPtr geometry;
        bool isLyra;
    } cases[] = {
        { "45/0 spot of 12 mm", GeometryPtr(AnnularSpotGeometry::get45_0(disc(12.0), m0)), true },
        { "45/0 spot of 13 mm", GeometryPtr(AnnularSpotGeometry::get45_0(disc(13.0), m0)), false },
        { "45/8 spot", GeometryPtr(AnnularSpotGeometry::fromAngles(45, 8, disc(6.0), L"", m0)),
            false },
        { "20° gloss", GeometryPtr(GlossGeometry::fromGlossAngle(20, disc(6.0), L"", m0)), false },
        { "larger image",
            GeometryPtr(
                AnnularImageGeometry::fromAngles({ 165, 165 }, { 14.0, 14.0 }, 45, 0, L"", m0)),
            false },
        { "cropped image",
            GeometryPtr(
                AnnularImageGeometry::fromAngles({ 100, 100 }, { 8.0, 8.0 }, 45, 0, L"", m0)),
            true },
        { "sphere", GeometryPtr(SphereGeometry::createForReflectance(8.0, disc(6.0), 0.0, m0)),
            false },
    };
    for (const auto& c : cases) {
        LyraDeviceDescription device(ov::serialization::UnarchivingKeyForTesting::make());
        // Without a manufacturer the description would be refused whatever it holds, and the
        // accepted cases couldn't succeed. The model stays unset, so recognition doesn't depend on
        // it here.
        device.setManufacturer(L"Orvane");
        device.emplaceGeometry(c.geometry);
        EXPECT_EQ(LyraDeviceDescription::couldBeLyraDeviceDescription(device), c.isLyra) << c.what;
    }
}

TEST(LyraSystemResponseTest, SmoothedYBarOnTenNanometres)
{
    const ov::Spectrum response = LyraDeviceDescription::getNormalImageSystemResponse();
    // From 400 to 700 nm in steps of 10 there are 31 samples, so index i stands for 400 + 10 * i
    // and index 15 for 550 nm.
    ASSERT_EQ(response.values.size(), 31u);
    ASSERT_EQ(response.wavelengths.size(), 31u);
    EXPECT_FLOAT_EQ(response.wavelengths[0], 400.0f);
    EXPECT_FLOAT_EQ(response.wavelengths[30], 700.0f);

    // Resampling smooths with a Gaussian of 2/3 of the 5 nm source spacing,
    // cut at 4 samples, before sampling at 10 nm: at 550 nm the response is
    // the weighted mean of y-bar from 530 to 570 nm, not y-bar(550).
    const ov::SpectrumArray observer = ov::getCIEXYZ_1931();
    // Looks the wavelength up by value, with a small tolerance for float storage, so the test
    // needn't know where the observer table starts. Row 1 is the second of the X, Y and Z curves.
    // A missing wavelength fails the test instead of passing quietly as 0.
    const auto yBar = [&observer](double wavelength) {
        for (Eigen::Index i = 0; i < observer.wavelengths.size(); ++i)
            if (std::abs(observer.wavelengths[i] - wavelength) < 0.01)
                return static_cast<double>(observer.values(1, i));
        ADD_FAILURE() << "no y-bar at " << wavelength;
        return 0.0;
    };
    double sum = 0.0;
    double weights = 0.0;
    for (int j = -4; j <= 4; ++j) {
        // A Gaussian with a sigma of 2/3 samples has the exponent -j² / (2 * 4/9), which is -1.125
        // * j². The weights are 1 at the centre, about 0.325 one sample away and about 0.011 two
        // away.
        const double w = std::exp(-1.125 * j * j);
        sum += w * yBar(550.0 + 5.0 * j);
        weights += w;
    }
    // Dividing by the sum of the weights, about 1.67, keeps a constant curve unchanged. This check
    // uses the library's own observer data on both sides, so the one after it compares with a
    // fixed number, to catch an error in that data.
    EXPECT_NEAR(response.values[15], sum / weights, 1e-6);
    // About 0.993: the same mean over the classic 1931 table (y-bar 0.954,
    // 0.9803, 0.99495, 1.0, 0.995 from 540 to 560 nm) is 0.99281.
    EXPECT_NEAR(response.values[15], 0.99281, 1e-3);
}

} // namespace
} // namespace ov::measurement
