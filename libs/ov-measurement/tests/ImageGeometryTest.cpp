/*
 * Tests how an image geometry maps pixels to areas on the sample and how it is cropped to a part
 * of itself. A minimal subclass supplies a constant emitter and pickup, so size, resolution, pixel
 * apertures and cropping come from ImageGeometry. Most tests use an image of 100 x 50 pixels on 10
 * x 5 mm, which is 10 pixels per mm in both directions. Cropping can hand back the image itself,
 * so the image must then be owned by a shared pointer.
 */
#include <ov/measurement/BidirectionalSpotGeometry.h>
#include <ov/measurement/ImageGeometry.h>
#include <ov/measurement/geometry/RectangularAperture.h>
#include <ov/measurement/geometry/SingleDirection.h>
#include <ov/serialization/UnarchivingKey.h>

#include "GeometryTestSupport.h"

namespace {

using namespace ov::measurement;
using geometry::RectangularAperture;
using geometry::SingleDirection;
using ov::measurement::testing::near;

using ov::measurement::testing::daylight;

/// An image geometry that keeps every decision of the base class.
class PlainImageGeometry final : public ImageGeometry {
public:
    // The pixel size is given as width, then height, and the centre of the area defaults to the
    // origin. The name is the same for every instance, so it cannot tell two instances apart.
    PlainImageGeometry(std::uint64_t width, std::uint64_t height, ov::SizeT<double> sizeMM,
        ov::PointT<double> centreMM = { 0, 0 })
        : ImageGeometry({ width, height },
            ov::make_not_null_shared<RectangularAperture>(sizeMM, centreMM, L""), L"camera",
            daylight)
    {
    }
    explicit PlainImageGeometry(const ov::serialization::UnarchivingKey& key)
        : ImageGeometry(key)
    {
    }

