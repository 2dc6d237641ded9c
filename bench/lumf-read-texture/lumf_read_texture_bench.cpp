// Reading a data node into an image, as ratios (ours / peer):
//   readTexture, layout V, U, "R,G,B"       vs   h5py read_direct into a float array
//   readTexture, deflated as the writer     vs   h5py read_direct of the same dataset
//     stores it (shuffle, level 1, one
//     chunk covering the dataset)
//   readTexture, layout U, V, "R,G,B"       vs   h5py read + numpy
//                                                ascontiguousarray(a.transpose(1, 0, 2))
//   permuteAxes alone                       vs   numpy ascontiguousarray(a.transpose(1, 0, 2))
//   the plain readTexture                   vs   memcpy of the same bytes into fresh memory
// The image is 4096 x 4096 x 3 floats (192 MiB), stored contiguous except
// for the deflated node; every read goes into fresh memory, as a caller
// loading a texture has (numpy asks for huge pages for its arrays). h5py is
// timed inside the interpreter (its start-up excluded). Build Release to read
// the ratios; the targets are 1.2 for the plain and deflated reads and 2 for
// the transposed one.
// First, before anything large is in memory: the load time and peak memory
// of a 1,024 x 1,024 x 3 texture stored in chunks of one pixel, deflated, with
// 3,000 of its chunks written, beside the same texture in the program's own
// chunking (one chunk, shuffle and deflate), each loaded in a child process
// whose peak resident memory is read. The target is at most 2 s and 500 MB.
// Then textures of 256 x 256 x 3 and 1,024 x 1,024 x 3 floats in chunks of
// one pixel, every chunk written (as h5py stores them by default, unfiltered
// in a version 1 B-tree), opened and loaded against h5py opening the file
// and reading the dataset with ds[...]; the target ratio is at most 2.
#include <lumf/LumfFile.h>
#include <lumf/node/ResourceNodes.h>

#include <miravel/utils/Texture.h>

#include <hdf5.h>

#include <BenchTiming.h>
#include <PythonPeer.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t side = 4096;
constexpr std::uint64_t channels = 3;
constexpr std::uint64_t count = side * side * channels;
constexpr int repetitions = 3;
constexpr int rounds = 3;

volatile float g_sink = 0;

void report(const char* what, double ours, double peer)
{
    std::printf("%-58s ours %8.4f s  peer %8.4f s  ratio %6.2f\n", what, ours, peer, ours / peer);
}

struct StoredNode {
    const char* name;
    const wchar_t* firstAxis;
    int compressionLevel;
};

/// Three data nodes holding the same values: "plain" laid out V, U, "R,G,B"
/// and "transposed" laid out U, V, "R,G,B", both contiguous, and
/// "compressed" laid out as "plain" at the level a new file writes with.
bool writeFile(const std::filesystem::path& path)
{
    std::vector<float> values(count);
    std::mt19937 random(24);
    // Quantised levels, as an image decoded from 8 bits holds: noise over
    // every mantissa bit would leave deflate nothing to find.
    std::uniform_int_distribution<int> level(0, 255);
    for (float& value : values)
        value = float(level(random)) / 255.0f;
    lumf::LumfFile file(path.string(), true, false, false);
    if (!file.isOpen())
        return false;
    const int defaultLevel = file.getCompressionLevel();
    lumf::LumfBaseNode* resources = file.getRootNode()->createChild(
        "res", lumf::LumfResourceCollectionNode::staticTypeKey(), true);
    const std::uint64_t shape[3] = { side, side, channels };
    const StoredNode nodes[]
        = { { "plain", L"V", 0 }, { "transposed", L"U", 0 }, { "compressed", L"V", defaultLevel } };
    for (const auto& [name, first, compressionLevel] : nodes) {
        if (!file.setCompressionLevel(compressionLevel))
            return false;
        lumf::LumfBaseNode* node
            = resources->createChild(name, lumf::LumfDataNode::staticTypeKey(), true);
        if (!node || !node->writeData("Data", values.data(), H5T_NATIVE_FLOAT, 4, 3, shape))
            return false;
        const std::wstring second = std::wstring(first) == L"V" ? L"U" : L"V";
        node->writeWStringListData("Layout", { first, second, L"R,G,B" });
    }
    return true;
}

