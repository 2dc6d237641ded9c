// Reading a resource through its lookup operator, as a ratio (ours / peer):
//   Resource(lookup operator) of a 4096 x 4096 x 3 half-float "Data" resource
//   vs   H5Dread of the same dataset's raw halves plus a plain loop turning
//        them into floats
// Both run with a warm cache: the file is read once before timing. Build
// Release to read the ratio; the target is within 1.5x.
#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/Resource.h>

#include <miravel/utils/Texture.h>

#include <BenchTiming.h>

#include <hdf5.h>
#include <ov/image/Half.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr std::uint64_t side = 4096;
constexpr std::uint64_t channels = 3;
constexpr std::uint64_t count = side * side * channels;
constexpr int repetitions = 5;

volatile float g_sink = 0;

/// Where the writer put the resource's dataset and the lookup operator.
struct Paths {
    std::string dataset;
    std::string lookup;
};

/// A material with a tabulated BRDF whose "Data" lookup operator locates one
/// half-float data resource of random values.
bool writeFile(const std::filesystem::path& path, Paths& paths)
{
    MIRAVEL::utils::Texture<float> image(side, side, 1, channels);
    std::mt19937 random(28);
    std::uniform_real_distribution<float> uniform(0.0f, 1.0f);
    for (std::uint64_t i = 0; i < count; ++i)
        image.getData()[i] = uniform(random);

    lumf::LumfFile file(path.string(), true, false, false);
    auto* materials = file.isOpen() ? file.getMaterialsNode(true) : nullptr;
    auto* material = materials ? dynamic_cast<lumf::LumfMaterialNode*>(materials->createChild(
                         "m", lumf::LumfMaterialNode::staticTypeKey(), false))
                               : nullptr;
    auto* representations = material ? material->getRepresentationsNode(true) : nullptr;
    auto* resources = material ? material->getResourcesNodeCreating(true) : nullptr;
    if (!representations || !resources)
        return false;
    lumf::LumfBaseNode* representation
        = representations->createChild("0", lumf::LumfTabulatedBrdfNode::staticTypeKey(), false);
    auto* data = dynamic_cast<lumf::LumfResourceNode*>(
        resources->createChild("Data", lumf::LumfDataNode::staticTypeKey(), false));
    if (!representation || !data || !data->writeImage(image, false, true))
        return false;
    lumf::LumfBaseNode* op
        = lumf::getResourceCollection(*representation, true)
              ->createChild("Data", lumf::LumfResourceLookupOperatorNode::staticTypeKey(), false);
    if (!op || !op->writeStringListData("ResourceLocations", { "Data" }))
        return false;
    paths = { data->getPath() + "/Data", op->getPath() };
    return true;
}

double timeResource(lumf::LumfFile& file, const std::string& lookupPath)
{
    const auto* op
        = dynamic_cast<const lumf::LumfResourceLookupOperatorNode*>(file.getNodeByPath(lookupPath));
    if (!op) {
        std::fprintf(stderr, "no lookup operator\n");
        return 0.0;
    }
    return ov::bench::bestSeconds(repetitions, [&] {
        const lumf::resource::Resource resource(op);
        g_sink = g_sink + resource.components.front()->front().getData()[count - 1];
    });
}

double timeRawRead(const std::filesystem::path& path, const std::string& datasetPath)
{
    const hid_t fileId = H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
    const hid_t dataset = H5Dopen2(fileId, datasetPath.c_str(), H5P_DEFAULT);
    const hid_t type = H5Dget_type(dataset);
    std::vector<Imath::half> halves(count);
    std::vector<float> floats;
    const double seconds = ov::bench::bestSeconds(repetitions, [&] {
        if (H5Dread(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, halves.data()) < 0)
            std::fprintf(stderr, "H5Dread failed\n");
        // A fresh buffer each time, as the resource gets.
        floats = std::vector<float>(count);
        for (std::uint64_t i = 0; i < count; ++i)
            floats[i] = static_cast<float>(halves[i]);
        g_sink = g_sink + floats[count - 1];
    });
    H5Tclose(type);
    H5Dclose(dataset);
    H5Fclose(fileId);
    return seconds;
}

} // namespace

int main()
{
    const std::filesystem::path path = std::filesystem::temp_directory_path()
        / ("resource-node-bench-" + std::to_string(getpid()) + ".lumf");
    Paths paths;
    if (!writeFile(path, paths)) {
        std::fprintf(stderr, "could not write %s\n", path.c_str());
        return 1;
    }
    double peer = 0.0;
    double ours = 0.0;
    {
        peer = timeRawRead(path, paths.dataset); // also warms the page cache
        lumf::LumfFile file(path.string(), false, true, false);
        ours = timeResource(file, paths.lookup);
    }
    std::filesystem::remove(path);
    std::printf("%-58s ours %8.4f s  peer %8.4f s  ratio %6.2f\n",
        "Resource(node), 4096^2 x 3 halves vs H5Dread + half loop", ours, peer, ours / peer);
    return 0;
}
