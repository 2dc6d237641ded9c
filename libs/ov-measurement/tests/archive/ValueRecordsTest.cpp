/*
 * Pins the stored bytes of value types such as vectors, matrices, spectra, enumerations, times,
 * images and illuminations. The helpers write and read take a value to bytes and back without a
 * strategy, and the expected bytes are put together from small pieces such as u64, f32 and record,
 * which frames a body with a version in front and a byte count behind. Tests of valid data compare
 * bytes and then the round trip; tests of damaged data build the bytes by hand and expect a
 * certain exception, mostly with its exact message.
 */
#include "StreamTestSupport.h"

#include <ov/image/Image.h>
#include <ov/measurement/Illumination.h>
#include <ov/measurement/archive/ValueRecords.h>
#include <ov/measurement/metadata/QuorvelOptions.h>
#include <ov/serialization/Exceptions.h>

#include <cstdint>
#include <limits>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using namespace ov::serialization::testing;
using ov::serialization::Archiver;
using ov::serialization::Unarchiver;

/// Records of value types need no strategy.
template <typename T> Bytes write(const T& value)
{
    return archived([&](Archiver& out) { out << value; });
}

// Reads one value and also fails the test if bytes are left over, so a reader that stops too early
// is noticed even when the value looks right. If reading throws, the exception passes on to the
// caller before that check.
template <typename T> T read(const Bytes& data)
{
    Unarchiver in = readerOf(data);
    T value {};
    in >> value;
    EXPECT_EQ(in.getByteLimit(), 0) << "every byte is read";
    return value;
}

// Makes a column vector with as many rows as there are values; an empty list gives zero rows.
ov::VectorXf vectorOf(std::initializer_list<float> values)
{
    ov::VectorXf vector(static_cast<Eigen::Index>(values.size()));
    std::copy(values.begin(), values.end(), vector.data());
    return vector;
}

TEST(ValueRecordsTest, FloatVectorIsRowsColumnsAndItsElements)
{
    // An empty vector still has one column, and its flag 0 says that no buffer follows, so there
    // is no element count either.
    EXPECT_EQ(write(ov::VectorXf()), record(1, concat({ u64(0), u64(1), bytes({ 0 }) })));
    EXPECT_EQ(roundTrip(ov::VectorXf()).size(), 0);

    const ov::VectorXf two = vectorOf({ 400.0f, 410.5f });
    // Two rows, one column, the flag 1, the element count and two floats: 8 + 8 + 1 + 8 + 4 + 4 =
    // 33 bytes.
    const Bytes body = concat({ u64(2), u64(1), bytes({ 1 }), u64(2), f32(400.0f), f32(410.5f) });
    ASSERT_EQ(body.size(), 33u);
    EXPECT_EQ(write(two), record(1, body));
    EXPECT_EQ(roundTrip(two), two);
}

TEST(ValueRecordsTest, FloatVectorKeepsTheFirstColumnOfWiderStreams)
{
    // Elements are stored column by column, so in this 2 x 2 stream 1 and 2 form the first column.
    // The other two are dropped but must still be consumed, which the check for left-over bytes in
    // read confirms.
    const Bytes data = record(
        1, concat({ u64(2), u64(2), bytes({ 1 }), u64(4), f32(1), f32(2), f32(3), f32(4) }));
    EXPECT_EQ(read<ov::VectorXf>(data), vectorOf({ 1, 2 }));
}

TEST(ValueRecordsTest, FloatVectorRefusesInconsistentSizes)
{
    // Five rows and one column need 5 elements, while the buffer announces 4 and does hold 16
    // bytes for them. The stream itself is complete; just the two counts disagree.
    const Bytes shortBuffer
        = record(1, concat({ u64(5), u64(1), bytes({ 1 }), u64(4), Bytes(16, 0) }));
    expectArchiveError<std::invalid_argument>([&] { read<ov::VectorXf>(shortBuffer); },
        "Unexpected data size 4 for raw buffer of float'. Expected 5.");

    // The product 2^32 x 2^31 is 2^63, one more than a signed 64-bit count can hold, although it
    // would still fit an unsigned one. The flag 0 means there is no buffer whose size could give
    // the error away, so the dimensions themselves must be checked.
    const Bytes huge = record(1,
        concat({ u64(std::uint64_t { 1 } << 32), u64(std::uint64_t { 1 } << 31), bytes({ 0 }) }));
    expectArchiveError<std::bad_alloc>([&] { read<ov::VectorXf>(huge); },
        "Vector dimensions 4294967296 x 2147483648 exceed the largest element count.");

    // Rows without a buffer to take them from.
    const Bytes noStorage = record(1, concat({ u64(3), u64(1), bytes({ 0 }) }));
    expectArchiveError<std::invalid_argument>([&] { read<ov::VectorXf>(noStorage); });
}

