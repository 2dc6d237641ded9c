#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview::test {

/// A fresh folder under the temporary directory, removed with its content.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "mview-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw std::runtime_error("cannot create a temporary folder");
        m_path = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& path() const { return m_path; }

private:
    std::filesystem::path m_path;
};

/// A scratch folder that is the working directory while it lives, for code
/// that writes beside it (the scene's light caches).
class InScratchFolder {
public:
    InScratchFolder()
        : m_previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(m_folder.path());
    }
    ~InScratchFolder() { std::filesystem::current_path(m_previous); }
    InScratchFolder(const InScratchFolder&) = delete;
    InScratchFolder& operator=(const InScratchFolder&) = delete;
    const std::filesystem::path& path() const { return m_folder.path(); }

private:
    ScratchFolder m_folder;
    std::filesystem::path m_previous;
};

/// The bytes of the file at `path` (empty when it cannot be read).
inline std::string readFile(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
}

/// Writes `bytes` as the whole content of the file at `path`.
inline void writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace MIRAVEL::mview::test
