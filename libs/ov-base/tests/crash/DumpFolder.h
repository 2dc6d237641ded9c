#pragma once

#include "crash/ChildProcess.h"

#include <filesystem>
#include <string>
#include <vector>

namespace ov::crash::testing {

/// A fresh temporary folder that children use as TMPDIR, so crash tests
/// never touch the real temporary folder's dumps. Removed with its content.
class DumpFolder {
public:
    DumpFolder();
    ~DumpFolder();
    DumpFolder(const DumpFolder&) = delete;
    DumpFolder& operator=(const DumpFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    /// TMPDIR pointing here, and no display unless `keepDisplay`.
    Environment environment(bool keepDisplay = false) const;

    /// Names of the files here, sorted.
    std::vector<std::string> fileNames() const;
    /// Names that look like dumps ("ovdump-" ... ".dmp"), sorted.
    std::vector<std::string> dumpNames() const;

    void createFile(const std::string& name, const std::string& content = "old dump") const;

private:
    std::filesystem::path m_path;
};

std::string readFile(const std::filesystem::path& path);

/// Whether the file holds `text`; quick for files of many megabytes.
bool fileContains(const std::filesystem::path& path, const std::string& text);

} // namespace ov::crash::testing