// The elements sit in a record inside a record. For nine floats that is 4 + 4 bytes of versions,
// 36 of elements and 4 + 4 of byte counts, 52 in all. The inner count is 36, and the outer one
// adds the inner version and count: 4 + 36 + 4 = 44.
TEST(ValueRecordsTest, FixedMatricesAreNestedRecordsOfTheirElements)
{
    const auto matrix = ov::MatrixT<float, 3, 3>::fromRows({ 1, 2, 3, 4, 5, 6, 7, 8, 9.5f });
    const Bytes data = write(matrix);
    ASSERT_EQ(data.size(), 52u);
    EXPECT_EQ(Bytes(data.end() - 8, data.end()), concat({ u32(36), u32(44) }));
    // Column by column: the first column is 1, 4, 7.
    EXPECT_EQ(Bytes(data.begin() + 8, data.begin() + 20), concat({ f32(1), f32(4), f32(7) }));
    EXPECT_EQ(roundTrip(matrix), matrix);

    const ov::MatrixT<double, 3, 1> direction { 0.1, -0.2, 0.97 };
    // The outer record has version 1 and the inner one version 0.
    EXPECT_EQ(write(direction), record(1, record(0, concat({ f64(0.1), f64(-0.2), f64(0.97) }))));
    EXPECT_EQ(roundTrip(direction), direction);
}

TEST(ValueRecordsTest, PairsAreTwentyFourBytes)
{
    // The version, two eight-byte numbers and the byte count give 4 + 16 + 4 = 24 bytes. The width
    // comes before the height.
    EXPECT_EQ(
        write(ov::SizeT<std::uint64_t> { 640, 480 }), record(1, concat({ u64(640), u64(480) })));
    EXPECT_EQ(write(ov::PointT<double> { -1.5, 2.0 }), record(1, concat({ f64(-1.5), f64(2.0) })));
    // The parentheses around the second argument are needed: the macro would otherwise split it at
    // the comma inside the braces.
    EXPECT_EQ(roundTrip(ov::SizeT<double> { 12.5, 0.1 }), (ov::SizeT<double> { 12.5, 0.1 }));
}

TEST(ValueRecordsTest, SpectrumIsItsWavelengthsThenItsValues)
{
    const ov::Spectrum spectrum { { 400, 500, 600 }, { 0.25f, 0.5f, 1 } };
    // Both vectors are stored as complete records with their own versions and byte counts, inside
    // the record of the spectrum.
    EXPECT_EQ(write(spectrum),
        record(1,
            concat({ write(vectorOf({ 400, 500, 600 })), write(vectorOf({ 0.25f, 0.5f, 1 })) })));
    const ov::Spectrum read = roundTrip(spectrum);
    EXPECT_EQ(read.wavelengths, spectrum.wavelengths);
    EXPECT_EQ(read.values, spectrum.values);
}

TEST(ValueRecordsTest, SpectrumWavelengthsMustStrictlyAscend)
{
    // The number in the message counts from zero and names the first wavelength that breaks the
    // rule: in 400, 500, 500 it is the last one, number 2. A lone NaN has no predecessor to
    // compare with and is still refused, at number 0, because it is not finite.
    const struct {
        const char* what;
        std::vector<float> wavelengths;
        std::string message;
    } cases[] = {
        { "repeated", { 400, 500, 500 },
            "Spectrum wavelengths do not strictly ascend with finite values (wavelength 2 of 3)." },
        { "descending", { 600, 500 },
            "Spectrum wavelengths do not strictly ascend with finite values (wavelength 1 of 2)." },
        { "not a number", { std::numeric_limits<float>::quiet_NaN() },
            "Spectrum wavelengths do not strictly ascend with finite values (wavelength 0 of 1)." },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // There are as many values as wavelengths, so the wavelengths are the only reason to
        // refuse the spectrum.
        const ov::Spectrum spectrum { c.wavelengths, std::vector<float>(c.wavelengths.size(), 1) };
        expectArchiveError<std::invalid_argument>(
            [&] { read<ov::Spectrum>(write(spectrum)); }, c.message);
    }
}

