/*
 * Checks the pixel conversions to float and to 16-bit integers, for both value cast types and for
 * unknown ones. Single values go through one-element images, so a table can pair each input with
 * its two expected results. Separate tests cover the order of elements in a larger image and the
 * exception for an unknown cast type. Expected values are compared exactly, without a tolerance,
 * so they also fix how the conversions round.
 */
#include <ov/image/Image.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>

namespace {

using ov::Image;
using ov::ImageDimensions;

// Sends one value through a 1 x 1 x 1 x 1 image and returns the converted element. The dimension
// check runs with every call, so each table row also confirms that the conversion keeps the shape.
template <typename T> float convertSingle(T value, int valueCastType)
{
    Image<T> image(1, 1, 1, 1);
    image(0, 0, 0, 0) = value;
    const Image<float> result = image.convertToFloat(valueCastType);
    EXPECT_EQ(result.getDimensions(), image.getDimensions());
    return result(0, 0, 0, 0);
}

// One table row. The std::function hides the element type, which lets conversions from different
// types share one array; its argument is the cast type, and the two floats are the results
// expected for keep and normalize.
struct FloatCase {
    const char* what;
    std::function<float(int)> convert;
    float keep;
    float normalize;
};

// Floats hold 24 significant bits, so 16777217 lies halfway between 16777216 and 16777218 and goes
// to the one with the even significand, 16777216; 16777219 goes up to 16777220 in the same way.
// The normalized expectations are divided in double and rounded to float once, so a conversion
// that rounds to float before dividing may miss them by a last bit. Half, double and float values
// are not scaled: 1000 stays 1000 under normalize.
TEST(ImageConversionTest, ConvertToFloatKeepsOrNormalisesByElementType)
{
    const FloatCase cases[] = {
        { "u8 255", [](int t) { return convertSingle<std::uint8_t>(255, t); }, 255.0f, 1.0f },
        { "u8 51", [](int t) { return convertSingle<std::uint8_t>(51, t); }, 51.0f, 0.2f },
        { "u16 65535", [](int t) { return convertSingle<std::uint16_t>(65535, t); }, 65535.0f,
            1.0f },
        { "u16 1", [](int t) { return convertSingle<std::uint16_t>(1, t); }, 1.0f,
            float(1.0 / 65535.0) },
        { "u32 max", [](int t) { return convertSingle<std::uint32_t>(4294967295u, t); },
            4294967296.0f, 1.0f },
        { "u32 2^24+1 rounds to even",
            [](int t) { return convertSingle<std::uint32_t>(16777217u, t); }, 16777216.0f,
            float(16777217.0 / 4294967295.0) },
        { "u32 2^24+3 rounds to even",
            [](int t) { return convertSingle<std::uint32_t>(16777219u, t); }, 16777220.0f,
            float(16777219.0 / 4294967295.0) },
        // Signed integers normalise over [-max, max]; the lowest value lies
        // one step beyond -max and is held at -1.
        { "int max", [](int t) { return convertSingle<std::int32_t>(2147483647, t); },
            2147483648.0f, 1.0f },
        { "int min", [](int t) { return convertSingle<std::int32_t>(-2147483647 - 1, t); },
            -2147483648.0f, -1.0f },
        { "int -max", [](int t) { return convertSingle<std::int32_t>(-2147483647, t); },
            -2147483648.0f, -1.0f },
        { "int 0", [](int t) { return convertSingle<std::int32_t>(0, t); }, 0.0f, 0.0f },
        { "int 1073741824", [](int t) { return convertSingle<std::int32_t>(1073741824, t); },
            1073741824.0f, float(1073741824.0 / 2147483647.0) },
        { "int -5", [](int t) { return convertSingle<std::int32_t>(-5, t); }, -5.0f,
            float(-5.0 / 2147483647.0) },
        { "bool true", [](int t) { return convertSingle(true, t); }, 1.0f, 1.0f },
        { "bool false", [](int t) { return convertSingle(false, t); }, 0.0f, 0.0f },
        { "half 0.5", [](int t) { return convertSingle(Imath::half(0.5f), t); }, 0.5f, 0.5f },
        { "half 1000", [](int t) { return convertSingle(Imath::half(1000.0f), t); }, 1000.0f,
            1000.0f },
        { "double 0.1", [](int t) { return convertSingle(0.1, t); }, 0.1f, 0.1f },
        { "double 3e5", [](int t) { return convertSingle(3e5, t); }, 3e5f, 3e5f },
        { "float 0.5", [](int t) { return convertSingle(0.5f, t); }, 0.5f, 0.5f },
    };
    for (const FloatCase& c : cases) {
        // Names the row in a failure message, as the checks below are the same lines for all rows.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.convert(ov::ValueCast::keep), c.keep);
        EXPECT_EQ(c.convert(ov::ValueCast::normalize), c.normalize);
    }
}

TEST(ImageConversionTest, ConvertToFloatVisitsEveryElementInOrder)
{
    // 2 x 2 x 2 x 3 gives 24 elements, so the largest value is 10 * 23 = 230 and still fits in 8
    // bits. All values differ, which makes a swapped or skipped element show up.
    Image<std::uint8_t> image(2, 2, 2, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<std::uint8_t>(10 * i);

    const Image<float> result = image.convertToFloat(ov::ValueCast::keep);

    ASSERT_EQ(result.getDimensions(), image.getDimensions());
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        ASSERT_EQ(result.getData()[i], float(10 * i)) << "element " << i;
}

// Two rules are fixed here: the cast type is checked before the pixels matter, so even an empty
// image throws, and float images do not look at it at all.
TEST(ImageConversionTest, UnknownCastTypeThrowsForEveryTypeButFloat)
{
    const std::function<void(int)> conversions[] = {
        [](int t) { Image<std::uint8_t>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<std::uint16_t>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<std::uint32_t>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<std::int32_t>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<bool>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<Imath::half>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<double>(1, 1, 1, 1).convertToFloat(t); },
        [](int t) { Image<double>().convertToFloat(t); }, // checked even when empty
    };
    // The nearest values on either side of the valid cast types 0 and 1.
    for (const int castType : { 2, -1 }) {
        for (const auto& convert : conversions) {
            // Caught by hand rather than with EXPECT_THROW, because the message is checked as well
            // as the type.
            try {
                convert(castType);
                // Reached only when the conversion returned normally, which would otherwise pass
                // unnoticed.
                ADD_FAILURE() << "no exception for cast type " << castType;
            } catch (const std::invalid_argument& e) {
                EXPECT_EQ(std::string(e.what()), "invalid value cast type");
            }
        }
    }
    EXPECT_EQ(convertSingle(0.25f, 2), 0.25f);
}

TEST(ImageConversionTest, ConvertToUInt16RoundsOrScales)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        float value;
        std::uint16_t keep;
        std::uint16_t normalize;
    };
    const Case cases[] = {
        { 0.5f, 1, 32768 },
        { 1.2f, 1, 65535 },
        { 1.0f, 1, 65535 },
        { 0.0f, 0, 0 },
        { 0.49f, 0, 32112 },
        { -0.3f, 0, 0 },
        { 1234.4f, 1234, 65535 },
        { 65534.6f, 65535, 65535 },
        // Beyond what 16 bits hold: saturate rather than wrap.
        { 70000.0f, 65535, 65535 },
        { -5.0f, 0, 0 },
        { nan, 0, 0 },
    };
    // All cases lie in one image, one pixel per case, so element i of each result belongs to
    // cases[i].
    Image<float> source(std::size(cases), 1, 1, 1);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        source.getData()[i] = cases[i].value;

    const Image<std::uint16_t> kept = ov::convertToUInt16(source, ov::ValueCast::keep);
    const Image<std::uint16_t> scaled = ov::convertToUInt16(source, ov::ValueCast::normalize);

    // These must be assertions: with a smaller result, the loop below would read past its storage.
    ASSERT_EQ(kept.getDimensions(), source.getDimensions());
    ASSERT_EQ(scaled.getDimensions(), source.getDimensions());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].value);
        EXPECT_EQ(kept.getData()[i], cases[i].keep);
        EXPECT_EQ(scaled.getData()[i], cases[i].normalize);
    }
    // The source holds floats, yet an unknown cast type is refused here, unlike in convertToFloat
    // on a float image.
    EXPECT_THROW(ov::convertToUInt16(source, 2), std::invalid_argument);
}

} // namespace
