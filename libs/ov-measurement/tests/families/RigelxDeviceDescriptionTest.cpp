/*
 * Checks the Rigelx descriptions, whose geometries are built from short text names. A device lists
 * its image geometries first and its spectral ones after them, and the same name may occur in both
 * groups, so the tests compare names in order and then use casts or list positions to tell the two
 * apart. The preview and the lookup by name both depend on that split. Further tests cover how
 * names are read and refused, which resolutions are accepted, the colour matrix for images, and
 * adding geometries to a finished device.
 */
#include <ov/measurement/devices/RigelxDeviceDescription.h>

#include "families/FamilyTestSupport.h"

#include <ov/color/EigenTypes.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/GlossGeometry.h>
#include <ov/measurement/geometry/Aperture.h>
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <stdexcept>

namespace ov::measurement {
namespace {

using RigelxType = RigelxInstrumentType;
using testing::geometryNames;
using testing::latin1;
using testing::throwsWithMessage;

// Pixel count and size in mm belong together: 12.0 / 480 and 9.0 / 360 both give 0.025 mm per
// pixel.
const ov::SizeT<std::uint64_t> rigelPixels { 480, 360 };
const ov::SizeT<double> rigelMM { 12.0, 9.0 };

// The order of the names matters, since the tests compare whole lists and also use positions:
// r15as45 at index 4 is relied on below.
const std::vector<std::wstring> setA
    = { L"r15as-15", L"r15as15", L"r15as-30", L"r15as-45", L"r15as45", L"r15as80" };
// setA without r15as-30.
const std::vector<std::wstring> setB
    = { L"r15as-15", L"r15as15", L"r15as-45", L"r15as45", L"r15as80" };
const std::vector<std::wstring> setC
    = { L"r45as-15", L"r45as110", L"r45as15", L"r45as25", L"r45as45", L"r45as75" };

// Takes the first list by value, so the shared sets stay unchanged when they are extended. Order
// and duplicates are kept, which the comparison with a device's list needs.
std::vector<std::wstring> join(
    std::vector<std::wstring> first, const std::vector<std::wstring>& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The first get() unwraps the not-null holder, the second gives the raw pointer; the cast is null
// for a geometry that is not an image.
bool isImage(const GeometryPtr& geometry)
{
    return dynamic_cast<const ImageGeometry*>(geometry.get().get()) != nullptr;
}

std::size_t countImages(const FixedGeometryDeviceDescription& device)
{
    std::size_t count = 0;
    for (const GeometryPtr& geometry : device.getGeometries())
        count += isImage(geometry) ? 1 : 0;
    return count;
}

// One row of expectations for a device. The device is held through its base class, so that
// different model classes fit into one table.
struct ModelCase {
    std::shared_ptr<const RigelxDeviceDescription> device;
    RigelxType type;
    const wchar_t* manufacturer;
    const wchar_t* model;
    // Expected images, followed in the device's list by the spectral names below; a name may stand
    // in both.
    std::vector<std::wstring> imageNames;
    std::vector<std::wstring> spectralNames;
    const wchar_t* previewName;
    // Needed next to the name, because a name such as r15as-45 can belong to an image and to a
    // spectral geometry of the same device.
    bool previewIsImage;
};

TEST(RigelxDeviceDescriptionTest, ModelsFixTypeMakerAndGeometries)
{
    // Type, maker and model do not always follow from one another: the Algol has an unset type and
    // the Sirius2Alpha a type made from unknown text, yet both report a model name. The preview is
    // r15d where the device has that image; three of the others use the spectral r15as-45, and
    // Sirius2Alpha uses an image because its spectral names from setC do not include r15as-15.
    const ModelCase cases[] = {
        { std::make_shared<Rigel12DeviceDescription>(L"1"), RigelxType(RigelxType::ANK11_QC),
            L"Orvane", L"Rigel12", join(setA, { L"r15d" }), join(setA, setC), L"r15d", true },
        { std::make_shared<Rigel6DeviceDescription>(L"1"), RigelxType(RigelxType::ANK6_QC),
            L"Orvane", L"Rigel6", join(setA, { L"r15d" }), setA, L"r15d", true },
        { std::make_shared<MirachXIDeviceDescription>(L"1"), RigelxType(RigelxType::ANK11_MH),
            L"QXJ", L"Mirach XI", setB, join(setB, setC), L"r15as-45", false },
        { std::make_shared<Alnair12_6DeviceDescription>(L"1"), RigelxType(RigelxType::ANK6_TK),
            L"TEVK", L"Alnair 12/6", setA, setA, L"r15as-45", false },
        { std::make_shared<QXJAlgolDeviceDescription>(L"1", 464, 371), RigelxType(), L"QXJ",
            L"Algol", setB, join(setB, setC), L"r15as-45", false },
        { std::make_shared<Sirius2AlphaDeviceDescription>(L"1"),
            RigelxType(std::wstring(L"Sirius2Alpha")), L"Unknown", L"Sirius2Alpha",
            { L"r15as-5", L"r15as-15", L"r15as15", L"r15as-45", L"r15as45", L"r15as80" }, setC,
            L"r15as-15", true },
    };
    for (const ModelCase& c : cases) {
        const RigelxDeviceDescription& device = *c.device;
        SCOPED_TRACE(latin1(c.model));
        EXPECT_EQ(device.getInstrumentType(), c.type);
        EXPECT_EQ(device.getManufacturer(), c.manufacturer);
        EXPECT_EQ(device.getModel(), c.model);
        EXPECT_EQ(geometryNames(device), join(c.imageNames, c.spectralNames));
        EXPECT_EQ(countImages(device), c.imageNames.size()); // all images come first

        const auto preview = device.getPreviewGeometry();
        // The preview may be null, unlike the listed geometries, so the test stops here before
        // dereferencing it.
        ASSERT_NE(preview, nullptr);
        EXPECT_EQ(preview->getName(), c.previewName);
        EXPECT_EQ(dynamic_cast<const ImageGeometry*>(preview.get()) != nullptr, c.previewIsImage);
        // The lookup by name must lead to the same geometry as the preview, also where image and
        // spectral geometry share the name.
        EXPECT_TRUE(
            testing::sameGeometry(preview, device.getGeometry(std::wstring(c.previewName))));
    }
}

TEST(RigelxDeviceDescriptionTest, Rigel12Geometries)
{
    const Rigel12DeviceDescription device(L"12");
    const auto& geometries = device.getGeometries();
    // Seven images (setA and r15d) plus twelve spectral geometries (setA and setC). The fixed
    // indices below rely on this.
    ASSERT_EQ(geometries.size(), 19u);
    for (std::size_t i = 0; i < geometries.size(); ++i) {
        const GeometryPtr& geometry = geometries[i];
        SCOPED_TRACE(latin1(geometry->getName()));
        EXPECT_EQ(
            testing::standardIlluminationOf(*geometry), StandardIllumination::M0_Incandescent);
        // Indices 0 to 6 are the images, with r15d last at 6; the spectral geometries start at 7.
        if (i < 7) {
            // Stops before the reference casts below, which would throw std::bad_cast for another
            // kind of geometry.
            ASSERT_TRUE(isImage(geometry));
            EXPECT_EQ(geometry->getColumns(), 480u);
            EXPECT_EQ(geometry->getRows(), 360u);
            EXPECT_DOUBLE_EQ(dynamic_cast<const ImageGeometry&>(*geometry).getWidthMM(), 12.0);
            EXPECT_DOUBLE_EQ(dynamic_cast<const ImageGeometry&>(*geometry).getHeightMM(), 9.0);
        } else {
            EXPECT_NE(
                dynamic_cast<const BidirectionalSpotGeometry*>(geometry.get().get()), nullptr);
            EXPECT_DOUBLE_EQ(geometry->getAperture()->getDiameterMM(), 6.0);
            EXPECT_EQ(geometry->getAperture()->getName(), L"6.0 mm");
        }
    }
    EXPECT_NE(dynamic_cast<const DiffuseOrthoImageGeometry*>(geometries[6].get().get()), nullptr);
    EXPECT_TRUE(testing::sameGeometry(device.getPreviewGeometry(), geometries[6]));
}

TEST(RigelxDeviceDescriptionTest, SpectralGeometryWinsOverTheImageOfTheSameName)
{
    const Rigel12DeviceDescription device(L"12");
    const auto& geometries = device.getGeometries();
    // r15as45 stands at index 4 in setA, so the image is geometries[4] and the spectral one
    // geometries[7 + 4]. The general lookup has to choose the spectral one.
    EXPECT_TRUE(
        testing::sameGeometry(device.getGeometry(std::wstring(L"r15as45")), geometries[11]));
    EXPECT_TRUE(testing::sameGeometry(device.getSpectralGeometry(L"r15as45"), geometries[11]));
    EXPECT_TRUE(testing::sameGeometry(device.getImageGeometry(L"r15as45"), geometries[4]));
    // r15d exists as an image and r45as25 as a spectral geometry, so asking the other group finds
    // nothing. A miss gives null, not an exception, even when neither group has the name.
    EXPECT_EQ(device.getSpectralGeometry(L"r15d"), nullptr);
    EXPECT_EQ(device.getImageGeometry(L"r45as25"), nullptr);
    EXPECT_EQ(device.getGeometry(std::wstring(L"r30as0")), nullptr);

    const Alnair12_6DeviceDescription alnair(L"6");
    // The Alnair takes setA for both groups and has no diffuse image, unlike the Rigel models.
    EXPECT_FALSE(alnair.hasGeometry(L"r15d"));
}

TEST(RigelxDeviceDescriptionTest, DiffuseImageNames)
{
    // The number between r and d may carry a sign, decimals or a leading blank.
    const struct {
        const wchar_t* name;
        double degrees;
    } cases[] = { { L"r15d", 15.0 }, { L"r+15.0d", 15.0 }, { L"r +15d", 15.0 }, { L"r0d", 0.0 },
        { L"r-45.5d", -45.5 } };
    for (const auto& c : cases) {
        SCOPED_TRACE(latin1(c.name));
        const auto geometry
            = RigelxDeviceDescription::createImageGeometryFromName(c.name, rigelPixels, rigelMM);
        const auto* diffuse = dynamic_cast<const DiffuseOrthoImageGeometry*>(geometry.get().get());
        ASSERT_NE(diffuse, nullptr);
        // The name is kept as written: r+15.0d is not shortened to r15d, although both describe
        // the same angle.
        EXPECT_EQ(diffuse->getName(), c.name);
        // The angle tilts the view within the x-z plane: the direction is (sin, 0, cos). 0 degrees
        // looks along z, and -45.5 gives a negative x.
        const double radians = c.degrees * M_PI / 180.0;
        const geometry::Direction view = diffuse->getViewDirection();
        EXPECT_NEAR(view[0], std::sin(radians), 1e-7);
        EXPECT_EQ(view[1], 0.0);
        EXPECT_NEAR(view[2], std::cos(radians), 1e-7);
        EXPECT_EQ(diffuse->getColumns(), 480u);
        EXPECT_EQ(diffuse->getRows(), 360u);
    }
    const geometry::Direction view = dynamic_cast<const DiffuseOrthoImageGeometry&>(
        *RigelxDeviceDescription::createImageGeometryFromName(L"r+15.0d", rigelPixels, rigelMM))
                                         .getViewDirection();
    // Sine and cosine of 15 degrees written out as numbers, so that this check does not share the
    // conversion used in the loop. The tolerance is half a unit in the sixth decimal.
    EXPECT_NEAR(view[0], 0.258819, 5e-7);
    EXPECT_NEAR(view[2], 0.965926, 5e-7);
}

TEST(RigelxDeviceDescriptionTest, UnreadableNames)
{
    // Returns a callable instead of calling at once, so that the exception arises inside
    // throwsWithMessage. Capturing the bare pointer is enough because the names are string
    // literals.
    const auto makeImage = [](const wchar_t* name) {
        return [name] {
            RigelxDeviceDescription::createImageGeometryFromName(name, rigelPixels, rigelMM);
        };
    };
    // Starts with the closing quote, so each expected message is the opening text, the unreadable
    // part and this tail.
    const std::string floatText = "\" as a number of type float";
    // The message quotes what stands between r and d, here x. The number must fill that space
    // completely: 15x fails although it starts with 15, and rd fails with nothing between the
    // quotes.
    EXPECT_TRUE(throwsWithMessage<std::invalid_argument>(
        makeImage(L"rxd"), "failed to interpret \"x" + floatText));
    EXPECT_TRUE(throwsWithMessage<std::invalid_argument>(
        makeImage(L"r15xd"), "failed to interpret \"15x" + floatText));
    EXPECT_TRUE(throwsWithMessage<std::invalid_argument>(
        makeImage(L"rd"), "failed to interpret \"" + floatText));
    // 1e50 is well formed but beyond the largest float, about 3.4e38, hence out_of_range instead
    // of invalid_argument.
    EXPECT_TRUE(throwsWithMessage<std::out_of_range>(
        makeImage(L"r1e50d"), "failed to interpret \"1e50" + floatText));
    // Text that does not have the r...d form is refused as a name, with a different exception type
    // than a bad number inside that form.
    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        makeImage(L"diffuse"), "unknown image geometry name \"diffuse\""));
    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        [] { RigelxDeviceDescription::createSpectralGeometryFromName(L"r15d"); },
        "unknown spectral geometry name \"r15d\""));
    // A bad name anywhere fails the whole construction.
    EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
        [] {
            // The third argument holds the spectral names and the fourth the image names. r15d
            // would be fine as an image, but among the spectral names it makes the constructor
            // throw.
            RigelxDeviceDescription(RigelxType(RigelxType::ANK6_QC), L"1",
                { { "r15as45", "r15d" } }, { { "r15as45" } });
        },
        "unknown spectral geometry name \"r15d\""));
}

