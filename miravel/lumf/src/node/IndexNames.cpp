/*
 * Works on node names that carry numbers: it recognises canonical index names, parses digits into
 * 64-bit values and makes names unique by appending a counter. The name check is stricter than the
 * parser about leading zeros but sets no upper limit, so a valid index name can still be out of
 * range for parsing.
 */
#include <lumf/node/NodeTreeEditing.h>

#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>

#include <algorithm>
#include <cerrno>
#include <limits>

namespace lumf {

namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

template <typename Names>
std::string makeUniqueNameAmong(
    const std::string& base, const Names& names, const std::string& separator)
{
    const auto taken = [&names](const std::string& name) {
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    if (!taken(base))
        return base;
    // Counting from 1 takes the first gap: with "a", "a_1" and "a_3" taken and separator "_", base
    // "a" gives "a_2".
    for (std::uint64_t n = 1;; ++n) {
        std::string candidate = base + separator + std::to_string(n);
        if (!taken(candidate))
            return candidate;
    }
}

} // namespace

bool isIndexName(const std::string& name)
{
    if (name.empty() || !std::all_of(name.begin(), name.end(), isDigit))
        return false;
    // One spelling per number: "0" and "10" pass, "01" does not.
    return name == "0" || name.front() != '0';
}

std::uint64_t parseUnsignedNumber(const std::string& text)
{
    if (text.empty() || !std::all_of(text.begin(), text.end(), isDigit))
        ov::throwNumberParseError<std::uint64_t>(EINVAL, ov::latin1_to_wstring(text));
    constexpr std::uint64_t largest = std::numeric_limits<std::uint64_t>::max();
    std::uint64_t value = 0;
    for (const char c : text) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, because unsigned arithmetic would wrap silently.
        if (value > (largest - digit) / 10)
            ov::throwNumberParseError<std::uint64_t>(ERANGE, ov::latin1_to_wstring(text));
        value = value * 10 + digit;
    }
    return value;
}

std::string makeUniqueName(
    const std::string& base, const std::vector<std::string>& names, const std::string& separator)
{
    return makeUniqueNameAmong(base, names, separator);
}

std::string makeUniqueName(
    const std::string& base, const std::set<std::string>& names, const std::string& separator)
{
    return makeUniqueNameAmong(base, names, separator);
}

} // namespace lumf
