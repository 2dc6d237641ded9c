#pragma once

#include <TestTools.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace MIRAVEL::legacy::test {

/// Legacy files written by the fixture script into a scratch folder.
class LegacyFixtures {
public:
    /// Writes a DFMF file with the script's JSON options; returns its path
    /// and, in `boundaries`, the byte offsets where its blocks begin and end.
    std::filesystem::path dfmf(const std::string& name, const std::string& jsonOptions,
        std::vector<std::uint64_t>* boundaries = nullptr) const
    {
        const std::filesystem::path path = m_folder / name;
        const std::string output
            = utils::test::capture(std::string("'") + LEGACY_PYTHON + "' '" + LEGACY_FIXTURE_SCRIPT
                    + "' " + utils::test::quoted(path) + " '" + jsonOptions + "'",
                m_folder.path());
        if (boundaries) {
            boundaries->clear();
            std::istringstream numbers(output);
            for (std::uint64_t offset = 0; numbers >> offset;)
                boundaries->push_back(offset);
        }
        return path;
    }

    /// A copy of the first `size` bytes of a file.
    std::filesystem::path cut(
        const std::filesystem::path& source, std::uint64_t size, const std::string& name) const
    {
        std::ifstream in(source, std::ios::binary);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        bytes.resize(static_cast<std::size_t>(size));
        const std::filesystem::path path = m_folder / name;
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }

    static std::vector<float> floats(const std::filesystem::path& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::vector<float> values;
        for (float value = 0.0f; in.read(reinterpret_cast<char*>(&value), sizeof value);)
            values.push_back(value);
        return values;
    }

    const std::filesystem::path& folder() const { return m_folder.path(); }

private:
    utils::test::ScratchFolder m_folder;
};

} // namespace MIRAVEL::legacy::test
