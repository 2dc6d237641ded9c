#pragma once

#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/node/ResourceNodes.h>

#include <gtest/gtest.h>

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

    /// Closes the file and runs a python script of tests/fixtures on it with
    /// `arguments`; its output, empty when it failed.
    std::string runScript(const std::string& script, const std::string& arguments)
    {
        close();
        return MIRAVEL::utils::test::capture(std::string(LUMF_PYTHON) + " '"
                + LUMF_TEST_FIXTURE_SCRIPTS + "/" + script + "' '" + path() + "' " + arguments,
            m_folder.path());
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
