/*
 * Checks the disc, the rectangle and the placeholder aperture through their names, sizes,
 * locations, comparison and random surface samples. Names and locations are compared with exact
 * values worked out by hand. Sampling is tested in two ways: means and spreads over many samples
 * show an even distribution, and engines in equal states show that results repeat. The expected
 * numbers depend on the order of random draws, so a change to that order fails tests here.
 */
#include <ov/measurement/geometry/DiscAperture.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/UninitializedAperture.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

#include <cmath>
#include <memory>

namespace {

using namespace ov::measurement::geometry;
using ov::measurement::serialization_detail::UninitializedAperture;
using ov::measurement::testing::near;
using Point3 = ov::MatrixT<double, 3, 1>;

TEST(DiscAperture, DefaultNameIsTheDiameter)
{
    // An empty name is replaced by the diameter with one decimal: radius 0.25 gives 0.5 and so
    // "0.5 mm". A given name is kept as it is.
    struct Case {
        double radius;
        std::wstring name;
        std::wstring expected;
    };
    const Case cases[] = {
        { 4.0, L"", L"8.0 mm" },
        { 7.5, L"", L"15.0 mm" },
        { 0.25, L"", L"0.5 mm" },
        { 1.5, L"Large", L"Large" },
    };
    for (const Case& c : cases) {
        const DiscAperture disc(c.radius, c.name);
        EXPECT_EQ(disc.getName(), c.expected);
        EXPECT_EQ(disc.getRadiusMM(), c.radius);
        EXPECT_EQ(disc.getDiameterMM(), 2 * c.radius);
    }
}

TEST(DiscAperture, LocationSpansTheBoundingSquare)
{
    const DiscAperture disc(4.0, L"");
    // Unit coordinates map to the square around the disc, from -4 to 4 on each axis. This corner
    // lies about 5.66 mm from the centre, outside the disc, and is still answered.
    EXPECT_EQ(disc.getLocationMM(0, 0), (Point3 { -4, -4, 0 }));
    EXPECT_EQ(disc.getLocationMM(0.5, 0.5), (Point3 { 0, 0, 0 }));
    // The pair overload uses the same mapping: 0.25 becomes (2 * 0.25 - 1) * 4 = -2.
    EXPECT_EQ(disc.getLocationMM(ov::MatrixT<double, 2, 1> { 1.0, 0.25 }), (Point3 { 4, -2, 0 }));
}

TEST(RectangularAperture, NameDiameterRectangleAndLocation)
{
    const RectangularAperture plain({ 10, 7.5 }, L"");
    EXPECT_EQ(plain.getName(), L"10.0 x 7.5 mm");
    // The diameter of a rectangle is its diagonal: the root of 10 * 10 + 7.5 * 7.5 = 156.25 is
    // 12.5.
    EXPECT_EQ(plain.getDiameterMM(), 12.5);
    EXPECT_EQ(plain.getCenterMM(), (ov::PointT<double> { 0, 0 }));

    const RectangularAperture shifted({ 4, 2 }, { 1, 1 }, L"spot");
    EXPECT_EQ(shifted.getName(), L"spot");
    // The rectangle is given by its lower corner and its size: 1 - 4 / 2 = -1 and 1 - 2 / 2 = 0.
    EXPECT_EQ(shifted.getRectangleMM(), (ov::RectT<double> { -1, 0, 4, 2 }));
    EXPECT_EQ(shifted.getLocationMM(1, 1), (Point3 { 3, 2, 0 }));
    EXPECT_EQ(shifted.getLocationMM(0, 0), (Point3 { -1, 0, 0 }));
    EXPECT_EQ(shifted.getWidthMM(), 4);
    EXPECT_EQ(shifted.getHeightMM(), 2);

    // The form made for unarchiving keeps an empty name, where the ordinary constructor would
    // build one from the size.
    const RectangularAperture blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getSizeMM(), (ov::SizeT<double> { 0, 0 }));
    EXPECT_EQ(blank.getName(), L"");
}

TEST(Aperture, SameApertureComparesShapeAndSizeOnly)
{
    struct Case {
        const char* what;
        std::shared_ptr<const Aperture> a, b;
        bool same;
    };
    // Takes a diameter, so that the case table reads in the same unit as its descriptions, and
    // halves it for the constructor.
    const auto disc
        = [](double diameter) { return std::make_shared<DiscAperture>(diameter * 0.5, L""); };
    const auto rect = [](double w, double h, double cx = 0, std::wstring name = L"") {
        return std::make_shared<RectangularAperture>(
            ov::SizeT<double> { w, h }, ov::PointT<double> { cx, 0 }, name);
    };
    // Disc and rectangle are compared both ways round, because the object on the left decides
    // which implementation runs. The placeholder meets a disc of diameter 0, so equal diameters
    // alone must not make a match.
    const Case cases[] = {
        { "discs within 0.001 mm", disc(8), disc(8.0009), true },
        { "discs 0.002 mm apart", disc(8), disc(8.002), false },
        { "disc and rectangle", disc(8), rect(8, 8), false },
        { "rectangle and disc", rect(8, 8), disc(8), false },
        { "rectangles at other places, other names", rect(10, 5, 0, L"a"), rect(10, 5, 3, L"b"),
            true },
        { "rectangles 0.002 mm wider", rect(10, 5), rect(10.002, 5), false },
        { "rectangles 0.002 mm higher", rect(10, 5), rect(10, 5.002), false },
        { "placeholder and disc", std::make_shared<UninitializedAperture>(), disc(0), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.a->isSameAperture(*c.b), c.same);
    }
    const UninitializedAperture placeholder;
    // The placeholder does not even match itself, so code must not assume that this comparison is
    // reflexive.
    EXPECT_FALSE(placeholder.isSameAperture(placeholder));
}