TEST(RigelxDeviceDescriptionTest, BaseConstructorWithoutDiffuseOrPreviewName)
{
    const RigelxDeviceDescription none(
        RigelxType(RigelxType::ANK6_SK), L"1", { { "r45as45" } }, {});
    // Maker and model come from the instrument type here, since the base constructor is given
    // neither.
    EXPECT_EQ(none.getManufacturer(), L"Solvik");
    EXPECT_EQ(none.getModel(), L"Rigel5");
    EXPECT_EQ(none.getNumGeometries(), 1u);
    // With r45as45 alone there is nothing the device would pick as its preview, so it stays null.
    EXPECT_EQ(none.getPreviewGeometry(), nullptr);

    // Names are taken as they are: two entries of one name give two geometries.
    const RigelxDeviceDescription twice(RigelxType(), L"1", { { "r15as-45", "r15as-45" } }, {});
    EXPECT_EQ(twice.getNumGeometries(), 2u);
    EXPECT_EQ(twice.getModel(), L"Unidentified Rigelx");
    EXPECT_EQ(twice.getManufacturer(), L"Unknown");
    // r15as-45 does serve as a preview, and with two entries of that name the first one is taken.
    EXPECT_TRUE(testing::sameGeometry(twice.getPreviewGeometry(), twice.getGeometries()[0]));
}

