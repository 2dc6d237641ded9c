#pragma once

#include "TestTools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

namespace lumf::test {

/// The type key of a plain group node, of no class of its own.
inline const std::string regularTypeKey = "com.orvane.Regular";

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

using MIRAVEL::utils::test::fileBytes;

/// The value of the 32-bit integer attribute `name` in `h5dump -A` output,
/// empty when the attribute is missing or of another type. Plain text
/// search: GCC 12 warns falsely (maybe-uninitialized) inside std::regex at
/// -O1 with the sanitizers.
inline std::string dumpedIntegerAttribute(const std::string& dump, const std::string& name)
{
    const auto begin = dump.find("ATTRIBUTE \"" + name + "\"");
    if (begin == std::string::npos)
        return {};
    // The attribute's block up to its first closing brace, the one of DATA.
    const std::string block = dump.substr(begin, dump.find('}', begin) - begin);
    const auto type = block.find("H5T_STD_I32LE");
    const auto data = block.find("DATA {");
    if (type == std::string::npos || data == std::string::npos || data < type)
        return {};
    const auto at = block.find_first_not_of(" \t\r\n", data + 6);
    if (at == std::string::npos || block.compare(at, 5, "(0): ") != 0)
        return {};
    const auto sign = at + 5;
    const auto digits = block.compare(sign, 1, "-") == 0 ? sign + 1 : sign;
    const auto end = std::min(block.find_first_not_of("0123456789", digits), block.size());
    if (end == digits)
        return {};
    return block.substr(sign, end - sign);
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
        const std::string value = dumpedIntegerAttribute(dump, std::string("lumf.version.") + part);
        version += (version.empty() ? "" : ".") + (value.empty() ? "?" : value);
    }
    return version;
}

} // namespace lumf::test
