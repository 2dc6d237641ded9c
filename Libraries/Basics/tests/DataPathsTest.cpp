/*
 * Checks where data files are looked up and when a path counts as writable, in a program that must
 * not have created a QCoreApplication.
 */
#include <Libraries/Basics/DataPaths.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <QCoreApplication>

using namespace Libraries::Basics;

TEST(DataPaths, WithoutAnApplicationTheRootIsTheFolderOfTheExecutable)
{
    ASSERT_EQ(QCoreApplication::instance(), nullptr);
    // On Linux this link names the running binary, whatever the working directory is.
    const std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(getDataRootPath(), std::filesystem::canonical(executable.parent_path()));
    // Either separator: callers name some files the Windows way.
    EXPECT_EQ(getDataPath("Data\\Profiles\\x.icc"), getDataRootPath() / "Data/Profiles/x.icc");
    EXPECT_EQ(getDataPath("Data/Lumf"), getDataRootPath() / "Data/Lumf");
}

TEST(DataPaths, WritablePathsAndTheirFallBack)
{
    const MIRAVEL::utils::test::ScratchFolder scratch;
    // Missing folders are no obstacle as long as an existing ancestor can be written to.
    EXPECT_TRUE(isWritablePath(scratch / "not/yet/there.mvs"));
    EXPECT_TRUE(isWritablePath(scratch.path()));
    EXPECT_FALSE(isWritablePath({}));
    // A relative path none of whose ancestors exists.
    const std::filesystem::path nowhere = "no-such-folder-of-the-tests/scene.mvs";
    EXPECT_FALSE(isWritablePath(nowhere));
    // Only the file name survives the fall-back; the missing folder is dropped.
    EXPECT_EQ(getWritablePathOrDocuments(nowhere),
        std::filesystem::path(getDocumentsPath()) / "scene.mvs");
    EXPECT_EQ(getWritablePathOrDocuments(scratch / "a.mvs"), scratch / "a.mvs");
}
