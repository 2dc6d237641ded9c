#include <miravel/decode/FactorizedBtfDecoders.h>

#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/loaders/ChunkLookup.h>
#include <lumf/loaders/HemisphereLutNodeIo.h>
#include <lumf/loaders/SynthLUTOperator.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/SamplerNodes.h>
#include <lumf/resource/ColorSpec.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <hdf5.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::decode {
namespace {

using lumf::ImageOrigin;
using lumf::PcaFactorMatrices;
using MIRAVEL::utils::ScatteredDataInterpolator;

/// The sections the fixture script wrote beside the material file.
const std::map<std::string, std::vector<double>>& reference()
{
    static const std::map<std::string, std::vector<double>> sections = [] {
        std::map<std::string, std::vector<double>> read;
        std::ifstream in(FBTF_REFERENCE);
        std::string name;
        std::size_t count = 0;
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

const std::vector<double>& section(const std::string& name)
{
    const auto found = reference().find(name);
    if (found == reference().end())
        throw std::runtime_error("no reference section " + name);
    return found->second;
}

/// Everything the tests add to a representation of the fixture, as the
/// script describes it; a test may damage it before it is written.
struct CaseData {
    bool perView = false;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    bool flipped = false;
    std::vector<PcaFactorMatrices> chunks;
    ScatteredDataInterpolator viewLut;
    ScatteredDataInterpolator lightLut;
    bool synthesis = false;
    std::vector<std::uint64_t> synthesisShape { 0, 0 };
    std::vector<std::int32_t> synthesisEntries;
    std::map<std::string, std::int32_t> tileCounts;
};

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

CaseData caseData(const std::string& name)
{
    const std::vector<double>& shape = section(name + "-shape");
    CaseData data;
    data.perView = shape[0] != 0.0;
    data.width = std::uint64_t(shape[1]);
    data.height = std::uint64_t(shape[2]);
    data.flipped = shape[6] != 0.0;
    data.synthesis = shape[7] != 0.0;
    for (std::size_t i = 0; i < std::size_t(shape[8]); ++i) {
        const std::vector<double>& values = section(name + "-chunk" + std::to_string(i));
        PcaFactorMatrices chunk;
        chunk.rowsU = std::uint64_t(values[0]);
        chunk.rowsSxV = std::uint64_t(values[1]);
        chunk.rank = std::uint64_t(values[2]);
        const auto u = values.begin() + 3;
        const auto sxv = u + std::ptrdiff_t(chunk.rowsU * chunk.rank);
        chunk.matrixU.assign(u, sxv);
        chunk.matrixSxV.assign(sxv, values.end());
        data.chunks.push_back(std::move(chunk));
    }
    data.viewLut = gridOfFour(section(name + "-view-lut"));
    data.lightLut = gridOfFour(section(name + "-light-lut"));
    if (data.synthesis) {
        const std::vector<double>& table = section(name + "-synthesis");
        data.synthesisShape = { std::uint64_t(table[0]), std::uint64_t(table[1]) };
        data.tileCounts = { { "TileWidthPixel", std::int32_t(table[2]) },
            { "TileHeightPixel", std::int32_t(table[3]) }, { "NumTilesX", std::int32_t(table[4]) },
            { "NumTilesY", std::int32_t(table[5]) } };
        data.synthesisEntries.assign(table.begin() + 6, table.end());
    }
    return data;
}

void writeChannelChunkPairs(
    lumf::LumfBaseNode& node, const std::vector<std::pair<std::int32_t, std::int32_t>>& rows)
{
    const hid_t type = H5Tcreate(H5T_COMPOUND, 2 * sizeof(std::int32_t));
    H5Tinsert(type, "Channel", 0, H5T_NATIVE_INT32);
    H5Tinsert(type, "Chunk", sizeof(std::int32_t), H5T_NATIVE_INT32);
    const hsize_t count = rows.size();
    const hid_t space = H5Screate_simple(1, &count, nullptr);
    const hid_t dataset = H5Dcreate2(
        node.getGroupId(), "ChannelChunkPairs", type, space, H5P_DEFAULT, H5P_DEFAULT, H5P_DEFAULT);
    std::vector<std::int32_t> values;
    for (const auto& [channel, chunk] : rows) {
        values.push_back(channel);
        values.push_back(chunk);
    }
    H5Dwrite(dataset, type, H5S_ALL, H5S_ALL, H5P_DEFAULT, values.data());
    H5Dclose(dataset);
    H5Sclose(space);
    H5Tclose(type);
}

/// A writable copy of the fixture with the cases' data written in.
class FactorizedBtfFile {
public:
    FactorizedBtfFile()
        : m_path(m_scratch.path() / "fbtf.lumf")
    {
        std::filesystem::copy_file(FBTF_FIXTURE, m_path);
        m_file = std::make_unique<lumf::LumfFile>(m_path, false, false, false);
    }

    lumf::LumfChunkedDataNode* representation(std::size_t index)
    {
        auto* materials = m_file->getMaterialsNode(false);
        auto* material = materials
            ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild("fbtf"))
            : nullptr;
        return material
            ? dynamic_cast<lumf::LumfChunkedDataNode*>(lumf::getRepresentation(*material, index))
            : nullptr;
    }

    /// Writes `data` into representation `index`; chunk i of a per-view
    /// case is plane i mod 3 of view i div 3.
    lumf::LumfChunkedDataNode* write(std::size_t index, const CaseData& data)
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
            const std::string name = "pca_" + std::to_string(index) + "_" + std::to_string(i);
            lumf::LumfBaseNode* stored = resources->createChild(
                name, lumf::LumfPcaCompressedDataNode::staticTypeKey(), true);
            const std::uint64_t uShape[] = { chunk.rowsU, chunk.rank };
            const std::uint64_t sxvShape[] = { chunk.rowsSxV, chunk.rank };
            stored->writeData(
                "MatrixU", chunk.matrixU.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, uShape);
            stored->writeData(
                "MatrixSxV", chunk.matrixSxV.data(), H5T_NATIVE_FLOAT, sizeof(float), 2, sxvShape);
            const auto plane = std::int32_t(data.perView ? i % 3 : i);
            const auto part = std::int32_t(data.perView ? i / 3 : 0);
            pairs.emplace_back(plane, part);
            locations.push_back(name);
        }
        writeChannelChunkPairs(*chunks, pairs);
        chunks->writeStringListData("ResourceLocations", locations);

        auto* luts = lumf::LumfMaterialNode::getHemisphereLUTCollection(*node, true);
        lumf::writeHemisphereLut(data.viewLut,
            luts->createChild(
                "ViewHemisphere", lumf::LumfHemisphereLUTNode::staticTypeKey(), true));
        lumf::writeHemisphereLut(data.lightLut,
            luts->createChild(
                "LightHemisphere", lumf::LumfHemisphereLUTNode::staticTypeKey(), true));

        if (data.synthesis) {
            const std::string name = "synthesis_" + std::to_string(index);
            lumf::LumfBaseNode* table
                = resources->createChild(name, lumf::LumfDataNode::staticTypeKey(), true);
            std::vector<std::uint64_t> shape = data.synthesisShape;
            table->writeData("Data", data.synthesisEntries.data(), H5T_NATIVE_INT32,
                sizeof(std::int32_t), int(shape.size()), shape.data());
            lumf::getSynthLUTOperator(*node, true)
                ->writeStringListData("ResourceLocations", { name });
            for (const auto& [key, value] : data.tileCounts)
                node->writeData(key, &value, H5T_NATIVE_INT32, sizeof value, 0, nullptr);
        }
        return node;
    }

private:
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    std::filesystem::path m_path;
    std::unique_ptr<lumf::LumfFile> m_file;
};

