/*
 * Checks how an image option with a physical size is written to text, read back, compared, copied
 * and cleared. The text is a fixed prefix followed by a binary record in base64, and the helpers
 * build and take apart such records independently of the option. Reading is all or nothing: a
 * refused text or option must leave the earlier image and size in place. Small and empty images
 * serve as starting values, so that a change, or its absence, can be seen.
 */
#include "StreamTestSupport.h"

#include <ov/base/Base64.h>
#include <ov/measurement/metadata/TargetingImage.h>
#include <ov/options/BoolOption.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

namespace {

using namespace ov::serialization::testing;
using ov::measurement::metadata::TargetingImage;
using ov::options::OptionNameValue;

const std::wstring identifier = L"Targeting/Targeting Image";
const std::wstring prefix = L"data:application/octet-stream;base64,";

// Lays out a record as four 64-bit numbers and two 32-bit floats, 4 * 8 + 2 * 4 = 40 bytes,
// followed by the pixels. The dimensions are not checked against the pixels, so that callers can
// build records that contradict themselves.
Bytes recordBytes(std::uint64_t width, std::uint64_t height, std::uint64_t depth,
    std::uint64_t channels, float widthMM, float heightMM, const Bytes& pixels)
{
    return concat({ u64(width), u64(height), u64(depth), u64(channels), f32(widthMM), f32(heightMM),
        pixels });
}

OptionNameValue pairOf(const Bytes& record)
{
    // Base64 consists of ASCII characters only, so widening them one by one loses nothing.
    const std::string base64 = ov::encode_base64(record);
    return { identifier, prefix + std::wstring(base64.begin(), base64.end()) };
}

// Undoes what pairOf does. The expectations record a wrong name or prefix but do not stop the
// function, so decoding is still tried after a mismatch.
Bytes decodedRecord(const TargetingImage& option)
{
    const OptionNameValue pair = option.getNameValue();
    EXPECT_EQ(pair.name, identifier);
    EXPECT_EQ(pair.value.substr(0, prefix.size()), prefix);
    const std::wstring base64 = pair.value.substr(prefix.size());
    return ov::decode_base64_to_uint8(std::string(base64.begin(), base64.end())).value();
}

/// 2 x 1 pixels of one channel, 10 and 20, on a patch of 5 x 5 mm.
TargetingImage smallImage()
{
    ov::Image<std::uint8_t> image(2, 1, 1, 1);
    image(0, 0, 0, 0) = 10;
    image(1, 0, 0, 0) = 20;
    return TargetingImage(std::move(image), { 5.0f, 5.0f });
}

TargetingImage emptyImage()
{
    return TargetingImage(ov::Image<std::uint8_t>(), { 1.0f, 2.0f });
}

TEST(TargetingImageTest, ValueTextIsTheImageRecordInBase64)
{
    const TargetingImage option = smallImage();
    const Bytes record = decodedRecord(option);
    // 40 bytes of header and 2 pixels.
    ASSERT_EQ(record.size(), 42u);
    EXPECT_EQ(record, recordBytes(2, 1, 1, 1, 5.0f, 5.0f, bytes({ 10, 20 })));

    // Starts from an empty image of another size, so pixels and size found afterwards must come
    // from the text.
    TargetingImage read = emptyImage();
    ASSERT_TRUE(read.tryAssign(option.getNameValue()));
    EXPECT_TRUE(read.isSameValue(option));
    EXPECT_TRUE(read.hasValidValue());
    EXPECT_EQ(read.getImage()(1, 0, 0, 0), 20);

    // An empty image still writes a full header, with zero dimensions and its physical size.
    EXPECT_EQ(decodedRecord(emptyImage()), recordBytes(0, 0, 0, 0, 1.0f, 2.0f, {}));
}

TEST(TargetingImageTest, RefusedTextsLeaveTheValueAsItWas)
{
    const Bytes pixels = bytes({ 10, 20 });
    // 2^32, whose square is 2^64 and wraps to 0 in 64 bits. Compared with the wrapped product, a
    // record without pixels would seem complete.
    const std::uint64_t half = std::uint64_t { 1 } << 32;
    // The records carry a size of 7 x 7 where the option holds 5 x 5, so a size taken over before
    // the refusal would be noticed. The short record has 39 bytes, one less than the header. In
    // the second wrapping case (2^63 + 1) * 2 = 2^64 + 2 wraps to 2, which is just the number of
    // pixel bytes supplied. The prefix alone stands for a record of no bytes.
    const struct {
        const char* what;
        OptionNameValue pair;
    } cases[] = {
        { "one byte more", pairOf(recordBytes(2, 1, 1, 1, 7, 7, bytes({ 1, 2, 3 }))) },
        { "one byte less", pairOf(recordBytes(2, 1, 1, 1, 7, 7, bytes({ 1 }))) },
        { "shorter than the header", pairOf(Bytes(39, 0)) },
        { "dimensions whose product wraps to 0", pairOf(recordBytes(half, half, 1, 1, 7, 7, {})) },
        { "dimensions whose product wraps to 2",
            pairOf(recordBytes((std::uint64_t { 1 } << 63) + 1, 2, 1, 1, 7, 7, pixels)) },
        { "another identifier",
            { L"Targeting/Other", pairOf(recordBytes(2, 1, 1, 1, 7, 7, pixels)).value } },
        { "no data prefix", { identifier, L"AgAAAAAAAAA=" } },
        { "a prefix in other case", { identifier, L"DATA:application/octet-stream;base64,AA==" } },
        { "the prefix alone", { identifier, prefix } },
        { "malformed base64", { identifier, prefix + L"A===A" } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new option for each case keeps one failure from spoiling the next.
        TargetingImage option = smallImage();
        EXPECT_FALSE(option.tryAssign(c.pair));
        EXPECT_TRUE(option.isSameValue(smallImage()));
        EXPECT_EQ(option.getPhysicalSize(), (ov::SizeT<float> { 5.0f, 5.0f }));
    }
}

TEST(TargetingImageTest, RecordWithAZeroDimensionGivesAnEmptyImage)
{
    TargetingImage option = smallImage();
    // 4 * 0 * 1 * 3 = 0 pixels are expected and none follow, so the record is consistent and
    // accepted. The size is taken over although the option then has no valid value.
    ASSERT_TRUE(option.tryAssign(pairOf(recordBytes(4, 0, 1, 3, 12.5f, 10.0f, {}))));
    EXPECT_TRUE(option.getImage().isEmpty());
    EXPECT_FALSE(option.hasValidValue());
    EXPECT_EQ(option.getPhysicalSize(), (ov::SizeT<float> { 12.5f, 10.0f }));
}

TEST(TargetingImageTest, SizesCountAsTheSameWithinFiveHundredthsOfAMicrometre)
{
    // The limit is 0.00005 mm. The first pair differs by 0.00003 and counts as equal, the second
    // by 0.0001 and does not. Floats near 10 are about 0.000001 apart, so these differences
    // survive rounding.
    const struct {
        float a;
        float b;
        bool same;
    } cases[]
        = { { 10.00001f, 10.00004f, true }, { 10.0f, 10.0001f, false }, { 10.0f, 10.0f, true } };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.a) + " vs " + std::to_string(c.b));
        const TargetingImage a(ov::Image<std::uint8_t>(1, 1, 1, 1), { c.a, 3.0f });
        const TargetingImage b(ov::Image<std::uint8_t>(1, 1, 1, 1), { c.b, 3.0f });
        const TargetingImage tall(ov::Image<std::uint8_t>(1, 1, 1, 1), { 3.0f, c.b });
        EXPECT_EQ(a.isSameValue(b), c.same);
        // Repeats the comparison with the values in the second component, so that both are
        // covered.
        EXPECT_EQ(
            TargetingImage(ov::Image<std::uint8_t>(1, 1, 1, 1), { 3.0f, c.a }).isSameValue(tall),
            c.same);
    }
}