TEST(RigelxDeviceDescriptionTest, AlgolResolution)
{
    // The limits are inclusive: widths from 464 to 478 and heights from 360 to 371. The invalid
    // rows step just past one limit while the other value stays in range, except for 480, which is
    // two past.
    const struct {
        std::uint64_t width;
        std::uint64_t height;
        bool valid;
    } cases[] = { { 464, 360, true }, { 478, 371, true }, { 464, 371, true }, { 479, 360, false },
        { 463, 360, false }, { 464, 359, false }, { 464, 372, false }, { 480, 360, false } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        EXPECT_EQ(QXJAlgolDeviceDescription::isValidAlgolResolution(c.width, c.height), c.valid);
        if (c.valid) {
            const QXJAlgolDeviceDescription algol(L"1", c.width, c.height);
            EXPECT_EQ(algol.getGeometries()[0]->getColumns(), c.width);
            EXPECT_EQ(algol.getGeometries()[0]->getRows(), c.height);
            // The width in mm stays at 12.0 whatever the pixel count, so a pixel is slightly
            // smaller at 478 columns than at 464.
            EXPECT_DOUBLE_EQ(
                dynamic_cast<const ImageGeometry&>(*algol.getGeometries()[0]).getWidthMM(), 12.0);
        } else {
            // The constructor applies the same limits as the static check and throws instead of
            // adjusting the size.
            EXPECT_TRUE(throwsWithMessage<std::runtime_error>(
                [&] { QXJAlgolDeviceDescription(L"1", c.width, c.height); },
                "invalid Algol resolution"));
        }
    }
}

