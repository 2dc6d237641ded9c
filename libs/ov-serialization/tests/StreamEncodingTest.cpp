/*
 * Fixes the byte layout of each value kind the stream supports, from primitives and strings to
 * containers, enumerations, raw buffers and pointers. Most cases go through expectEncoding, which
 * compares the written bytes with a literal expectation and then reads the value back. Inputs that
 * a writer would not produce, such as bad indices or unusual flags, are built by hand and given to
 * an Unarchiver directly. A reader only refers to its bytes, so they are kept in named variables
 * that outlive it.
 */
#include "StreamTestSupport.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace {

/// Stands for an archived class: its object form is just its number.
struct Probe {
    std::int32_t value = 0;
};

} // namespace

// The object step behind the pointer flag belongs to the polymorphic
// strategies; for these tests a probe writes and reads its number.
namespace ov::serialization {
// Both specialisations must be declared before the first test that streams a Probe pointer,
// because a template may not be specialised after its implicit instantiation.
template <> void Archiver::writePolymorphic<Probe>(const Probe& object)
{
    *this << object.value;
}
// A Probe whose number is 0 therefore comes back as null, which is why the tests that expect an
// object use other numbers.
template <> void Unarchiver::readPolymorphic<Probe>(std::shared_ptr<Probe>& target)
{
    std::int32_t value = 0;
    *this >> value;
    // 0 stands for the null object form.
    target = value == 0 ? nullptr : std::make_shared<Probe>(Probe { value });
}
} // namespace ov::serialization