/// Another option class under the same names.
struct NamesakeOption final : ov::options::BoolOption {
    NamesakeOption()
        : BoolOption(true)
    {
    }
    ov::LocalizableString getName() const override
    {
        return ov::LocalizableString(L"Targeting Image");
    }
    ov::LocalizableString getGroup() const override { return ov::LocalizableString(L"Targeting"); }
    ov::options::OptionPtr clone() const override
    {
        return ov::options::OptionPtr(std::make_shared<NamesakeOption>());
    }
};

TEST(TargetingImageTest, SameValueNeedsEqualDimensionsAndPixels)
{
    TargetingImage other = smallImage();
    // Works on a copy of the image; the option changes only when setImage hands the copy back.
    ov::Image<std::uint8_t> changed = other.getImage();
    changed(0, 0, 0, 0) = 11;
    other.setImage(changed, other.getPhysicalSize());
    EXPECT_FALSE(other.isSameValue(smallImage()));

    // Again two pixels, but 1 x 2 instead of 2 x 1.
    other.setImage(ov::Image<std::uint8_t>(1, 2, 1, 1), other.getPhysicalSize());
    EXPECT_FALSE(other.isSameValue(smallImage()));
    // Group and name agree, so it takes the class to tell the two options apart, for comparing as
    // well as for assigning.
    EXPECT_FALSE(smallImage().isSameValue(NamesakeOption()));
    EXPECT_FALSE(other.tryAssign(NamesakeOption()));
}

TEST(TargetingImageTest, DisplayTextNamesPixelsAndMillimetres)
{
    const TargetingImage option(ov::Image<std::uint8_t>(640, 480, 1, 1), { 12.5f, 10.0f });
    // Sizes are shown with one decimal, so 10 appears as 10.0.
    EXPECT_EQ(option.getValue().untranslated(),
        L"640 \u00D7 480 pixel image of 12.5 \u00D7 10.0 millimeter patch");
    EXPECT_EQ(option.getName().untranslated(), L"Targeting Image");
    EXPECT_EQ(option.getGroup().untranslated(), L"Targeting");
}

TEST(TargetingImageTest, CopiesAreDeepAndClearEmptiesEverything)
{
    TargetingImage source = smallImage();
    const ov::options::OptionPtr clone = source.clone();
    TargetingImage assigned = emptyImage();
    ASSERT_TRUE(assigned.tryAssign(source));

    // Emptied only after both copies were made: had either shared the pixels or the size, it would
    // change too.
    source.clear();
    EXPECT_FALSE(source.hasValidValue());
    EXPECT_EQ(source.getImage().getDimensions(), ov::ImageDimensions {});
    EXPECT_EQ(source.getPhysicalSize(), (ov::SizeT<float> { 0.0f, 0.0f }));
    EXPECT_TRUE(clone->isSameValue(smallImage()));
    EXPECT_TRUE(assigned.isSameValue(smallImage()));

    // An option without a value gives none.
    EXPECT_FALSE(assigned.tryAssign(source));
    // The refused assignment has not emptied the target.
    EXPECT_TRUE(assigned.isSameValue(smallImage()));
}

} // namespace
