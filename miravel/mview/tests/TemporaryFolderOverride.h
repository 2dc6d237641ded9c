#pragma once

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace MIRAVEL::mview::test {

/// Points the system's temporary folder (TMPDIR) at a folder of the test's
/// own for its lifetime.
class TemporaryFolderOverride {
public:
    explicit TemporaryFolderOverride(const std::filesystem::path& folder)
    {
        if (const char* previous = std::getenv("TMPDIR"))
            m_previous = previous;
        ::setenv("TMPDIR", folder.c_str(), 1);
    }
    ~TemporaryFolderOverride()
    {
        if (m_previous)
            ::setenv("TMPDIR", m_previous->c_str(), 1);
        else
            ::unsetenv("TMPDIR");
    }
    TemporaryFolderOverride(const TemporaryFolderOverride&) = delete;
    TemporaryFolderOverride& operator=(const TemporaryFolderOverride&) = delete;

private:
    std::optional<std::string> m_previous;
};

} // namespace MIRAVEL::mview::test
