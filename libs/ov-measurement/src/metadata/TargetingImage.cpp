/*
 * Keeps an 8-bit image together with the physical size of the patch it shows, and offers both as
 * one option value. For storage the pair becomes a binary record, a fixed header followed by the
 * pixels, which is base64 encoded behind a data prefix. Reading runs the same steps backwards and
 * replaces the held pair only after each check has passed. Display text and comparison work on the
 * two members directly, without the record.
 */
#include <ov/measurement/metadata/TargetingImage.h>

#include "archive/CheckedProduct.h"

#include <ov/base/Base64.h>
#include <ov/base/StringConversion.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <iomanip>
#include <locale>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ov::measurement::metadata {

namespace {

constexpr const char* translationContext = "ov::measurement::metadata::TargetingImage";
constexpr std::wstring_view dataTextPrefix = L"data:application/octet-stream;base64,";

/// Four u64 dimensions, then the physical width and height as f32.
constexpr std::size_t recordHeaderSize = 4 * 8 + 2 * 4;

// Written through resize and memcpy: GCC 12 at -O3 takes an insert of a
// small array at the end for an overflow of the reserved block.
template <typename T> void append(std::vector<std::uint8_t>& bytes, T value)
{
    // The old size is taken before the resize, since it is the offset where the new value starts.
    const std::size_t at = bytes.size();
    bytes.resize(at + sizeof(T));
    std::memcpy(bytes.data() + at, &value, sizeof(T));
}

// There is no bounds check, so the caller must first make sure that offset + sizeof(T) lies within
// the bytes.
template <typename T> T take(const std::vector<std::uint8_t>& bytes, std::size_t offset)
{
    T value;
    // Copying bytes avoids an unaligned read through a cast pointer. The byte order is the
    // machine's own, on writing as well as on reading.
    std::memcpy(&value, bytes.data() + offset, sizeof(T));
    return value;
}

std::vector<std::uint8_t> encodeRecord(
    const ov::Image<std::uint8_t>& image, const ov::SizeT<float>& size)
{
    const ov::ImageDimensions& dimensions = image.getDimensions();
    std::vector<std::uint8_t> bytes;
    bytes.reserve(recordHeaderSize + image.getElementCount());
    // The value's type sets how many bytes are written, so the dimensions must stay 64-bit and in
    // this order to match the fixed offsets in decodeRecord.
    append(bytes, dimensions.width);
    append(bytes, dimensions.height);
    append(bytes, dimensions.depth);
    append(bytes, dimensions.channels);
    append(bytes, size.width);
    append(bytes, size.height);
    // Without pixel data the record ends after the header.
    if (const std::uint8_t* pixels = image.getData()) {
        const std::size_t at = bytes.size();
        bytes.resize(at + image.getElementCount());
        std::memcpy(bytes.data() + at, pixels, image.getElementCount());
    }
    return bytes;
}

struct DecodedRecord {
    ov::Image<std::uint8_t> image;
    ov::SizeT<float> size;
};

/// Nothing for a record whose length is not the header plus the pixel count
/// its dimensions give; a product beyond 64 bits never matches a length.
std::optional<DecodedRecord> decodeRecord(const std::vector<std::uint8_t>& bytes)
{
    // This check comes first because the reads below, and the subtraction of the header size from
    // the length, rely on it.
    if (bytes.size() < recordHeaderSize)
        return std::nullopt;
    ov::ImageDimensions dimensions;
    dimensions.width = take<std::uint64_t>(bytes, 0);
    dimensions.height = take<std::uint64_t>(bytes, 8);
    dimensions.depth = take<std::uint64_t>(bytes, 16);
    dimensions.channels = take<std::uint64_t>(bytes, 24);
    const auto pixelCount = archive::checkedProduct(
        { dimensions.width, dimensions.height, dimensions.depth, dimensions.channels });
    // A 4 by 3 image of depth 1 with one channel needs 12 pixel bytes, so only a record of 40 + 12
    // = 52 bytes is accepted. A zero dimension needs exactly 40.
    if (!pixelCount || *pixelCount != bytes.size() - recordHeaderSize)
        return std::nullopt;

    DecodedRecord record;
    record.size = { take<float>(bytes, 32), take<float>(bytes, 36) };
    // Resizing follows the length check, so the pixel count is already known to equal the bytes
    // received, and it gives the copy below its target.
    record.image.resize(dimensions);
    if (*pixelCount != 0)
        std::copy_n(bytes.begin() + recordHeaderSize, *pixelCount, record.image.getData());
    return record;
}

/// "a × b" in the classic locale, counts as integers, sizes with one
/// decimal.
std::wstring formatCounts(std::uint64_t first, std::uint64_t second)
{
    std::wostringstream text;
    // The classic locale keeps digit grouping out, so 1280 and 960 give "1280 × 960" whatever the
    // global locale is.
    text.imbue(std::locale::classic());
    text << first << L" \u00D7 " << second;
    return text.str();
}

std::wstring formatMillimetres(float first, float second)
{
    std::wostringstream text;
    text.imbue(std::locale::classic());
    // Sizes of 3.2 and 2.4 give "3.2 × 2.4", with a dot as the decimal sign in any locale.
    text << std::fixed << std::setprecision(1) << first << L" \u00D7 " << second;
    return text.str();
}

} // namespace

