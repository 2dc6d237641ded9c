/*
 * Checks the byte layout of geometries, light sources and apertures in an archive, and that they
 * survive a round trip. Objects are written through a pointer to their base class, so a null flag
 * and a type index precede the record, and the reader must pick the concrete class from that
 * index. Layout tests compare the written bytes with records built by hand. Refusal tests build or
 * patch such bytes and expect a particular exception and message. Each test makes its own objects,
 * so their order does not matter.
 */
#include "archive/ArchiveFixtures.h"

#include <ov/measurement/AnnularImageGeometry.h>
#include <ov/measurement/AnnularSpotGeometry.h>
#include <ov/measurement/BidirectionalImageGeometry.h>
#include <ov/measurement/DiffuseOrthoImageGeometry.h>
#include <ov/measurement/SphereGeometry.h>
#include <ov/measurement/geometry/IdealAnnularIllumination.h>
#include <ov/measurement/geometry/IdealDiffuseIllumination.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/Exceptions.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <stdexcept>
#include <string>
#include <vector>

namespace ov::measurement {
namespace {

using namespace archive::testing;
using geometry::Direction;
using geometry::IdealAnnularIllumination;
using geometry::IdealDiffuseIllumination;
using geometry::RectangularAperture;
using geometry::SingleDirection;

/// The record after the isNull flag and the type index.
Bytes recordOf(const Bytes& pointerBytes)
{
    // The flag takes one byte and the index eight, hence 9. The input must come from a non-null
    // pointer, as a shorter array would give an invalid iterator range.
    return Bytes(pointerBytes.begin() + 9, pointerBytes.end());
}

// Sends a source through the archive as a SampleSource pointer and casts the result back. The cast
// yields null if another class was read, and the callers dereference the result without a check.
template <typename T>
std::shared_ptr<const T> viaSourcePointer(const std::shared_ptr<const T>& source)
{
    const auto read = roundTrip(std::shared_ptr<const geometry::SampleSource>(source));
    return std::dynamic_pointer_cast<const T>(read);
}

TEST(GeometryRecordsTest, SingleDirectionIsFiftySixBytes)
{
    const auto source = std::make_shared<const SingleDirection>(Direction { 0.25, -0.5, 0.75 });
    // Every record adds eight bytes to its content: a four-byte version in front and a four-byte
    // byte count behind. Here four records (the outer one, the empty base part and two nested ones
    // for the direction) add 32 bytes to three doubles of 8, which gives 56.
    const Bytes direction = record(1, record(0, concat({ f64(0.25), f64(-0.5), f64(0.75) })));
    EXPECT_EQ(recordOf(writePointer(std::shared_ptr<const geometry::SampleSource>(source))),
        record(1, concat({ record(1, {}), direction })));
    EXPECT_EQ(record(1, concat({ record(1, {}), direction })).size(), 56u);
    EXPECT_EQ(viaSourcePointer(source)->getDirection(), source->getDirection());
}

TEST(GeometryRecordsTest, DiffuseIlluminationKeepsHemisphereAndCone)
{
    const auto plain
        = std::make_shared<const IdealDiffuseIllumination>(IdealDiffuseIllumination::Lower);
    // The last byte is a null flag for the excluded cone: 1 means that there is none and nothing
    // follows. With 0 the cone record comes next, as in the refusal test below.
    EXPECT_EQ(recordOf(writePointer(std::shared_ptr<const geometry::SampleSource>(plain))),
        record(1, concat({ record(1, {}), u32(0), u32(1), bytes({ 1 }) })));
    const auto readPlain = viaSourcePointer(plain);
    EXPECT_EQ(readPlain->getHemisphere(), IdealDiffuseIllumination::Lower);
    EXPECT_FALSE(readPlain->hasExcludedDirections());

    const auto withCone
        = std::make_shared<const IdealDiffuseIllumination>(IdealDiffuseIllumination::Upper,
            IdealDiffuseIllumination::DirectionCone(Direction { 0, 0, 1 }, 10.0));
    const auto readCone = viaSourcePointer(withCone);
    ASSERT_TRUE(readCone->hasExcludedDirections());
    // The cone is stored as the cosine of half its apex angle, so 10 degrees goes through cos(5
    // degrees) and back. Rounding on that way calls for a tolerance.
    EXPECT_NEAR(readCone->getExcludedDirectionCone().getApexAngle(), 10.0, 1e-9);
    EXPECT_EQ(readCone->getExcludedDirectionCone().getCentralDirection(), (Direction { 0, 0, 1 }));
}

TEST(GeometryRecordsTest, ConeThatLeavesNoDirectionIsRefused)
{
    // A cone of 180 degrees about the normal covers the whole hemisphere
    // that the sampler draws from; sampling would never end.
    const Bytes cone = record(1,
        concat({ record(1, record(0, concat({ f64(0), f64(0), f64(1) }))),
            f64(std::cos(std::numbers::pi / 2)) }));
    // Index 14 selects the diffuse illumination, and the 0 before the cone says that a cone is
    // present. Half of 180 degrees is 90, so the stored cosine is practically 0. The bytes are
    // built by hand, so the check under test is the one made on reading.
    const Bytes data = concat({ bytes({ 0 }), u64(14),
        record(1, concat({ record(1, {}), u32(0), u32(0), bytes({ 0 }), cone })) });
    expectArchiveError<std::invalid_argument>(
        [&] { readPointer<std::shared_ptr<const geometry::SampleSource>>(data); },
        "the excluded direction cone leaves no direction of the hemisphere to sample");
}

TEST(GeometryRecordsTest, AnnularIlluminationStoresRadians)
{
    const auto ring = std::make_shared<const IdealAnnularIllumination>(45.0);
    // The bytes are compared exactly, so the expected value must round as the written one does: 45
    // degrees becomes about 0.785398. Reading converts back to degrees, where EXPECT_DOUBLE_EQ
    // allows a few units in the last place.
    EXPECT_EQ(recordOf(writePointer(std::shared_ptr<const geometry::SampleSource>(ring))),
        record(1, concat({ record(1, {}), f64(45.0 * std::numbers::pi / 180.0) })));
    EXPECT_DOUBLE_EQ(viaSourcePointer(ring)->getInclination(), 45.0);
}

TEST(GeometryRecordsTest, RectangularApertureKeepsEveryBit)
{
    // 0.1 and 1/3 have no exact binary form and 1e-300 would become zero in a float, so a detour
    // through text or single precision would show up in the exact comparisons below.
    const auto aperture = std::make_shared<const RectangularAperture>(
        ov::SizeT<double> { 0.1, 1.0 / 3.0 }, ov::PointT<double> { -2.7, 1e-300 }, L"");
    const auto read = std::dynamic_pointer_cast<const RectangularAperture>(
        roundTrip(std::shared_ptr<const geometry::Aperture>(aperture)));
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->getSizeMM(), aperture->getSizeMM());
    EXPECT_EQ(read->getCenterMM(), aperture->getCenterMM());
    EXPECT_EQ(read->getName(), aperture->getName());
}

ov::SizeT<std::uint64_t> pixels(std::uint64_t width, std::uint64_t height)
{
    return { width, height };
}

/// One geometry of every registered class, each read back through a
/// pointer to Geometry.
TEST(GeometryRecordsTest, EveryGeometryClassReadsBackAsItWasWritten)
{
    const auto disc = ov::make_not_null_shared<geometry::DiscAperture>(2.0, L"4 mm");
    // Each entry is a shared_ptr taken out of its not_null wrapper, so the vector keeps the
    // geometries alive after the factory temporaries are gone. The image geometries have unequal
    // width and height, such as 4 x 3 and 2 x 7, so that swapped rows and columns are noticed.
    const std::vector<std::shared_ptr<const Geometry>> geometries = {
        archivedSpotGeometry(L"Spot 45as15").get(),
        BidirectionalImageGeometry::fromCartesianCoordinates(pixels(4, 3), { 8.0, 6.0 },
            Direction { 0.5, 0, 0.8660254 }, Direction { 0, 0, 1 }, L"Image",
            standardIllumination(StandardIllumination::LED))
            .get(),
        DiffuseOrthoImageGeometry::fromCartesianCoordinates(pixels(5, 2), { 5.0, 2.0 },
            Direction { 0, 0, 1 }, L"Ortho", spectrumOf({ 380, 780 }, { 1, 2 }))
            .get(),
        SphereGeometry::createForReflectance(
            8.0, disc, 10.0, standardIllumination(StandardIllumination::Flash))
            .get(),
        glossGeometry().get(),
        AnnularSpotGeometry::fromAngles(
            45, 0, disc, L"Ring", standardIllumination(StandardIllumination::Custom))
            .get(),
        AnnularImageGeometry::fromAngles(pixels(2, 7), { 1.0, 3.5 }, 45, 0, L"Ring image",
            standardIllumination(StandardIllumination::Ambient))
            .get(),
    };
    for (const auto& geometry : geometries) {
        SCOPED_TRACE(ov::demangle(typeid(*geometry)));
        const auto read = roundTrip(geometry);
        // typeid looks at the dynamic type, because both sides are dereferenced base-class
        // pointers. A mismatch ends the test here, before the field comparisons.
        ASSERT_EQ(typeid(*read), typeid(*geometry));
        EXPECT_TRUE(geometry->isSameGeometry(*read));
        EXPECT_EQ(read->getName(), geometry->getName());
        EXPECT_EQ(read->getRows(), geometry->getRows());
        EXPECT_EQ(read->getColumns(), geometry->getColumns());
        EXPECT_EQ(read->getAperture()->getDiameterMM(), geometry->getAperture()->getDiameterMM());
        EXPECT_EQ(read->getEmitter()->getIdealLambertianRadiantFlux(),
            geometry->getEmitter()->getIdealLambertianRadiantFlux());
        EXPECT_TRUE(read->hasSameIllumination(*geometry));
        // An object whose weak self-reference was never set would throw std::bad_weak_ptr here, so
        // the reader has to leave a shared_ptr owning the object properly.
        EXPECT_EQ(read->shared_from_this(), read) << "the weak self-reference is linked";
    }
}

TEST(GeometryRecordsTest, ImageSizeIsColumnsThenRows)
{
    const auto image = BidirectionalImageGeometry::fromCartesianCoordinates(pixels(640, 480),
        { 64.0, 48.0 }, Direction { 0, 0, 1 }, Direction { 0, 0, 1 }, L"",
        standardIllumination(StandardIllumination::LED));
    const Bytes data = writePointer(std::shared_ptr<const Geometry>(image.get()));
    // Searching for the whole size record, with its version and byte count, avoids a fixed offset
    // into the geometry. The round trip alone would not notice if writer and reader both swapped
    // the two numbers.
    const Bytes size = record(1, concat({ u64(640), u64(480) }));
    EXPECT_NE(std::search(data.begin(), data.end(), size.begin(), size.end()), data.end());
    const auto read = readPointer<std::shared_ptr<const Geometry>>(data);
    EXPECT_EQ(read->getColumns(), 640u);
    EXPECT_EQ(read->getRows(), 480u);
}

TEST(GeometryRecordsTest, SpectralIlluminationReadsBackEqual)
{
    const auto read = roundTrip(std::shared_ptr<const Geometry>(glossGeometry().get()));
    const Illumination illumination = read->getIllumination();
    // Index 1 is the spectrum alternative. The assertion must come first, since std::get<1> throws
    // on any other alternative.
    ASSERT_EQ(illumination.index(), 1u);
    EXPECT_EQ(std::get<1>(illumination).wavelengths, spectrumOf({ 400, 700 }, {}).wavelengths);
    EXPECT_EQ(std::get<1>(illumination).values, spectrumOf({}, { 0.5f, 1.5f }).values);
}

TEST(GeometryRecordsTest, FieldsOfTheWrongSourceClassAreRefused)
{
    // A sphere geometry whose emitter slot names a SingleDirection (13)
    // instead of a diffuse illumination.
    const auto disc = ov::make_not_null_shared<geometry::DiscAperture>(2.0, L"");
    const auto sphere = SphereGeometry::createForReflectance(
        8.0, disc, 0.0, standardIllumination(StandardIllumination::LED));
    Bytes data = writePointer(std::shared_ptr<const Geometry>(sphere.get()));
    // The emitter is the one diffuse illumination (index 14) of the record:
    // swap a SingleDirection in for it.
    const Bytes emitterStart = concat({ bytes({ 0 }), u64(14) });
    // Takes the first place where a zero null flag is followed by index 14. This works as long as
    // no earlier bytes of the sphere record happen to look the same.
    const auto at = std::search(data.begin(), data.end(), emitterStart.begin(), emitterStart.end());
    ASSERT_NE(at, data.end());
    const Bytes emitter = concat({ bytes({ 0 }), u64(13),
        record(1,
            concat({ record(1, {}), record(1, record(0, concat({ f64(0), f64(0), f64(1) }))) })) });
    // The emitter is written on its own only to learn how many bytes it takes up in the sphere
    // record, so that exactly those can be cut out.
    const Bytes diffuse
        = writePointer(std::shared_ptr<const geometry::SampleSource>(sphere->getEmitter().get()));
    Bytes changed(data.begin(), at);
    changed.insert(changed.end(), emitter.begin(), emitter.end());
    // The replacement may differ in length, and the byte counts of the enclosing records stay as
    // they were. Those counts stand behind the fields, so the reader meets the wrong class first.
    changed.insert(changed.end(), at + static_cast<std::ptrdiff_t>(diffuse.size()), data.end());
    try {
        ov::serialization::Unarchiver in = readerOf(strategy(), changed);
        std::shared_ptr<const Geometry> read;
        in >> read;
        ADD_FAILURE() << "the emitter class is refused";
    } catch (const ov::serialization::wrong_type& e) {
        EXPECT_EQ(std::string(e.what()),
            "Type mismatch: expected 'ov::measurement::geometry::IdealDiffuseIllumination', "
            "got 'ov::measurement::geometry::SingleDirection'.");
    }
}

TEST(GeometryRecordsTest, IlluminationIndexBeyondItsAlternativesIsRefused)
{
    Bytes data = writePointer(std::shared_ptr<const Geometry>(archivedSpotGeometry(L"Spot").get()));
    // The illumination's variant index follows the name.
    const Bytes nameAndIndex = concat({ wideText("Spot"), u64(0) });
    // The name is part of the pattern because eight zero bytes alone could match elsewhere. The
    // index is little-endian, so its low byte lies eight bytes before the end of the match, and
    // setting that byte to 2 turns index 0 into 2.
    const auto at = std::search(data.begin(), data.end(), nameAndIndex.begin(), nameAndIndex.end());
    ASSERT_NE(at, data.end());
    *(at + static_cast<std::ptrdiff_t>(nameAndIndex.size()) - 8) = 2;
    expectArchiveError<std::invalid_argument>(
        [&] { readPointer<std::shared_ptr<const Geometry>>(data); },
        "Unexpected data type index 2 for '" + ov::typeName<Illumination>() + "'");
}

} // namespace
} // namespace ov::measurement
