// Loading the metadata document of a material whose metadata holds 500
// float datasets of 16 values, against h5py reading the same datasets into
// numpy. h5py_metadata_peer.py writes the file first, so both read one file.
#include <lumf/LumfFile.h>
#include <lumf/metadata/MetaDataDocument.h>
#include <lumf/node/LumfBaseNode.h>

#include <BenchTiming.h>
#include <PythonPeer.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

constexpr int repetitions = 5;

/// Best seconds of the h5py peer, which also writes `file`; negative when
/// it cannot run.
double h5pySeconds(const std::filesystem::path& file)
{
    const std::string command = std::string("'") + LUMF_METADATA_BENCH_PYTHON + "' '"
        + LUMF_METADATA_BENCH_SCRIPT + "' '" + file.string() + "' " + std::to_string(repetitions);
    return ov::bench::peerSeconds(command);
}

} // namespace

int main()
{
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("lumf-metadata-bench-" + std::to_string(std::rand()) + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    const std::filesystem::path path = folder / "metadata.lumf";
    const double peer = h5pySeconds(path);
    if (peer <= 0) {
        std::fprintf(stderr, "the h5py peer could not write and read %s\n", path.c_str());
        std::filesystem::remove_all(folder);
        return 1;
    }
    double ours = -1;
    std::size_t values = 0;
    {
        lumf::LumfFile file(path.string(), false, true, false);
        lumf::LumfBaseNode* material = file.isOpen()
            ? lumf::LumfBaseNode::resolvePath(file.getRootNode(), "com.orvane.Materials/M")
            : nullptr;
        if (!material) {
            std::fprintf(stderr, "cannot open the material in %s\n", path.c_str());
            std::filesystem::remove_all(folder);
            return 1;
        }
        ours = ov::bench::bestSeconds(repetitions, [&] {
            const lumf::LumfDocument document(material, nullptr, false);
            const lumf::LumfDocBaseNode* meta = document.root->findChild("com.orvane.MetaData");
            values = meta ? meta->getValues().size() : 0;
        });
    }
    std::filesystem::remove_all(folder);

    std::printf("LumfDocument of a material of %zu datasets: %.4f s\n", values, ours);
    std::printf("h5py reading the same datasets: %.4f s\n", peer);
    std::printf("ratio LumfDocument / h5py: %.3f\n", ours / peer);
    return 0;
}