TargetingImage::TargetingImage(
    ov::Image<std::uint8_t> image, const ov::SizeT<float>& physicalSizeMM)
    : m_image(std::move(image))
    , m_physicalSizeMM(physicalSizeMM)
{
}

void TargetingImage::setImage(ov::Image<std::uint8_t> image, const ov::SizeT<float>& physicalSizeMM)
{
    m_image = std::move(image);
    m_physicalSizeMM = physicalSizeMM;
}

void TargetingImage::clear()
{
    // Image and size are reset together, so no size is left behind describing a picture that is
    // gone.
    m_image.clear();
    m_physicalSizeMM = {};
}

LocalizableString TargetingImage::getName() const
{
    return LocalizableString(translationContext, "Targeting Image");
}

LocalizableString TargetingImage::getGroup() const
{
    return LocalizableString(translationContext, "Targeting");
}

LocalizableString TargetingImage::getValue() const
{
    // The placeholders are numbered, so a translation may put the patch size before the pixel
    // counts.
    return LocalizableString(translationContext, "%1% pixel image of %2% millimeter patch")
        % formatCounts(m_image.getWidth(), m_image.getHeight())
        % formatMillimetres(m_physicalSizeMM.width, m_physicalSizeMM.height);
}

ov::options::OptionNameValue TargetingImage::getNameValue() const
{
    // An empty image is written too, since the header alone is a complete record. The 52-byte
    // record of a 4 by 3 image becomes 72 base64 characters.
    const std::string base64 = ov::encode_base64(encodeRecord(m_image, m_physicalSizeMM));
    std::wstring value(dataTextPrefix);
    // Base64 text is plain ASCII, so widening it character by character loses nothing.
    value.append(base64.begin(), base64.end());
    return { getIdentifier(), std::move(value) };
}

bool TargetingImage::hasValidValue() const
{
    // Only the image counts here; the physical size is not examined.
    return !m_image.isEmpty();
}

bool TargetingImage::isSameValue(const Option& other) const
{
    const auto* image = dynamic_cast<const TargetingImage*>(&other);
    if (!image || !isSameOption(other))
        return false;
    // Sizes may differ by just under 0.00005 mm. A NaN size fails this test even against itself,
    // so such an option never equals its own copy.
    const auto near = [](float a, float b) { return std::fabs(double(a) - double(b)) < 5e-5; };
    if (!near(m_physicalSizeMM.width, image->m_physicalSizeMM.width)
        || !near(m_physicalSizeMM.height, image->m_physicalSizeMM.height))
        return false;
    // Equal dimensions must be established first, because the pixel comparison reads as many
    // elements from the other image as this one has.
    if (m_image.getDimensions() != image->m_image.getDimensions())
        return false;
    const std::size_t count = static_cast<std::size_t>(m_image.getElementCount());
    // With no pixels the data pointers are not touched at all.
    return count == 0
        || std::equal(m_image.getData(), m_image.getData() + count, image->m_image.getData());
}

bool TargetingImage::tryAssign(const ov::options::OptionNameValue& nameValue)
{
    if (nameValue.name != getIdentifier())
        return false;
    if (!nameValue.value.starts_with(dataTextPrefix))
        return false;
    // The replacement character '?' is outside the base64 alphabet, so a replaced character cannot
    // pass for a base64 digit.
    const auto bytes = ov::decode_base64_to_uint8(
        ov::to_plain_ascii_string(nameValue.value.substr(dataTextPrefix.size()), '?'));
    if (!bytes)
        return false;
    std::optional<DecodedRecord> record = decodeRecord(*bytes);
    if (!record)
        return false;
    // Each failure above returns before this point and leaves the old value in place. A
    // header-only record with a zero dimension does get here, whereas the overload below refuses a
    // source without a valid value.
    setImage(std::move(record->image), record->size);
    return true;
}

bool TargetingImage::tryAssign(const Option& other)
{
    const auto* image = dynamic_cast<const TargetingImage*>(&other);
    if (!image || !isSameOption(other) || !image->hasValidValue())
        return false;
    // The image parameter is taken by value, so assigning an option to itself does not lose the
    // picture.
    setImage(image->m_image, image->m_physicalSizeMM);
    return true;
}

ov::options::OptionPtr TargetingImage::clone() const
{
    return ov::options::OptionPtr(std::make_shared<TargetingImage>(*this));
}

} // namespace ov::measurement::metadata