double timeReadTexture(const lumf::LumfResourceNode& node)
{
    MIRAVEL::utils::Texture<float> image;
    return ov::bench::bestSeconds(repetitions, [&] {
        // A fresh image each time, as a caller loading a texture has.
        image.clear();
        if (!node.readTexture(image, 0, false))
            std::fprintf(stderr, "readTexture failed\n");
        g_sink = g_sink + image.getData()[count - 1];
    });
}

constexpr std::uint64_t smallSide = 1024;
constexpr std::uint64_t writtenPixels = 3000;

/// "own": a texture written by the program; "pixels": the same extents in
/// chunks of one pixel, deflated, of which `writtenPixels` are written, as
/// another writer may store it.
bool writeSmallFile(const std::filesystem::path& path)
{
    const std::uint64_t shape[3] = { smallSide, smallSide, channels };
    std::vector<float> values(smallSide * smallSide * channels);
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = float(index % 256) / 255.0f;
    lumf::LumfFile file(path.string(), true, false, false);
    lumf::LumfBaseNode* resources = file.isOpen() ? file.getRootNode()->createChild("res",
                                        lumf::LumfResourceCollectionNode::staticTypeKey(), true)
                                                  : nullptr;
    lumf::LumfBaseNode* own = resources
        ? resources->createChild("own", lumf::LumfDataNode::staticTypeKey(), true)
        : nullptr;
    lumf::LumfBaseNode* pixels = resources
        ? resources->createChild("pixels", lumf::LumfDataNode::staticTypeKey(), true)
        : nullptr;
    if (!own || !pixels || !own->writeData("Data", values.data(), H5T_NATIVE_FLOAT, 4, 3, shape))
        return false;
    const hsize_t extents[3] = { smallSide, smallSide, channels };
    const hsize_t chunk[3] = { 1, 1, channels };
    const hid_t space = H5Screate_simple(3, extents, nullptr);
    const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(creation, 3, chunk);
    H5Pset_deflate(creation, 4);
    const hid_t dataset = H5Dcreate2(
        pixels->getGroupId(), "Data", H5T_IEEE_F32LE, space, H5P_DEFAULT, creation, H5P_DEFAULT);
    const hsize_t start[3] = { 0, 0, 0 };
    const hsize_t block[3] = { writtenPixels / 100, 100, channels };
    const hid_t memory = H5Screate_simple(3, block, nullptr);
    H5Sselect_hyperslab(space, H5S_SELECT_SET, start, nullptr, block, nullptr);
    const bool written = dataset >= 0
        && H5Dwrite(dataset, H5T_NATIVE_FLOAT, memory, space, H5P_DEFAULT, values.data()) >= 0;
    H5Sclose(memory);
    H5Dclose(dataset);
    H5Pclose(creation);
    H5Sclose(space);
    return written;
}

/// Loads the texture of node `name` in a child process: its load time and
/// peak resident memory in MB; negative when it could not be loaded.
std::pair<double, double> loadInChild(const std::filesystem::path& path, const char* name)
{
    int seconds[2];
    if (pipe(seconds) != 0)
        return { -1, -1 };
    const pid_t child = fork();
    if (child == 0) {
        const auto start = std::chrono::steady_clock::now();
        lumf::LumfFile file(path.string(), false, true, false);
        const auto* node = dynamic_cast<const lumf::LumfResourceNode*>(
            lumf::LumfBaseNode::resolvePath(file.getRootNode(), std::string("/res/") + name));
        MIRAVEL::utils::Texture<float> image;
        double elapsed = -1;
        if (node && node->readTexture(image, 0, false))
            elapsed
                = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (write(seconds[1], &elapsed, sizeof elapsed) != sizeof elapsed)
            _exit(1);
        _exit(0);
    }
    close(seconds[1]);
    double elapsed = -1;
    if (read(seconds[0], &elapsed, sizeof elapsed) != sizeof elapsed)
        elapsed = -1;
    close(seconds[0]);
    int status = 0;
    rusage usage {};
    wait4(child, &status, 0, &usage);
    return { elapsed, double(usage.ru_maxrss) / 1024.0 };
}

