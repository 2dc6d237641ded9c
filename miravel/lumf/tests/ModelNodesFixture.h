#pragma once

#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lumf::test {

/// The file tests/fixtures/make_model_nodes_fixture.py writes at build time,
/// opened read-only, or a writable scratch copy of it.
class ModelNodesFixture {
public:
    explicit ModelNodesFixture(bool writable = false)
    {
        std::filesystem::path path = LUMF_MODEL_NODES_FIXTURE;
        if (writable) {
            path = m_scratch / "models.lumf";
            std::filesystem::copy_file(LUMF_MODEL_NODES_FIXTURE, path);
        }
        m_file = std::make_unique<LumfFile>(path.string(), false, !writable, false);
    }

    LumfFile& file() { return *m_file; }

    /// The material of that name in the materials collection, or null.
    LumfMaterialNode* material(const std::string& name)
    {
        auto* materials = m_file->getMaterialsNode(false);
        return materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild(name)) : nullptr;
    }

    /// Representation `index` of the material, as class Node, or null.
    template <class Node = LumfRepresentationNode>
    Node* representation(const std::string& materialName, std::size_t index)
    {
        LumfMaterialNode* owner = material(materialName);
        return owner ? dynamic_cast<Node*>(getRepresentation(*owner, index)) : nullptr;
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
