#pragma once

#include "TestTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <string>

namespace lumf::test {

/// The folder of the files written by tests/fixtures/make_core_fixtures.py.
inline std::filesystem::path coreFixture(const std::string& name)
{
    return std::filesystem::path(LUMF_CORE_FIXTURES) / name;
}

/// A scratch copy of a fixture, so a test may change it.
inline std::filesystem::path copyFixture(
    const MIRAVEL::utils::test::ScratchFolder& scratch, const std::string& name)
{
    const auto target = scratch / name;
    std::filesystem::copy_file(coreFixture(name), target);
    return target;
}

inline std::string fileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

/// The three root attributes "lumf.version.*" as `h5dump -A` prints them,
/// "?" for each one missing.
inline std::string dumpedVersion(
    const std::filesystem::path& file, const MIRAVEL::utils::test::ScratchFolder& scratch)
{
    const std::string dump = MIRAVEL::utils::test::capture(
        "h5dump -A " + MIRAVEL::utils::test::quoted(file), scratch.path());
    std::string version;
    for (const char* part : { "major", "minor", "revision" }) {
        const std::regex pattern(std::string("ATTRIBUTE \"lumf\\.version\\.") + part
            + "\"[^}]*H5T_STD_I32LE[^}]*DATA \\{\\s*\\(0\\): (-?[0-9]+)");
        std::smatch match;
        version += (version.empty() ? "" : ".")
            + (std::regex_search(dump, match, pattern) ? match[1].str() : "?");
    }
    return version;
}

} // namespace lumf::test
