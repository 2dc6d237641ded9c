/*
 * Checks that scaling multiplies each element of an image in place by one factor, across pixels
 * and channels. The edge cases are a factor of one, a factor of zero and an image without
 * elements.
 */
#include <ov/measurement/ImageScaling.h>

#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using ov::measurement::scaleImage;

TEST(ImageScaling, ScalesEveryElementOfEveryChannel)
{
    ov::Image<float> image(2, 3, 1, 4);
    // 2 * 3 * 1 * 4 = 24 elements from -5 to 18, so negative values and zero are included. Their
    // products with 2.5 are exact in float, which allows the comparison without tolerance below.
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i) - 5.0f;

    scaleImage(image, 2.5f);

    ASSERT_EQ(image.getElementCount(), 24u);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        EXPECT_EQ(image.getData()[i], (static_cast<float>(i) - 5.0f) * 2.5f) << "element " << i;
}

TEST(ImageScaling, OneKeepsAndZeroClearsFiniteValues)
{
    // 3e38 lies close to the largest float and denorm_min is the smallest positive one; a factor
    // of one must change neither.
    const float values[] = { 1.5f, -0.0f, 3e38f, -7.25f, std::numeric_limits<float>::denorm_min() };
    ov::Image<float> image(5, 1, 1, 1);
    std::copy(std::begin(values), std::end(values), image.getData());

    ov::Image<float> unchanged = image;
    scaleImage(unchanged, 1.0f);
    ov::Image<float> cleared = image;
    scaleImage(cleared, 0.0f);

    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(unchanged.getData()[i], values[i]) << "element " << i;
        // -7.25 * 0 is negative zero, which compares equal to 0.0f.
        EXPECT_EQ(cleared.getData()[i], 0.0f) << "element " << i;
    }
}

TEST(ImageScaling, EmptyImageStaysEmpty)
{
    // A default-constructed image has no elements to visit.
    ov::Image<float> image;
    scaleImage(image, 3.0f);
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getElementCount(), 0u);
}

} // namespace
