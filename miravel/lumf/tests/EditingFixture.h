#pragma once

#include "TestTools.h"

#include <lumf/node/LumfBaseNode.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace lumf::test {

/// Runs the h5py side of the editing tests; its output, or "failed: ..."
/// when it did not succeed.
inline std::string runEditingScript(const std::string& arguments)
{
    const std::string command
        = std::string(LUMF_PYTHON) + " '" + LUMF_EDITING_SCRIPT + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return "failed: cannot run " + command;
    std::string output;
    std::array<char, 4096> chunk {};
    for (std::size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
        output.append(chunk.data(), n);
    return pclose(pipe) == 0 ? output : "failed: " + output;
}

/// A scratch copy of the editing fixture that h5py wrote at build time (see
/// tests/fixtures/editing_fixture.py).
inline std::filesystem::path makeEditingFixture(
    const MIRAVEL::utils::test::ScratchFolder& scratch, const std::string& name = "edit.lumf")
{
    const auto path = scratch / name;
    std::filesystem::copy_file(LUMF_EDITING_FIXTURE, path);
    return path;
}

/// Each child as "name:origin", origin being the child's marker group
/// ("wasN" without "was"), in name order.
inline std::vector<std::string> childOrigins(const LumfBaseNode* node)
{
    std::vector<std::string> result;
    if (!node)
        return result;
    for (const std::string& name : node->getChildNames()) {
        std::string entry = name + ":";
        for (const std::string& marker : node->getChild(name)->getChildNames())
            if (marker.rfind("was", 0) == 0)
                entry += marker.substr(3);
        result.push_back(entry);
    }
    return result;
}

} // namespace lumf::test
