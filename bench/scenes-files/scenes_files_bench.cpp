// The preview reduction of a 3072 x 3072 x 4 float picture to 768 x 768
// (the texture's resize, a box filter) against a plain single-pass 4 x 4
// block mean over the same buffer (target at most 1.5 times), and the
// objects job of the scene control on 200 small OBJ files with thumbnails
// skipped against loading the same files with loadTriangleMeshObjects
// (target at most 1.1 times).
#include <ViewerLibrary/Control/ScenesControl.h>

#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <vector>

namespace {

using Libraries::ViewerLibrary::Control::ScenesControl;
namespace Data = Libraries::ViewerLibrary::Control::Data;
namespace fs = std::filesystem;

// The sides must divide without remainder: the block mean derives its factor as 3072 / 768 = 4,
// and a remainder would leave input rows and columns out of every sum.
constexpr std::size_t renderSide = 3072;
constexpr std::size_t previewSide = 768;
constexpr std::size_t channels = 4;

/// Each output pixel the mean of its 4 x 4 input block, in one pass.
void blockMean(const float* source, float* target)
{
    constexpr std::size_t factor = renderSide / previewSide;
    // 1 / 16 = 0.0625 is exact in binary floating point, so scaling a sum by it rounds no
    // differently from dividing by 16.
    constexpr float weight = 1.0f / (factor * factor);
    for (std::size_t y = 0; y < previewSide; ++y)
        for (std::size_t x = 0; x < previewSide; ++x) {
            float sum[channels] = {};
            for (std::size_t dy = 0; dy < factor; ++dy) {
                // Start of one block row in interleaved data: for y = 1, dy = 2, x = 3 it is input
                // row 6, column 12, so float (6 * 3072 + 12) * 4 = 73776.
                const float* row
                    = source + ((y * factor + dy) * renderSide + x * factor) * channels;
                // Sixteen consecutive floats are four pixels of four channels; i % channels sorts
                // them, so i = 6 adds to channel 2 from the second pixel.
                for (std::size_t i = 0; i < factor * channels; ++i)
                    sum[i % channels] += row[i];
            }
            float* out = target + (y * previewSide + x) * channels;
            for (std::size_t c = 0; c < channels; ++c)
                out[c] = sum[c] * weight;
        }
}

void previewReduction()
{
    MIRAVEL::utils::Texture<float> rendered(renderSide, renderSide, 1, channels);
    float* values = rendered.getData();
    // A repeating ramp from 0 to 976/977, so the values stay below 1.
    for (std::size_t i = 0; i < rendered.getElementCount(); ++i)
        values[i] = static_cast<float>(i % 977) / 977.0f;
    MIRAVEL::utils::Texture<float> preview(previewSide, previewSide, 1, channels);
    // Allocated before the timing starts, so the block mean is charged for its arithmetic and
    // memory traffic but not for this buffer.
    std::vector<float> plain(previewSide * previewSide * channels);
    const auto [resize, mean] = ov::bench::bestOfAlternating(
        5, [&] { rendered.resizeTo(previewSide, previewSide, preview); },
        [&] { blockMean(values, plain.data()); });
    std::printf("preview reduction 3072^2 x 4 -> 768^2: resizeTo %.1f ms, block mean %.1f ms, "
                "ratio %.2f (target <= 1.5)\n",
        resize * 1e3, mean * 1e3, resize / mean);
}

std::vector<fs::path> writeObjFiles(const fs::path& folder, int count)
{
    std::vector<fs::path> files;
    for (int i = 0; i < count; ++i) {
        const fs::path path = folder / ("object" + std::to_string(i) + ".obj");
        // The stream closes at the end of each iteration, which flushes the file before either
        // loader opens it.
        std::ofstream obj(path);
        // A 16 x 16 grid of 50 x 50 squares: within the size limits.
        for (int y = 0; y <= 16; ++y)
            for (int x = 0; x <= 16; ++x)
                obj << "v " << x * 3 << ' ' << y * 3 << ' ' << (x + y) % 5 + 30 << '\n';
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) {
                // OBJ indices start at 1 and a row holds 17 vertices, so a + 1 is the next vertex
                // in the row and a + 17 the one a row on. The first square gives triangles 1 2 19
                // and 1 19 18; the last has a = 271 and ends at vertex 289 = 17 * 17.
                const int a = y * 17 + x + 1;
                obj << "f " << a << ' ' << a + 1 << ' ' << a + 18 << '\n'
                    << "f " << a << ' ' << a + 18 << ' ' << a + 17 << '\n';
            }
        files.push_back(path);
    }
    return files;
}

void objectsJob(const fs::path& folder)
{
    // A subfolder of its own, because the whole of it is deleted at the end.
    const fs::path objects = folder / "scenes-files-bench-objects";
    fs::create_directories(objects);
    const auto files = writeObjFiles(objects, 200);
    auto list = std::make_shared<std::vector<std::shared_ptr<boost::filesystem::path>>>();
    for (const auto& file : files)
        list->push_back(std::make_shared<boost::filesystem::path>(file.native()));

    ScenesControl control;
    std::mutex mutex;
    std::condition_variable done;
    bool completed = false;
    std::size_t delivered = 0;
    // Objects may arrive in several batches: the counts add up, and completed stays set once a
    // batch is marked last.
    control.objectsLoaded().connect([&](auto batch, bool, bool last, auto) {
        const std::lock_guard lock(mutex);
        delivered += batch->size();
        completed = completed || last;
        done.notify_all();
    });
    const auto throughJob = [&] {
        {
            // Without this reset a second run would find completed still true and return at once.
            // The lock ends with the block, before the job starts, since the handler takes the
            // same mutex.
            const std::lock_guard lock(mutex);
            completed = false;
            delivered = 0;
        }
        auto request = std::make_shared<Data::SceneRequest>(Data::SceneRequest::ObjectFiles, list);
        request->skipThumbnails = true;
        control.loadObjects(request);
        std::unique_lock lock(mutex);
        // The predicate also covers a job that finishes before the wait begins, when the
        // notification has already passed.
        done.wait(lock, [&] { return completed; });
    };
    std::size_t direct = 0;
    const auto directly = [&] {
        // Reset on each run, so the printed count is that of one run, not the sum of all
        // repetitions.
        direct = 0;
        for (const auto& file : files)
            for (const auto& object : MIRAVEL::mview::loadTriangleMeshObjects(file)) {
                object->setDoubleSided(true);
                ++direct;
            }
    };
    const auto [job, plain] = ov::bench::bestOfAlternating(5, throughJob, directly);
    std::printf("objects job, 200 OBJ files, thumbnails skipped: job %.1f ms (%zu objects), "
                "loadTriangleMeshObjects %.1f ms (%zu objects), ratio %.2f (target <= 1.1)\n",
        job * 1e3, delivered, plain * 1e3, direct, job / plain);
    fs::remove_all(objects);
}

} // namespace

int main(int argc, char** argv)
{
    // The optional argument replaces the temporary folder as parent of the OBJ files; the preview
    // measurement works in memory only.
    const fs::path folder = argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path();
    previewReduction();
    objectsJob(folder);
    return 0;
}