const char* const kCases[] = { "dfmf", "dfmf-sqrty", "dpvf", "dpvf-sqrty", "dfmf-synthesis" };

std::unique_ptr<FactorizedBtfCPU> makeDecoder(bool perView)
{
    if (perView)
        return std::make_unique<DpvfCPU>();
    return std::make_unique<DfmfCPU>();
}

ImageOrigin originOf(const CaseData& data)
{
    return ImageOrigin(data.flipped ? ImageOrigin::BOTTOM_LEFT : ImageOrigin::TOP_LEFT);
}

/// Case `index` written as the script made it (after `damage`) and loaded.
struct Loaded {
    FactorizedBtfFile file;
    CaseData data;
    std::unique_ptr<FactorizedBtfCPU> decoder;
    bool loaded = false;

    Loaded(std::size_t index, const std::function<void(CaseData&)>& damage = {})
        : data(caseData(kCases[index]))
        , decoder(makeDecoder(data.perView))
    {
        if (damage)
            damage(data);
        lumf::LumfChunkedDataNode* node = file.write(index, data);
        loaded = node
            && decoder->createFromRepresentationNode(
                node, lumf::resource::ColorSpec::sRGB_E(), originOf(data), nullptr);
    }
};

TEST(FactorizedBtfCPU, EvaluationEqualsTheNumpyReference)
{
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const std::string name = kCases[index];
        SCOPED_TRACE(name);
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        EXPECT_EQ(c.decoder->flipVertically, c.data.flipped);
        const std::vector<double>& queries = section(name + "-queries");
        const std::vector<double>& expected = section(name + "-expected");
        const ov::ColorMatrix& m = c.decoder->colorMatrix;
        for (std::size_t q = 0; q < expected.size() / 3; ++q) {
            float uv[2], view[3], light[3];
            for (std::size_t k = 0; k < 2; ++k)
                uv[k] = float(queries[8 * q + k]);
            for (std::size_t k = 0; k < 3; ++k) {
                view[k] = float(queries[8 * q + 2 + k]);
                light[k] = float(queries[8 * q + 5 + k]);
            }
            float values[3] = { -1.0f, -1.0f, -1.0f };
            float alpha = 0.0f;
            c.decoder->evaluateBrdf(values, &alpha, light, view, uv, nullptr);
            EXPECT_EQ(alpha, 1.0f);
            for (std::size_t channel = 0; channel < 3; ++channel) {
                double rgb = 0.0;
                for (std::size_t r = 0; r < 3; ++r)
                    rgb += expected[3 * q + r] * double(m(r, channel));
                EXPECT_NEAR(values[channel], rgb, 1e-5 * std::abs(rgb) + 1e-6)
                    << "query " << q << " channel " << channel;
            }
        }
    }
}

