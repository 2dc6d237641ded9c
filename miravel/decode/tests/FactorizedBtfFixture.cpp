/*
 * Turns the numeric reference sections into CaseData and stores a CaseData in a representation of
 * a scratch material file. The reference is parsed once and shared by the tests of a process;
 * caseData cuts a case's sections into factor chunks, look-up tables and an optional synthesis
 * table. FactorizedBtfFile then copies the fixture, opens the copy and writes those pieces where a
 * decoder looks for them. A decoder has to load after write, from the node that write returns.
 */
#include "FactorizedBtfFixture.h"

#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLutNodeIo.h>
#include <lumf/loaders/SynthLUTOperator.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/SamplerNodes.h>

#include <hdf5.h>

#include <fstream>
#include <stdexcept>

namespace MIRAVEL::decode::test {

namespace {

using lumf::PcaFactorMatrices;
using MIRAVEL::utils::ScatteredDataInterpolator;

/// The sections the fixture script wrote beside the material file.
const std::map<std::string, std::vector<double>>& reference()
{
    // Filled on first use and not changed afterwards, so references to its sections stay valid
    // while the tests run.
    static const std::map<std::string, std::vector<double>> sections = [] {
        std::map<std::string, std::vector<double>> read;
        std::ifstream in(FBTF_REFERENCE);
        std::string name;
        std::size_t count = 0;
        // A section is a name, a count and that many numbers, separated by white space. Reading
        // stops at the end of the file or where a name and count cannot be read.
        while (in >> name >> count) {
            std::vector<double>& values = read[name];
            values.resize(count);
            for (double& value : values)
                in >> value;
        }
        return read;
    }();
    return sections;
}

} // namespace

const std::vector<double>& factorizedBtfSection(const std::string& name)
{
    // A lookup with find, so a misspelt name throws instead of passing for an empty section.
    const auto found = reference().find(name);
    if (found == reference().end())
        throw std::runtime_error("no reference section " + name);
    return found->second;
}

namespace {

// Builds a 2 x 2 table from six numbers per cell, three indices and then three weights: cell 2 has
// its indices at 12 to 14 and its weights at 15 to 17.
ScatteredDataInterpolator gridOfFour(const std::vector<double>& values)
{
    ScatteredDataInterpolator table;
    table.resolution = 2;
    table.rows = { { 0, 2, 0 }, { 0, 2, 2 } };
    for (std::size_t c = 0; c < 4; ++c) {
        ScatteredDataInterpolator::Cell cell {};
        for (std::size_t k = 0; k < 3; ++k) {
            cell.indices[k] = std::int32_t(values[6 * c + k]);
            cell.weights[k] = float(values[6 * c + 3 + k]);
        }
        table.cells.push_back(cell);
    }
    return table;
}

void writeChannelChunkPairs(
    lumf::LumfBaseNode& node, const std::vector<std::pair<std::int32_t, std::int32_t>>& rows)
{
    // The two fields are packed without padding, at offsets 0 and 4 of 8 bytes, which is what lets
    // the flat integer array below be written as rows of this type.
    const hid_t type = H5Tcreate(H5T_COMPOUND, 2 * sizeof(std::int32_t));
    H5Tinsert(type, "Channel", 0, H5T_NATIVE_INT32);
    H5Tinsert(type, "Chunk", sizeof(std::int32_t), H5T_NATIVE_INT32);
    const hsize_t count = rows.size();
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    // H5Dcreate2 does not replace a dataset that exists, so a representation can be written once
    // per scratch copy.
    const hid_t dataset = H5Dcreate2(
        node.getGroupId(), "ChannelChunkPairs", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<std::int32_t> values;
    for (const auto& [channel, chunk] : rows) {
        values.push_back(channel);
        values.push_back(chunk);
    }
    H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    // HDF5 handles are not released by scope; each one created above is closed here.
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);
}

} // namespace

// Of the shape section, 0 is the per-view flag, 1 and 2 the size, 6 the flip, 7 the synthesis flag
// and 8 the number of chunks.
CaseData caseData(const std::string& name)
{
    const std::vector<double>& shape = factorizedBtfSection(name + "-shape");
    CaseData data;
    data.perView = shape[0] != 0.0;
    data.width = std::uint64_t(shape[1]);
    data.height = std::uint64_t(shape[2]);
    data.flipped = shape[6] != 0.0;
    data.synthesis = shape[7] != 0.0;
    for (std::size_t i = 0; i < std::size_t(shape[8]); ++i) {
        const std::vector<double>& values
            = factorizedBtfSection(name + "-chunk" + std::to_string(i));
        PcaFactorMatrices chunk;
        chunk.rowsU = std::uint64_t(values[0]);
        chunk.rowsSxV = std::uint64_t(values[1]);
        chunk.rank = std::uint64_t(values[2]);
        // Three header numbers come first, then U, then SxV up to the end. With 12 rows of U and
        // rank 8, U takes positions 3 to 98 and SxV starts at 99.
        const auto u = values.begin() + 3;
        const auto sxv = u + std::ptrdiff_t(chunk.rowsU * chunk.rank);
        chunk.matrixU.assign(u, sxv);
        chunk.matrixSxV.assign(sxv, values.end());
        data.chunks.push_back(std::move(chunk));
    }
    data.viewLut = gridOfFour(factorizedBtfSection(name + "-view-lut"));
    data.lightLut = gridOfFour(factorizedBtfSection(name + "-light-lut"));
    if (data.synthesis) {
        // Six header numbers, the two extents and the four tile counts, precede the tile numbers.
        const std::vector<double>& table = factorizedBtfSection(name + "-synthesis");
        data.synthesisShape = { std::uint64_t(table[0]), std::uint64_t(table[1]) };
        data.tileCounts = { { "TileWidthPixel", std::int32_t(table[2]) },
            { "TileHeightPixel", std::int32_t(table[3]) }, { "NumTilesX", std::int32_t(table[4]) },
            { "NumTilesY", std::int32_t(table[5]) } };
        data.synthesisEntries.assign(table.begin() + 6, table.end());
    }
    return data;
}

FactorizedBtfFile::FactorizedBtfFile()
    : m_path(m_scratch.path() / "fbtf.lumf")
{
    // The copy has to exist before it is opened. Each object has its own, so damage written by one
    // test does not reach the next.
    std::filesystem::copy_file(FBTF_FIXTURE, m_path);
    m_file = std::make_unique<lumf::LumfFile>(m_path, false, false, false);
}

// Null when the material is absent or the representation is not a chunked data node; dynamic_cast
// passes a null pointer on as null.
lumf::LumfChunkedDataNode* FactorizedBtfFile::representation(std::size_t index)
{
    auto* materials = m_file->getMaterialsNode(false);
    auto* material
        = materials ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild("fbtf")) : nullptr;
    return material
        ? dynamic_cast<lumf::LumfChunkedDataNode*>(lumf::getRepresentation(*material, index))
        : nullptr;
}

