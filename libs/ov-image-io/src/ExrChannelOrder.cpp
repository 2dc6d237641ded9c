#include "ExrChannelOrder.h"

#include <algorithm>
#include <optional>
#include <set>
#include <string_view>

namespace ov::detail {

namespace {

/// The layer of a name is the part before its last dot; a name whose last
/// dot is its first or last character belongs to no layer.
std::optional<std::string> layerOf(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == name.size())
        return std::nullopt;
    return name.substr(0, dot);
}

/// The single character after the name's last dot (or the whole name when
/// it is one character without a dot).
std::optional<char> channelLetter(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    if (dot == std::string::npos ? name.size() == 1 : dot + 2 == name.size())
        return name.back();
    return std::nullopt;
}

int letterKey(const std::string& name)
{
    constexpr std::string_view colourOrder = "RGBYLA";
    const std::optional<char> letter = channelLetter(name);
    const std::size_t position = letter ? colourOrder.find(*letter) : std::string_view::npos;
    return position == std::string_view::npos ? 6 : static_cast<int>(position);
}

bool isColourChannelGroup(const std::vector<std::string>& group)
{
    std::set<char> letters;
    for (const std::string& name : group)
        if (const std::optional<char> letter = channelLetter(name))
            letters.insert(*letter);
    const auto has = [&letters](char c) { return letters.count(c) > 0; };
    return (has('R') && has('G') && has('B')) || has('Y') || has('L');
}

void orderGroup(std::vector<std::string>& group)
{
    if (isColourChannelGroup(group))
        std::stable_sort(group.begin(), group.end(),
            [](const std::string& a, const std::string& b) { return letterKey(a) < letterKey(b); });
}

} // namespace

std::vector<std::string> orderChannelNames(const std::vector<std::string>& names)
{
    std::set<std::string> layers;
    for (const std::string& name : names)
        if (std::optional<std::string> layer = layerOf(name))
            layers.insert(std::move(*layer));

    std::vector<std::string> result;
    for (const std::string& layer : layers) {
        std::vector<std::string> group;
        for (const std::string& name : names)
            if (layerOf(name) == layer)
                group.push_back(name);
        orderGroup(group);
        result.insert(layer == "color" ? result.begin() : result.end(), group.begin(), group.end());
    }

    std::vector<std::string> withoutLayer;
    for (const std::string& name : names)
        if (!layerOf(name))
            withoutLayer.push_back(name);
    orderGroup(withoutLayer);
    result.insert(result.end(), withoutLayer.begin(), withoutLayer.end());
    return result;
}

} // namespace ov::detail
