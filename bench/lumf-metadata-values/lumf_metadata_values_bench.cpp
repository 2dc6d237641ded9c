// Reading the 500 small datasets of one node into metadata values (names
// listed, each dataset's flags, shape, kind and data read) against h5py
// reading the same datasets whole. The metadata document of a material does
// this for every node, so the ratio is the target: within 2.
#include <lumf/LumfFile.h>
#include <lumf/metadata/DatasetValue.h>
#include <lumf/metadata/MetaDataHelpers.h>
#include <lumf/node/LumfBaseNode.h>

#include <BenchTiming.h>
#include <PythonPeer.h>

#include <hdf5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

constexpr int datasetCount = 500;
constexpr int repetitions = 20;

/// Five kinds of small metadata in turn: a float, an int, a text, a Vec3f and
/// a 16-float vector.
void writeDatasets(lumf::LumfBaseNode& node)
{
    const std::vector<float> sixteen(16, 0.5f);
    const float three[] = { 1, 2, 3 };
    for (int i = 0; i < datasetCount; ++i) {
        const std::string name = "value" + std::to_string(i);
        const std::uint64_t one = 1;
        switch (i % 5) {
        case 0: {
            const float value = float(i) * 0.25f;
            node.writeData(name, &value, H5T_NATIVE_FLOAT, 4, 1, &one);
            break;
        }
        case 1: {
            const std::int32_t value = i;
            node.writeData(name, &value, H5T_NATIVE_INT32, 4, 1, &one);
            break;
        }
        case 2:
            node.writeStringData(name, L"text of dataset " + std::to_wstring(i));
            break;
        case 3:
            lumf::writeFloatArrayData(node, name, three, { 3 });
            break;
        default:
            lumf::writeFloatArrayData(node, name, sixteen, { 16 });
            break;
        }
    }
}

/// Best seconds of h5py; negative when it cannot run.
double h5pySeconds(const std::string& path, const std::string& group)
{
    const std::string command = std::string("'") + LUMF_VALUES_BENCH_PYTHON + "' '"
        + LUMF_VALUES_BENCH_SCRIPT + "' '" + path + "' '" + group + "' "
        + std::to_string(repetitions);
    return ov::bench::peerSeconds(command);
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumf-values-bench-" + std::to_string(std::rand()) + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::string path = (folder / "values.lumf").string();
    const std::string group = "metadata";
    {
        lumf::LumfFile file(path, true, false, false);
        lumf::LumfBaseNode* root = file.isOpen() ? file.getRootNode() : nullptr;
        lumf::LumfBaseNode* node
            = root ? root->createChild(group, "com.orvane.Regular", true) : nullptr;
        if (!node) {
            std::fprintf(stderr, "cannot create %s\n", path.c_str());
            return 1;
        }
        writeDatasets(*node);
    }

    double ours = 0;
    std::size_t read = 0;
    {
        lumf::LumfFile file(path, false, true, false);
        const lumf::LumfBaseNode* node
            = file.isOpen() ? file.getRootNode()->getChild(group) : nullptr;
        if (!node) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        ours = ov::bench::bestSeconds(repetitions, [&] {
            std::vector<std::string> names;
            node->getDatasetNames(names, false);
            std::map<std::string, lumf::DocProperty> values;
            for (const std::string& name : names)
                lumf::readDatasetValue(values[name], node, name, 256, false);
            read = values.size();
        });
    }
    const double peer = h5pySeconds(path, group);
    std::filesystem::remove_all(folder);

    std::printf("readDatasetValue of %zu small datasets: %.5f s\n", read, ours);
    if (peer <= 0) {
        std::printf("h5py: not available\n");
        return 0;
    }
    std::printf("h5py reading them whole:               %.5f s, ratio %.2f\n", peer, ours / peer);
    std::printf("target: ratio <= 2\n");
    return 0;
}
