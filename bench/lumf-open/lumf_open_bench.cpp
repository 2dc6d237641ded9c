// Opening material files, as ratios (ours / peer):
//   eager read-only open of 20,000 typed groups   vs   h5ls -r of the file
//   the same                                      vs   h5py visititems
//   lazy open + getNumMaterials                   vs   h5py open + len()
// and the read system calls of one eager open (HDF5's and the checks').
// The peers run as separate programs; h5ls is timed around the whole run, in
// turns with the eager open, h5py inside the interpreter (its start-up
// excluded). Build Release to read the ratios; the target is within 2x for
// the eager open.
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <BenchTiming.h>
#include <PythonPeer.h>
#include <ReadCalls.h>

#include <hdf5.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <utility>

namespace {

constexpr int materials = 200;
constexpr int groupsPerMaterial = 99; // with the material itself: 100 each

volatile std::size_t g_sink = 0;

void report(const char* what, double ours, double peer)
{
    std::printf("%-48s ours %9.4f s  peer %9.4f s  ratio %7.2f\n", what, ours, peer, ours / peer);
}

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

hid_t createGroup(hid_t parent, const std::string& name, hid_t creation, const char* key)
{
    const hid_t group = H5Gcreate2(parent, name.c_str(), H5P_DEFAULT, creation, H5P_DEFAULT);
    setType(group, key);
    return group;
}

/// 1 + 200 x 100 groups (20,001) below the root, typed and in creation order, as the
/// program writes them.
void writeSyntheticFile(const std::filesystem::path& path)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_V18);
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    const hid_t creation = H5Pcreate(H5P_GROUP_CREATE);
    H5Pset_link_creation_order(creation, H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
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
    const hid_t collection = createGroup(
        root, "com.orvane.Materials", creation, "com.orvane.Collection<com.orvane.Material>");
    for (int m = 0; m < materials; ++m) {
        const hid_t material = createGroup(
            collection, "material " + std::to_string(m), creation, "com.orvane.Material");
        for (int g = 0; g < groupsPerMaterial; ++g)
            H5Gclose(
                createGroup(material, "node " + std::to_string(g), creation, "com.orvane.Regular"));
        H5Gclose(material);
    }
    H5Gclose(collection);
    H5Sclose(space);
    H5Gclose(root);
    H5Pclose(creation);
    H5Fclose(file);
    H5Pclose(access);
}

void runCommand(const std::string& command)
{
    if (std::system(command.c_str()) != 0)
        std::fprintf(stderr, "failed: %s\n", command.c_str());
}

} // namespace

int main()
{
    const auto scratch = std::filesystem::temp_directory_path()
        / ("lumf-open-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const auto path = scratch / "synthetic.lumf";
    writeSyntheticFile(path);
    if (!lumf::LumfFile(path.string(), false, true, false).isOpen()) {
        std::fprintf(stderr, "the synthetic file does not open\n");
        return 1;
    }

    const auto openEagerly = [&] {
        lumf::LumfFile file(path.string(), false, true, false);
        g_sink = g_sink + file.getRootNode()->getNumChildren();
    };
    // In turns, so that both sides meet the same load of the machine.
    const auto [eager, listing] = ov::bench::bestOfAlternating(
        5, openEagerly, [&] { runCommand("h5ls -r '" + path.string() + "' > /dev/null"); });
    report("eager open, 20,001 groups / h5ls -r", eager, listing);
    const std::uint64_t reads = ov::bench::readCallsOf(openEagerly);
    std::printf("%-48s ours %9llu\n", "eager open, read system calls",
        static_cast<unsigned long long>(reads));
    const double visit = ov::bench::h5pyBestSeconds(path, "",
        "    with h5py.File(path, 'r') as f:\n        f.visititems(lambda name, item: None)", 5,
        scratch);
    if (visit > 0)
        report("eager open, 20,001 groups / h5py visititems", eager, visit);

    const double lazy = ov::bench::bestSeconds(5, [&] {
        lumf::LumfFile file(path.string(), false, true, true);
        g_sink = g_sink + file.getNumMaterials();
    });
    const double count = ov::bench::h5pyBestSeconds(path, "",
        "    with h5py.File(path, 'r') as f:\n        n = len(f['com.orvane.Materials'])", 5,
        scratch);
    if (count > 0)
        report("lazy open + getNumMaterials / h5py open + len", lazy, count);

    std::filesystem::remove_all(scratch);
    return 0;
}