void reportOnePixelChunks(const std::filesystem::path& scratch)
{
    const auto path = scratch / "one-pixel-chunks.lumf";
    if (!writeSmallFile(path)) {
        std::fprintf(stderr, "the one-pixel-chunk file could not be written\n");
        return;
    }
    for (const char* name : { "own", "pixels" }) {
        const auto [seconds, megabytes] = loadInChild(path, name);
        std::printf("load 1024 x 1024 x 3, %-46s %8.4f s  peak %7.1f MB\n",
            std::string(name) == "own" ? "the program's own chunking"
                                       : "one-pixel chunks (3,000 written)",
            seconds, megabytes);
    }
}

/// A file whose data node "pixels" holds a `pixelSide` x `pixelSide` x 3
/// texture in chunks of one pixel, every one written.
bool writeEveryPixelChunkFile(const std::filesystem::path& path, std::uint64_t pixelSide)
{
    std::vector<float> values(pixelSide * pixelSide * channels);
    for (std::size_t index = 0; index < values.size(); ++index)
        values[index] = float(index % 997) / 996.0f;
    lumf::LumfFile file(path.string(), true, false, false);
    lumf::LumfBaseNode* resources = file.isOpen() ? file.getRootNode()->createChild("res",
                                        lumf::LumfResourceCollectionNode::staticTypeKey(), true)
                                                  : nullptr;
    lumf::LumfBaseNode* pixels = resources
        ? resources->createChild("pixels", lumf::LumfDataNode::staticTypeKey(), true)
        : nullptr;
    if (!pixels)
        return false;
    const hsize_t extents[3] = { pixelSide, pixelSide, channels };
    const hsize_t chunk[3] = { 1, 1, channels };
    const hid_t space = H5Screate_simple(3, extents, nullptr);
    const hid_t creation = H5Pcreate(H5P_DATASET_CREATE);
    H5Pset_chunk(creation, 3, chunk);
    const hid_t dataset = H5Dcreate2(
        pixels->getGroupId(), "Data", H5T_IEEE_F32LE, space, H5P_DEFAULT, creation, H5P_DEFAULT);
    const bool written = dataset >= 0
        && H5Dwrite(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data()) >= 0;
    H5Dclose(dataset);
    H5Pclose(creation);
    H5Sclose(space);
    return written;
}

void reportEveryPixelChunk(const std::filesystem::path& scratch)
{
    for (const std::uint64_t pixelSide : { 256, 1024 }) {
        const auto path = scratch / ("every-pixel-" + std::to_string(pixelSide) + ".lumf");
        if (!writeEveryPixelChunkFile(path, pixelSide)) {
            std::fprintf(stderr, "the file of one-pixel chunks could not be written\n");
            return;
        }
        const double ours = ov::bench::bestSeconds(repetitions, [&] {
            lumf::LumfFile file(path.string(), false, true, false);
            const auto* node = dynamic_cast<const lumf::LumfResourceNode*>(
                lumf::LumfBaseNode::resolvePath(file.getRootNode(), "/res/pixels"));
            MIRAVEL::utils::Texture<float> image;
            if (!node || !node->readTexture(image, 0, false))
                std::fprintf(stderr, "the texture of one-pixel chunks could not be loaded\n");
            else
                g_sink = g_sink + image.getData()[image.getElementCount() - 1];
        });
        const double peer = ov::bench::h5pyBestSeconds(path, "",
            "    with h5py.File(path, 'r') as f:\n"
            "        a = f['/res/pixels/Data'][...]",
            repetitions, scratch);
        const std::string label = "load " + std::to_string(pixelSide) + " x "
            + std::to_string(pixelSide) + " x 3, every one-pixel chunk / h5py ds[...]";
        if (peer > 0)
            report(label.c_str(), ours, peer);
    }
}

} // namespace

