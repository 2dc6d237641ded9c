/*
 * Checks the image container: element layout, sizing, copying, moving, swapping and texel access.
 * Most tests fill an image with known values or note its storage pointer, perform one operation,
 * then compare pointer, dimensions and pixels. The pointer tells reused storage from new storage,
 * which pixel values alone could not show. Throughout, an empty image is expected to have all four
 * dimensions at 0, and a refused size to leave the image unchanged.
 */
#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <string>
#include <utility>

// Every member compiles for the element types in use, including the signed
// and bool images the program names.
template class ov::Image<std::uint8_t>;
template class ov::Image<std::uint16_t>;
template class ov::Image<std::uint32_t>;
template class ov::Image<Imath::half>;
template class ov::Image<float>;
template class ov::Image<double>;
template class ov::Image<std::int32_t>;
template class ov::Image<bool>;

namespace {

using ov::Image;
using ov::ImageDimensions;

// Above the byte limit of 2^63 - 1 even as a single count of one-byte values.
constexpr std::uint64_t maxU64 = std::numeric_limits<std::uint64_t>::max();

// Writes 1, 2, 3 and so on in storage order, so element i holds i + 1. Starting at 1 keeps every
// small filled image distinguishable from zeroed storage.
template <typename T> void fillWithIndices(Image<T>& image)
{
    std::iota(image.getData(), image.getData() + image.getElementCount(), T(1));
}

// The index is ((z * height + y) * width + x) * channels + channel. For (1, 2, 0, 3) in the 2 x 3
// x 1 x 4 image this is (2 * 2 + 1) * 4 + 3 = 23, the last element. In the volume, one step in
// channel, x, y and z moves by 1, 2, 3 * 2 = 6 and 6 * 2 = 12 elements.
TEST(ImageTest, ElementsAreInterleavedWithXFastestThenYThenZ)
{
    Image<std::uint8_t> image(2, 3, 1, 4);
    EXPECT_EQ(image.getElementCount(), 24u);
    EXPECT_EQ(image.getPixelByteSize(), 24u);
    EXPECT_EQ(image.getElementIndex(1, 2, 0, 3), 23u);

    Image<float> volume(3, 2, 2, 2);
    EXPECT_EQ(volume.getElementIndex(0, 0, 0, 1), 1u);
    EXPECT_EQ(volume.getElementIndex(1, 0, 0, 0), 2u);
    EXPECT_EQ(volume.getElementIndex(0, 1, 0, 0), 6u);
    EXPECT_EQ(volume.getElementIndex(0, 0, 1, 0), 12u);
    EXPECT_EQ(volume.getPixelByteSize(), 24u * 4u);

    volume(2, 1, 1, 1) = 7.5f;
    EXPECT_EQ(volume.getData()[23], 7.5f);
}

TEST(ImageTest, BytesPerValueFollowsTheElementType)
{
    EXPECT_EQ(Image<std::uint8_t>().getBytesPerValue(), 1);
    EXPECT_EQ(Image<std::uint16_t>().getBytesPerValue(), 2);
    EXPECT_EQ(Image<Imath::half>().getBytesPerValue(), 2);
    EXPECT_EQ(Image<std::uint32_t>().getBytesPerValue(), 4);
    EXPECT_EQ(Image<float>().getBytesPerValue(), 4);
    EXPECT_EQ(Image<double>().getBytesPerValue(), 8);
}

TEST(ImageTest, NewStorageIsZeroFilled)
{
    Image<Imath::half> image(4, 3, 2, 3);
    ASSERT_FALSE(image.isEmpty());
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        ASSERT_EQ(float(image.getData()[i]), 0.0f) << "element " << i;
}

// Equal dimensions make resize do nothing visible: the pointer stays, and the last of the 12
// elements still holds 12. Callers may therefore not rely on resize to clear an image.
TEST(ImageTest, ResizeToTheSameDimensionsKeepsPixels)
{
    Image<std::uint16_t> image(3, 2, 1, 2);
    fillWithIndices(image);
    const std::uint16_t* storage = image.getData();

    image.resize({ 3, 2, 1, 2 });

    EXPECT_EQ(image.getData(), storage);
    EXPECT_EQ(image(2, 1, 0, 1), 12);
}

// Both shapes hold 12 elements, so comparing element counts is not enough to decide that pixels
// may stay; under the new width they would belong to other positions.
TEST(ImageTest, ResizeToOtherDimensionsZeroesPixels)
{
    Image<std::uint16_t> image(3, 2, 1, 2);
    fillWithIndices(image);

    image.resize({ 2, 3, 1, 2 }); // same element count, other shape

    EXPECT_EQ(image.getDimensions(), (ImageDimensions { 2, 3, 1, 2 }));
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        ASSERT_EQ(image.getData()[i], 0) << "element " << i;
}

TEST(ImageTest, ResizeForOverwriteSizesLikeResizeWithoutTheFill)
{
    Image<std::uint16_t> image(3, 2, 1, 2);
    fillWithIndices(image);
    const std::uint16_t* storage = image.getData();

    image.resizeForOverwrite({ 3, 2, 1, 2 });
    EXPECT_EQ(image.getData(), storage);
    EXPECT_EQ(image(2, 1, 0, 1), 12);

    // After a real change of size only the dimensions and the presence of storage are checked,
    // since the pixel values are unspecified until the caller writes them.
    image.resizeForOverwrite({ 4, 5, 1, 1 });
    EXPECT_EQ(image.getDimensions(), (ImageDimensions { 4, 5, 1, 1 }));
    ASSERT_NE(image.getData(), nullptr);

    image.resizeForOverwrite({ 0, 5, 1, 1 });
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getDimensions(), ImageDimensions {});

