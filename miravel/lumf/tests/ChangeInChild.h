#pragma once

#include "MaterialTestSupport.h"

#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include <H5Tpublic.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <vector>

namespace lumf::test {

/// Values that deflate cannot shrink much.
inline std::vector<float> noise(std::size_t count)
{
    std::vector<float> values(count);
    std::uint32_t state = 12345;
    for (float& value : values) {
        state = state * 1664525u + 1013904223u;
        value = static_cast<float>(state) / 4294967296.0f;
    }
    return values;
}

/// The ids a child process changes a file with: a user, its group and the
/// groups it is a member of.
struct ChildIds {
    uid_t user;
    gid_t group;
    std::vector<gid_t> groups;
};

/// How a child process changes a file.
struct ChildChange {
    /// None keeps the ids of the test.
    std::optional<ChildIds> ids;
    /// The child's temporary folder (TMPDIR), unless empty.
    std::filesystem::path temporaryFolder;
    /// False: no file may grow past 256 KiB, as on a full disk, and the
    /// change adds 2 MiB.
    bool fits = true;
};

/// Opens the existing file at `path` writable in a child process, adds the
/// material "added" and, when the change does not fit, a group "big"
/// holding 2 MiB. The child only reports through its exit status, returned
/// here: 0 when the close succeeded, 1 when it failed, 2 when the file did
/// not open, 3 when the child could not take its ids or limit; -1 when it
/// did not exit.
inline int changeInChild(const std::filesystem::path& path, const ChildChange& change)
{
    const pid_t child = ::fork();
    if (child == 0) {
        if (change.ids
            && (::setgroups(change.ids->groups.size(), change.ids->groups.data()) != 0
                || ::setgid(change.ids->group) != 0 || ::setuid(change.ids->user) != 0))
            ::_exit(3);
        if (!change.temporaryFolder.empty())
            ::setenv("TMPDIR", change.temporaryFolder.c_str(), 1);
        if (!change.fits) {
            const rlimit limit { 256 * 1024, 256 * 1024 };
            // Writes past the limit fail with EFBIG instead of ending the
            // process.
            std::signal(SIGXFSZ, SIG_IGN);
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                ::_exit(3);
        }
        bool closed = false;
        {
            LumfFile file(path.string(), false, false, false);
            if (!file.isOpen())
                ::_exit(2);
            addMaterial(file, "added");
            if (!change.fits) {
                LumfBaseNode* node = file.getRootNode()->createChild("big", regularTypeKey, false);
                const std::vector<float> values = noise(std::size_t(1) << 19);
                const std::uint64_t count = values.size();
                if (node)
                    node->writeData(
                        "Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count);
            }
            closed = file.close();
        }
        ::_exit(closed ? 0 : 1);
    }
    int status = 0;
    if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

} // namespace lumf::test
