#include <miravel/carpaint/CarPaintError.h>
#include <miravel/carpaint/CarPaintModel.h>

#include "CarPaintTestDirections.h"
#include <TestTools.h>

#include <lumf/LumfFile.h>
#include <lumf/loaders/HemisphereLutNodeIo.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/SamplerNodes.h>

#include <boost/variant/get.hpp>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

// The first car paint read from a material file: the fixture script
// tests/fixtures/make_car_paint_fixture.py writes one material per case.

namespace MIRAVEL::carpaint {
namespace {

using test::pi;
using utils::test::ScratchFolder;

/// The fixture, or a scratch copy of it, open as a material file.
class PaintFile {
public:
    explicit PaintFile(bool copy = false, bool readOnly = true)
        : m_path(FITTING_CAR_PAINT_FIXTURE)
    {
        if (copy) {
            m_path = m_scratch / "paint.lumf";
            std::filesystem::copy_file(FITTING_CAR_PAINT_FIXTURE, m_path);
        }
        open(readOnly);
    }

    void open(bool readOnly)
    {
        m_file.reset();
        m_file = std::make_unique<lumf::LumfFile>(m_path, false, readOnly, false);
    }
    void close() { m_file.reset(); }

    lumf::LumfRepresentationNode* paint(const std::string& material)
    {
        auto* materials = m_file->getMaterialsNode(false);
        auto* node = materials
            ? dynamic_cast<lumf::LumfMaterialNode*>(materials->getChild(material))
            : nullptr;
        return node ? lumf::getRepresentation(*node, 0) : nullptr;
    }

    lumf::LumfMaterialNode* material(const std::string& name)
    {
        return dynamic_cast<lumf::LumfMaterialNode*>(
            m_file->getMaterialsNode(false)->getChild(name));
    }

    const std::filesystem::path& path() const { return m_path; }

    std::string bytes() const
    {
        std::ifstream in(m_path, std::ios::binary);
        return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
    }