TEST(FactorizedBtfCPU, MeasuredPairGivesTheStoredPlanesOfEveryStoredTexel)
{
    for (std::size_t index = 0; index < std::size(kCases); ++index) {
        const std::string name = kCases[index];
        SCOPED_TRACE(name);
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        const std::vector<double>& measured = section(name + "-measured");
        const std::size_t texels = (measured.size() - 2) / 3;
        lumf::decoding::v1_9::detail::NamedParameters parameters;
        parameters["CameraID"] = measured[0];
        parameters["LampID"] = measured[1];
        std::vector<float> values(3 * texels, -7.0f);
        std::vector<float> alpha(texels, 0.0f);
        ASSERT_TRUE(
            c.decoder->evaluateAtMeasurementGeometry(values.data(), alpha.data(), parameters));
        for (std::size_t k = 0; k < 3 * texels; ++k)
            EXPECT_NEAR(values[k], measured[2 + k], 1e-5 * std::abs(measured[2 + k]) + 1e-6)
                << "value " << k;
        EXPECT_EQ(alpha, std::vector<float>(texels, 1.0f));
    }
}

TEST(FactorizedBtfCPU, MeasuredIdsOutsideTheMeasurementWriteNothing)
{
    const std::pair<double, double> ids[]
        = { { 0, 1 }, { 4, 1 }, { 1, 0 }, { 1, 5 }, { -1, 2 }, { 3, 4 } };
    for (const std::size_t index : { std::size_t(0), std::size_t(2) }) {
        Loaded c(index);
        ASSERT_TRUE(c.loaded);
        for (const auto& [camera, lamp] : ids) {
            lumf::decoding::v1_9::detail::NamedParameters parameters;
            parameters["CameraID"] = camera;
            parameters["LampID"] = lamp;
            std::vector<float> values(3 * 12, -7.0f);
            const bool inside = camera >= 1 && camera <= 3 && lamp >= 1 && lamp <= 4;
            EXPECT_EQ(c.decoder->evaluateAtMeasurementGeometry(values.data(), nullptr, parameters),
                inside)
                << camera << ", " << lamp;
            if (!inside) {
                EXPECT_EQ(values, std::vector<float>(3 * 12, -7.0f));
            }
        }
    }
}

