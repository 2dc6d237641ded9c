/*
 * Opens the fixture material file for a test and turns a material name and representation index
 * into a CPU decoder. A test calls decoder, which finds the node through representation and passes
 * it to createCpuDecoder. The nodes are plain pointers into the open file, so they are not to be
 * used after the fixture is gone.
 */
#pragma once

#include <miravel/decode/DecoderCreation.h>

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace MIRAVEL::decode::test {

/// The h5py-written SVBRDF material file, opened read-only for one test.
class SvbrdfFixtureFile : public ::testing::Test {
protected:
    SvbrdfFixtureFile()
        : m_file(std::make_unique<lumf::LumfFile>(SVBRDF_FIXTURE, false, true, false))
    {
    }

    lumf::LumfRepresentationNode* representation(const std::string& material, std::size_t index)
    {
        auto* materials = m_file->getMaterialsNode(false);
        // A missing materials group, an unknown name or a child of another node type all end as
        // null here instead of an exception.
        auto* node = materials
            ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild(material))
            : nullptr;
        return node ? lumf::getRepresentation(*node, index) : nullptr;
    }

    /// Through the process-wide registry, into "sRGB,E" with row 0 on top.
    std::unique_ptr<CPUDecoderInterface> decoder(const std::string& material, std::size_t index = 0)
    {
        auto* node = representation(material, index);
        if (!node)
            return nullptr;
        return createCpuDecoder(node, lumf::resource::ColorSpec::sRGB_E(),
            lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT), nullptr);
    }

private:
    // Kept for the fixture's whole life, so the file stays open while a test uses the decoders
    // made from it.
    std::unique_ptr<lumf::LumfFile> m_file;
};

} // namespace MIRAVEL::decode::test
