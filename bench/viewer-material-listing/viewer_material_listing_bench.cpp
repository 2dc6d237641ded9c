// Listing 1,000 single-material files, as a ratio (ours / bare):
//   the materials control's listing of the folder (open each file, select
//   its material, make its descriptor, batches on the control thread) from
//   the request to `Finished`
//                              vs   H5Fopen, iterating "/com.orvane.Materials"
//                                   and H5Fclose per file
// and the read system calls of one listing on each side.
// Warm cache: each side runs once (and is checked) before it is timed. Build Release to read
// the ratio; the target is 2.5 or less.
#include <Viewer/Control/Materials/MaterialsControl.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>

#include <BenchTiming.h>
#include <ReadCalls.h>

#include <QCoreApplication>

#include <hdf5.h>

#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>

namespace {

constexpr int fileCount = 1000;

volatile std::size_t g_sink = 0;

void writeMaterialFile(const std::filesystem::path& path)
{
    lumf::LumfFile file(path, true, false, false);
    auto* material = dynamic_cast<lumf::LumfMaterialNode*>(file.getMaterialsNode(true)->createChild(
        "M", lumf::LumfMaterialNode::staticTypeKey(), false));
    material->getRepresentationsNode(true)->createChild(
        "0", lumf::LumfVolumetricRepresentationNode::staticTypeKey(), false);
    file.close();
}

herr_t countLink(hid_t, const char*, const H5L_info_t*, void* count)
{
    ++*static_cast<std::size_t*>(count);
    return 0;
}

std::size_t listBare(const std::filesystem::path& folder)
{
    std::size_t materials = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const hid_t file = H5Fopen(entry.path().c_str(), H5F_ACC_RDONLY, H5P_DEFAULT);
        const hid_t group = H5Gopen2(file, "/com.orvane.Materials", H5P_DEFAULT);
        H5Literate(group, H5_INDEX_NAME, H5_ITER_NATIVE, nullptr, countLink, &materials);
        H5Gclose(group);
        H5Fclose(file);
    }
    return materials;
}

/// The listing from the request to its `Finished`; the number of listed
/// descriptors.
std::size_t listThroughControl(Vistrel::Viewer::Control::Materials::MaterialsControl& control,
    const std::filesystem::path& folder)
{
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::size_t listed = 0;
    const auto batches = control.materialsLoaded().connect(
        [&](const Libraries::Materials::Descriptor::MaterialDescriptorListPtr& list, bool) {
            std::lock_guard lock(mutex);
            listed += list->size();
        });
    const auto statuses = control.loadStatusChanged().connect(
        [&](const Vistrel::Viewer::Control::Data::LoadStatusPtr& status) {
            if (status->state != Vistrel::Viewer::Control::Data::LoadStatus::Finished)
                return;
            std::lock_guard lock(mutex);
            done = true;
            finished.notify_all();
        });
    control.loadMaterials(folder);
    std::unique_lock lock(mutex);
    finished.wait(lock, [&] { return done; });
    lock.unlock();
    batches.disconnect();
    statuses.disconnect();
    return listed;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    std::random_device random;
    const std::filesystem::path folder = std::filesystem::temp_directory_path()
        / ("viewer-material-listing-" + std::to_string(random()));
    std::filesystem::create_directories(folder);
    for (int i = 0; i < fileCount; ++i)
        writeMaterialFile(folder / ("material" + std::to_string(i) + ".lumf"));

    Vistrel::Viewer::Control::Materials::MaterialsControl control;
    std::size_t listed = 0;
    std::size_t materials = 0;
    const std::uint64_t ourReads
        = ov::bench::readCallsOf([&] { listed = listThroughControl(control, folder); });
    const std::uint64_t bareReads = ov::bench::readCallsOf([&] { materials = listBare(folder); });
    if (listed != fileCount || materials != fileCount)
        std::printf("warning: %zu listed, %zu materials found, %d files written\n", listed,
            materials, fileCount);
    const auto [ours, bare] = ov::bench::bestOfAlternating(
        3, [&] { g_sink = g_sink + listThroughControl(control, folder); },
        [&] { g_sink = g_sink + listBare(folder); });
    std::printf("listing %d single-material files          ours %9.4f s  bare %9.4f s  ratio %6.2f"
                "  (target <= 2.5)\n",
        fileCount, ours, bare, ours / bare);
    std::printf("read system calls                           ours %9llu  bare %9llu\n",
        static_cast<unsigned long long>(ourReads), static_cast<unsigned long long>(bareReads));
    control.stop();
    std::filesystem::remove_all(folder);
    return 0;
}