lumf::LumfChunkedDataNode* FactorizedBtfFile::write(std::size_t index, const CaseData& data)
{
    lumf::LumfChunkedDataNode* node = representation(index);
    if (!node)
        return nullptr;
    lumf::LumfBaseNode* resources = lumf::getMaterialResourcesNodeCreating(*node, true);
    auto* chunks = lumf::getChunkLookupOperator(*node, true);
    std::vector<std::pair<std::int32_t, std::int32_t>> pairs;
    std::vector<std::string> locations;
    for (std::size_t i = 0; i < data.chunks.size(); ++i) {
        const PcaFactorMatrices& chunk = data.chunks[i];
        // The representation index is part of the name, which keeps the chunks of different
        // representations apart among the resources.
        const std::string name = "pca_" + std::to_string(index) + "_" + std::to_string(i);
        lumf::LumfBaseNode* stored
            = resources->createChild(name, lumf::LumfPcaCompressedDataNode::staticTypeKey(), true);
        // Row by row with the components next to each other: component c of row r is at r * rank +
        // c. The matrix must hold rows x rank values.
        const std::uint64_t uShape[] = { chunk.rowsU, chunk.rank };
        const std::uint64_t sxvShape[] = { chunk.rowsSxV, chunk.rank };
        stored->writeData(
            "MatrixU", chunk.matrixU.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, uShape);
        stored->writeData(
            "MatrixSxV", chunk.matrixSxV.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, sxvShape);
        // Chunk 7 of a per-view case is plane 1 of view 2; otherwise chunk 2 is simply plane 2 of
        // part 0.
        const auto plane = std::int32_t(data.perView ? i % 3 : i);
        const auto part = std::int32_t(data.perView ? i / 3 : 0);
        pairs.emplace_back(plane, part);
        // Appended together with the pair, so that entry i of both lists belongs to chunk i.
        locations.push_back(name);
    }
    writeChannelChunkPairs(*chunks, pairs);
    chunks->writeStringListData("ResourceLocations", locations);

    auto* luts = lumf::LumfMaterialNode::getHemisphereLUTCollection(*node, true);
    lumf::writeHemisphereLut(data.viewLut,
        luts->createChild("ViewHemisphere", lumf::LumfHemisphereLUTNode::staticTypeKey(), true));
    lumf::writeHemisphereLut(data.lightLut,
        luts->createChild("LightHemisphere", lumf::LumfHemisphereLUTNode::staticTypeKey(), true));

    if (data.synthesis) {
        const std::string name = "synthesis_" + std::to_string(index);
        lumf::LumfBaseNode* table
            = resources->createChild(name, lumf::LumfDataNode::staticTypeKey(), true);
        std::vector<std::uint64_t> shape = data.synthesisShape;
        // The number of dimensions follows the shape, so a test can store the same 9 entries as a
        // one-dimensional table.
        table->writeData("Data", data.synthesisEntries.data(), H5T_NATIVE_INT32,
            sizeof(std::int32_t), int(shape.size()), shape.data());
        lumf::getSynthLUTOperator(*node, true)->writeStringListData("ResourceLocations", { name });
        // Single values, hence no dimensions and no shape. A count that a test erased from the map
        // is not written.
        for (const auto& [key, value] : data.tileCounts)
            node->writeData(key, &value, H5T_NATIVE_INT32, sizeof value, 0, nullptr);
    }
    return node;
}

} // namespace MIRAVEL::decode::test
