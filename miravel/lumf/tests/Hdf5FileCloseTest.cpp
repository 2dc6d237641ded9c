#include "ChangeInChild.h"
#include "TestTools.h"

#include "file/Hdf5FileClose.h"
#include "hdf5/Hdf5Support.h"

#include <hdf5.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using lumf::hdf5::Handle;
using MIRAVEL::utils::test::ScratchFolder;

/// True when a descriptor of this process still refers to `path`.
bool isOpenInProcess(const std::filesystem::path& path)
{
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        std::error_code error;
        if (std::filesystem::read_symlink(entry.path(), error) == path)
            return true;
    }
    return false;
}

/// Creates `path` and writes 2 MiB into it, more than a file may grow to
/// once `limitFileSizes` holds, then a group, which HDF5 places after them;
/// the open file.
hid_t createOverfullFile(const std::filesystem::path& path)
{
    const hid_t file = H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, H5P_DEFAULT);
    const std::vector<float> values = lumf::test::noise(std::size_t(1) << 19);
    const hsize_t count = values.size();
    const Handle space(H5Screate_simple(1, &count, nullptr), H5Sclose);
    const Handle dataset(H5Dcreate2(file, "Data", H5T_NATIVE_FLOAT, space.get(), H5P_DEFAULT,
                             H5P_DEFAULT, H5P_DEFAULT),
        H5Dclose);
    H5Dwrite(dataset.get(), H5T_NATIVE_FLOAT, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Gclose(H5Gcreate2(file, "after", H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    return file;
}

} // namespace

// A file whose writes fail, closed with what HDF5 still holds or without, is
// closed once and for all: its descriptor is closed and HDF5 lists nothing
// of it, not even when the program ends. A close that fails says why, in
// the system's words.
TEST(Hdf5FileClose, AFileWhoseWritesFailIsClosedOnceAndForAll)
{
    ScratchFolder scratch;
    const auto path = scratch / "overfull.h5";
    for (const bool writable : { true, false }) {
        SCOPED_TRACE(writable ? "writing what HDF5 holds" : "keeping nothing");
        std::string why;
        // Bit 0: the close reported success; bit 1: something was left open.
        const int report = lumf::test::reportOfChild(
            [&](std::string& told) {
                if (!lumf::test::limitFileSizes())
                    return 4;
                lumf::hdf5::QuietErrors quiet;
                // What the test program held before the fork (such as the
                // process-wide types of stored strings, made by any earlier
                // opening of a material file) is no part of this file.
                const ssize_t heldBefore = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL);
                const bool closed = lumf::closeHdf5File(createOverfullFile(path), writable, told);
                const bool leftOpen = H5Fget_obj_count(H5F_OBJ_ALL, H5F_OBJ_ALL) != heldBefore
                    || isOpenInProcess(path);
                return (closed ? 1 : 0) | (leftOpen ? 2 : 0);
            },
            &why);
        EXPECT_EQ(report, writable ? 0 : 1);
        EXPECT_EQ(why, writable ? "File too large" : "");
    }
}
