#include "Hdf5FileClose.h"

#include "hdf5/FailedWrites.h"
#include "hdf5/Hdf5ErrorReason.h"
#include "hdf5/Hdf5Support.h"
#include "hdf5/WrittenFiles.h"

#include <cstring>

namespace lumf {

namespace {

// HDF5 1.10 releases a file whose close fails (a write or the final size
// change refused by a full disk or a file-size limit) but keeps its
// identifier, and its shutdown at exit closes that released file again and
// crashes. A close must therefore not fail: once the file's content no
// longer counts, its driver is switched to one that takes every write and
// size change without doing it, and the close runs to its end, closing the
// descriptor and leaving nothing in HDF5's tables. The file's bytes are not
// lost by that: they were never complete, and the caller throws the copy
// away or restores the backup. Pointing the descriptor elsewhere (the null
// device, a file in memory) does not do: the close also sets the file's
// size, which only a regular file takes, and a file-size limit refuses that
// beyond the limit for every regular file.

herr_t discardWrite(H5FD_t*, H5FD_mem_t, hid_t, haddr_t, size_t, const void*)
{
    return 0;
}

herr_t discardSizeChange(H5FD_t*, hid_t, hbool_t)
{
    return 0;
}

herr_t discardFlush(H5FD_t*, hid_t, hbool_t)
{
    return 0;
}

/// The driver of `fileId` when it is HDF5's plain POSIX driver, the one
/// every file opened from a path uses; null otherwise. HDF5 hands out a
/// pointer to that driver's descriptor, which it keeps right after the part
/// that every driver's file starts with (H5FD_t); the driver and its name
/// found there confirm the place.
H5FD_t* posixDriver(hid_t fileId)
{
    const hdf5::Handle access(H5Fget_access_plist(fileId), H5Pclose);
    if (!access || H5Pget_driver(access.get()) != H5FD_SEC2)
        return nullptr;
    void* handle = nullptr;
    if (H5Fget_vfd_handle(fileId, access.get(), &handle) < 0 || !handle)
        return nullptr;
    auto* driver = reinterpret_cast<H5FD_t*>(static_cast<char*>(handle) - sizeof(H5FD_t));
    if (driver->driver_id != H5FD_SEC2 || !driver->cls || !driver->cls->name
        || std::strcmp(driver->cls->name, "sec2") != 0)
        return nullptr;
    return driver;
}

/// Makes the driver of `fileId` take writes and size changes without doing
/// them, so that its close cannot fail; false when its driver is not the
/// one this can be done for.
bool discardFurtherWrites(hid_t fileId)
{
    H5FD_t* driver = posixDriver(fileId);
    if (!driver)
        return false;
    // One class for every such file: HDF5 reads it until the file is closed.
    static const H5FD_class_t discarding = [original = driver->cls] {
        H5FD_class_t changed = *original;
        changed.write = &discardWrite;
        changed.truncate = &discardSizeChange;
        if (changed.flush)
            changed.flush = &discardFlush;
        return changed;
    }();
    driver->cls = &discarding;
    return true;
}

/// The system's reason for the failed call on this thread's error stack,
/// or HDF5's own where no system call failed.
std::string failureOnStack()
{
    const std::string systemError = hdf5::systemErrorOnStack();
    return systemError.empty() ? hdf5::errorStackReason() : systemError;
}

bool isOpenForWriting(hid_t fileId)
{
    unsigned intent = 0;
    return H5Fget_intent(fileId, &intent) >= 0 && (intent & H5F_ACC_RDWR) != 0;
}

} // namespace

bool closeHdf5File(hid_t fileId, bool writable, std::string& why)
{
    hdf5::QuietErrors quiet;
    // A write that failed earlier may have left out what HDF5 could not
    // write then.
    const std::string failedEarlier = hdf5::takeFailedWrite(fileId);
    const bool written
        = !writable || (failedEarlier.empty() && H5Fflush(fileId, H5F_SCOPE_LOCAL) >= 0);
    why = written ? std::string() : failedEarlier.empty() ? failureOnStack() : failedEarlier;
    // A file opened for writing writes at its close as well; what it still
    // holds is not wanted after a failed write, nor when the caller keeps
    // nothing of it.
    if ((!written || !writable) && isOpenForWriting(fileId) && discardFurtherWrites(fileId)) {
        // A flush that failed half way leaves HDF5's metadata cache in the
        // middle of a flush, which the flush of the close then refuses to
        // begin; one more, whose writes now go nowhere, ends it.
        H5Fflush(fileId, H5F_SCOPE_LOCAL);
    }
    hdf5::forgetFileWrittenHere(fileId);
    const bool closed = H5Fclose(fileId) >= 0;
    if (!closed && why.empty())
        why = failureOnStack();
    return written && closed;
}

} // namespace lumf
