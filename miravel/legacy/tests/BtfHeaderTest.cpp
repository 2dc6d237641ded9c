/*
 * Checks the readers of the legacy header and of factor blocks on byte strings built in memory. A
 * small writer appends fields in file order, and each test wraps the result in a string stream and
 * reads it back. The header tests follow the layout from signature through the versioned block to
 * the view and light directions. The block tests cover how many components are kept and how
 * scalars are converted. Both readers must fail with a runtime error on damaged or truncated
 * input.
 */
#include <miravel/legacy/BtfHeader.h>
#include <miravel/legacy/FactorBlock.h>

#include <ov/base/Error.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::legacy {
namespace {

/// Little-endian bytes of a legacy file, written field by field.
struct Bytes {
    std::string data;
    // Copies the value in the byte order of the host, so the bytes are little-endian on a
    // little-endian machine. The argument's type sets the field width: 9.5f writes four bytes, 9.5
    // would write eight.
    template <typename T> Bytes& put(T value)
    {
        char raw[sizeof(T)];
        std::memcpy(raw, &value, sizeof(T));
        data.append(raw, sizeof(T));
        return *this;
    }
    Bytes& text(const std::string& t)
    {
        data += t;
        return *this;
    }
    Bytes& zeros(std::size_t n)
    {
        data.append(n, '\0');
        return *this;
    }
};

// The size word counts the whole block including itself: 4 + 4 + 240 + 16 = 264 bytes for version
// 1. Version 2 adds one word (268), version 3 also a text length (272) and then the text. The size
// is passed in separately, so a test can declare more than is written here.
Bytes headerBlock(std::uint32_t version, std::uint32_t size, const std::string& xml = {})
{
    Bytes b;
    b.put(size).put(version).zeros(240).put(9.5f).put(1.0f).put(2.0f).put(3.0f);
    if (version >= 2)
        b.put(std::uint32_t(77));
    if (version >= 3)
        b.put(std::uint32_t(xml.size())).text(xml);
    return b;
}

TEST(BtfHeader, VersionOneHasNoReservedWordAndNoXml)
{
    Bytes b = headerBlock(1, 264);
    b.put(std::uint32_t(0)).put(std::uint32_t(3)).put(std::uint32_t(5));
    std::istringstream stream(b.data);
    common::BtfHeader header;
    header.readHeaderBlock(stream);
    // The writer puts 77 there only from version 2 on, so zero shows that no such word was taken
    // from the stream.
    EXPECT_EQ(header.reservedWord, 0u);
    EXPECT_TRUE(header.xml.empty());
    EXPECT_TRUE(header.extra.empty());
    // The factors are the last three floats; the 9.5 in front of them is a field of its own.
    EXPECT_EQ(header.factors[2], 3.0f);
    header.readDirections(stream);
    EXPECT_TRUE(header.views.empty());
}

TEST(BtfHeader, SurplusHeaderBytesAndFirstNonEmptyLightList)
{
    Bytes b;
    b.text("!DFMF08FCR");
    // The declared size covers 272 fixed bytes, 3 of text and 4 more, which the reader must keep
    // as extra bytes instead of taking them for the view count.
    b.data += headerBlock(3, 272 + 3 + 4, "<x>").data;
    b.zeros(4);
    b.put(std::uint32_t(2));
    // Each view stores its two angles, a light count and then that many lights. The first view has
    // none, so the light list must come from the second, with 5.
    b.put(0.1f).put(0.2f).put(std::uint32_t(0));
    b.put(0.3f).put(0.4f).put(std::uint32_t(5));
    for (int i = 0; i < 5; ++i)
        b.put(float(i)).put(0.0f);
    // Width, height and an empty record list follow the directions.
    b.put(std::uint32_t(7)).put(std::uint32_t(9)).put(std::uint32_t(0));
    std::istringstream stream(b.data);
    common::BtfHeader header;
    header.readSignatureAndHeader(stream, "!DFMF08FCR");
    EXPECT_EQ(header.xml, "<x>");
    EXPECT_EQ(header.extra.size(), 4u);
    EXPECT_EQ(header.views.size(), 2u);
    EXPECT_EQ(header.lights.size(), 5u);
    EXPECT_EQ(header.width, 7u);
    EXPECT_EQ(header.height, 9u);
    EXPECT_TRUE(header.records.empty());
}

TEST(BtfHeader, SignatureMismatchAndOverlongSignatures)
{
    std::istringstream stream("!BWF08FCR....");
    common::BtfHeader header;
    EXPECT_THROW(header.readSignatureAndHeader(stream, "!DFMF08FCR"), std::runtime_error);
    // A mismatch leaves the stream at its start. As tellg returns -1 on a failed stream, this also
    // shows that the stream is still usable.
    EXPECT_EQ(stream.tellg(), 0);
    const std::string longSignature(255, 'S');
    std::istringstream same(longSignature + "rest");
    // The stream does start with this signature, so the error does not come from a mismatch.
    EXPECT_THROW(header.readSignatureAndHeader(same, longSignature), std::runtime_error);
}

TEST(BtfHeader, TruncatedHeaderFailsInsteadOfReadingZeros)
{
    Bytes b;
    b.text("!DFMF08FCR");
    b.data += headerBlock(3, 272).data;
    b.put(std::uint32_t(4)); // four views announced, none stored
    std::istringstream stream(b.data);
    common::BtfHeader header;
    EXPECT_THROW(header.readSignatureAndHeader(stream, "!DFMF08FCR"), std::runtime_error);
}

// A NaN or an infinity among the measured directions would reach the
// triangulation of the direction tables; the header refuses it.
TEST(BtfHeader, NonFiniteDirectionsAreRefused)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const struct {
        float viewTheta, viewPhi, lightTheta, lightPhi;
        const char* message;
    } cases[] = {
        { nan, 0.5f, 0.1f, 0.2f, "Non-finite view direction 1" },
        { 0.4f, -inf, 0.1f, 0.2f, "Non-finite view direction 1" },
        { 0.4f, 0.5f, inf, 0.2f, "Non-finite light direction 2" },
        { 0.4f, 0.5f, 0.1f, nan, "Non-finite light direction 2" },
    };
    for (const auto& c : cases) {
        Bytes b;
        b.put(std::uint32_t(2));
        // The first view is valid and has no lights. The bad value sits in the second view or its
        // third light, which the messages count from zero as 1 and 2.
        b.put(0.0f).put(0.0f).put(std::uint32_t(0));
        b.put(c.viewTheta).put(c.viewPhi).put(std::uint32_t(3));
        b.put(0.3f).put(0.3f).put(0.6f).put(0.6f).put(c.lightTheta).put(c.lightPhi);
        std::istringstream stream(b.data);
        common::BtfHeader header;
        try {
            header.readDirections(stream);
            ADD_FAILURE() << "read without error: " << c.message;
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.message);
            // The error must belong to the library's own error family as well as being a
            // runtime_error.
            EXPECT_NE(dynamic_cast<const ov::Error*>(&error), nullptr) << c.message;
        }
    }
}

