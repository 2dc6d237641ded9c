#pragma once

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace MIRAVEL::utils::test {

/// Under `root`: a folder only its owner may enter, and beside it a sticky
/// folder that everyone may write, as /tmp is, owned by `sharedOwner`. The
/// caller plants links in the second that lead into the first.
struct PrivateAndSharedFolders {
    std::filesystem::path privateFolder;
    std::filesystem::path shared;

    PrivateAndSharedFolders(const std::filesystem::path& root, uid_t sharedOwner)
        : privateFolder(root / "private")
        , shared(root / "shared")
    {
        std::filesystem::create_directory(privateFolder);
        std::filesystem::create_directory(shared);
        EXPECT_EQ(::chmod(privateFolder.c_str(), 0700), 0);
        EXPECT_EQ(::chown(shared.c_str(), sharedOwner, 0), 0);
        EXPECT_EQ(::chmod(shared.c_str(), 01777), 0);
    }
};

} // namespace MIRAVEL::utils::test
