/*
 * Checks Base64 encoding and decoding for both byte types, std::uint8_t and std::byte. Known pairs
 * are tested in each direction first, then a round trip covers all byte values. The last two tests
 * mark the border between loosely written text that still decodes and text that is refused.
 */
#include <ov/base/Base64.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return { text.begin(), text.end() };
}

// The test vectors of RFC 4648, section 10.
const std::vector<std::pair<std::string, std::string>> rfc4648Vectors = {
    { "", "" },
    { "f", "Zg==" },
    { "fo", "Zm8=" },
    { "foo", "Zm9v" },
    { "foob", "Zm9vYg==" },
    { "fooba", "Zm9vYmE=" },
    { "foobar", "Zm9vYmFy" },
};

} // namespace

TEST(Base64, EncodesTheRfc4648Vectors)
{
    for (const auto& [plain, encoded] : rfc4648Vectors) {
        EXPECT_EQ(ov::encode_base64(bytesOf(plain)), encoded) << plain;
        std::vector<std::byte> bytes;
        // Builds the same input as std::byte to reach the other overload of the encoder.
        for (const char c : plain)
            bytes.push_back(std::byte(c));
        EXPECT_EQ(ov::encode_base64(bytes), encoded) << plain;
    }
}

TEST(Base64, DecodesTheRfc4648Vectors)
{
    for (const auto& [plain, encoded] : rfc4648Vectors) {
        EXPECT_EQ(ov::decode_base64_to_uint8(encoded), bytesOf(plain)) << encoded;
        const auto bytes = ov::decode_base64_to_bytes(encoded);
        // Stops the test here, as the lines below dereference the result.
        ASSERT_TRUE(bytes) << encoded;
        EXPECT_EQ(bytes->size(), plain.size());
        // Bounded by both sizes, so a result that is too short fails the size check without being
        // read past its end.
        for (std::size_t i = 0; i < plain.size() && i < bytes->size(); ++i)
            EXPECT_EQ(std::to_integer<char>((*bytes)[i]), plain[i]) << encoded;
    }
}

TEST(Base64, RoundTripsEveryByteValue)
{
    std::vector<std::uint8_t> all;
    for (int i = 0; i < 256; ++i)
        all.push_back(std::uint8_t(255 - i));
    // Divided by 3, these lengths leave 2, 0 and 1, so each form of padding occurs. The expected
    // text sizes are 340, 340 and 344.
    for (std::size_t length : { 254u, 255u, 256u }) {
        const std::vector<std::uint8_t> bytes(all.begin(), all.begin() + length);
        const std::string text = ov::encode_base64(bytes);
        EXPECT_EQ(text.size(), (length + 2) / 3 * 4);
        EXPECT_EQ(ov::decode_base64_to_uint8(text), bytes) << length;
    }
}

TEST(Base64, AcceptsLenientFormsOfValidText)
{
    // In "Zh==" the letters stand for 25 and 33. The upper bits make 'f', and the lowest bit of
    // 33, which is zero in "Zg==", is ignored.
    const std::vector<std::pair<std::string, std::string>> cases = {
        { "Zg", "f" }, // unpadded
        { "Zg=", "f" }, // partly padded
        { "Zm8", "fo" },
        { "Zm9vYmE", "fooba" },
        { "Zm9v\nYmFy\n", "foobar" }, // line breaks
        { "\r\nZm9v\r\nYg==\r\n", "foob" },
        { "Zg=\n=", "f" },
        { "Zh==", "f" }, // leftover bits dropped
        { "\n\r\n", "" },
    };
    for (const auto& [encoded, plain] : cases)
        EXPECT_EQ(ov::decode_base64_to_uint8(encoded), bytesOf(plain)) << encoded;
}

TEST(Base64, RefusesMalformedText)
{
    // A lone last character as in "Zm9vY" carries six bits, too few for a byte. The final entry
    // passes its length, since the string would otherwise end before the zero byte and be valid.
    const std::vector<std::string> malformed = {
        "Zm9v YmFy", // blank
        "Zm9v-mFy", // URL-safe alphabet
        "Zm9vY", // one significant character too many
        "Z",
        "Zg==Zg==", // padding in the middle
        "Zg=g",
        "Zg===", // more padding than the quantum has room for
        "Zm9v=",
        "Zm9v==",
        "=",
        "====",
        "Zm9v\xC3\xA9",
        std::string("Zm9v\0", 5),
    };
    for (const std::string& text : malformed) {
        EXPECT_FALSE(ov::decode_base64_to_uint8(text)) << text;
        EXPECT_FALSE(ov::decode_base64_to_bytes(text)) << text;
    }
}