int main()
{
    const auto scratch = std::filesystem::temp_directory_path()
        / ("lumf-read-texture-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    reportOnePixelChunks(scratch);
    reportEveryPixelChunk(scratch);
    const auto path = scratch / "texture.lumf";
    if (!writeFile(path)) {
        std::fprintf(stderr, "the benchmark file could not be written\n");
        return 1;
    }
    lumf::LumfFile file(path.string(), false, true, false);
    const auto* plain = dynamic_cast<const lumf::LumfResourceNode*>(
        lumf::LumfBaseNode::resolvePath(file.getRootNode(), "/res/plain"));
    const auto* transposed = dynamic_cast<const lumf::LumfResourceNode*>(
        lumf::LumfBaseNode::resolvePath(file.getRootNode(), "/res/transposed"));
    const auto* compressed = dynamic_cast<const lumf::LumfResourceNode*>(
        lumf::LumfBaseNode::resolvePath(file.getRootNode(), "/res/compressed"));
    if (!plain || !transposed || !compressed) {
        std::fprintf(stderr, "the benchmark file does not hold its nodes\n");
        return 1;
    }

    struct PeerRead {
        const char* label;
        const lumf::LumfResourceNode* node;
        const char* h5pyBody;
    };
    const PeerRead peerReads[] = {
        { "readTexture V,U / h5py read_direct", plain,
            "    with h5py.File(path, 'r') as f:\n"
            "        out = np.empty((4096, 4096, 3), dtype=np.float32)\n"
            "        f['/res/plain/Data'].read_direct(out)" },
        { "readTexture deflated / h5py read_direct", compressed,
            "    with h5py.File(path, 'r') as f:\n"
            "        out = np.empty((4096, 4096, 3), dtype=np.float32)\n"
            "        f['/res/compressed/Data'].read_direct(out)" },
        { "readTexture U,V / h5py read + numpy transpose", transposed,
            "    with h5py.File(path, 'r') as f:\n"
            "        a = f['/res/transposed/Data'][()]\n"
            "    b = np.ascontiguousarray(a.transpose(1, 0, 2))" },
    };
    double plainSeconds = 0;
    for (const PeerRead& read : peerReads) {
        // Sides alternate, so that a change in the machine's load falls on both.
        double ours = std::numeric_limits<double>::infinity();
        double peer = std::numeric_limits<double>::infinity();
        for (int round = 0; round < rounds; ++round) {
            ours = std::min(ours, timeReadTexture(*read.node));
            const double seconds
                = ov::bench::h5pyBestSeconds(path, "", read.h5pyBody, repetitions, scratch);
            if (seconds > 0)
                peer = std::min(peer, seconds);
        }
        if (read.node == plain)
            plainSeconds = ours;
        if (std::isfinite(peer))
            report(read.label, ours, peer);
    }
    {
        std::vector<float> source(count, 1.0f);
        const double copy = ov::bench::bestSeconds(repetitions, [&] {
            const std::unique_ptr<float[]> target = std::make_unique_for_overwrite<float[]>(count);
            std::memcpy(target.get(), source.data(), count * sizeof(float));
            g_sink = g_sink + target[count - 1];
        });
        report("readTexture V,U / memcpy into fresh memory", plainSeconds, copy);
    }

    {
        std::vector<float> source(count, 1.0f), target(count);
        const double permute = ov::bench::bestSeconds(repetitions, [&] {
            std::vector<std::uint64_t> shape { side, side, channels };
            lumf::permuteAxes(source.data(), target.data(), shape, { 1, 0, 2 });
            g_sink = g_sink + target[count - 1];
        });
        const double numpyOnly = ov::bench::h5pyBestSeconds(path,
            "a = np.random.default_rng(24).random((4096, 4096, 3), dtype=np.float32)",
            "    b = np.ascontiguousarray(a.transpose(1, 0, 2))", repetitions, scratch);
        if (numpyOnly > 0)
            report("permuteAxes / numpy ascontiguousarray(transpose)", permute, numpyOnly);
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
