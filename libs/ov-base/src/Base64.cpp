/*
 * Converts between bytes and Base64 text. The public functions only choose the byte type; the
 * templates encode and decode do the work for both. Encoding packs three bytes into 24 bits and
 * writes them as four characters, with padding after a short last group. Decoding shifts six bits
 * per character through a small accumulator and gives std::nullopt for malformed text, while an
 * empty text gives an empty vector.
 */
#include <ov/base/Base64.h>

#include <array>

namespace ov {
namespace {

constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char padding = '=';
constexpr int notInAlphabet = -1;

constexpr std::array<int, 256> makeDecodingTable()
{
    std::array<int, 256> table {};
    table.fill(notInAlphabet);
    // Stops at 64 so that the terminating zero of the alphabet literal does not become a valid
    // character.
    for (int i = 0; i < 64; ++i)
        table[static_cast<unsigned char>(alphabet[i])] = i;
    return table;
}

constexpr std::array<int, 256> decodingTable = makeDecodingTable();

bool isLineBreak(char c)
{
    return c == '\r' || c == '\n';
}

template <typename Byte> std::string encode(const std::vector<Byte>& bytes)
{
    std::string text;
    // Exact size with padding: 4 bytes give (4 + 2) / 3 * 4 = 8 characters.
    text.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const auto group = (std::uint32_t(bytes[i]) << 16) | (std::uint32_t(bytes[i + 1]) << 8)
            | std::uint32_t(bytes[i + 2]);
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += alphabet[(group >> 6) & 0x3F];
        text += alphabet[group & 0x3F];
    }
    const std::size_t rest = bytes.size() - i;
    if (rest > 0) {
        // The missing low bytes stay zero. The single byte 0x4D gives the indices 19 and 16, hence
        // "TQ==".
        std::uint32_t group = std::uint32_t(bytes[i]) << 16;
        if (rest == 2)
            group |= std::uint32_t(bytes[i + 1]) << 8;
        text += alphabet[(group >> 18) & 0x3F];
        text += alphabet[(group >> 12) & 0x3F];
        text += rest == 2 ? alphabet[(group >> 6) & 0x3F] : padding;
        text += padding;
    }
    return text;
}

template <typename Byte> std::optional<std::vector<Byte>> decode(const std::string& text)
{
    std::vector<Byte> bytes;
    // The extra 2 covers an unpadded tail: 7 characters hold 5 bytes, 7 / 4 * 3 + 2.
    bytes.reserve(text.size() / 4 * 3 + 2);

    std::uint32_t pendingBits = 0;
    int pendingBitCount = 0;
    std::size_t dataCharacters = 0;
    std::size_t paddingCharacters = 0;
    for (const char c : text) {
        if (isLineBreak(c))
            continue;
        if (c == padding) {
            ++paddingCharacters;
            continue;
        }
        // Data after "=" would otherwise be decoded as if the padding were
        // zero bits, and two concatenated encodings would silently merge.
        if (paddingCharacters > 0)
            return std::nullopt;
        // Where char is signed, bytes from 0x80 up would be negative indices without the cast.
        const int value = decodingTable[static_cast<unsigned char>(c)];
        if (value == notInAlphabet)
            return std::nullopt;
        ++dataCharacters;
        pendingBits = (pendingBits << 6) | std::uint32_t(value);
        pendingBitCount += 6;
        if (pendingBitCount >= 8) {
            pendingBitCount -= 8;
            bytes.push_back(Byte((pendingBits >> pendingBitCount) & 0xFF));
            // Keeps just the bits not yet written. After "TW" (19, 22) the accumulator is 1238:
            // 1238 >> 4 = 77 is written and the low four bits, 6, wait for the next character.
            pendingBits &= (1u << pendingBitCount) - 1;
        }
    }

    // A last quantum of one character cannot hold a byte, and padding may only
    // fill up the last quantum, never add to a complete one.
    const std::size_t lastQuantum = dataCharacters % 4;
    // This is an upper limit, so missing padding is accepted: "TQ", "TQ=" and "TQ==" decode alike,
    // but "TWFu=" is refused.
    const std::size_t allowedPadding = lastQuantum == 0 ? 0 : 4 - lastQuantum;
    if (lastQuantum == 1 || paddingCharacters > allowedPadding)
        return std::nullopt;
    return bytes;
}

} // namespace

std::string encode_base64(const std::vector<std::uint8_t>& bytes)
{
    return encode(bytes);
}

std::string encode_base64(const std::vector<std::byte>& bytes)
{
    return encode(bytes);
}

std::optional<std::vector<std::uint8_t>> decode_base64_to_uint8(const std::string& text)
{
    return decode<std::uint8_t>(text);
}

std::optional<std::vector<std::byte>> decode_base64_to_bytes(const std::string& text)
{
    return decode<std::byte>(text);
}

} // namespace ov