TEST(FactorizedBtfCPU, DamagedDataFailsTheLoad)
{
    struct Case {
        const char* name;
        std::size_t index;
        std::function<void(CaseData&)> damage;
    };
    const Case cases[] = {
        { "view table names view 3 of 3", 0,
            [](CaseData& d) { d.viewLut.cells[2].indices[1] = 3; } },
        { "light table names light 4 of 4 at weight 0", 2,
            [](CaseData& d) {
                d.lightLut.cells[0].indices[2] = 4;
                d.lightLut.cells[0].weights[2] = 0.0f;
            } },
        { "negative light index", 0, [](CaseData& d) { d.lightLut.cells[3].indices[0] = -1; } },
        { "Dfmf U with 3 components", 0,
            [](CaseData& d) {
                PcaFactorMatrices& u = d.chunks[1];
                std::vector<float> a, b;
                for (std::uint64_t r = 0; r < u.rowsU; ++r)
                    a.insert(a.end(), u.matrixU.begin() + std::ptrdiff_t(r * u.rank),
                        u.matrixU.begin() + std::ptrdiff_t(r * u.rank + 3));
                for (std::uint64_t r = 0; r < u.rowsSxV; ++r)
                    b.insert(b.end(), u.matrixSxV.begin() + std::ptrdiff_t(r * u.rank),
                        u.matrixSxV.begin() + std::ptrdiff_t(r * u.rank + 3));
                u.matrixU = a;
                u.matrixSxV = b;
                u.rank = 3;
            } },
        { "Dfmf angular rows short of views x lights", 0,
            [](CaseData& d) {
                d.chunks[0].rowsU -= 1;
                d.chunks[0].matrixU.resize(d.chunks[0].rowsU * d.chunks[0].rank);
            } },
        { "Dfmf texel rows short of the texels", 0,
            [](CaseData& d) {
                d.chunks[2].rowsSxV -= 2;
                d.chunks[2].matrixSxV.resize(d.chunks[2].rowsSxV * d.chunks[2].rank);
            } },
        { "Dfmf with two planes", 0, [](CaseData& d) { d.chunks.pop_back(); } },
        { "Dpvf rows other than the lights", 2,
            [](CaseData& d) {
                d.chunks[4].rowsU += 1;
                d.chunks[4].matrixU.resize(d.chunks[4].rowsU * d.chunks[4].rank, 0.5f);
            } },
        { "Dpvf texel rows short of the pixels", 2,
            [](CaseData& d) {
                d.chunks[7].rowsSxV -= 1;
                d.chunks[7].matrixSxV.resize(d.chunks[7].rowsSxV * d.chunks[7].rank);
            } },
        { "synthesis table without TileWidthPixel", 4,
            [](CaseData& d) { d.tileCounts.erase("TileWidthPixel"); } },
        { "synthesis table without TileHeightPixel", 4,
            [](CaseData& d) { d.tileCounts.erase("TileHeightPixel"); } },
        { "synthesis table without NumTilesX", 4,
            [](CaseData& d) { d.tileCounts.erase("NumTilesX"); } },
        { "tile number at NumTilesX x NumTilesY", 4,
            [](CaseData& d) { d.synthesisEntries[4] = 4; } },
        { "negative tile number", 4, [](CaseData& d) { d.synthesisEntries[0] = -1; } },
        { "table of fewer tiles than the material", 4,
            [](CaseData& d) {
                d.synthesisShape = { 2, 2 };
                d.synthesisEntries.resize(4);
            } },
        { "one-dimensional synthesis table", 4, [](CaseData& d) { d.synthesisShape = { 6 }; } },
    };
    for (const Case& entry : cases) {
        SCOPED_TRACE(entry.name);
        Loaded c(entry.index, entry.damage);
        EXPECT_FALSE(c.loaded);
    }
}

