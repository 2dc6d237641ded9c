/*
 * Sorts channel names into groups by layer, and compares names without regard to the case of ASCII
 * letters. Groups are half-open index ranges into the name list.
 */
#include <miravel/utils/ImageHeader.h>

#include <algorithm>

namespace MIRAVEL::utils {

namespace {

// Not toupper, whose result depends on the locale.
char upperClassic(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool isColourChannel(const std::string& name)
{
    const std::string letter = name.size() == 2 && name[0] == '.' ? name.substr(1) : name;
    return letter.size() == 1 && std::string("RGBAYL").find(letter[0]) != std::string::npos;
}

} // namespace

bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const
{
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
        [](char x, char y) { return upperClassic(x) < upperClassic(y); });
}

std::map<std::string, std::pair<std::size_t, std::size_t>> groupChannels(
    const std::vector<std::string>& names)
{
    std::map<std::string, std::pair<std::size_t, std::size_t>> groups;
    bool layered = false;
    std::size_t colourRun = 0;
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string& name = names[i];
        const std::size_t dot = name.rfind('.');
        std::string group = name;
        if (dot != std::string::npos && dot != 0) {
            group = name.substr(0, dot);
            layered = true;
        } else if (colourRun == i && isColourChannel(name)) {
            ++colourRun;
        }
        // A group spans its first to its last channel: diffuse.R and diffuse.G at 0 and 1 give
        // diffuse {0, 2}.
        const auto [entry, inserted] = groups.try_emplace(group, i, i + 1);
        if (!inserted)
            entry->second.second = i + 1;
    }
    // Without layers the leading colour letters become one group: R, G, B, Z give color {0, 3} and
    // Z {3, 4}. One layered name, or a group already named color, keeps the groups as they are.
    if (layered || colourRun == 0 || groups.count("color"))
        return groups;
    std::map<std::string, std::pair<std::size_t, std::size_t>> withColour { { "color",
        { 0, colourRun } } };
    for (const auto& [name, range] : groups)
        if (range.first >= colourRun)
            withColour.emplace(name, range);
    return withColour;
}

} // namespace MIRAVEL::utils
