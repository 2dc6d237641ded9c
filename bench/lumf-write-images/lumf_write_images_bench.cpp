// Writing a 4096 x 4096 x 3 float image with writeImages (one texture: one
// data node) with shuffle and deflate 1, against h5py's create_dataset with
// one chunk of the whole shape, gzip 1 and shuffle. Both compress the same
// 192 MiB, so the target is a ratio within 1.2.
#include <lumf/LumfFile.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>
#include <PythonPeer.h>

#include <hdf5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::uint64_t width = 4096;
constexpr std::uint64_t height = 4096;
constexpr std::uint64_t channels = 3;
constexpr int repetitions = 3;

/// The values h5py_write_image.py writes too.
MIRAVEL::utils::Texture<float> makeImage()
{
    MIRAVEL::utils::Texture<float> image(width, height, 1, channels);
    for (std::uint64_t y = 0; y < height; ++y)
        for (std::uint64_t x = 0; x < width; ++x)
            for (std::uint64_t c = 0; c < channels; ++c)
                image(x, y, 0, c) = static_cast<float>((x * 7 + y * 13 + c * 5) % 251) / 250.0f;
    return image;
}

/// Best seconds of the h5py peer; negative when it cannot run.
double h5pySeconds(const std::filesystem::path& file)
{
    const std::string command = std::string("'") + LUMF_WRITE_IMAGES_BENCH_PYTHON + "' '"
        + LUMF_WRITE_IMAGES_BENCH_SCRIPT + "' " + std::to_string(width) + " "
        + std::to_string(height) + " " + std::to_string(channels) + " "
        + std::to_string(repetitions) + " '" + file.string() + "'";
    return ov::bench::peerSeconds(command);
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumf-write-images-bench-" + std::to_string(std::rand()) + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::vector<MIRAVEL::utils::Texture<float>> textures { makeImage() };
    double ours = -1;
    {
        lumf::LumfFile file((folder / "images.lumf").string(), true, false, false);
        lumf::LumfResourceCollectionNode* resources
            = file.isOpen() ? file.getResourcesNode(true) : nullptr;
        if (!resources || !file.setCompressionLevel(1)) {
            std::fprintf(stderr, "cannot create the material file in %s\n", folder.c_str());
            return 1;
        }
        int run = 0;
        bool written = true;
        ours = ov::bench::bestSeconds(repetitions, [&] {
            auto* node = dynamic_cast<lumf::LumfResourceNode*>(resources->createChild(
                "img" + std::to_string(run++), lumf::LumfDataNode::staticTypeKey(), false));
            written = written && node && node->writeImages(textures, false, false);
            // As the h5py peer flushes: the time covers the bytes reaching the file.
            H5Fflush(file.getFileId(), H5F_SCOPE_LOCAL);
        });
        if (!written) {
            std::fprintf(stderr, "writeImages failed\n");
            return 1;
        }
    }
    const double peer = h5pySeconds(folder / "h5py.h5");
    std::filesystem::remove_all(folder);

    std::printf("writeImages of %llu x %llu x %llu floats, shuffle + deflate 1: %.4f s\n",
        (unsigned long long)width, (unsigned long long)height, (unsigned long long)channels, ours);
    if (peer <= 0) {
        std::printf("h5py create_dataset: not available\n");
        return 0;
    }
    std::printf("h5py create_dataset(chunks=shape, gzip 1, shuffle): %.4f s\n", peer);
    std::printf("ratio writeImages / h5py: %.3f (target within 1.2)\n", ours / peer);
    return 0;
}
