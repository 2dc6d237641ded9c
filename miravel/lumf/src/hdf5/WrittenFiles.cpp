#include "WrittenFiles.h"

#include "Hdf5Support.h"

#include <mutex>
#include <set>

namespace lumf::hdf5 {

namespace {

/// The files noted, by identifier: HDF5 hands out one per open file and
/// gives the same one back for each of its objects (H5Iget_file_id).
struct WrittenFiles {
    std::mutex guard;
    std::set<hid_t> files;
};

WrittenFiles& writtenFiles()
{
    static WrittenFiles written;
    return written;
}

bool isOpenForWriting(hid_t file)
{
    unsigned intent = 0;
    return H5Fget_intent(file, &intent) >= 0 && (intent & H5F_ACC_RDWR) != 0;
}

bool isNoted(hid_t file)
{
    WrittenFiles& written = writtenFiles();
    const std::lock_guard<std::mutex> lock(written.guard);
    return written.files.count(file) > 0;
}

} // namespace

void noteFileWrittenHere(hid_t file)
{
    WrittenFiles& written = writtenFiles();
    const std::lock_guard<std::mutex> lock(written.guard);
    written.files.insert(file);
}

void forgetFileWrittenHere(hid_t file)
{
    WrittenFiles& written = writtenFiles();
    const std::lock_guard<std::mutex> lock(written.guard);
    written.files.erase(file);
}

bool isFileWrittenHere(hid_t object)
{
    const Handle file(H5Iget_file_id(object), H5Fclose);
    return file && isOpenForWriting(file.get()) && isNoted(file.get());
}

} // namespace lumf::hdf5
