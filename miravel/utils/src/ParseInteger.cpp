/*
 * Reads a decimal int from the front of a text, ignoring whatever follows the digits, and returns
 * nothing when there are no digits or the number is out of range.
 */
#include <miravel/utils/ParseInteger.h>

#include <cstdint>

namespace MIRAVEL::utils {

namespace {

bool isCSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

} // namespace

std::optional<int> parseInteger(const std::string& text)
{
    std::size_t i = 0;
    bool plusSeen = false;
    // Whitespace may surround the single plus, and a minus may follow it: "+ 5" gives 5, "+-5"
    // gives -5.
    while (i < text.size() && (isCSpace(text[i]) || (text[i] == '+' && !plusSeen))) {
        plusSeen = plusSeen || text[i] == '+';
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (negative)
        ++i;

    // The magnitude of INT32_MIN is one more than INT32_MAX's.
    const std::int64_t limit = negative ? std::int64_t { 2147483648 } : std::int64_t { 2147483647 };
    std::int64_t value = 0;
    bool anyDigit = false;
    bool overflow = false;
    for (; i < text.size() && isDigit(text[i]); ++i) {
        anyDigit = true;
        // Once past the limit, further digits are only skipped, so the 64-bit value cannot
        // overflow.
        if (overflow)
            continue;
        value = value * 10 + (text[i] - '0');
        overflow = value > limit;
    }
    if (!anyDigit || overflow)
        return std::nullopt;
    return static_cast<int>(negative ? -value : value);
}

} // namespace MIRAVEL::utils
