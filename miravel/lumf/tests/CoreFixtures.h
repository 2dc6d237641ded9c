#pragma once

#include "TestTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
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

} // namespace lumf::test
