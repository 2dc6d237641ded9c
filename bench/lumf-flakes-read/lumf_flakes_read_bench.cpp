// Reading an inline flakes BTF of 9 x 13 patches of 256 x 256 x 3 half
// floats into a representation item, against a raw H5Dread of the dataset
// followed by a plain half-to-float loop, both with the file in the cache.
// Every patch holds data, so the reader keeps all of them; the target is a
// ratio within 1.5.
#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/HalfConversion.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <BenchTiming.h>

#include <hdf5.h>
#include <ov/image/Half.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr std::uint64_t shape[] = { 9, 13, 256, 256, 3 };
constexpr std::uint64_t valueCount = 9 * 13 * 256 * 256 * 3;
constexpr int repetitions = 5;

lumf::LumfFlakesBtfNode* addFlakes(lumf::LumfFile& file)
{
    auto* materials = file.getMaterialsNode(true);
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(
        materials->createChild("m", lumf::LumfMaterialNode::staticTypeKey(), false));
    auto* representations = material->getRepresentationsNode(true);
    return dynamic_cast<lumf::LumfFlakesBtfNode*>(
        representations->createChild("0", lumf::LumfFlakesBtfNode::staticTypeKey(), false));
}

void writePatches(lumf::LumfFlakesBtfNode& flakes)
{
    std::vector<float> values(valueCount);
    for (std::uint64_t i = 0; i < valueCount; ++i)
        values[i] = float(i % 4093) / 4093.0f;
    std::vector<std::uint16_t> halves(valueCount);
    lumf::convertFloatsToHalfBits(values.data(), valueCount, halves.data());
    flakes.writeHalfData("Data", halves.data(), 5, shape);
}

/// The raw peer: the stored halves in one read, then widened to floats.
double rawSeconds(const lumf::LumfFlakesBtfNode& flakes)
{
    float sink = 0.0f;
    const double seconds = ov::bench::bestSeconds(repetitions, [&] {
        std::vector<Imath::half> halves(valueCount);
        const hid_t dataset = H5Dopen2(flakes.getGroupId(), "Data", H5P_DEFAULT);
        H5Dread(dataset, H5T_NATIVE_UINT16, H5S_ALL, H5S_ALL, H5P_DEFAULT, halves.data());
        H5Dclose(dataset);
        std::vector<float> floats(valueCount);
        for (std::uint64_t i = 0; i < valueCount; ++i)
            floats[i] = float(halves[i]);
        sink += floats[valueCount / 2];
    });
    std::fprintf(stderr, "(checksum %g)\n", double(sink));
    return seconds;
}

double readerSeconds(const lumf::LumfFlakesBtfNode& flakes)
{
    std::size_t components = 0;
    const double seconds = ov::bench::bestSeconds(repetitions, [&] {
        lumf::resource::ResourceCache cache;
        lumf::resource::LumfRepresentationItem item;
        item.readFlakesBtfNode(&flakes, cache);
        components = item.getResources().begin()->second->getResource()->components.size();
    });
    std::fprintf(stderr, "(%zu patches kept)\n", components);
    return seconds;
}

} // namespace

int main()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("lumf-flakes-read-bench-" + std::to_string(getpid()) + ".lumf");
    double raw = 0.0;
    double reader = 0.0;
    {
        lumf::LumfFile file(path.string(), true, false, false);
        lumf::LumfFlakesBtfNode* flakes = addFlakes(file);
        if (!flakes) {
            std::fprintf(stderr, "could not build the flakes node\n");
            return 1;
        }
        writePatches(*flakes);
        rawSeconds(*flakes); // warms the cache
        raw = rawSeconds(*flakes);
        reader = readerSeconds(*flakes);
    }
    std::filesystem::remove(path);
    std::printf("raw read + widening: %.4f s\n", raw);
    std::printf("readFlakesBtfNode:   %.4f s\n", reader);
    std::printf("ratio: %.2f (target within 1.5)\n", reader / raw);
    return 0;
}