TEST(RigelxDeviceDescriptionTest, Sirius2Models)
{
    // The flag decides whether the r15 names are added to the spectral geometries as well; the
    // images are the same in both devices.
    const Sirius2BetaDeviceDescription plain(L"1", false);
    const Sirius2BetaDeviceDescription withR15(L"1", true);
    const std::vector<std::wstring> r15
        = { L"r15as-5", L"r15as-15", L"r15as15", L"r15as45", L"r15as80" };
    const std::vector<std::wstring> r45
        = { L"r45as110", L"r45as15", L"r45as25", L"r45as45", L"r45as75" };
    EXPECT_EQ(geometryNames(plain), join(r15, r45));
    // Five images, then the r45 spectral group, then the r15 spectral group, which therefore
    // starts at index 10.
    EXPECT_EQ(geometryNames(withR15), join(join(r15, r45), r15));
    EXPECT_EQ(plain.getModel(), L"Sirius2Beta");
    EXPECT_EQ(plain.getManufacturer(), L"Unknown");
    EXPECT_TRUE(plain.getInstrumentType().isSetButUnknown());
    EXPECT_EQ(plain.getInstrumentType().wstring(), L"Sirius2Beta");
    EXPECT_EQ(plain.getGeometries()[0]->getColumns(), 400u);
    EXPECT_EQ(plain.getGeometries()[0]->getRows(), 320u);
    // The preview name is r15as-15. In plain it exists as an image at index 1; in withR15 also as
    // a spectral geometry at 10 + 1 = 11, and that one wins.
    EXPECT_TRUE(
        testing::sameGeometry(plain.getPreviewGeometry(), plain.getGeometries()[1])); // the image
    EXPECT_TRUE(testing::sameGeometry(
        withR15.getPreviewGeometry(), withR15.getGeometries()[11])); // the spectral one

    // The static function goes by the type alone and does not know this one; the model name
    // Sirius2Beta checked above comes from the class.
    EXPECT_EQ(
        RigelxDeviceDescription::getModelName(plain.getInstrumentType()), L"Unidentified Rigelx");
    EXPECT_EQ(RigelxDeviceDescription::getModelName(RigelxType()), L"Unidentified Rigelx");

    // Unlike the Algol with its range, the Sirius2 models accept 400 x 320 and refuse a size one
    // pixel off.
    EXPECT_TRUE(Sirius2BetaDeviceDescription::isValidSirius2Resolution(400, 320));
    EXPECT_FALSE(Sirius2BetaDeviceDescription::isValidSirius2Resolution(400, 321));
    EXPECT_TRUE(Sirius2AlphaDeviceDescription::isValidSirius2Resolution(400, 320));
    EXPECT_FALSE(Sirius2AlphaDeviceDescription::isValidSirius2Resolution(401, 320));
}