    EXPECT_THROW(image.resizeForOverwrite({ maxU64, 1, 1, 1 }), std::runtime_error);
}

// The remaining counts are zeroed too, so { 0, 5, 1, 3 } ends up equal to a default-constructed
// ImageDimensions and there is a single representation of an empty image.
TEST(ImageTest, ResizeWithAZeroCountLeavesAnEmptyImageWithZeroDimensions)
{
    Image<float> image(4, 4, 1, 1);
    image.resize({ 0, 5, 1, 3 });

    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getData(), nullptr);
    EXPECT_EQ(image.getDimensions(), ImageDimensions {});
    EXPECT_EQ(image.getElementCount(), 0u);

    // A zero count beside huge ones is not an overflow: the image is empty.
    image.resize({ maxU64, maxU64, 0, maxU64 });
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getDimensions(), ImageDimensions {});
}

TEST(ImageTest, IsEmptyUntilResizedToNonZeroDimensions)
{
    Image<double> image;
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getDimensions(), ImageDimensions {});
    image.resize({ 1, 1, 1, 1 });
    EXPECT_FALSE(image.isEmpty());
    image.clear();
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getDimensions(), ImageDimensions {});
}

// The wrapping cases are chosen so that a plain 64-bit product would look harmless: 2^32 * 2^32
// wraps to 0, (2^32 + 1) * 2^32 wraps to 2^32, and 2^22 * 2^21 * 2^21 wraps to 0 again. With 1000
// channels the test for four huge counts does not apply, so the overflow test has to catch that
// case. The last count is 2^63, one more than the largest byte count allowed.
TEST(ImageTest, ResizeRefusesSizesNoImageCanHave)
{
    struct Case {
        const char* what;
        ImageDimensions dimensions;
    };
    const Case cases[] = {
        { "all four counts huge together", { 70000, 70000, 70000, 2000 } },
        { "element count wraps to 0 (2-D)", { 1ull << 32, 1ull << 32, 1, 1 } },
        { "element count wraps to a small number (2-D)", { (1ull << 32) + 1, 1ull << 32, 1, 1 } },
        { "element count overflows with few channels", { 70000, 70000, 7000000, 1000 } },
        { "element count overflows in depth", { 1 << 22, 1 << 21, 1 << 21, 1 } },
        { "byte count beyond memory (1-D)", { maxU64, 1, 1, 1 } },
        { "byte count beyond memory (channels)", { 1, 1, 1, maxU64 / 2 + 1 } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starts from a filled image, so that the checks after the exception can tell an untouched
        // image from one already cleared or resized.
        Image<std::uint8_t> image(2, 2, 1, 1);
        fillWithIndices(image);
        try {
            image.resize(c.dimensions);
            ADD_FAILURE() << "resize did not throw";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()), "Invalid size parameters");
        }
        // A refused size leaves the image as it was.
        EXPECT_EQ(image.getDimensions(), (ImageDimensions { 2, 2, 1, 1 }));
        // The fill put 4 in the last of the four elements.
        EXPECT_EQ(image(1, 1, 0, 0), 4);
    }
}

TEST(ImageTest, ByteCountLimitDependsOnTheElementSize)
{
    // 2^31 x 2^31 elements fit in 64 bits, but not as doubles in memory.
    const ImageDimensions dimensions { 1ull << 31, 1ull << 31, 1, 1 };
    // 2^62 doubles would take 2^65 bytes; the limit for 8-byte values is 2^60 - 1 elements.
    Image<double> image;
    EXPECT_THROW(image.resize(dimensions), std::runtime_error);
}

// 70000 is above the 65536 used by the test for huge extents, but that test refuses a size only
// when all four counts are huge.
TEST(ImageTest, LargeButSaneSizesAreAccepted)
{
    Image<std::uint8_t> image;
    EXPECT_NO_THROW(image.resize({ 70000, 1, 1, 1 }));
    EXPECT_EQ(image.getElementCount(), 70000u);
}

TEST(ImageTest, CopiesAreDeep)
{
    Image<float> original(2, 2, 1, 3);
    fillWithIndices(original);

    Image<float> copy(original);
    ASSERT_EQ(copy.getDimensions(), original.getDimensions());
    EXPECT_NE(copy.getData(), original.getData());
    // 2 x 2 x 1 x 3 = 12 elements.
    EXPECT_TRUE(std::equal(copy.getData(), copy.getData() + 12, original.getData()));

    // Writing to the copy must not reach the original, whose first element keeps the 1 from the
    // fill.
    copy(0, 0, 0, 0) = -1.0f;
    EXPECT_EQ(original(0, 0, 0, 0), 1.0f);
}

