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
#include <vector>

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

/// A representation of the fixture and the sizes it reports.
struct SizeCase {
    std::size_t index;
    const char* what;
    float widthMM, heightMM;
    int widthPixel, heightPixel;
};

/// Checks the four sizes of each representation of `materialName`.
inline void expectSizes(
    ModelNodesFixture& fixture, const std::string& materialName, const std::vector<SizeCase>& cases)
{
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(c.what);
        const LumfRepresentationNode* node = fixture.representation(materialName, c.index);
        ASSERT_TRUE(node);
        EXPECT_FLOAT_EQ(node->getWidthMM(), c.widthMM);
        EXPECT_FLOAT_EQ(node->getHeightMM(), c.heightMM);
        EXPECT_EQ(node->getWidthPixel(), c.widthPixel);
        EXPECT_EQ(node->getHeightPixel(), c.heightPixel);
    }
}

} // namespace lumf::test
