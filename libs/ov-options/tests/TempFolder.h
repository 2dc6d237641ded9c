/*
 * Gives a test its own scratch directory and creates files, subfolders and named pipes in it,
 * returning the path of each. The directory lives exactly as long as the object, so returned paths
 * go stale once it is destroyed.
 */
#pragma once

#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/types.h>

namespace ov::options::testing {

// A fresh folder under the temporary directory, removed with its content.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern
            = (std::filesystem::temp_directory_path() / "ov-options-XXXXXX").string();
        // mkdtemp replaces the six X characters in place, so it needs a writable buffer, which
        // then holds the real path.
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload reports a failed removal without throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

    std::filesystem::path file(const std::string& name, const std::string& content = {}) const
    {
        const auto path = m_path / name;
        // The temporary stream closes when this statement ends, so the content is written before
        // the path is returned.
        std::ofstream(path, std::ios::binary) << content;
        return path;
    }

    std::filesystem::path folder(const std::string& name) const
    {
        const auto path = m_path / name;
        std::filesystem::create_directory(path);
        return path;
    }

    std::filesystem::path fifo(const std::string& name) const
    {
        const auto path = m_path / name;
        if (::mkfifo(path.c_str(), 0600) != 0)
            throw std::runtime_error("cannot create a FIFO");
        return path;
    }

private:
    std::filesystem::path m_path;
};

} // namespace ov::options::testing
