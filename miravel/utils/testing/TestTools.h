#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace MIRAVEL::utils::test {

/// A fresh folder under the system's temporary folder, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::random_device random;
        m_path = std::filesystem::temp_directory_path()
            / ("miravel-utils-" + std::to_string(random()) + std::to_string(random()));
        std::filesystem::create_directories(m_path);
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::string& name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

/// HOME and the XDG data, configuration and cache folders in a scratch
/// folder, so settings and caches of a test program start empty and stay
/// its own. Set before the program's QCoreApplication is made.
class ScratchHome {
public:
    ScratchHome()
    {
        const std::string home = m_folder.path().string();
        ::setenv("HOME", home.c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
    }
    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
};

/// Runs a shell command; true when it exits with 0.
inline bool run(const std::string& command)
{
    return std::system((command + " >/dev/null 2>&1").c_str()) == 0;
}

/// Output of a shell command (stdout), or empty on failure.
inline std::string capture(const std::string& command, const std::filesystem::path& scratch)
{
    const auto output = scratch / "captured.txt";
    if (std::system((command + " > '" + output.string() + "' 2>/dev/null").c_str()) != 0)
        return {};
    std::ifstream in(output);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

inline bool haveProgram(const std::string& name)
{
    return run("command -v " + name);
}

/// Every byte of the file at `path`; empty where it cannot be read.
inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

/// Writes `bytes` as the whole file at `path`, or after its end.
inline void writeFileBytes(
    const std::filesystem::path& path, const std::string& bytes, bool append = false)
{
    std::ofstream(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) << bytes;
}

inline std::string quoted(const std::filesystem::path& path)
{
    return "'" + path.string() + "'";
}

} // namespace MIRAVEL::utils::test

/// Skips the test when an external tool that makes its fixtures is missing.
#define UTILS_REQUIRE_PROGRAM(name)                                                                \
    do {                                                                                           \
        if (!MIRAVEL::utils::test::haveProgram(name))                                              \
            GTEST_SKIP() << name << " is not installed (see .ci/packages.txt)";                    \
    } while (0)
