/*
 * Keeps the system's reason for the first refused write of a file until takeFailedWrite collects
 * it. A failed writeWholeDataset passes through rememberFailedWrite, which stores the reason under
 * the file's identifier; taking it erases the entry. Both sides share one map under one mutex.
 */
#include "FailedWrites.h"

#include "Hdf5ErrorReason.h"
#include "Hdf5Support.h"

#include <map>
#include <mutex>

namespace lumf::hdf5 {

namespace {

/// The reason of the first failed write of each file open for writing, by
/// its identifier (which HDF5 hands out once).
struct FailedWrites {
    std::mutex guard;
    std::map<hid_t, std::string> reasons;
};

FailedWrites& failedWrites()
{
    static FailedWrites failures;
    return failures;
}

} // namespace

void rememberFailedWrite(hid_t object)
{
    // Read first: the next HDF5 API call, H5Iget_file_id, clears the error stack.
    const std::string reason = systemErrorOnStack();
    const Handle file(H5Iget_file_id(object), H5Fclose);
    if (reason.empty() || !file)
        return;
    FailedWrites& failures = failedWrites();
    const std::lock_guard<std::mutex> lock(failures.guard);
    // emplace leaves an existing entry alone, so the first reason stays.
    failures.reasons.emplace(file.get(), reason);
}

bool writeWholeDataset(hid_t dataset, hid_t memoryType, const void* buffer)
{
    if (H5Dwrite(dataset, memoryType, H5S_ALL, H5S_ALL, H5P_DEFAULT, buffer) >= 0)
        return true;
    rememberFailedWrite(dataset);
    return false;
}

std::string takeFailedWrite(hid_t file)
{
    FailedWrites& failures = failedWrites();
    const std::lock_guard<std::mutex> lock(failures.guard);
    const auto found = failures.reasons.find(file);
    if (found == failures.reasons.end())
        return {};
    std::string reason = std::move(found->second);
    failures.reasons.erase(found);
    return reason;
}

} // namespace lumf::hdf5
