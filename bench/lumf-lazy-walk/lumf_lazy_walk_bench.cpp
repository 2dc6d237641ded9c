// Walking every node of a file of 300 materials and reading its data, as
// a ratio (lazy / eager):
//   lazy read-only open + the walk   vs   eager read-only open + the walk
// Each material holds one dataset whose read is refused (it asks for fewer
// elements than stored), so each walk makes 300 refusal texts. A lazy
// opening opens groups where a listing found them, by address; a text that
// asked HDF5 for such a group's path would have it walk the whole file,
// once per refusal. Build Release to read the ratio; the target is within
// 1.5x.
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <BenchTiming.h>

#include <hdf5.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

constexpr int materials = 300;
constexpr int nodesPerMaterial = 12;
constexpr hsize_t valuesPerDataset = 64;

volatile std::size_t g_sink = 0;

void setType(hid_t group, const char* key)
{
    const hid_t type = H5Tcopy(H5T_C_S1);
    H5Tset_size(type, H5T_VARIABLE);
    const hid_t space = H5Screate(H5S_SCALAR);
    const hid_t attribute = H5Acreate2(group, "lumf.type", type, space, H5P_DEFAULT, H5P_DEFAULT);
    H5Awrite(attribute, type, &key);
    H5Aclose(attribute);
    H5Sclose(space);
    H5Tclose(type);
}

hid_t createGroup(hid_t parent, const std::string& name, const char* key)
{
    const hid_t group = H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    setType(group, key);
    return group;
}

void writeValues(hid_t group, const char* name)
{
    const std::vector<float> values(valuesPerDataset, 0.5f);
    const hid_t space = H5Screate_simple(1, &valuesPerDataset, nullptr);
    const hid_t dataset
        = H5Dcreate2(group, name, H5T_NATIVE_FLOAT, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    H5Dwrite(dataset, H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Dclose(dataset);
    H5Sclose(space);
}

/// 300 materials of 12 nodes, each node with two datasets, as the program
/// writes them.
void writeSyntheticFile(const std::filesystem::path& path)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18);
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    const hid_t root = H5Gopen2(file, "/", H5P_DEFAULT);
    const hid_t space = H5Screate(H5S_SCALAR);
    const std::pair<const char*, int> version[] = { { "lumf.version.major", 1 },
        { "lumf.version.minor", 9 }, { "lumf.version.revision", 0 } };
    for (const auto& [name, value] : version) {
        const hid_t attribute
            = H5Acreate2(root, name, H5T_NATIVE_INT, space, H5P_DEFAULT, H5P_DEFAULT);
        H5Awrite(attribute, H5T_NATIVE_INT, &value);
        H5Aclose(attribute);
    }
    const hid_t collection
        = createGroup(root, "com.orvane.Materials", "com.orvane.Collection<com.orvane.Material>");
    for (int m = 0; m < materials; ++m) {
        const hid_t material
            = createGroup(collection, "material " + std::to_string(m), "com.orvane.Material");
        writeValues(material, "refused");
        for (int n = 0; n < nodesPerMaterial; ++n) {
            const hid_t node
                = createGroup(material, "node " + std::to_string(n), "com.orvane.Regular");
            writeValues(node, "first");
            writeValues(node, "second");
            H5Gclose(node);
        }
        H5Gclose(material);
    }
    H5Gclose(collection);
    H5Sclose(space);
    H5Gclose(root);
    H5Fclose(file);
    H5Pclose(access);
}

/// Reads every dataset of `node` and of the nodes below it; the dataset
/// "refused" is asked for one element too few.
void walk(const lumf::LumfBaseNode& node, std::vector<float>& buffer)
{
    std::vector<std::string> datasets;
    node.getDatasetNames(datasets, false);
    for (const std::string& name : datasets) {
        const std::uint64_t count = name == "refused" ? valuesPerDataset - 1 : valuesPerDataset;
        g_sink = g_sink + node.readFloatData(name, buffer.data(), count);
    }
    for (const std::string& name : node.getChildNames())
        if (const lumf::LumfBaseNode* child = node.getChild(name))
            walk(*child, buffer);
}

double timeWalk(const std::filesystem::path& path, bool lazy)
{
    std::vector<float> buffer(valuesPerDataset);
    return ov::bench::bestSeconds(5, [&] {
        const lumf::LumfFile file(path.string(), false, true, lazy);
        walk(*file.getRootNode(), buffer);
    });
}

} // namespace

int main()
{
    const auto scratch = std::filesystem::temp_directory_path()
        / ("lumf-lazy-walk-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const auto path = scratch / "materials.lumf";
    writeSyntheticFile(path);
    if (!lumf::LumfFile(path.string(), false, true, true).isOpen()) {
        std::fprintf(stderr, "the synthetic file does not open\n");
        return 1;
    }
    const double lazy = timeWalk(path, true);
    const double eager = timeWalk(path, false);
    std::printf("%-48s ours %9.4f s  peer %9.4f s  ratio %7.2f\n",
        "lazy walk, 300 materials / eager walk", lazy, eager, lazy / eager);
    std::filesystem::remove_all(scratch);
    return 0;
}