    /// The object names h5dump lists, empty when it fails.
    std::string listing() const
    {
        return utils::test::capture("h5dump -n " + utils::test::quoted(m_path), m_scratch.path());
    }

private:
    ScratchFolder m_scratch;
    std::filesystem::path m_path;
    std::unique_ptr<lumf::LumfFile> m_file;
};

struct Loaded {
    CarPaintBase base;
    CarPaintData data;
};

void load(PaintFile& file, const std::string& material, Loaded& loaded, int precompute = 0)
{
    lumf::LumfRepresentationNode* node = file.paint(material);
    ASSERT_TRUE(node) << material;
    ASSERT_TRUE(CarPaintBase::canLoad(node));
    loaded.base.loadRepresentation(node, precompute, loaded.data, nullptr);
}

TEST(CarPaintModel, LoadsTheCompletePaint)
{
    PaintFile file;
    Loaded loaded;
    load(file, "paint", loaded, 1);
    const CarPaintData& data = loaded.data;

    // The coat: binder index and radiance compression (model 1).
    EXPECT_FLOAT_EQ(data.m_brdf.eta, 1.6f);
    EXPECT_EQ(data.m_brdf.model, 1u);
    EXPECT_FLOAT_EQ(data.m_brdf.diffuse, 0.25f);
    ASSERT_EQ(data.m_brdf.lobeCount, 2);
    EXPECT_FLOAT_EQ(data.m_brdf.lobes[1].weight, 0.2f);
    EXPECT_FLOAT_EQ(data.m_brdf.lobes[1].roughness, 0.2f);
    EXPECT_FLOAT_EQ(data.m_brdf.lobes[1].f0, 0.04f);

    // Data (2, 2, 4, 3) holding k / 8 at flat index k.
    const CarPaintColorTable& table = data.m_colorTable;
    EXPECT_TRUE(table.m_tabulated);
    EXPECT_EQ(table.m_thetaHalfCount, 2);
    EXPECT_EQ(table.m_thetaDifferenceCount, 2);
    EXPECT_EQ(table.m_phiDifferenceCount, 4);
    EXPECT_EQ(table.m_channels, 3);
    EXPECT_EQ(table.m_stride, 8);
    ASSERT_EQ(table.m_values.size(), 48u);
    EXPECT_FLOAT_EQ(table.m_values[45], 45.0f / 8.0f);

    // Without a target colour space the matrix is the identity.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(loaded.base.m_colorMatrix[j][i], i == j ? 1.0f : 0.0f);

    // Preset names match whatever their letter case; other properties are
    // only kept.
    EXPECT_FLOAT_EQ(loaded.base.m_flakeScale, 2.5f);
    EXPECT_FLOAT_EQ(loaded.base.m_hueRotation, 30.0f);
    EXPECT_FLOAT_EQ(loaded.base.m_brdfScale, 1.0f);
    EXPECT_FLOAT_EQ(data.m_flakes.m_spatialScale, 2.0f);
    EXPECT_FLOAT_EQ(data.m_flakes.m_roughScale, 1.0f);
    EXPECT_EQ(
        boost::get<std::vector<int>>(data.m_presets.at("Colors")), (std::vector<int> { 0, 1, 2 }));
    EXPECT_EQ(boost::get<std::vector<float>>(data.m_presets.at("Weights")),
        (std::vector<float> { 0.5f, 1.5f }));
    // A float without values (empty dataspace) cannot be read: not a 0.
    EXPECT_EQ(data.m_presets.count("Unreadable"), 0u);

    // The centre cell's triangle joins the frontal light with two adjacent
    // lights at 45 degrees: two edges of pi/4 and one of pi/3.
    EXPECT_NEAR(loaded.base.m_lightSigma, (pi / 4 + pi / 4 + pi / 3) / 3, 1e-4f);
}

TEST(CarPaintModel, FlakesAreReadInRunsAndCutIntoMaps)
{
    PaintFile file;
    Loaded loaded;
    load(file, "paint", loaded);
    const FlakeBtf& flakes = loaded.data.m_flakes;
    EXPECT_EQ(flakes.viewCount(), 2u);
    EXPECT_EQ(flakes.lightCount(), 5u);
    EXPECT_EQ(flakes.m_channels, 1u);
    EXPECT_EQ(flakes.m_patchWidth, 4u);
    EXPECT_EQ(flakes.m_synthTilesX, 2u);
    EXPECT_EQ(flakes.m_synthWidth, 8u);
    // 2500 patches come in runs of 1000, 1000 and 500: the first and last
    // patch of every run hold their own values. Patch k, texel (y, x) holds
    // the bit pattern (16 k + 4 y + x) mod 30000.
    ASSERT_EQ(flakes.m_patches.size(), 2500u);
    for (const std::size_t k : { 0u, 999u, 1000u, 1999u, 2000u, 2499u })
        for (const std::uint64_t y : { 0u, 3u }) {
            const FlakeBtf::Patch& patch = flakes.m_patches[k];
            ASSERT_EQ(patch.getWidth(), 4u);
            EXPECT_EQ(patch.texel(1, y, 0)->bits(), (16 * k + 4 * y + 1) % 30000) << k;
        }
    // Map m, tile t names patch 4 m + t.
    ASSERT_EQ(flakes.m_synthMaps.size(), 10u);
    EXPECT_EQ(flakes.m_synthMaps[7].width, 2u);
    EXPECT_EQ(flakes.m_synthMaps[7].height, 2u);
    EXPECT_EQ(flakes.m_synthMaps[7].indices, (std::vector<std::uint32_t> { 28, 29, 30, 31 }));
}

TEST(CarPaintModel, RefusedRepresentations)
{
    struct Case {
        const char* material;
        const char* message;
    };
    const Case cases[] = {
        { "nocoat", "Incompatible TabulatedBrdf Node" },
        { "notype", "Incompatible TabulatedBrdf Node" },
        { "emptytype", "Incompatible TabulatedBrdf Node" },
        { "threedims", "Corrupt TabulatedBrdf Node" },
        { "zeroextent", "Corrupt TabulatedBrdf Node" },
        { "lobes6", "Corrupt SVBRDF Node" },
        { "missinglobe", "Corrupt SVBRDF Node" },
        { "shortmap", "Wrong synth table size" },
        { "longmap", "Wrong synth table size" },
        { "widemap", "Wrong synth table size" },
        { "textpatches", "Cannot read flake patches" },
        { "hugepatches", "Cannot read flake patches" },
        { "matrixpreset", "CarpaintBase: property not supported yet" },
        { "textpreset", "CarpaintBase: scalar type not supported yet" },
        { "nanbinder", "Binder index of refraction is not a finite number." },
    };
    PaintFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        Loaded loaded;
        lumf::LumfRepresentationNode* node = file.paint(c.material);
        ASSERT_TRUE(node);
        try {
            loaded.base.loadRepresentation(node, 0, loaded.data, nullptr);
            ADD_FAILURE() << "loaded";
        } catch (const CarPaintError& error) {
            EXPECT_STREQ(error.what(), c.message);
            EXPECT_TRUE(dynamic_cast<const std::runtime_error*>(&error));
        }
    }
}

TEST(CarPaintModel, LobeCountsAndShortLobes)
{
    struct Case {
        const char* material;
        int lobes;
        CarPaintBrdf::Lobe last;
    };
    const Case cases[] = {
        { "lobes0", 0, {} },
        { "lobes5", 5, { 0.5f, 0.2f, 0.04f } },
        // A lobe of two values: the third reads as 0.
        { "shortlobe", 1, { 0.7f, 0.3f, 0.0f } },
    };
    PaintFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.material);
        Loaded loaded;
        load(file, c.material, loaded);
        ASSERT_EQ(loaded.data.m_brdf.lobeCount, c.lobes);
        if (c.lobes == 0)
            continue;
        const CarPaintBrdf::Lobe& lobe = loaded.data.m_brdf.lobes[c.lobes - 1];
        EXPECT_FLOAT_EQ(lobe.weight, c.last.weight);
        EXPECT_FLOAT_EQ(lobe.roughness, c.last.roughness);
        EXPECT_FLOAT_EQ(lobe.f0, c.last.f0);
    }
}

