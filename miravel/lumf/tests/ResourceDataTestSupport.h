#pragma once

#include <lumf/LumfFile.h>
#include <lumf/node/ResourceNodes.h>

#include "TestTools.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lumf::test {

/// One of the files make_resource_data_fixture.py writes ("resources-v1.lumf"
/// or "resources-v0.lumf"), opened read-only, or as a writable scratch copy.
class ResourceFixture {
public:
    explicit ResourceFixture(const std::string& name = "resources-v1.lumf", bool writable = false)
    {
        std::filesystem::path path = std::filesystem::path(LUMF_RESOURCE_FIXTURES) / name;
        if (writable) {
            const std::filesystem::path copy = m_folder / name;
            std::filesystem::copy_file(path, copy);
            path = copy;
        }
        m_path = path.string();
        m_file = std::make_unique<LumfFile>(m_path, false, !writable, false);
    }

    LumfFile& file() { return *m_file; }

    /// The node at `path` below the file-level resources, as class T.
    template <class T = LumfResourceNode> T* get(const std::string& path)
    {
        return dynamic_cast<T*>(
            LumfBaseNode::resolvePath(m_file->getRootNode(), "/com.orvane.Resources/" + path));
    }

    /// Closes the file and opens it again read-only.
    void reopen()
    {
        m_file.reset();
        m_file = std::make_unique<LumfFile>(m_path, false, true, false);
    }

    /// The datasets of `group` as h5py reads them (print_datasets.py); the
    /// file is closed first and opened again read-only afterwards.
    std::string printDatasets(const std::string& group)
    {
        namespace tools = MIRAVEL::utils::test;
        m_file.reset();
        const std::string output = tools::capture(tools::quoted(LUMF_PYTHON) + " "
                + tools::quoted(LUMF_PRINT_DATASETS_SCRIPT) + " "
                + tools::quoted(std::filesystem::path(m_path)) + " '" + group + "'",
            m_folder.path());
        reopen();
        return output;
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::string m_path;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