TEST(Aperture, SurfaceSamplesStayOnTheApertureAndSpreadEvenly)
{
    // The fixed seed makes the statistics the same on each run, so the tolerances below cannot
    // fail by chance.
    RandomEngine engine(99);
    const std::size_t count = 20000;

    const DiscAperture disc(3.0, L"");
    double meanU = 0, meanV = 0, meanSquaredDistance = 0;
    for (const auto& sample : disc.getSurfaceSamples(count, engine)) {
        // Disc samples are in unit coordinates with the centre at 0.5, so the squared distance can
        // reach 0.5 * 0.5 = 0.25 whatever the radius in millimetres.
        const double du = sample.position[0] - 0.5;
        const double dv = sample.position[1] - 0.5;
        ASSERT_LE(du * du + dv * dv, 0.25 + 1e-12);
        // Equal weights of 1 / count add up to one over the whole set.
        ASSERT_EQ(sample.weight, 1.0 / count);
        meanU += sample.position[0] / count;
        meanV += sample.position[1] / count;
        meanSquaredDistance += (du * du + dv * dv) / count;
    }
    EXPECT_NEAR(meanU, 0.5, 0.005);
    EXPECT_NEAR(meanV, 0.5, 0.005);
    // This tells an even spread from one crowded at the centre: drawing the distance itself evenly
    // would give 0.25 / 3, about 0.083.
    EXPECT_NEAR(meanSquaredDistance, 0.125, 0.003); // R^2 / 2 for a uniform disc

    // The centre is far from the origin on purpose. Samples are still expected within 3 and 1 mm
    // of zero, so rectangle positions are millimetres relative to the centre, unlike the disc's.
    const RectangularAperture rectangle({ 6, 2 }, { 10, 10 }, L"");
    double meanX = 0, varianceX = 0, varianceY = 0;
    for (const auto& sample : rectangle.getSurfaceSamples(count, engine)) {
        ASSERT_LE(std::abs(sample.position[0]), 3.0);
        ASSERT_LE(std::abs(sample.position[1]), 1.0);
        meanX += sample.position[0] / count;
        varianceX += sample.position[0] * sample.position[0] / count;
        varianceY += sample.position[1] * sample.position[1] / count;
    }
    EXPECT_NEAR(meanX, 0.0, 0.05);
    // An even spread over a width w has the variance w * w / 12, here 3. The sum of squares serves
    // as variance because the mean is zero.
    EXPECT_NEAR(varianceX, 36.0 / 12, 0.1);
    EXPECT_NEAR(varianceY, 4.0 / 12, 0.02);
}

TEST(Aperture, RectangleSampleTakesYFromTheFirstDraw)
{
    const RectangularAperture rectangle({ 4, 2 }, L"");
    RandomEngine engine(8);
    // The copy has the same state as the engine, so it yields the very numbers the aperture will
    // draw.
    RandomEngine reference = engine;
    // The draws stand in separate statements because their order is what is tested. The first
    // number scales to the height, -1 to 1, the second to the width, -2 to 2.
    const double y = drawCanonical(reference) * 2 - 1;
    const double x = drawCanonical(reference) * 4 - 2;
    EXPECT_EQ(rectangle.getSurfaceSample(engine).position, (ov::MatrixT<double, 2, 1> { x, y }));
}

TEST(Aperture, FixedSeedRepeatsExactlyAndCountZeroGivesNothing)
{
    const std::shared_ptr<const Aperture> apertures[] = {
        std::make_shared<DiscAperture>(2.0, L""),
        std::make_shared<RectangularAperture>(ov::SizeT<double> { 3, 4 }, L""),
        std::make_shared<UninitializedAperture>(),
    };
    for (const auto& aperture : apertures) {
        RandomEngine first(77), second(77);
        // The placeholder is in the list as well, so asking it for many samples must return
        // normally, although asking for a single one throws.
        const auto a = aperture->getSurfaceSamples(20, first);
        const auto b = aperture->getSurfaceSamples(20, second);
        // A difference in size ends the test here, before the loop indexes both lists.
        ASSERT_EQ(a.size(), b.size());
        for (std::size_t i = 0; i < a.size(); ++i)
            EXPECT_EQ(a[i].position, b[i].position);
        EXPECT_TRUE(aperture->getSurfaceSamples(0, first).empty());
    }
}

TEST(UninitializedAperture, HasNoSurface)
{
    const UninitializedAperture placeholder;
    EXPECT_EQ(placeholder.getName(), L"");
    EXPECT_EQ(placeholder.getDiameterMM(), 0.0);
    try {
        placeholder.getLocationMM(0.5, 0.5);
        // Reached only if nothing was thrown. The try block is used instead of EXPECT_THROW so
        // that the message can be compared too.
        FAIL() << "expected std::out_of_range";
    } catch (const std::out_of_range& e) {
        EXPECT_STREQ(e.what(), "not on aperture");
    }
    EXPECT_THROW(placeholder.getSurfaceSample(), std::out_of_range);
}

} // namespace