    // True because the getters below return the same source whatever the pixel.
    bool hasSpatiallyConstantEmitter() const override { return true; }
    bool hasSpatiallyConstantPickup() const override { return true; }
    geometry::SampleSourcePtr getEmitter(std::uint64_t, std::uint64_t) const override
    {
        return m_source;
    }
    geometry::SampleSourcePtr getEmitter() const override { return m_source; }
    geometry::SampleSourcePtr getPickup(std::uint64_t, std::uint64_t) const override
    {
        return m_source;
    }
    geometry::SampleSourcePtr getPickup() const override { return m_source; }
    // Takes the column first, while getAperture takes the row first. The arguments are swapped on
    // purpose in the call below; passing them on in the same order would select the wrong pixel.
    ov::not_null<std::shared_ptr<SpotGeometry>> getSinglePixelGeometry(
        std::uint64_t column, std::uint64_t row) const override
    {
        return ov::make_not_null_shared<BidirectionalSpotGeometry>(
            m_source, m_source, getAperture(row, column), getName(), getIllumination());
    }
    bool isSimilarImageGeometry(const Geometry& other) const override
    {
        // The cast gives null for a geometry that is not an image, and the answer is then false.
        const auto* image = dynamic_cast<const ImageGeometry*>(&other);
        return image && hasSameImageDimensions(*image);
    }
    // The copy keeps pointing to the same m_source.
    ov::not_null<std::shared_ptr<Geometry>> clone() const override
    {
        return ov::make_not_null_shared<PlainImageGeometry>(*this);
    }

private:
    // Each newly constructed geometry gets its own source object, which lets the cropping test see
    // whose emitter was kept.
    geometry::SingleDirectionPtr m_source = ov::make_not_null_shared<SingleDirection>(0.0, 0.0);
};

// Throws std::bad_cast if the aperture is not a rectangle. The reference is valid only while
// something keeps the aperture alive.
const RectangularAperture& rectangleOf(const geometry::AperturePtr& aperture)
{
    return dynamic_cast<const RectangularAperture&>(*aperture);
}

TEST(ImageGeometry, SizesAndResolution)
{
    const PlainImageGeometry image(100, 50, { 10, 5 });
    EXPECT_EQ(image.getRows(), 50u);
    EXPECT_EQ(image.getColumns(), 100u);
    EXPECT_EQ(image.getWidthPixel(), 100u);
    EXPECT_EQ(image.getHeightPixel(), 50u);
    EXPECT_EQ(image.getSizeMM(), (ov::SizeT<double> { 10, 5 }));
    EXPECT_EQ(image.getPixelPerMM(), (ov::MatrixT<double, 2, 1> { 10.0, 10.0 }));
    // Called without a pixel, getAperture returns the very object that getImageAperture gives. The
    // cast brings both to the base pointer type for the comparison.
    EXPECT_EQ(image.getAperture().get().get(),
        static_cast<const geometry::Aperture*>(image.getImageAperture().get().get()));
}

TEST(ImageGeometry, PixelApertureCountsRowsFromTheTop)
{
    const PlainImageGeometry image(100, 50, { 10, 5 }, { 1, 2 });
    struct Case {
        std::uint64_t row, column;
        double x, y;
        std::wstring name;
    };
    // The image spans x -4 ... 6 and y -0.5 ... 4.5.
    const Case cases[] = {
        { 0, 0, -3.95, 4.45, L"Pixel 0, 0" },
        { 12, 3, -3.65, 3.25, L"Pixel 3, 12" },
        { 49, 99, 5.95, -0.45, L"Pixel 99, 49" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << c.row << " column " << c.column);
        // Held in a local variable because the reference on the next line points into it; with a
        // temporary it would dangle.
        const auto aperture = image.getAperture(c.row, c.column);
        const RectangularAperture& pixel = rectangleOf(aperture);
        EXPECT_NEAR(pixel.getWidthMM(), 0.1, 1e-12);
        EXPECT_NEAR(pixel.getHeightMM(), 0.1, 1e-12);
        EXPECT_NEAR(pixel.getCenterMM().x, c.x, 1e-12);
        EXPECT_NEAR(pixel.getCenterMM().y, c.y, 1e-12);
        EXPECT_EQ(pixel.getName(), c.name);
        // Here the column comes first, and the same pixel name must result.
        EXPECT_EQ(image.getSinglePixelGeometry(c.column, c.row)->getAperture()->getName(), c.name);
    }
}

TEST(ImageGeometry, PixelOutsideTheImageIsRefused)
{
    const PlainImageGeometry image(100, 50, { 10, 5 });
    struct Case {
        std::uint64_t row, column;
        const char* message;
    };
    // Rows run from 0 to 49 and columns from 0 to 99, so 50 and 100 are the first values refused.
    // The message names the column first. The largest 64-bit row would slip through a check that
    // adds 1 before comparing, because the sum wraps to 0.
    for (const Case& c : { Case { 50, 0, "pixel coordinate (0, 50) out of range" },
             Case { 0, 100, "pixel coordinate (100, 0) out of range" },
             Case { ~0ull, 3, "pixel coordinate (3, 18446744073709551615) out of range" } }) {
        try {
            image.getAperture(c.row, c.column);
            // Records the failure without leaving the loop, so the remaining cases still run.
            ADD_FAILURE() << "expected std::out_of_range for " << c.message;
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
}

TEST(ImageGeometry, CroppingToTheSameAreaGivesTheSameObject)
{
    const auto image = std::make_shared<PlainImageGeometry>(100, 50, ov::SizeT<double> { 10, 5 });
    const PlainImageGeometry sameArea(100, 50, { 10, 5 });
    // Equal area and pixel counts yield the image itself and not a copy.
    EXPECT_EQ(image->croppedTo(sameArea).get().get(), image.get());

    const PlainImageGeometry unowned(100, 50, { 10, 5 });
    // Returning the object itself needs an owning shared pointer. This one is on the stack, so the
    // call throws even though the area is valid.
    EXPECT_THROW(unowned.croppedTo(sameArea), std::bad_weak_ptr);
}

TEST(ImageGeometry, CroppingKeepsEverythingButAreaAndSize)
{
    const auto image = std::make_shared<PlainImageGeometry>(100, 50, ov::SizeT<double> { 10, 5 });
    // The right half, touching three borders.
    const PlainImageGeometry rightHalf(50, 50, { 5, 5 }, { 2.5, 0 });
    const auto cropped = image->croppedTo(rightHalf);
    EXPECT_NE(cropped.get().get(), image.get());
    EXPECT_EQ(cropped->getSizePixel(), (ov::SizeT<std::uint64_t> { 50, 50 }));
    // The cropped geometry takes over the aperture object of the argument.
    EXPECT_EQ(cropped->getImageAperture().get(), rightHalf.getImageAperture().get());
    EXPECT_EQ(cropped->getName(), L"camera");
    // Both geometries are named "camera", so the name does not show which one was copied. The
    // emitter does, since the argument has a source of its own.
    EXPECT_EQ(cropped->getEmitter().get(), image->getEmitter().get());
    EXPECT_EQ(image->getSizePixel(), (ov::SizeT<std::uint64_t> { 100, 50 }));
    // The new area spans x 0 ... 5 and y -2.5 ... 2.5. The middle of its top left pixel is
    // therefore x = 0.05 and y = 2.5 - 0.05 = 2.45.
    EXPECT_TRUE(near(rectangleOf(cropped->getAperture(0, 0)).getLocationMM(0.5, 0.5),
        ov::MatrixT<double, 3, 1> { 0.05, 2.45, 0 }, 1e-12));
}

TEST(ImageGeometry, CroppingRefusesOtherAreasAndResolutions)
{
    const auto image = std::make_shared<PlainImageGeometry>(100, 50, ov::SizeT<double> { 10, 5 });
    struct Case {
        const char* what;
        PlainImageGeometry other;
        const char* error; // nullptr: accepted
    };
    // Sticking out by 1e-9 mm is already refused. The resolution has some slack: 50 pixels on 50 /
    // 10.0005 mm is 0.0005 pixels per mm too many and passes, 0.002 too many does not, and the
    // vertical direction is checked as well. The case wider than the image keeps 10 pixels per mm,
    // so its area alone is at fault.
    const Case cases[] = {
        { "sticks out to the right", PlainImageGeometry(50, 50, { 5, 5 }, { 2.5 + 1e-9, 0 }),
            "the aperture of the other geometry is not fully included" },
        { "sticks out at the bottom", PlainImageGeometry(10, 10, { 1, 1 }, { 0, -2.0 - 1e-9 }),
            "the aperture of the other geometry is not fully included" },
        { "wider than the image", PlainImageGeometry(110, 50, { 11, 5 }),
            "the aperture of the other geometry is not fully included" },
        { "0.0005 pixels per mm more", PlainImageGeometry(50, 50, { 50 / 10.0005, 5 }), nullptr },
        { "0.002 pixels per mm more", PlainImageGeometry(50, 50, { 50 / 10.002, 5 }),
            "cropping with resolution change not implemented" },
        { "0.002 pixels per mm more downwards", PlainImageGeometry(50, 50, { 5, 50 / 10.002 }),
            "cropping with resolution change not implemented" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.error) {
            // Accepted cases end here, since they have no message to compare.
            EXPECT_NO_THROW(image->croppedTo(c.other));
            continue;
        }
        try {
            image->croppedTo(c.other);
            ADD_FAILURE() << "expected std::runtime_error";
        } catch (const std::runtime_error& e) {
            EXPECT_STREQ(e.what(), c.error);
        }
    }
    EXPECT_THROW(image->croppedAndScaledTo(*image), std::runtime_error);
}

TEST(ImageGeometry, SameImageDimensionsNeedEqualPixelsAndApertureSize)
{
    const PlainImageGeometry image(100, 50, { 10, 5 });
    // The position of the area does not matter: moving the centre to (3, 3) keeps the dimensions
    // equal.
    EXPECT_TRUE(image.hasSameImageDimensions(PlainImageGeometry(100, 50, { 10, 5 }, { 3, 3 })));
    EXPECT_FALSE(image.hasSameImageDimensions(PlainImageGeometry(100, 50, { 10.01, 5 })));
    // One more row on the same area is enough to differ.
    EXPECT_FALSE(image.hasSameImageDimensions(PlainImageGeometry(100, 51, { 10, 5 })));
}

TEST(ImageGeometry, ArchiveFormIsEmpty)
{
    const PlainImageGeometry blank(ov::serialization::UnarchivingKeyForTesting::make());
    EXPECT_EQ(blank.getSizePixel(), (ov::SizeT<std::uint64_t> { 0, 0 }));
    EXPECT_EQ(blank.getSizeMM(), (ov::SizeT<double> { 0, 0 }));
    // Even the blank form has an image aperture that can be dereferenced, with its centre at the
    // origin.
    EXPECT_EQ(blank.getImageAperture()->getCenterMM(), (ov::PointT<double> { 0, 0 }));
    EXPECT_EQ(blank.getName(), L"");
}

} // namespace