TEST(CarPaintModel, TheThirdModelWinsOverCompressionAndPresetsMustBeFloats)
{
    PaintFile file;
    Loaded bramm;
    load(file, "bramm", bramm);
    EXPECT_EQ(bramm.data.m_brdf.model, 2u);

    Loaded integer;
    EXPECT_THROW(load(file, "intpreset", integer), boost::bad_get);
}

TEST(CarPaintModel, TheLightInterpolationIsCachedInWritableFilesOnly)
{
    UTILS_REQUIRE_PROGRAM("h5dump");
    const std::string cached = "com.orvane.HemisphereLUTs/FlakesLightInterp";

    // Read-only: built, not written; the file keeps every byte.
    PaintFile readOnly(true, true);
    const std::string before = readOnly.bytes();
    Loaded first;
    load(readOnly, "paint", first);
    EXPECT_FALSE(first.data.m_flakes.m_lightInterpolator.rows.empty());
    readOnly.close();
    EXPECT_EQ(readOnly.bytes(), before);
    EXPECT_EQ(readOnly.listing().find(cached), std::string::npos);

    // Writable: the first load writes the table.
    PaintFile writable(true, false);
    Loaded built;
    load(writable, "paint", built);
    writable.close();
    const std::string listing = writable.listing();
    ASSERT_FALSE(listing.empty());
    EXPECT_NE(listing.find("paint/" + cached), std::string::npos);

    // Replace the cached table by a coarser one over the same lights: the
    // second load takes it instead of building its own.
    writable.open(false);
    utils::ScatteredDataInterpolator coarse;
    coarse.resolution = 16;
    coarse.build(built.data.m_flakes.m_lightInterpolator.samples, nullptr);
    auto* tables
        = lumf::LumfMaterialNode::getHemisphereLUTCollection(*writable.material("paint"), false);
    ASSERT_TRUE(tables);
    lumf::writeHemisphereLut(coarse, tables->getChild("FlakesLightInterp"));
    Loaded second;
    load(writable, "paint", second);
    EXPECT_EQ(second.data.m_flakes.m_lightInterpolator.resolution, 16);
    EXPECT_EQ(second.data.m_flakes.m_lightInterpolator.cells.size(), coarse.cells.size());
}

} // namespace
} // namespace MIRAVEL::carpaint
