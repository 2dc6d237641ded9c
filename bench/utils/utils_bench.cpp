// Core utilities against their plain peers, as ratios (ours / peer):
//   box reduction 4096 x 2048 RGB float -> 1024 x 512   vs   one vectorised read of its bytes
//   readImageWithHeader of a 4096 x 2048 half EXR       vs   Imf::RgbaInputFile
//   10^7 switched-off log statements                    vs   an empty loop with one atomic load
#include <miravel/utils/ImageWithHeader.h>
#include <miravel/utils/Logger.h>
#include <miravel/utils/Texture.h>

#include <BenchTiming.h>
#include <ReadFloor.h>

#include <ImfArray.h>
#include <ImfRgbaFile.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace {

// Writes to a volatile object must be carried out, so a result stored here cannot be dropped as
// unused together with the work behind it.
volatile float g_sink = 0;

// Both times are in seconds, and a ratio above 1 means that the peer was faster.
void report(const char* what, double ours, double peer)
{
    std::printf("%-44s ours %9.4f s  peer %9.4f s  ratio %7.2f\n", what, ours, peer, ours / peer);
}

void boxReduction()
{
    MIRAVEL::utils::Texture<float> source(4096, 2048, 1, 3);
    for (std::uint64_t i = 0; i < source.getElementCount(); ++i)
        source.getData()[i] = static_cast<float>(i % 1000) * 0.001f;
    MIRAVEL::utils::Texture<float> target;
    // Both sides shrink by a factor of 4, so each target texel stands for a block of 4 x 4 source
    // texels.
    const double ours = ov::bench::bestSeconds(5, [&] { source.downsampleBox(1024, 512, target); });
    // The peer goes once over all 4096 * 2048 * 3 = 25,165,824 floats, about 100 MB, without
    // computing any target.
    const double peer = ov::bench::bestSeconds(
        5, [&] { g_sink = ov::bench::readFloor(source.getData(), source.getElementCount()); });
    report("box reduction 4096x2048 -> 1024x512", ours, peer);
}

void exrReading()
{
    // The process id keeps runs at the same time from writing to each other's file.
    const auto path = std::filesystem::temp_directory_path()
        / ("utils-bench-" + std::to_string(::getpid()) + ".exr");
    // A row has 4096 * 3 = 12,288 elements, exactly three ramps from 0 to just below 1, so all
    // rows are alike.
    ov::Image<float> image(4096, 2048, 1, 3);
    for (std::uint64_t i = 0; i < image.getElementCount(); ++i)
        image.getData()[i] = static_cast<float>(i % 4096) / 4096.0f;
    MIRAVEL::utils::ImageHeader header;
    header.storedAsHalf = true;
    MIRAVEL::utils::writeImageWithHeader(path, image, header, true);

    // The image and header are new in each run, so the time includes allocating the pixels, as it
    // does for the peer with its pixel array.
    const double ours = ov::bench::bestSeconds(3, [&] {
        ov::Image<Imath::half> read;
        MIRAVEL::utils::ImageHeader readHeader;
        MIRAVEL::utils::readImageWithHeader(path, read, &readHeader);
    });
    const double peer = ov::bench::bestSeconds(3, [&] {
        Imf::RgbaInputFile file(path.c_str());
        const Imath::Box2i window = file.dataWindow();
        // The data window includes both its corners, hence the 1: columns 0 to 4095 make a width
        // of 4096.
        const int width = window.max.x - window.min.x + 1;
        const int height = window.max.y - window.min.y + 1;
        Imf::Array2D<Imf::Rgba> pixels(height, width);
        // OpenEXR finds pixel (x, y) at base + x * xStride + y * yStride in absolute coordinates,
        // so the base is shifted back by the window's origin. With origin (2, 3) and width 10 the
        // shift is 32, and pixel (2, 3) lands at -32 + 2 + 30 = 0, the start of the array.
        file.setFrameBuffer(&pixels[0][0] - window.min.x - window.min.y * width, 1, width);
        file.readPixels(window.min.y, window.max.y);
    });
    std::filesystem::remove(path);
    report("readImageWithHeader 4096x2048 half EXR", ours, peer);
}

void switchedOffLogging()
{
    constexpr int statements = 10'000'000;
    // The logger is used as it is found: the figure stands for switched-off statements only as
    // long as severity info is off without any setup here.
    auto& logger = MIRAVEL::utils::getGlobalLogger();
    const double ours = ov::bench::bestSeconds(3, [&] {
        for (int i = 0; i < statements; ++i)
            MIRAVEL_LOG(logger, base::logging::Severity::info) << L"statement " << i;
    });
    // The flag stays false, so each pass costs one atomic load and one branch, and the store to
    // g_sink is not reached.
    std::atomic<bool> flag { false };
    const double peer = ov::bench::bestSeconds(3, [&] {
        for (int i = 0; i < statements; ++i)
            if (flag.load())
                g_sink = static_cast<float>(i);
    });
    report("10^7 switched-off log statements", ours, peer);
}

} // namespace

int main()
{
    boxReduction();
    exrReading();
    switchedOffLogging();
    return 0;
}
