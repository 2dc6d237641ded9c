#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <sys/mount.h>
#include <sys/statvfs.h>
#include <unistd.h>

/// A file system of 1 MiB of its own, for the tests of writers that must keep
/// the old file when the disk fills up or refuses writing.
namespace ov::testing {

/// A fresh folder with a 1 MiB tmpfs mounted on it. Mounting needs root (and
/// the right to mount): `mounted()` tells whether it worked; the folder exists
/// either way and is removed with everything in it.
class SmallFileSystem {
public:
    SmallFileSystem()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ov-small-fs-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            return;
        m_folder = pattern;
        m_mounted = ::geteuid() == 0
            && ::mount("tmpfs", m_folder.c_str(), "tmpfs", 0, "size=1m,mode=0755") == 0;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            ::umount2(m_folder.c_str(), MNT_DETACH);
        std::error_code ignored;
        if (!m_folder.empty())
            std::filesystem::remove_all(m_folder, ignored);
    }
    SmallFileSystem(const SmallFileSystem&) = delete;
    SmallFileSystem& operator=(const SmallFileSystem&) = delete;

    bool mounted() const { return m_mounted; }
    const std::filesystem::path& folder() const { return m_folder; }
    std::filesystem::path operator/(const std::string& name) const { return m_folder / name; }

    /// Fills the file system with the file "filler" but for about `bytes`;
    /// false when it holds less than that already or the filler fails.
    bool fillLeaving(std::uintmax_t bytes) const
    {
        struct statvfs status { };
        if (::statvfs(m_folder.c_str(), &status) != 0)
            return false;
        const std::uintmax_t free = std::uintmax_t { status.f_bavail } * status.f_frsize;
        if (free <= bytes)
            return false;
        std::ofstream filler(m_folder / "filler", std::ios::binary);
        const std::vector<char> block(64 * 1024, 'x');
        for (std::uintmax_t left = free - bytes; left > 0 && filler;) {
            const std::uintmax_t now = std::min<std::uintmax_t>(left, block.size());
            filler.write(block.data(), static_cast<std::streamsize>(now));
            left -= now;
        }
        filler.close();
        return !filler.fail();
    }

    bool remountReadOnly() const
    {
        return m_mounted
            && ::mount(nullptr, m_folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
    }

    /// The names of the folder's entries.
    std::vector<std::string> names() const
    {
        std::vector<std::string> result;
        for (const auto& entry : std::filesystem::directory_iterator(m_folder))
            result.push_back(entry.path().filename().string());
        return result;
    }

private:
    std::filesystem::path m_folder;
    bool m_mounted = false;
};

/// A test with a small file system, skipped where none can be mounted.
class SmallFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!m_disk.mounted())
            GTEST_SKIP() << "mounting a small file system needs root";
    }

    SmallFileSystem m_disk;
};

} // namespace ov::testing
