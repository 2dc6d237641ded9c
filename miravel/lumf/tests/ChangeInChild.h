#pragma once

#include "MaterialTestSupport.h"

#include <lumf/LastFailure.h>
#include <lumf/LumfFile.h>
#include <lumf/node/LumfBaseNode.h>

#include "StartGate.h"

#include <H5Tpublic.h>
#include <H5public.h>

#include <grp.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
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

/// Lets no file of this process grow past 256 KiB, as on a full disk; false
/// when the limit cannot be set. Meant for a child process.
inline bool limitFileSizes()
{
    const rlimit limit { 256 * 1024, 256 * 1024 };
    // Writes past the limit fail with EFBIG instead of ending the process.
    std::signal(SIGXFSZ, SIG_IGN);
    return ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
}

/// Runs `work` in a child process and returns the number (0 to 255) it
/// gives, once the child has also shut HDF5 down as the end of a program
/// does; -1 when the child did not get that far or did not exit normally.
/// `work` is given a text to fill, which comes back in `text`. HDF5's
/// shutdown closes what it still lists, so a file left behind by a failed
/// close shows there. The number comes through a pipe, since a sanitizer
/// ends a crashed child with an exit status of its own.
template <typename Work> int reportOfChild(Work work, std::string* text = nullptr)
{
    int channel[2];
    if (::pipe(channel) != 0)
        return -1;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        int report = -1;
        std::string told;
        try {
            report = work(told);
        } catch (...) {
        }
        // What the end of a program runs for HDF5; exit() would also run the
        // test program's own handlers.
        H5close();
        const std::string sent = std::string(1, static_cast<char>(report)) + told;
        const bool sentAll
            = report >= 0 && ::write(channel[1], sent.data(), sent.size()) == ssize_t(sent.size());
        ::_exit(sentAll ? 0 : 1);
    }
    ::close(channel[1]);
    std::string received;
    char buffer[256];
    for (ssize_t got; child > 0 && (got = ::read(channel[0], buffer, sizeof buffer)) > 0;)
        received.append(buffer, std::size_t(got));
    ::close(channel[0]);
    if (text)
        *text = received.empty() ? std::string() : received.substr(1);
    return MIRAVEL::utils::test::exitCodeOf(child) == 0 && !received.empty()
        ? static_cast<unsigned char>(received[0])
        : -1;
}

/// Opens the existing file at `path` writable in a child process, adds the
/// material "added" and, when the change does not fit, a group "big"
/// holding 2 MiB. Returns the child's report (reportOfChild): 0 when the
/// close succeeded, 1 when it failed, 2 when the file did not open, 3 when
/// the child could not take its ids or limit; the child's getLastFailure()
/// at its end in `lastFailure`.
inline int changeInChild(const std::filesystem::path& path, const ChildChange& change,
    std::string* lastFailure = nullptr)
{
    return reportOfChild(
        [&](std::string& told) {
            if (change.ids
                && (::setgroups(change.ids->groups.size(), change.ids->groups.data()) != 0
                    || ::setgid(change.ids->group) != 0 || ::setuid(change.ids->user) != 0))
                return 3;
            if (!change.temporaryFolder.empty())
                ::setenv("TMPDIR", change.temporaryFolder.c_str(), 1);
            if (!change.fits && !limitFileSizes())
                return 3;
            LumfFile file(path.string(), false, false, false);
            told = getLastFailure();
            if (!file.isOpen())
                return 2;
            addMaterial(file, "added");
            if (!change.fits) {
                LumfBaseNode* node = file.getRootNode()->createChild("big", regularTypeKey, false);
                const std::vector<float> values = noise(std::size_t(1) << 19);
                const std::uint64_t count = values.size();
                if (node)
                    node->writeData(
                        "Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count);
            }
            const bool closed = file.close();
            told = getLastFailure();
            return closed ? 0 : 1;
        },
        lastFailure);
}

} // namespace lumf::test
