// The environment-map job through the scene control (status records,
// picture record, channel check, signal) on a 4096 x 2048 RGB float OpenEXR
// file against a bare OpenEXR read of the same file into floats (target at
// most 1.2 times), and a 3840 x 2160 RGB float screenshot written to ".exr"
// through the facade against OpenEXR's own writer storing the same pixels
// as half floats, PIZ-compressed (target at most 1.5 times).
#include <ViewerLibrary/Control/ScenesControl.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <ImfChannelList.h>
#include <ImfFrameBuffer.h>
#include <ImfHeader.h>
#include <ImfInputFile.h>
#include <ImfOutputFile.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <vector>

namespace {

using Libraries::ViewerLibrary::Control::ScenesControl;
using Libraries::ViewerLibrary::Control::Data::SceneStatusPtr;
namespace fs = std::filesystem;

/// Interleaved RGB floats into (or out of) a file of R, G and B channels.
Imf::FrameBuffer rgbFrame(std::vector<float>& pixels, int width)
{
    Imf::FrameBuffer frame;
    const std::size_t pixel = 3 * sizeof(float);
    const char* names[] = { "R", "G", "B" };
    for (int c = 0; c < 3; ++c)
        frame.insert(names[c],
            Imf::Slice(Imf::FLOAT, reinterpret_cast<char*>(pixels.data() + c), pixel,
                pixel * static_cast<std::size_t>(width)));
    return frame;
}

/// Interleaved RGB halves out of a file of R, G and B channels.
Imf::FrameBuffer rgbFrame(std::vector<Imath::half>& pixels, int width)
{
    Imf::FrameBuffer frame;
    const std::size_t pixel = 3 * sizeof(Imath::half);
    const char* names[] = { "R", "G", "B" };
    for (int c = 0; c < 3; ++c)
        frame.insert(names[c],
            Imf::Slice(Imf::HALF, reinterpret_cast<char*>(pixels.data() + c), pixel,
                pixel * static_cast<std::size_t>(width)));
    return frame;
}

template <typename Value>
void writeExr(const fs::path& path, std::vector<Value>& pixels, int width, int height,
    Imf::PixelType type, Imf::Compression compression)
{
    Imf::Header header(width, height);
    header.compression() = compression;
    for (const char* name : { "R", "G", "B" })
        header.channels().insert(name, Imf::Channel(type));
    Imf::OutputFile file(path.c_str(), header);
    file.setFrameBuffer(rgbFrame(pixels, width));
    file.writePixels(height);
}

/// OpenEXR's writer takes the pixels in the file's type: the floats are
/// converted first, as any writer of half floats must.
void writeHalfExr(const fs::path& path, const std::vector<float>& pixels, int width, int height)
{
    std::vector<Imath::half> halves(pixels.begin(), pixels.end());
    writeExr(path, halves, width, height, Imf::HALF, Imf::PIZ_COMPRESSION);
}

void readExr(const fs::path& path, std::vector<float>& pixels)
{
    Imf::InputFile file(path.c_str());
    const Imath::Box2i window = file.header().dataWindow();
    const int width = window.max.x - window.min.x + 1;
    const int height = window.max.y - window.min.y + 1;
    pixels.resize(3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    file.setFrameBuffer(rgbFrame(pixels, width));
    file.readPixels(window.min.y, window.max.y);
}

std::vector<float> gradient(int width, int height)
{
    std::vector<float> pixels(
        3 * static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    for (std::size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<float>(i % 4093) / 97.0f;
    return pixels;
}

/// Runs one job through the facade and waits for its finished status.
class JobWaiter {
public:
    explicit JobWaiter(ScenesControl& control)
    {
        const auto finished = [this](const SceneStatusPtr& status) {
            if (status->state != 2)
                return;
            const std::lock_guard lock(m_mutex);
            ++m_finished;
            m_changed.notify_all();
        };
        control.loadStatusChanged().connect(finished);
        control.saveStatusChanged().connect(finished);
        control.errorOccurred().connect([](const auto&) { std::puts("a job failed"); });
    }

    template <typename Request> void run(Request&& request)
    {
        std::unique_lock lock(m_mutex);
        const int before = m_finished;
        lock.unlock();
        request();
        lock.lock();
        m_changed.wait(lock, [&] { return m_finished > before; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_finished = 0;
};

} // namespace

int main(int argc, char** argv)
{
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    ScenesControl control;
    JobWaiter waiter(control);

    {
        const int width = 4096;
        const int height = 2048;
        const fs::path map = folder / "scenes-control-bench-map.exr";
        std::vector<float> pixels = gradient(width, height);
        writeExr(map, pixels, width, height, Imf::FLOAT, Imf::ZIP_COMPRESSION);
        std::vector<float> read;
        const auto [facade, bare] = ov::bench::bestOfAlternating(
            5, [&] { waiter.run([&] { control.loadEnvironmentMap(map.string()); }); },
            [&] { readExr(map, read); });
        std::printf("environment map %d x %d RGB float: facade %.1f ms, OpenEXR %.1f ms, "
                    "ratio %.2f (target <= 1.2)\n",
            width, height, facade * 1e3, bare * 1e3, facade / bare);
        fs::remove(map);
    }
    {
        const int width = 3840;
        const int height = 2160;
        std::vector<float> pixels = gradient(width, height);
        auto shot = std::make_shared<MIRAVEL::utils::Texture<float>>(
            static_cast<std::size_t>(width), static_cast<std::size_t>(height), 1, 3);
        std::copy(pixels.begin(), pixels.end(), shot->getData());
        const fs::path viaFacade = folder / "scenes-control-bench-shot.exr";
        const fs::path viaOpenExr = folder / "scenes-control-bench-plain.exr";
        const auto [facade, bare] = ov::bench::bestOfAlternating(
            5, [&] { waiter.run([&] { control.saveScreenshot(shot, viaFacade.string()); }); },
            [&] { writeHalfExr(viaOpenExr, pixels, width, height); });
        std::printf("screenshot %d x %d RGB float to .exr: facade %.1f ms, OpenEXR half PIZ "
                    "%.1f ms, ratio %.2f (target <= 1.5)\n",
            width, height, facade * 1e3, bare * 1e3, facade / bare);
        fs::remove(viaFacade);
        fs::remove(viaOpenExr);
    }
    control.stop();
    return 0;
}