TEST(RigelxDeviceDescriptionTest, ImageColourMatrixFromThePrimariesAndEqualEnergyWhite)
{
    // Independently: each primary's XYZ (x/y, 1, z/y), scaled so that the
    // three add up to the white XYZ (1, 1, 1).
    const std::array<std::array<double, 2>, 3> primaries
        = { { { 0.64, 0.33 }, { 0.30, 0.60 }, { 0.15, 0.06 } } };
    // One column per primary. For the first, x / y = 0.64 / 0.33 = 1.939394, then 1, then 0.03 /
    // 0.33 = 0.090909.
    double p[3][3];
    for (int c = 0; c < 3; ++c) {
        const double x = primaries[c][0], y = primaries[c][1];
        p[0][c] = x / y;
        p[1][c] = 1.0;
        p[2][c] = (1.0 - x - y) / y;
    }
    // Expansion along the first row. The parameter is not const, so p and m must not be const
    // either to be passed in.
    const auto det = [](double m[3][3]) {
        return m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1])
            - m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0])
            + m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    };
    double scale[3];
    for (int c = 0; c < 3; ++c) { // Cramer's rule for p * scale = (1, 1, 1)
        // A copy of p with column c replaced by the white (1, 1, 1).
        double m[3][3];
        for (int r = 0; r < 3; ++r)
            for (int k = 0; k < 3; ++k)
                m[r][k] = k == c ? 1.0 : p[r][k];
        // Needs det(p) to differ from zero, which holds as long as the three primaries do not lie
        // on one line.
        scale[c] = det(m) / det(p);
    }
    // Because the middle row of p is all ones, the middle row here equals the scale factors. For
    // the first primary that is 0.256225, and 1.939394 * 0.256225 = 0.496921 gives the top left
    // entry.
    const double published[3][3] = { { 0.496921, 0.339090, 0.163989 },
        { 0.256225, 0.678179, 0.065596 }, { 0.023293, 0.113030, 0.863677 } };

    const ov::MatrixT<float, 3, 3> matrix = RigelxDeviceDescription::getImageColorSpaceToXYZ();
    for (std::size_t r = 0; r < 3; ++r) {
        double rowSum = 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
            EXPECT_NEAR(matrix(r, c), p[r][c] * scale[c], 1e-6) << r << ", " << c;
            EXPECT_NEAR(matrix(r, c), published[r][c], 1e-6) << r << ", " << c;
            // Equal amounts of the three primaries must give the white, so every row adds up to 1.
            rowSum += matrix(r, c);
        }
        EXPECT_NEAR(rowSum, 1.0, 1e-6) << r;
    }
}

