#pragma once

#include <cstdint>
#include <string>

namespace MIRAVEL::utils::test {

/// The start of an OpenEXR file whose channel list is cut off: the
/// signature, the version and a channel list of three float channels, after
/// which the file ends where the list's closing empty name belongs.
inline std::string openExrWithCutChannelList()
{
    const auto little = [](std::string& out, std::uint32_t value) {
        for (int i = 0; i < 4; ++i)
            out += static_cast<char>((value >> (8 * i)) & 0xFF);
    };
    std::string channels;
    for (const char* name : { "B", "G", "R" }) {
        channels += name;
        channels += '\0';
        little(channels, 2); // float
        little(channels, 0); // linearity and reserved bytes
        little(channels, 1); // x sampling
        little(channels, 1); // y sampling
    }
    std::string file = "\x76\x2f\x31\x01";
    little(file, 2);
    file += std::string("channels\0chlist\0", 16);
    little(file, static_cast<std::uint32_t>(channels.size() + 1));
    return file + channels;
}

} // namespace MIRAVEL::utils::test