// A block is a scalar size in bytes, three counts, a vector of k values, then A and B row by row.
// The values count up from base, so each one read back tells its position in the file.
Bytes halfBlock(std::uint32_t k, std::uint32_t rowsA, std::uint32_t rowsB, float base)
{
    Bytes b;
    b.put(std::uint8_t(2)).put(k).put(rowsA).put(rowsB);
    for (std::uint32_t i = 0; i < k + (rowsA + rowsB) * k; ++i)
        b.put(Imath::half(base + float(i)).bits());
    return b;
}

TEST(FactorBlock, ComponentRequestsKeepAtLeastOneAndSkipTheRest)
{
    Bytes b = halfBlock(3, 2, 1, 0.0f);
    b.data += halfBlock(2, 1, 1, 100.0f).data;
    std::istringstream stream(b.data);
    btfdecode::FactorBlock first;
    first.read(stream, 2);
    EXPECT_EQ(first.components, 2u);
    // A after the unused vector of 3: rows (3 4 5), (6 7 8) keep 3 4 and 6 7.
    EXPECT_EQ(float(first.a[2]), 6.0f);
    // B starts at 9 and keeps 9 and 10 of its row 9 10 11.
    EXPECT_EQ(float(first.b[1]), 10.0f);
    btfdecode::FactorBlock second;
    // The second block parses only if the first read also consumed the values it dropped. A
    // request for 0 keeps one component: after the vector 100 101, A begins at 102 and B at 104.
    second.read(stream, 0);
    EXPECT_EQ(second.components, 1u);
    EXPECT_EQ(float(second.a[0]), 102.0f);
    EXPECT_EQ(float(second.b[0]), 104.0f);
}

TEST(FactorBlock, FloatStorageReadsAsHalves)
{
    Bytes b;
    b.put(std::uint8_t(4)).put(std::uint32_t(1)).put(std::uint32_t(1)).put(std::uint32_t(1));
    b.put(0.0f).put(0.333333f).put(2.5f);
    std::istringstream stream(b.data);
    btfdecode::FactorBlock block;
    // Asks for five components where the block has one. The 4-byte floats are rounded to halves,
    // so the expected value for A is rounded the same way.
    block.read(stream, 5);
    EXPECT_EQ(block.a[0], Imath::half(0.333333f));
    EXPECT_EQ(float(block.b[0]), 2.5f);
}

TEST(FactorBlock, BadScalarSizeAndLyingRowCounts)
{
    Bytes bad;
    bad.put(std::uint8_t(3)).zeros(12);
    std::istringstream badStream(bad.data);
    btfdecode::FactorBlock block;
    EXPECT_THROW(block.read(badStream, 1), std::runtime_error);
    Bytes lying;
    // Taken at its word, this row count would need 4 * 4294967295 halves, about 34 GB, while 64
    // bytes follow. The read must end in a runtime_error; a failed allocation would throw
    // bad_alloc and fail the test.
    lying.put(std::uint8_t(2)).put(std::uint32_t(4)).put(std::uint32_t(0xffffffffu));
    lying.put(std::uint32_t(1)).zeros(64);
    std::istringstream lyingStream(lying.data);
    EXPECT_THROW(block.read(lyingStream, 4), std::runtime_error);
}

} // namespace
} // namespace MIRAVEL::legacy