namespace {

using namespace ov::serialization;
using namespace ov::serialization::testing;

// The byte check catches a layout change that writer and reader make together, which a round trip
// alone would miss. T must be default-constructible and comparable with ==; for pointers that
// compares addresses, so only null ones fit here.
template <typename T> void expectEncoding(const T& value, const Bytes& expected)
{
    EXPECT_EQ(archived([&](Archiver& out) { out << value; }), expected);
    EXPECT_EQ(roundTrip(value), value);
}

// No enumerator is 0, so a 0 that comes out of a read cannot be mistaken for an untouched
// Hemisphere.
enum class Hemisphere { Upper = 1, Lower = 2 };
// The one-byte underlying type shows that the stored width does not follow the enumeration's own
// size.
enum PlainMode : std::uint8_t { ModeOff, ModeOn = 7 };

TEST(StreamEncodingTest, PrimitivesAreTheirLittleEndianBytes)
{
    {
        SCOPED_TRACE("bool");
        expectEncoding(true, bytes({ 0x01 }));
        expectEncoding(false, bytes({ 0x00 }));
    }
    {
        SCOPED_TRACE("32-bit integers");
        expectEncoding(std::int32_t { -2 }, bytes({ 0xFE, 0xFF, 0xFF, 0xFF }));
        expectEncoding(std::uint32_t { 0x01020304 }, bytes({ 0x04, 0x03, 0x02, 0x01 }));
    }
    {
        SCOPED_TRACE("64-bit integers");
        expectEncoding(std::int64_t { -1 }, u64(~0ull));
        expectEncoding(std::uint64_t { 0x0102030405060708 }, u64(0x0102030405060708));
        expectEncoding(std::size_t { 5 }, u64(5));
        // Where std::int64_t is long, long long is a distinct type, so it gets a case of its own.
        expectEncoding(1234567890123ll, u64(1234567890123));
    }
    {
        SCOPED_TRACE("floating point");
        expectEncoding(1.0f, bytes({ 0x00, 0x00, 0x80, 0x3F }));
        // -2.5f has the bit pattern 0xC0200000, stored lowest byte first.
        expectEncoding(-2.5f, bytes({ 0x00, 0x00, 0x20, 0xC0 }));
        expectEncoding(2.5, bytes({ 0, 0, 0, 0, 0, 0, 0x04, 0x40 }));
    }
}

TEST(StreamEncodingTest, AnyNonZeroFlagByteReadsAsTrue)
{
    // The writer stores true as 1, so 2 can only come from other data; a reader comparing with 1
    // would get this wrong.
    const Bytes data = bytes({ 0x02 });
    Unarchiver in = readerOf(data);
    bool flag = false;
    in >> flag;
    EXPECT_TRUE(flag);
}

TEST(StreamEncodingTest, WideStringsAreUtf16CodeUnitsAfterTheirLength)
{
    struct Case {
        const char* what;
        std::wstring text;
        Bytes expected;
    };
    // The length counts UTF-16 units, not characters. For U+1F600, 0x1F600 - 0x10000 = 0xF600; its
    // upper ten bits 0x3D give 0xD83D and its lower ten bits 0x200 give 0xDE00. With the letters
    // on both sides, three characters make four units.
    const Case cases[] = {
        { "empty", L"", u64(0) },
        { "ASCII", L"Ab", concat({ u64(2), bytes({ 0x41, 0, 0x62, 0 }) }) },
        { "Latin-1", L"\u00E9", concat({ u64(1), bytes({ 0xE9, 0x00 }) }) },
        { "BMP beyond Latin-1", L"\u20AC", concat({ u64(1), bytes({ 0xAC, 0x20 }) }) },
        { "above U+FFFF: a surrogate pair, two units", L"a\U0001F600b",
            concat({ u64(4), bytes({ 0x61, 0, 0x3D, 0xD8, 0x00, 0xDE, 0x62, 0 }) }) },
        { "largest code point", L"\U0010FFFF",
            concat({ u64(2), bytes({ 0xFF, 0xDB, 0xFF, 0xDF }) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        expectEncoding(c.text, c.expected);
    }
}

TEST(StreamEncodingTest, UnpairedSurrogatesInStoredStringsAreKept)
{
    struct Case {
        const char* what;
        Bytes units;
        std::wstring expected;
    };
    const Case cases[] = {
        { "lone high", bytes({ 0x00, 0xD8 }), std::wstring { wchar_t(0xD800) } },
        { "lone low", bytes({ 0x00, 0xDC }), std::wstring { wchar_t(0xDC00) } },
        { "high before a letter", bytes({ 0x00, 0xD8, 0x41, 0x00 }),
            std::wstring { wchar_t(0xD800), L'A' } },
        { "low before high", bytes({ 0x00, 0xDC, 0x00, 0xD8 }),
            std::wstring { wchar_t(0xDC00), wchar_t(0xD800) } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Two bytes make one unit, so the stored length is half the byte count.
        const Bytes data = concat({ u64(c.units.size() / 2), c.units });
        Unarchiver in = readerOf(data);
        // The old text must be replaced, not extended.
        std::wstring text = L"old";
        in >> text;
        EXPECT_EQ(text, c.expected);
        // ... and they are written back as the same units.
        EXPECT_EQ(archived([&](Archiver& out) { out << text; }), data);
    }
}

TEST(StreamEncodingTest, CharactersBeyondUnicodeCannotBeWritten)
{
    std::vector<std::uint8_t> sink;
    Archiver out(nullptr, appendingTo(sink));
    // 0x110000 is one past the largest code point, so no surrogate pair can express it. The value
    // needs a wchar_t wider than 16 bits.
    EXPECT_THROW(out << std::wstring { wchar_t(0x110000) }, std::range_error);
}

TEST(StreamEncodingTest, OptionalIsAnEmptyFlagThenTheValue)
{
    // The flag says "empty": 1 without a value, 0 before one. Null pointers use the same sense,
    // while the storage flag of a raw buffer is the other way round.
    expectEncoding(std::optional<std::int32_t> {}, bytes({ 0x01 }));
    expectEncoding(std::optional<std::int32_t> { 7 }, bytes({ 0x00, 0x07, 0, 0, 0 }));
    // An empty string is still a value: nine bytes, against one byte for an empty optional.
    expectEncoding(std::optional<std::wstring> { L"" }, concat({ bytes({ 0x00 }), u64(0) }));

    const Bytes empty = bytes({ 0x01 });
    Unarchiver in = readerOf(empty);
    // Starting with a value proves that reading an empty optional clears the target.
    std::optional<double> value = 3.0;
    in >> value;
    EXPECT_FALSE(value.has_value());
}

TEST(StreamEncodingTest, VectorIsACountThenTheElements)
{
    expectEncoding(std::vector<std::int32_t> {}, u64(0));
    expectEncoding(std::vector<std::int32_t> { 1, -1 },
        concat({ u64(2), bytes({ 1, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF }) }));
    // std::vector<bool> hands out proxies instead of bool references, yet its elements must still
    // take one byte each.
    expectEncoding(std::vector<bool> { true, false, true }, concat({ u64(3), bytes({ 1, 0, 1 }) }));
    expectEncoding(std::vector<std::wstring> { L"x", L"" },
        concat({ u64(2), u64(1), bytes({ 0x78, 0 }), u64(0) }));
    // Each inner vector carries its own count, even when it is empty.
    expectEncoding(std::vector<std::vector<float>> { {}, { 1.0f } },
        concat({ u64(2), u64(0), u64(1), bytes({ 0, 0, 0x80, 0x3F }) }));
}

/// An archived class: it can only be built blank through the reader's key.
class KeyOnly {
public:
    // With no default constructor, a reader that resized a vector or default-constructed an
    // element would not compile. The object keeps -1 until its number is read.
    explicit KeyOnly(const UnarchivingKey&) { }
    explicit KeyOnly(std::int32_t value)
        : m_value(value)
    {
    }
    std::int32_t value() const { return m_value; }

    friend Archiver& operator<<(Archiver& out, const KeyOnly& object)
    {
        return out << object.m_value;
    }
    friend Unarchiver& operator>>(Unarchiver& in, KeyOnly& object) { return in >> object.m_value; }

private:
    std::int32_t m_value = -1;
};

TEST(StreamEncodingTest, ContainersBuildBlankElementsThroughTheKey)
{
    const std::vector<KeyOnly> elements { KeyOnly(3), KeyOnly(4) };
    const std::optional<KeyOnly> optional { KeyOnly(5) };
    const std::variant<double, KeyOnly> variant { KeyOnly(6) };
    const Bytes data = archived([&](Archiver& out) { out << elements << optional << variant; });

    Unarchiver in = readerOf(data);
    std::vector<KeyOnly> readElements;
    std::optional<KeyOnly> readOptional;
    // The first alternative must be default-constructible for this declaration, so double precedes
    // KeyOnly. Reading then has to switch the variant from double to KeyOnly.
    std::variant<double, KeyOnly> readVariant;
    in >> readElements >> readOptional >> readVariant;

    ASSERT_EQ(readElements.size(), 2u);
    EXPECT_EQ(readElements[1].value(), 4);
    ASSERT_TRUE(readOptional.has_value());
    EXPECT_EQ(readOptional->value(), 5);
    EXPECT_EQ(std::get<KeyOnly>(readVariant).value(), 6);
}

TEST(StreamEncodingTest, ReadingAVectorReplacesItsContent)
{
    const Bytes data = concat({ u64(1), bytes({ 9, 0, 0, 0 }) });
    Unarchiver in = readerOf(data);
    std::vector<std::int32_t> values { 1, 2, 3 };
    in >> values;
    EXPECT_EQ(values, std::vector<std::int32_t> { 9 });
}

TEST(StreamEncodingTest, VariantIsTheAlternativeIndexThenTheAlternative)
{
    using Value = std::variant<std::int32_t, std::wstring, double>;
    expectEncoding(Value { std::int32_t { 5 } }, concat({ u64(0), bytes({ 5, 0, 0, 0 }) }));
    // The first u64(1) is the alternative's index, the second the length of the string.
    expectEncoding(Value { std::wstring(L"A") }, concat({ u64(1), u64(1), bytes({ 0x41, 0 }) }));
    expectEncoding(Value { 2.5 }, concat({ u64(2), bytes({ 0, 0, 0, 0, 0, 0, 0x04, 0x40 }) }));

    // Alternatives of the same type are told apart by their index.
    using Twins = std::variant<std::int32_t, std::int32_t>;
    // Construction by type would be ambiguous here, so the alternative is chosen by index.
    const Twins second(std::in_place_index<1>, 3);
    const Twins read = roundTrip(second);
    EXPECT_EQ(read.index(), 1u);
    EXPECT_EQ(std::get<1>(read), 3);
}

TEST(StreamEncodingTest, VariantIndexBeyondItsAlternativesIsRefused)
{
    using Value = std::variant<std::int32_t, std::wstring, double>;
    // 3 is the first index past the last alternative. ~0 is the largest, and would turn into -1 if
    // it were narrowed to a signed type before the range check.
    for (const std::uint64_t index : { 3ull, ~0ull }) {
        const Bytes data = concat({ u64(index), bytes({ 0, 0, 0, 0 }) });
        Unarchiver in = readerOf(data);
        Value value = 1.5;
        expectArchiveError<std::invalid_argument>([&] { in >> value; },
            "Unexpected data type index " + std::to_string(index) + " for '" + ov::typeName<Value>()
                + "'");
        // The refused read leaves the old alternative and its value in place.
        EXPECT_EQ(std::get<double>(value), 1.5);
    }
}

struct ThrowsOnCopy {
    ThrowsOnCopy() = default;
    // Declaring the copy constructor also suppresses the implicit move constructor, so
    // construction from another object has to throw.
    ThrowsOnCopy(const ThrowsOnCopy&) { throw std::runtime_error("copy"); }
};

// Needed for the variant's writer to compile, since it must handle each alternative; the test does
// not reach it.
Archiver& operator<<(Archiver& out, const ThrowsOnCopy&)
{
    return out;
}

TEST(StreamEncodingTest, ValuelessVariantCannotBeWritten)
{
    std::variant<std::int32_t, ThrowsOnCopy> value;
    const ThrowsOnCopy source;
    // The old int is gone by the time the copy throws, which leaves the variant without a value.
    // The standard permits this outcome but does not promise it, hence the assertion below.
    EXPECT_THROW(value.emplace<1>(source), std::runtime_error);
    ASSERT_TRUE(value.valueless_by_exception());

    std::vector<std::uint8_t> sink;
    Archiver out(nullptr, appendingTo(sink));
    EXPECT_THROW(out << value, std::bad_variant_access);
    // The failure must come before the index is written, or the stream would hold a partial value.
    EXPECT_TRUE(sink.empty());
}

TEST(StreamEncodingTest, PairIsFirstThenSecondWithoutFrame)
{
    expectEncoding(std::pair<std::wstring, std::size_t> { L"g", 2 },
        concat({ u64(1), bytes({ 0x67, 0 }), u64(2) }));
}

TEST(StreamEncodingTest, PlainEnumerationIsAZeroWordThenTheValue)
{
    expectEncoding(Hemisphere::Lower, concat({ u32(0), u32(2) }));
    // 7 fits in one byte but still takes a full 32-bit word after the zero word.
    expectEncoding(ModeOn, concat({ u32(0), u32(7) }));

    // A first word other than 0 gives the value 0, and no second word is read.
    const Bytes data = concat({ u32(1), u32(2) });
    Unarchiver in = readerOf(data);
    // Starting at Upper, which is 1, shows that the 0 is assigned by the read.
    Hemisphere hemisphere = Hemisphere::Upper;
    in >> hemisphere;
    EXPECT_EQ(static_cast<int>(hemisphere), 0);
    EXPECT_EQ(in.getBytesRead(), 4u);
}

TEST(StreamEncodingTest, RawBufferIsAStorageFlagCountAndElements)
{
    const float values[] = { 1.0f, -2.5f };
    struct Case {
        const char* what;
        const float* data;
        std::uint64_t count;
        Bytes expected;
    };
    // The pointer decides the flag, not the count: a null pointer gives one byte, whereas storage
    // of no elements still gets its flag and a count of 0.
    const Case cases[] = {
        { "no storage", nullptr, 0, bytes({ 0x00 }) },
        { "storage of no elements", values, 0, concat({ bytes({ 0x01 }), u64(0) }) },
        { "two floats", values, 2,
            concat({ bytes({ 0x01 }), u64(2), bytes({ 0, 0, 0x80, 0x3F, 0, 0, 0x20, 0xC0 }) }) },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes data = archived([&](Archiver& out) { out.writeRawBuffer(c.data, c.count); });
        EXPECT_EQ(data, c.expected);

        Unarchiver in = readerOf(data);
        // The leftover element must disappear in the two empty cases as well.
        std::vector<float> buffer { 9.0f };
        const bool hasData = in.readRawBuffer(buffer, c.count);
        EXPECT_EQ(hasData, c.data != nullptr);
        // For a null pointer both iterators are null, which makes an empty range.
        EXPECT_EQ(buffer, std::vector<float>(c.data, c.data ? c.data + c.count : nullptr));
        EXPECT_EQ(in.getBytesRead(), data.size());
    }
}

TEST(StreamEncodingTest, RawBufferWithoutStorageNeverAllocates)
{
    // No writer produces it, but a reader that expects elements must get an
    // empty array rather than read into missing storage.
    const Bytes data = bytes({ 0x00 });
    Unarchiver in = readerOf(data);
    bool allocated = false;
    // Six elements are expected, but the flag alone ends the read: the callback that would supply
    // the storage is not called.
    const bool hasData = in.readRawBuffer<float>(6, [&](std::size_t) -> float* {
        allocated = true;
        return nullptr;
    });
    EXPECT_FALSE(hasData);
    EXPECT_FALSE(allocated);
}

TEST(StreamEncodingTest, RawBufferCountMustMatchTheExpectedCount)
{
    const float values[] = { 1, 2, 3, 4 };
    const Bytes data = archived([&](Archiver& out) { out.writeRawBuffer(values, 4); });
    Unarchiver in = readerOf(data);
    std::vector<float> buffer;
    expectArchiveError<std::invalid_argument>([&] { in.readRawBuffer(buffer, 5); },
        "Unexpected data size 4 for raw buffer of float'. Expected 5.");
    // 1 flag byte + 8 count bytes = 9; the 16 bytes of the four floats stay unread.
    EXPECT_EQ(in.getBytesRead(), 9u) << "no element is read after a wrong count";
}

TEST(StreamEncodingTest, NullPointersAreOneByte)
{
    expectEncoding(std::shared_ptr<Probe>(), bytes({ 0x01 }));
    EXPECT_EQ(archived([](Archiver& out) { out << std::unique_ptr<Probe>(); }), bytes({ 0x01 }));
}

TEST(StreamEncodingTest, PresentPointerIsAZeroFlagThenTheObject)
{
    const auto probe = std::make_shared<Probe>(Probe { 4 });
    const Bytes data = archived([&](Archiver& out) { out << probe; });
    // The flag is followed directly by the four bytes that the Probe specialisation writes.
    EXPECT_EQ(data, bytes({ 0x00, 4, 0, 0, 0 }));

    Unarchiver in = readerOf(data);
    std::shared_ptr<Probe> read;
    in >> read;
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->value, 4);

    // A not-null pointer has the same bytes and reads the same way.
    Unarchiver again = readerOf(data);
    std::shared_ptr<Probe> notNull = std::make_shared<Probe>();
    again.readNotNullPointer(notNull);
    EXPECT_EQ(notNull->value, 4);
}

TEST(StreamEncodingTest, NotNullTargetRefusesANullPointer)
{
    const Bytes nullFlag = bytes({ 0x01 });
    // Null can also appear after a "present" flag, when the object step itself yields null.
    // Checking the flag alone would let this one through.
    const Bytes nullObject = bytes({ 0x00, 0, 0, 0, 0 });
    for (const Bytes* data : { &nullFlag, &nullObject }) {
        Unarchiver in = readerOf(*data);
        const auto before = std::make_shared<Probe>(Probe { 1 });
        std::shared_ptr<Probe> target = before;
        expectArchiveError<std::invalid_argument>([&] { in.readNotNullPointer(target); },
            "Stream contained nullptr for not_null pointer type");
        // Comparing addresses shows that the target still holds the same object, so a null result
        // must be detected before the target is assigned.
        EXPECT_EQ(target, before);
    }
    // A nullable target simply becomes null.
    Unarchiver in = readerOf(nullFlag);
    // Starts non-null, so the read has to reset it.
    auto nullable = std::make_shared<Probe>();
    in >> nullable;
    EXPECT_EQ(nullable, nullptr);
}

} // namespace