TEST(ImageTest, CopyAssignmentReusesEqualStorageAndHandlesSelfAndEmpty)
{
    Image<float> source(2, 1, 1, 1);
    fillWithIndices(source);
    Image<float> target(2, 1, 1, 1);
    const float* targetStorage = target.getData();

    // Equal dimensions let the assignment write into the storage the target already has, so
    // pointers into it remain usable.
    target = source;
    EXPECT_EQ(target.getData(), targetStorage);
    EXPECT_EQ(target(1, 0, 0, 0), 2.0f);

    // Self-assignment through a const reference; the pixels must survive it.
    target = static_cast<const Image<float>&>(target);
    EXPECT_EQ(target(1, 0, 0, 0), 2.0f);

    target = Image<float>();
    EXPECT_TRUE(target.isEmpty());
    EXPECT_EQ(target.getDimensions(), ImageDimensions {});
}

// The two images differ in shape, so a swap of only the storage or only the dimensions fails. The
// unqualified call is found through the namespace of its arguments, as no swap is declared here.
TEST(ImageTest, SwapExchangesDimensionsAndStorage)
{
    Image<std::uint32_t> a(2, 1, 1, 1);
    Image<std::uint32_t> b(1, 3, 1, 2);
    const std::uint32_t* aStorage = a.getData();
    const std::uint32_t* bStorage = b.getData();

    swap(a, b);

    EXPECT_EQ(a.getDimensions(), (ImageDimensions { 1, 3, 1, 2 }));
    EXPECT_EQ(b.getDimensions(), (ImageDimensions { 2, 1, 1, 1 }));
    EXPECT_EQ(a.getData(), bStorage);
    EXPECT_EQ(b.getData(), aStorage);
}

// The new image takes over the same pointer, so no pixels are copied. The source must then report
// zero dimensions as well, or its element count would describe storage it no longer has.
TEST(ImageTest, MovingTakesTheStorage)
{
    Image<std::uint8_t> source(3, 1, 1, 1);
    const std::uint8_t* storage = source.getData();

    Image<std::uint8_t> moved(std::move(source));
    EXPECT_EQ(moved.getData(), storage);
    EXPECT_TRUE(source.isEmpty()); // NOLINT(bugprone-use-after-move)
    EXPECT_EQ(source.getDimensions(), ImageDimensions {});
}

TEST(ImageDimensionsTest, SwapAndEqualityCoverAllFourCounts)
{
    ImageDimensions a { 1, 2, 3, 4 };
    ImageDimensions b { 5, 6, 7, 8 };
    a.swap(b);
    EXPECT_EQ(a, (ImageDimensions { 5, 6, 7, 8 }));
    EXPECT_EQ(b, (ImageDimensions { 1, 2, 3, 4 }));

    // Each line changes a single count, so an equality that left one count out would fail on
    // exactly that line.
    EXPECT_NE(b, (ImageDimensions { 9, 2, 3, 4 }));
    EXPECT_NE(b, (ImageDimensions { 1, 9, 3, 4 }));
    EXPECT_NE(b, (ImageDimensions { 1, 2, 9, 4 }));
    EXPECT_NE(b, (ImageDimensions { 1, 2, 3, 9 }));
}

} // namespace

namespace {

// texel returns a pointer to channel 0, from which the other channels follow directly. Texel (2,
// 1) of layer 1 starts at ((1 * 2 + 1) * 3 + 2) * 3 = 33, so its channel 2 is element 35, the last
// of 36.
TEST(ImageTexel, AddressesTheFirstChannelOfATexelInItsLayer)
{
    ov::Image<unsigned char> image(ov::ImageDimensions { 3, 2, 2, 3 });
    for (std::uint64_t layer = 0; layer < 2; ++layer)
        for (std::uint64_t y = 0; y < 2; ++y)
            for (std::uint64_t x = 0; x < 3; ++x)
                EXPECT_EQ(
                    image.texel(x, y, layer), image.getData() + ((layer * 2 + y) * 3 + x) * 3);
    image.texel(2, 1, 1)[2] = 7;
    EXPECT_EQ(image(2, 1, 1, 2), 7);
    // std::as_const selects access through a const image, which must give the same address.
    EXPECT_EQ(std::as_const(image).texel(1, 0, 0), image.getData() + 3);
}

TEST(ImageTexel, OneLargeDimensionIsAllowed)
{
    ov::Image<unsigned char> image;
    image.resize({ 70000, 1, 1, 1 });
    EXPECT_EQ(image.getWidth(), 70000u);
    // Reads the last texel, which shows that the whole row is addressable and was zero-filled by
    // resize.
    EXPECT_EQ(*image.texel(69999, 0, 0), 0);
}

} // namespace
