#pragma once

// OpenEXR files made with the library's own API, for reading tests.

#include "ExrStreams.h"
#include "TestBytes.h"

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfOutputFile.h>

#include <functional>
#include <string>
#include <vector>

namespace ov::test {

struct ExrChannel {
    std::string name;
    Imf::PixelType type;
};

/// The sample a test file holds in channel `index` (of the list given to
/// writeExrFile) at window pixel (x, y); exact in every pixel type.
inline float exrSample(std::size_t index, int x, int y)
{
    return static_cast<float>(100 * index + 10 * (y % 10) + (x % 10));
}

/// An uncompressed scanline file with the given channels and data window;
/// `edit` may add attributes to the header.
inline Bytes writeExrFile(const std::vector<ExrChannel>& channels, const Imath::Box2i& window,
    const std::function<void(Imf::Header&)>& edit = {})
{
    Imf::Header header(
        window, window, 1.0f, Imath::V2f(0, 0), 1.0f, Imf::INCREASING_Y, Imf::NO_COMPRESSION);
    if (edit)
        edit(header);
    const int width = window.max.x - window.min.x + 1;
    const int height = window.max.y - window.min.y + 1;
    std::vector<std::vector<float>> floats(channels.size());
    std::vector<std::vector<unsigned>> uints(channels.size());
    std::vector<std::vector<half>> halves(channels.size());
    Imf::FrameBuffer frameBuffer;
    for (std::size_t i = 0; i < channels.size(); ++i) {
        header.channels().insert(channels[i].name, Imf::Channel(channels[i].type));
        for (int y = window.min.y; y <= window.max.y; ++y)
            for (int x = window.min.x; x <= window.max.x; ++x) {
                floats[i].push_back(exrSample(i, x, y));
                uints[i].push_back(static_cast<unsigned>(exrSample(i, x, y)));
                halves[i].push_back(half(exrSample(i, x, y)));
            }
        char* first = channels[i].type == Imf::FLOAT ? reinterpret_cast<char*>(floats[i].data())
            : channels[i].type == Imf::UINT          ? reinterpret_cast<char*>(uints[i].data())
                                                     : reinterpret_cast<char*>(halves[i].data());
        const std::size_t size = channels[i].type == Imf::HALF ? 2 : 4;
        frameBuffer.insert(channels[i].name,
            Imf::Slice::Make(channels[i].type, first, window, size, size * width));
    }
    Bytes bytes;
    {
        detail::MemoryImfOStream stream(bytes);
        Imf::OutputFile file(stream, header);
        file.setFrameBuffer(frameBuffer);
        file.writePixels(height);
    }
    return bytes;
}

} // namespace ov::test
