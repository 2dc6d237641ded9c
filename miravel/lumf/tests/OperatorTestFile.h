#pragma once

#include "MaterialTestSupport.h"
#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <H5Tpublic.h>
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace lumf::test {

/// A new material file with one material "m", for the tests of resource
/// operators and the resources they locate. Builds the tree through the node
/// layer, and reads what was written back with h5py (the file is closed
/// first, so node pointers are invalid afterwards).
class OperatorTestFile {
public:
    static constexpr const char* materialPath = "/com.orvane.Materials/m";
    static constexpr const char* resourcesPath = "/com.orvane.Materials/m/com.orvane.Resources";

    OperatorTestFile() { open(false); }

    std::string path() const { return (m_folder / "operators.lumf").string(); }
    LumfFile& file() { return *m_file; }
    LumfMaterialNode& material()
    {
        return *dynamic_cast<LumfMaterialNode*>(m_file->getNodeByPath(materialPath));
    }
    LumfResourceCollectionNode& resources() { return *material().getResourcesNodeCreating(true); }

    /// A new representation of class `typeKey` at the end of the material's.
    LumfRepresentationNode& addRepresentation(const std::string& typeKey)
    {
        LumfRepresentationNode* representation
            = lumf::test::addRepresentation(material(), typeKey, LumfVersion { 1, 0, 0 });
        EXPECT_NE(representation, nullptr);
        return *representation;
    }

    /// A new operator `name` of class Op in `owner`'s resource-operator
    /// collection, locating `locations`.
    template <class Op = LumfResourceLookupOperatorNode>
    Op& addOperator(LumfBaseNode& owner, const std::string& name,
        const std::vector<std::string>& locations = {})
    {
        auto* op = dynamic_cast<Op*>(
            getResourceCollection(owner, true)->createChild(name, Op::staticTypeKey(), false));
        EXPECT_NE(op, nullptr);
        op->writeStringListData("ResourceLocations", locations);
        return *op;
    }

    /// A new resource `name` of class Node (key `typeKey`) under `parent`,
    /// the material's resources when null.
    template <class Node = LumfResourceNode>
    Node& add(const std::string& name, const std::string& typeKey, LumfBaseNode* parent = nullptr)
    {
        LumfBaseNode& owner = parent ? *parent : resources();
        auto* node = dynamic_cast<Node*>(owner.createChild(name, typeKey, false));
        EXPECT_NE(node, nullptr) << name;
        return *node;
    }

    /// A data resource whose "Data" has `shape`, filled with 0, 1, 2, ...
    LumfDataNode& addData(const std::string& name, const std::vector<std::uint64_t>& shape,
        LumfBaseNode* parent = nullptr)
    {
        LumfDataNode& data = add<LumfDataNode>(name, LumfDataNode::staticTypeKey(), parent);
        std::uint64_t count = 1;
        for (const std::uint64_t extent : shape)
            count *= extent;
        std::vector<float> values(count);
        for (std::uint64_t i = 0; i < count; ++i)
            values[i] = static_cast<float>(i);
        data.writeData("Data", values.data(), H5T_NATIVE_FLOAT, sizeof(float),
            static_cast<int>(shape.size()), shape.data());
        return data;
    }

    void reopen(bool readOnly)
    {
        m_file.reset();
        open(readOnly);
    }

    /// Each path as read_datasets.py prints it, one line per path.
    std::string read(const std::vector<std::string>& paths)
    {
        m_file.reset();
        std::string command = std::string("'") + LUMF_PYTHON + "' '" + LUMF_READ_DATASETS_SCRIPT
            + "' '" + path() + "'";
        for (const std::string& item : paths)
            command += " '" + item + "'";
        std::string output;
        if (FILE* pipe = popen((command + " 2>&1").c_str(), "r")) {
            std::array<char, 4096> chunk {};
            for (std::size_t n; (n = std::fread(chunk.data(), 1, chunk.size(), pipe)) > 0;)
                output.append(chunk.data(), n);
            pclose(pipe);
        }
        return output;
    }

private:
    void open(bool readOnly)
    {
        const bool create = !readOnly && !m_file && !m_created;
        m_file = std::make_unique<LumfFile>(path(), create, readOnly, false);
        if (create) {
            m_created = true;
            ASSERT_NE(addMaterial(*m_file, "m"), nullptr);
        }
    }

    MIRAVEL::utils::test::ScratchFolder m_folder;
    std::unique_ptr<LumfFile> m_file;
    bool m_created = false;
};

} // namespace lumf::test
