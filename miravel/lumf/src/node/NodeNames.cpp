/*
 * Converts, checks and splits the names that nodes carry in the tree. Display text is escaped into
 * a valid node name and decoded back, clashes are settled by a numbered suffix, and paths are cut
 * into components. The remaining functions convert numbers and character encodings.
 */
#include <lumf/NodeNames.h>

#include "PathSeparators.h"

#include <miravel/utils/EscapedString.h>
#include <miravel/utils/StringConversion.h>
#include <ov/base/StringConversion.h>

#include <algorithm>

namespace lumf {

namespace {

// Numbering starts at 1 and takes the first gap: with base "a", separator "_" and "a" and "a_1"
// taken, the result is "a_2". The base is returned unchanged when it is free.
template <class Contains>
std::string firstFreeName(
    const std::string& base, const std::string& separator, const Contains& contains)
{
    if (!contains(base))
        return base;
    for (std::size_t n = 1;; ++n) {
        std::string candidate = base + separator + toDecimalString(n);
        if (!contains(candidate))
            return candidate;
    }
}

} // namespace

std::string makeValidNodeName(const std::wstring& name)
{
    static const std::vector<std::string> invalidSequences { "$(", "." };
    return MIRAVEL::utils::encodeEscapedString(name, false, "\"*/:<>?\\|", invalidSequences);
}

std::wstring decodeNodeName(const std::string& name)
{
    return MIRAVEL::utils::decodeEscapedString(name);
}

std::string makeUniqueName(
    const std::string& base, const std::vector<std::string>& names, const std::string& separator)
{
    return firstFreeName(base, separator, [&names](const std::string& candidate) {
        return std::find(names.begin(), names.end(), candidate) != names.end();
    });
}

std::string makeUniqueName(
    const std::string& base, const std::set<std::string>& names, const std::string& separator)
{
    return firstFreeName(base, separator,
        [&names](const std::string& candidate) { return names.count(candidate) != 0; });
}

// Leading, trailing and repeated separators yield no empty components: "/a//b/" gives "a" and "b".
// The old content of components is dropped.
void splitNodePath(const std::string& path, std::vector<std::string>& components)
{
    components.clear();
    std::size_t position = 0;
    while (position < path.size()) {
        while (position < path.size() && detail::isPathSeparator(path[position]))
            ++position;
        const std::size_t end
            = std::find_if(path.begin() + position, path.end(), detail::isPathSeparator)
            - path.begin();
        if (end > position)
            components.push_back(path.substr(position, end - position));
        position = end;
    }
}

std::string toDecimalString(int value)
{
    return std::to_string(value);
}

std::string toDecimalString(std::size_t value)
{
    return std::to_string(value);
}

// Accepts just the form toDecimalString produces for a non-negative number: "0" and "12" pass,
// while "", "01" and "-1" do not. The size of the number is not limited, so converting it may
// still overflow.
bool isIndexName(const std::string& name)
{
    if (name.empty() || (name.size() > 1 && name.front() == '0'))
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::string> toWindows1252(const std::wstring& text)
{
    std::string bytes;
    if (!MIRAVEL::utils::toWindows1252(text, bytes, false))
        return std::nullopt;
    return bytes;
}

std::wstring latin1ToWString(const std::string& text)
{
    return ov::latin1_to_wstring(text);
}

} // namespace lumf
