// Saving into material files, as ratios (ours / floor):
//   open for changing, set one root attribute, close    vs   floor
//   open for changing, add a 64 KB material, close      vs   floor
// for files of 100, 300 and 1,000 copies of one material. The floor is the
// eager read-only opening of the same file plus a copy of its bytes: what a
// save that copies the file it keeps must at least do. Each save starts from
// the same file, restored outside the timing. Build Release to read the
// ratios; the target is within 2x. Each line also gives the ratio to that
// floor with the copy flushed to the disk ("flushed"), as every safe save
// flushes what it commits. A last line for each size times HDF5's own copy
// of the whole file into a new one, flushed, with no check, no node tree
// and no change: what a save that copies through HDF5 costs at least.
// Counts given as arguments replace the three (for a profile of one size).
#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/MaterialNodes.h>

#include <BenchTiming.h>

#include <hdf5.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

volatile std::size_t g_sink = 0;

std::vector<float> noise(std::size_t count)
{
    std::vector<float> values(count);
    std::uint32_t state = 12345;
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state) / 4294967296.0f;
    }
    return values;
}

lumf::LumfMaterialNode* addMaterial(lumf::LumfFile& file, const std::string& name)
{
    auto* materials = file.getMaterialsNode(true);
    return materials ? dynamic_cast<lumf::LumfMaterialNode*>(
               materials->createChild(name, lumf::LumfMaterialNode::staticTypeKey(), false))
                     : nullptr;
}

/// A material with a 64 KB texture and a few typed parts, as the program
/// writes one.
bool writeMaterial(lumf::LumfFile& file, const std::string& name, const std::vector<float>& texture)
{
    lumf::LumfMaterialNode* material = addMaterial(file, name);
    if (!material)
        return false;
    const std::uint64_t shape[] = { 64, 64, 4 };
    const std::uint64_t chunk[] = { 16, 64, 4 };
    if (!material->writeData(
            "Texture", texture.data(), H5T_NATIVE_FLOAT, sizeof(float), 3, shape, chunk))
        return false;
    for (int part = 0; part < 4; ++part) {
        lumf::LumfBaseNode* node
            = material->createChild("part " + std::to_string(part), "com.orvane.Regular", false);
        const std::int32_t value = part;
        const std::uint64_t one = 1;
        if (!node || !node->writeData("Value", &value, H5T_NATIVE_INT32, sizeof value, 1, &one))
            return false;
    }
    return true;
}

bool writeLibrary(const std::filesystem::path& path, int count)
{
    const std::vector<float> texture = noise(64 * 64 * 4);
    lumf::LumfFile file(path.string(), true, false, false);
    for (int index = 0; index < count; ++index)
        if (!writeMaterial(file, "material " + std::to_string(index), texture))
            return false;
    return file.close();
}

/// The best of `repetitions` runs of `run`, each on a fresh copy of
/// `pristine` at `path` made before its timing starts.
template <typename Run>
double bestSave(const std::filesystem::path& pristine, const std::filesystem::path& path, Run run)
{
    double best = 1e30;
    for (int repetition = 0; repetition < 3; ++repetition) {
        std::filesystem::copy_file(
            pristine, path, std::filesystem::copy_options::overwrite_existing);
        const auto begin = std::chrono::steady_clock::now();
        if (!run())
            std::fprintf(stderr, "a save failed\n");
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - begin;
        best = std::min(best, took.count());
    }
    return best;
}

/// Copies `from` to `to` and flushes the copy to the disk.
void copyFlushed(const std::filesystem::path& from, const std::filesystem::path& to)
{
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
    const int descriptor = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

/// HDF5's own copy of the file `from` into the new file `to`, in the same
/// format, flushed to the disk.
void copyThroughHdf5(const std::filesystem::path& from, const std::filesystem::path& to)
{
    const hid_t access = H5Pcreate(H5P_FILE_ACCESS);
    H5Pset_libver_bounds(access, H5F_LIBVER_V18, H5F_LIBVER_LATEST);
    const hid_t source = H5Fopen(from.c_str(), H5F_ACC_RDONLY, access);
    const hid_t target = H5Fcreate(to.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access);
    if (H5Ocopy(source, ".", target, "copy", H5P_DEFAULT, H5P_DEFAULT) < 0)
        std::fprintf(stderr, "HDF5's copy failed\n");
    H5Fclose(source);
    H5Fclose(target);
    H5Pclose(access);
    const int descriptor = ::open(to.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::fsync(descriptor);
        ::close(descriptor);
    }
}

void report(const std::string& what, double ours, double floor, double flushedFloor)
{
    std::printf("%-44s ours %8.3f s  floor %8.3f s  ratio %6.2f  flushed %6.2f\n", what.c_str(),
        ours, floor, ours / floor, ours / flushedFloor);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<int> counts { 100, 300, 1000 };
    if (argc > 1) {
        counts.clear();
        for (int i = 1; i < argc; ++i)
            counts.push_back(std::atoi(argv[i]));
    }
    const auto scratch = std::filesystem::temp_directory_path()
        / ("lumf-save-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch);
    const std::vector<float> added = noise(64 * 64 * 4);
    for (const int count : counts) {
        const auto pristine = scratch / ("library-" + std::to_string(count) + ".lumf");
        if (!writeLibrary(pristine, count)) {
            std::fprintf(stderr, "the library of %d materials was not written\n", count);
            return 1;
        }
        const auto path = scratch / "saved.lumf";
        const auto copied = scratch / "copied.lumf";
        const double floor = ov::bench::bestSeconds(3, [&] {
            lumf::LumfFile file(pristine.string(), false, true, false);
            g_sink = g_sink + file.getNumMaterials();
            std::filesystem::copy_file(
                pristine, copied, std::filesystem::copy_options::overwrite_existing);
        });
        const double flushedFloor = ov::bench::bestSeconds(3, [&] {
            lumf::LumfFile file(pristine.string(), false, true, false);
            g_sink = g_sink + file.getNumMaterials();
            copyFlushed(pristine, copied);
        });
        const double attribute = bestSave(pristine, path, [&] {
            lumf::LumfFile file(path.string(), false, false, false);
            const std::int32_t value = 1;
            return file.isOpen()
                && file.getRootNode()->writeScalarAttribute("bench.saved", &value, H5T_NATIVE_INT32)
                && file.close();
        });
        const double material = bestSave(pristine, path, [&] {
            lumf::LumfFile file(path.string(), false, false, false);
            return file.isOpen() && writeMaterial(file, "added", added) && file.close();
        });
        const double hdf5Copy
            = ov::bench::bestSeconds(3, [&] { copyThroughHdf5(pristine, copied); });
        const std::string size = std::to_string(count) + " materials";
        report("one attribute saved, " + size, attribute, floor, flushedFloor);
        report("a 64 KB material added, " + size, material, floor, flushedFloor);
        report("HDF5's copy alone, " + size, hdf5Copy, floor, flushedFloor);
    }
    std::filesystem::remove_all(scratch);
    return 0;
}
