#pragma once

#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>

#include <filesystem>
#include <memory>
#include <string>

namespace lumf::test {

/// The file tests/fixtures/make_direction_tables_fixture.py writes at build
/// time, opened read-only, or a writable scratch copy of it.
class DirectionTablesFixture {
public:
    explicit DirectionTablesFixture(bool writable = false)
    {
        m_path = LUMF_DIRECTION_TABLES_FIXTURE;
        if (writable) {
            m_path = m_scratch / "directions.lumf";
            std::filesystem::copy_file(LUMF_DIRECTION_TABLES_FIXTURE, m_path);
        }
        reopen(!writable);
    }

    LumfFile& file() { return *m_file; }
    const std::filesystem::path& path() const { return m_path; }

    /// Closes the file and opens it again, read-only or writable.
    void reopen(bool readOnly)
    {
        m_file.reset();
        m_file = std::make_unique<LumfFile>(m_path.string(), false, readOnly, false);
    }

    LumfMaterialNode* material(const std::string& name)
    {
        auto* materials = m_file->getMaterialsNode(false);
        return materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild(name)) : nullptr;
    }

    /// Representation `index` of the material, as class Node, or null.
    template <class Node = LumfChunkedDataNode>
    Node* representation(const std::string& materialName, std::size_t index)
    {
        LumfMaterialNode* owner = material(materialName);
        return owner ? dynamic_cast<Node*>(getRepresentation(*owner, index)) : nullptr;
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::filesystem::path m_path;
    std::unique_ptr<LumfFile> m_file;
};

} // namespace lumf::test