TEST(RigelxDeviceDescriptionTest, AddingGeometriesAndDefaults)
{
    // Starts with 13 geometries: seven images, r15d being the last at index 6, and the six
    // spectral ones of setA.
    Rigel6DeviceDescription device(L"6");
    const auto image
        = RigelxDeviceDescription::createImageGeometryFromName(L"r15d", rigelPixels, rigelMM);
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(image)), device.getGeometries()[6]));
    const auto spot = RigelxDeviceDescription::createSpectralGeometryFromName(L"r45as45");
    EXPECT_TRUE(testing::sameGeometry(device.emplaceGeometry(GeometryPtr(spot)), spot));
    // 13 + 1: the equal r15d image was answered with the listed one, while r45as45 is not in setA
    // and was added.
    EXPECT_EQ(device.getNumGeometries(), 14u);

    const auto gloss = GlossGeometry::fromGlossAngle(60.0,
        ov::make_not_null_shared<geometry::DiscAperture>(3.0, L""), L"",
        StandardIllumination(StandardIllumination::M0_Incandescent));
    EXPECT_TRUE(testing::sameGeometry(
        device.emplaceGeometry(GeometryPtr(gloss)), gloss)); // a spot geometry like any other
    EXPECT_EQ(device.getNumGeometries(), 15u);

    const auto aperture = device.createDefaultAperture(L"LAV");
    ASSERT_NE(aperture, nullptr);
    EXPECT_DOUBLE_EQ(aperture->getDiameterMM(), 6.0);

    const auto wavelengths = RigelxDeviceDescription::getWavelengths();
    ASSERT_EQ(wavelengths.size(), 31);
    EXPECT_EQ(wavelengths[0], 400.0f);
    EXPECT_EQ(wavelengths[30], 700.0f);
}

TEST(RigelxDeviceDescriptionTest, ArchiveConstructorsLeaveEverythingEmpty)
{
    const auto key = ov::serialization::UnarchivingKeyForTesting::make();
    // Held as non-const because the instrument type of the first one is set below.
    const std::shared_ptr<RigelxDeviceDescription> devices[] = {
        std::make_shared<RigelxDeviceDescription>(key),
        std::make_shared<Rigel12DeviceDescription>(key),
        std::make_shared<Rigel6DeviceDescription>(key),
        std::make_shared<MirachXIDeviceDescription>(key),
        std::make_shared<Alnair12_6DeviceDescription>(key),
        std::make_shared<QXJAlgolDeviceDescription>(key),
        std::make_shared<Sirius2AlphaDeviceDescription>(key),
        std::make_shared<Sirius2BetaDeviceDescription>(key),
    };
    for (const auto& device : devices) {
        EXPECT_EQ(device->getNumGeometries(), 0u);
        EXPECT_EQ(device->getModel(), L"");
        EXPECT_EQ(device->getPreviewGeometry(), nullptr);
        // An archived description starts without a type, unlike the ordinary constructors, which
        // may fix one by class.
        EXPECT_FALSE(device->getInstrumentType().isSet());
    }
    // Restoring the type takes the archive key. Text that is not a known type is kept as it is.
    devices[0]->setInstrumentType(RigelxType(std::wstring(L"Sirius2Alpha")), key);
    EXPECT_EQ(devices[0]->getInstrumentType().wstring(), L"Sirius2Alpha");
}

} // namespace
} // namespace ov::measurement
