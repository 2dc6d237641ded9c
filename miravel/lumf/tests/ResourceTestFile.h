#pragma once

#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace lumf::test {

/// A new material file with its resource collection, which the resource
/// tests fill, close, reopen and check with h5py.
class ResourceTestFile {
public:
    ResourceTestFile()
        : m_file(std::make_unique<LumfFile>(path(), true, false, false))
    {
    }

    std::string path() const { return (m_folder / "resources.lumf").string(); }
    LumfFile& file() { return *m_file; }
    LumfResourceCollectionNode& resources() { return *m_file->getResourcesNode(true); }

    /// A new resource of class `typeKey` named `name` under `parent`
    /// (the resource collection when null).
    template <class Node = LumfResourceNode>
    Node* add(const std::string& name, const std::string& typeKey, LumfBaseNode* parent = nullptr)
    {
        LumfBaseNode& owner = parent ? *parent : resources();
        return dynamic_cast<Node*>(owner.createChild(name, typeKey, false));
    }

    void close() { m_file.reset(); }
    void reopen(bool readOnly)
    {
        m_file.reset();
        m_file = std::make_unique<LumfFile>(path(), false, readOnly, false);
    }

    /// Runs a python script of tests/fixtures on the closed file with
    /// `arguments`; its output, or "failed: ..." when it did not succeed.
    std::string runScript(const std::string& script, const std::string& arguments)
    {
        close();
        const std::string command = std::string(LUMF_PYTHON) + " '" + LUMF_TEST_FIXTURE_SCRIPTS
            + "/" + script + "' '" + path() + "' " + arguments + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        if (!pipe)
            return "failed: cannot run " + command;
        std::string output;
        std::array<char, 4096> chunk {};
        for (std::size_t n; (n = fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
            output.append(chunk.data(), n);
        return pclose(pipe) == 0 ? output : "failed: " + output;
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
