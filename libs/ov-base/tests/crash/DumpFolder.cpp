/*
 * Gives each crash test a temporary folder of its own and the means to look into it. The folder
 * lives as long as the DumpFolder object; environment() directs a child's TMPDIR to it, and the
 * listing methods then show what the child left there. The two free functions read or search a
 * single file by path.
 */
#include "crash/DumpFolder.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <stdexcept>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ov::crash::testing {

DumpFolder::DumpFolder()
{
    std::string pattern
        = (std::filesystem::temp_directory_path() / "ov-crash-test-XXXXXX").string();
    // mkdtemp replaces the six X characters in place, so afterwards the pattern holds the real
    // folder name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a temporary folder");
    m_path = pattern;
}

DumpFolder::~DumpFolder()
{
    // The overload with an error code reports failure without throwing, as a destructor must not
    // throw.
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
}

Environment DumpFolder::environment(bool keepDisplay) const
{
    Environment environment { { "TMPDIR", m_path.string() } };
    // An entry without a value stands for no display, which differs from an empty string.
    if (!keepDisplay)
        environment.emplace_back("DISPLAY", std::nullopt);
    return environment;
}

std::vector<std::string> DumpFolder::fileNames() const
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<std::string> DumpFolder::dumpNames() const
{
    std::vector<std::string> names = fileNames();
    // Both ends must match: "ovdump-1.dmp" stays, "ovdump-1.dmp.old" goes. Erasing keeps the
    // sorted order.
    std::erase_if(names, [](const std::string& name) {
        return !name.starts_with("ovdump-") || !name.ends_with(".dmp");
    });
    return names;
}

void DumpFolder::createFile(const std::string& name, const std::string& content) const
{
    std::ofstream(m_path / name) << content;
}

std::string readFile(const std::filesystem::path& path)
{
    // Opening at the end makes tellg() give the size. For a file that cannot be opened it gives
    // -1, which is raised to 0, so the result is an empty string.
    std::ifstream stream(path, std::ios::binary | std::ios::ate);
    std::string content(
        static_cast<std::size_t>(std::max<std::streamoff>(stream.tellg(), 0)), '\0');
    stream.seekg(0);
    stream.read(content.data(), static_cast<std::streamsize>(content.size()));
    return content;
}

bool fileContains(const std::filesystem::path& path, const std::string& text)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status { };
    bool found = false;
    // mmap refuses a length of zero, so an empty file is answered with false before mapping,
    // whatever the text.
    if (::fstat(fd, &status) == 0 && status.st_size > 0) {
        const auto size = static_cast<std::size_t>(status.st_size);
        void* content = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        if (content != MAP_FAILED) {
            // memmem works on lengths, so zero bytes in a binary dump do not end the search.
            found = ::memmem(content, size, text.data(), text.size()) != nullptr;
            ::munmap(content, size);
        }
    }
    ::close(fd);
    return found;
}

} // namespace ov::crash::testing