TEST(FactorizedBtfCPU, RepresentationOfTheOtherKindIsRefused)
{
    Loaded dpvf(2);
    DfmfCPU dfmf;
    EXPECT_FALSE(dfmf.supportsRepresentationNode(dpvf.file.representation(2)));
    EXPECT_FALSE(dfmf.createFromRepresentationNode(dpvf.file.representation(2),
        lumf::resource::ColorSpec::sRGB_E(), ImageOrigin(ImageOrigin::TOP_LEFT), nullptr));
}

TEST(PcaFactorMatrices, UsableComponentsAreWholeGroupsOfFourWithinTheLimit)
{
    struct Case {
        std::uint64_t rank;
        std::uint64_t limit;
        std::uint64_t usable;
    };
    for (const Case entry : { Case { 10, 36, 8 }, Case { 36, 36, 36 }, Case { 10, 6, 4 },
             Case { 4, 4, 4 }, Case { 3, 36, 0 }, Case { 12, 3, 0 } }) {
        PcaFactorMatrices chunk;
        chunk.rank = entry.rank;
        if (entry.usable == 0) {
            try {
                chunk.usableComponents(entry.limit);
                ADD_FAILURE() << entry.rank << " components within " << entry.limit;
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "Less than 4 components not allowed");
            }
        } else {
            EXPECT_EQ(chunk.usableComponents(entry.limit), entry.usable);
        }
    }
}

TEST(FactorizedBtfAddressing, SynthesisTableMapsMaterialTexelsIntoTheAtlas)
{
    SynthesisTable table;
    table.width = 4;
    table.height = 2;
    table.entries.assign(8, 0);
    table.entries[1 * 4 + 2] = 5; // material tile (2, 1)
    table.tileWidthPixel = table.tileHeightPixel = 32;
    table.numTilesX = table.numTilesY = 4;
    std::uint64_t ax = 0;
    std::uint64_t ay = 0;
    table.atlasTexel(70, 40, ax, ay);
    EXPECT_EQ(ax, 38u);
    EXPECT_EQ(ay, 40u);
}

TEST(FactorizedBtfAddressing, NearestTexelRepeatsAndFlips)
{
    struct Case {
        float u;
        float v;
        bool flip;
        std::uint64_t x;
        std::uint64_t y;
    };
    const Case cases[] = {
        { 1.0f, 1.0f, false, 0, 0 },
        { -0.25f, 0.0f, false, 6, 0 },
        { 0.25f, 0.25f, true, 2, 6 },
        { 0.25f, 0.75f, false, 2, 6 },
        { 0.99f, 0.0f, false, 0, 0 },
    };
    for (const Case& entry : cases) {
        const float uv[2] = { entry.u, entry.v };
        std::uint64_t x = 99;
        std::uint64_t y = 99;
        nearestTexel(uv, 8, 8, entry.flip, x, y);
        EXPECT_EQ(x, entry.x) << entry.u << ", " << entry.v;
        EXPECT_EQ(y, entry.y) << entry.u << ", " << entry.v;
    }
}

} // namespace
} // namespace MIRAVEL::decode