TEST(ValueRecordsTest, EnumerationsAreTheirText)
{
    using ov::measurement::StandardIllumination;
    // An unset enumeration is stored as text of length zero and is read back as unset, not as
    // unknown.
    EXPECT_EQ(write(StandardIllumination()), record(2, u64(0)));
    EXPECT_FALSE(roundTrip(StandardIllumination()).isSet());

    const StandardIllumination flash(StandardIllumination::Flash);
    EXPECT_EQ(write(flash), record(2, wideText("Flash")));
    EXPECT_EQ(roundTrip(flash), flash);

    // The first layout wrapped the text in a record of its own.
    EXPECT_EQ(read<StandardIllumination>(record(1, record(1, wideText("Flash")))), flash);

    // Names are compared with regard to case, so "flash" is not Flash. The text is kept rather
    // than refused, so a name this program does not list survives being read.
    const auto unlisted = read<StandardIllumination>(record(2, wideText("flash")));
    EXPECT_TRUE(unlisted.isSetButUnknown());
    EXPECT_EQ(unlisted.value(), 8);
    EXPECT_EQ(unlisted.wstring(), L"flash");
}

TEST(ValueRecordsTest, TimePointsAreTicksOfOneHundredNanoseconds)
{
    using ArchivedTime = ov::serialization::TimePoint;
    // At 100 nanoseconds a tick, 16,000,000,000,000,000 ticks are 1,600,000,000 seconds after the
    // epoch. The record has version 0, and version 1 is refused below.
    const ArchivedTime time(ArchivedTime::duration(16'000'000'000'000'000));
    EXPECT_EQ(write(time), record(0, le(std::int64_t { 16'000'000'000'000'000 })));
    EXPECT_EQ(roundTrip(time), time);
    expectThrowWithMessage<ov::serialization::wrong_version>(
        [] { read<ArchivedTime>(record(1, le(std::int64_t { 1 }))); }, "Unknown version.");
}

// Any stored tick count is a time the system can show: the first and last
// ones read, give a date text, and that text reads back as the same time.
TEST(ValueRecordsTest, TimePointsAtTheEndsOfTheRangeReadAndShow)
{
    using ArchivedTime = ov::serialization::TimePoint;
    using Limits = std::numeric_limits<std::int64_t>;
    // Besides both limits, -1 is the last tick before the epoch, where seconds and fractions have
    // to be split correctly for a negative count.
    for (const std::int64_t ticks : { Limits::min(), Limits::max(), std::int64_t { -1 } }) {
        SCOPED_TRACE(ticks);
        const ArchivedTime time = read<ArchivedTime>(record(0, le(ticks)));
        EXPECT_EQ(time.time_since_epoch().count(), ticks);
        const ov::measurement::metadata::QuorvelCreationDate shown(time);
        EXPECT_FALSE(shown.getNameValue().value.empty());
        ov::measurement::metadata::QuorvelCreationDate back;
        EXPECT_TRUE(back.tryAssign(shown.getNameValue()));
        // Times are compared to the tick, so the date text has to carry fractions down to 100
        // nanoseconds; text rounded to seconds would not give the same time back.
        EXPECT_EQ(back.getDateTime(), time);
    }
}

// Builds the stored form of an image without checking that the parts agree, so tests can pass
// contradictory sizes. The caller supplies the pixels as a whole: the flag and, if it is 1, the
// element count and the elements.
Bytes imageRecord(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
    std::uint64_t channels, const Bytes& pixels)
{
    // Width and height form a record of their own, followed by depth and channels; the whole is
    // then wrapped once more below.
    const Bytes dimensions = record(
        1, concat({ record(1, concat({ u64(width), u64(height) })), u64(depth), u64(channels) }));
    return record(1, concat({ record(1, dimensions), pixels }));
}

TEST(ValueRecordsTest, ImagesAreTheirDimensionsThenTheirPixels)
{
    ov::Image<float> single(1, 1, 1, 1);
    single(0, 0, 0, 0) = 0.75f;
    EXPECT_EQ(write(single), imageRecord(1, 1, 1, 1, concat({ bytes({ 1 }), u64(1), f32(0.75f) })));
    EXPECT_EQ(write(ov::Image<float>()), imageRecord(0, 0, 0, 0, bytes({ 0 })));

    ov::Image<float> image(3, 2, 1, 2);
    // Eighths are exact in binary floating point, and the 3 x 2 x 1 x 2 = 12 elements all differ,
    // so a changed order would show in the comparison.
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i) / 8;
    const ov::Image<float> read = roundTrip(image);
    ASSERT_EQ(read.getDimensions(), image.getDimensions());
    EXPECT_TRUE(std::equal(read.getData(), read.getData() + 12, image.getData()));
}

TEST(ValueRecordsTest, ImagesRefuseInconsistentDimensions)
{
    // 2 x 2 x 1 x 1 needs 4 elements, but the buffer announces 3 and holds the 12 bytes for them.
    const Bytes wrongCount
        = imageRecord(2, 2, 1, 1, concat({ bytes({ 1 }), u64(3), Bytes(12, 0) }));
    expectArchiveError<std::invalid_argument>([&] { read<ov::Image<float>>(wrongCount); },
        "Unexpected data size 3 for raw buffer of float'. Expected 4.");

    // 2^32 x 2^32 x 1 x 1 wraps to 0 in 64 bits: the count 0 must not pass
    // for it.
    const Bytes wrapping = imageRecord(std::uint64_t { 1 } << 32, std::uint64_t { 1 } << 32, 1, 1,
        concat({ bytes({ 1 }), u64(0) }));
    // The image starts with one element and is read into directly, not through the helper read, so
    // that its state after the exception can be examined.
    ov::Image<float> image(1, 1, 1, 1);
    expectArchiveError<std::invalid_argument>(
        [&] {
            Unarchiver in = readerOf(nullptr, wrapping);
            in >> image;
        },
        "Image dimensions 4294967296 x 4294967296 x 1 x 1 exceed the largest element count.");
    EXPECT_EQ(image.getElementCount(), 1u) << "nothing is allocated";
}

TEST(ValueRecordsTest, ImagesWithoutStoredPixelsReadEmpty)
{
    // The image starts with pixels, and the stored dimensions are 2 x 2 as well. Without a buffer
    // neither may remain, or the image would claim elements that were never read.
    ov::Image<float> image(2, 2, 1, 1);
    const Bytes data = imageRecord(2, 2, 1, 1, bytes({ 0 }));
    Unarchiver in = readerOf(data);
    in >> image;
    EXPECT_TRUE(image.isEmpty());
    EXPECT_EQ(image.getElementCount(), 0u);
}

TEST(ValueRecordsTest, IlluminationIsAVariantOfEnumerationAndSpectrum)
{
    using ov::measurement::Illumination;
    using ov::measurement::StandardIllumination;
    const Illumination standard = StandardIllumination(StandardIllumination::M2_UVExcluded);
    // The index of the alternative comes first, 0 for the enumeration and 1 for the spectrum,
    // followed by the record of that alternative. The variant adds no version or byte count of its
    // own.
    EXPECT_EQ(write(standard), concat({ u64(0), write(std::get<0>(standard)) }));
    EXPECT_EQ(std::get<0>(roundTrip(standard)), std::get<0>(standard));

    const Illumination spectral = ov::Spectrum { { 500 }, { 2 } };
    EXPECT_EQ(write(spectral), concat({ u64(1), write(std::get<1>(spectral)) }));
    EXPECT_EQ(std::get<1>(roundTrip(spectral)).values, std::vector<float> { 2 });

    // Index 2 is the first one past the two alternatives. A valid record follows, so the index
    // alone causes the error.
    const Bytes badIndex = concat({ u64(2), record(2, u64(0)) });
    expectArchiveError<std::invalid_argument>([&] { read<Illumination>(badIndex); },
        "Unexpected data type index 2 for '" + ov::typeName<Illumination>() + "'");
}

} // namespace
