#include "CoreFixtures.h"

#include "hdf5/Hdf5Support.h"
#include "hdf5/ObjectHeaderCheck.h"
#include "hdf5/StoredPages.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <hdf5.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

// An opening reads the file's metadata once, and asks HDF5 nothing per
// group that the checks' walk of the group's header already tells: what a
// link leads to and how a group's links are indexed are read from the
// header as HDF5 would load them.

namespace {

using lumf::LumfFile;
using lumf::hdf5::Handle;
using lumf::test::regularTypeKey;
using MIRAVEL::utils::test::ScratchFolder;

constexpr int openingTopGroups = 10;
constexpr int openingGroupsBelowEach = 4;

/// A material file of 1 + 10 x (1 + 4) groups, small enough for one page.
std::filesystem::path writeOpeningCostFile(const ScratchFolder& scratch)
{
    const auto path = scratch / "nested.lumf";
    LumfFile file(path.string(), true, false, false);
    for (int top = 0; top < openingTopGroups; ++top) {
        lumf::LumfBaseNode* group
            = file.getRootNode()->createChild("g" + std::to_string(top), regularTypeKey, false);
        for (int below = 0; below < openingGroupsBelowEach; ++below)
            group->createChild("h" + std::to_string(below), regularTypeKey, false);
    }
    file.close();
    return path;
}

/// The serial number HDF5 gives the next property list: it counts up and
/// never hands one out twice.
hid_t nextPropertyListNumber()
{
    const hid_t list = H5Pcreate(H5P_FILE_ACCESS);
    H5Pclose(list);
    return list;
}

TEST(OpeningCost, AnEagerOpeningReadsTheFileOnceAndMakesNoListPerGroup)
{
    ScratchFolder scratch;
    const auto path = writeOpeningCostFile(scratch);
    ASSERT_LT(std::filesystem::file_size(path), std::uintmax_t(64) << 10);
    // Once, for the process-wide lists every opening shares.
    LumfFile(path.string(), false, true, false);

    const std::size_t readsBefore = lumf::hdf5::pageReadsInProcess();
    const hid_t listsBefore = nextPropertyListNumber();
    {
        LumfFile file(path.string(), false, true, false);
        ASSERT_TRUE(file.isOpen());
        EXPECT_EQ(file.getRootNode()->getNumChildren(), std::size_t(openingTopGroups));
    }
    const hid_t lists = nextPropertyListNumber() - listsBefore - 1;
    EXPECT_EQ(lumf::hdf5::pageReadsInProcess() - readsBefore, 1u);
    EXPECT_LT(lists, openingTopGroups) << "property lists made by one opening";
}

/// Adds the group `name` to `parent`, its links in creation order where
/// `creationOrder` says so.
void addGroupInCreationOrder(hid_t parent, const char* name, unsigned creationOrder)
{
    const Handle creation(H5Pcreate(H5P_GROUP_CREATE), H5Pclose);
    H5Pset_link_creation_order(creation.get(), creationOrder);
    H5Gclose(H5Gcreate2(parent, name, H5P_DEFAULT, creation.get(), H5P_DEFAULT));
}

/// A file of every kind of object in the format `newest` allows: groups
/// with and without links in creation order, one linked twice, a dataset
/// and a named datatype.
std::filesystem::path writeEveryObjectKind(const ScratchFolder& scratch, H5F_libver_t newest)
{
    const auto path = scratch / ("kinds" + std::to_string(int(newest)) + ".h5");
    const Handle access(H5Pcreate(H5P_FILE_ACCESS), H5Pclose);
    H5Pset_libver_bounds(access.get(), H5F_LIBVER_EARLIEST, newest);
    const Handle file(H5Fcreate(path.c_str(), H5F_ACC_TRUNC, H5P_DEFAULT, access.get()), H5Fclose);
    addGroupInCreationOrder(file.get(), "plain", 0);
    addGroupInCreationOrder(file.get(), "tracked", H5P_CRT_ORDER_TRACKED);
    addGroupInCreationOrder(file.get(), "indexed", H5P_CRT_ORDER_TRACKED | H5P_CRT_ORDER_INDEXED);
    H5Lcreate_hard(file.get(), "plain", file.get(), "again", H5P_DEFAULT, H5P_DEFAULT);
    const Handle space(H5Screate(H5S_SCALAR), H5Sclose);
    H5Dclose(H5Dcreate2(
        file.get(), "data", H5T_NATIVE_INT, space.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT));
    const Handle type(H5Tcopy(H5T_NATIVE_DOUBLE), H5Tclose);
    H5Tcommit2(file.get(), "type", type.get(), H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    return path;
}

TEST(OpeningCost, WhatAHeaderTellsIsWhatHdf5Tells)
{
    ScratchFolder scratch;
    for (const H5F_libver_t newest : { H5F_LIBVER_V18, H5F_LIBVER_LATEST }) {
        const auto path = writeEveryObjectKind(scratch, newest);
        const Handle file(H5Fopen(path.c_str(), H5F_ACC_RDONLY, H5P_DEFAULT), H5Fclose);
        ASSERT_TRUE(file);
        for (const char* name : { "plain", "tracked", "indexed", "again", "data", "type" }) {
            SCOPED_TRACE(std::string(name) + ", newest format " + std::to_string(int(newest)));
            H5O_info_t expected {};
            ASSERT_GE(
                H5Oget_info_by_name2(file.get(), name, &expected, H5O_INFO_BASIC, H5P_DEFAULT), 0);
            H5O_info_t found {};
            ASSERT_GE(
                lumf::hdf5::soundObjectInfo(file.get(), name, expected.addr, found, H5P_DEFAULT),
                0);
            EXPECT_EQ(found.type, expected.type);
            EXPECT_EQ(found.rc, expected.rc);
            EXPECT_EQ(found.addr, expected.addr);
            if (expected.type != H5O_TYPE_GROUP)
                continue;
            const Handle group(H5Gopen2(file.get(), name, H5P_DEFAULT), H5Gclose);
            const bool indexed
                = lumf::hdf5::chooseLinkIndex(group.get(), true) == H5_INDEX_CRT_ORDER;
            EXPECT_EQ(lumf::hdf5::storedLinksInCreationOrder(group.get(), expected.addr),
                std::optional<bool>(indexed));
        }
    }
}

} // namespace
