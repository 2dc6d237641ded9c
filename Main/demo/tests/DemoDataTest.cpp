/*
 * Checks the demo data root the way its consumers read it. The suite writes one root into a
 * scratch folder, and the tests read its material, preview, meshes, sky, scene and metadata
 * definitions back through library loaders and compare them with fixed expectations. All of them
 * reach that root through one static folder pointer, which suite set-up must fill first. The
 * rewriting test alone writes a second root beside it, to compare the two.
 */
#include "Demo/DemoData.h"

#include <Libraries/Materials/MetaData/LumfMetaDataDefinitionsReader.h>
#include <Libraries/Materials/MetaData/LumfMetaDataMapper.h>
#include <TestTools.h>
#include <lumf/LumfFile.h>
#include <lumf/metadata/MetaDataDocument.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>
#include <lumf/resource/PreviewImage.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/Scene.h>
#include <miravel/mview/SceneFile.h>
#include <miravel/mview/TriangleMeshObject.h>
#include <ov/image/Image.h>
#include <ov/imageio/ImageIO.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <iterator>
#include <numbers>
#include <set>
#include <string>
#include <utility>

namespace Vistrel::Demo {
namespace {

namespace fs = std::filesystem;
namespace mview = MIRAVEL::mview;

// A file that cannot be opened gives an empty string, so two missing files would compare equal;
// callers need another check that there is content.
std::string bytesOf(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), {} };
}

/// What a material file holds, without the times HDF5 keeps in its object
/// headers: the dump of a tool we did not write, less its first line, which
/// names the file.
std::string contentOfMaterialFile(const fs::path& path, const fs::path& scratch)
{
    const std::string dump
        = MIRAVEL::utils::test::capture("h5dump '" + path.string() + "'", scratch);
    // Without a newline `find` gives npos, which `min` clamps to the dump's size: the result is
    // then empty, where `substr(npos)` would throw. Otherwise the text starts at the newline
    // itself, so "a\nb" gives "\nb".
    return dump.substr(std::min(dump.size(), dump.find('\n')));
}

/// One data root for the whole suite: writing it is the slow part.
class DemoDataTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Comes before `writeDataRoot`, because `root()` dereferences the pointer.
        s_folder = new MIRAVEL::utils::test::ScratchFolder();
        writeDataRoot(root());
    }
    static void TearDownTestSuite()
    {
        delete s_folder;
        s_folder = nullptr;
    }
    static fs::path root() { return s_folder->path() / "demo"; }

    // Static because GoogleTest makes a new fixture object for each test, while the folder has to
    // last for the whole suite.
    static MIRAVEL::utils::test::ScratchFolder* s_folder;
};

MIRAVEL::utils::test::ScratchFolder* DemoDataTest::s_folder = nullptr;

// Writes a second root and compares the listed files pairwise, so anything that varies between two
// runs, such as a time or an unordered container's order, fails here.
TEST_F(DemoDataTest, RewritingGivesTheSameBytes)
{
    const fs::path again = s_folder->path() / "again";
    writeDataRoot(again);
    for (const char* file : { materialFile, sphereFile, roundedBoxFile, skyFile,
             defaultEnvironmentFile, defaultSceneFile, licensesFile }) {
        SCOPED_TRACE(file);
        const auto content = [&](const fs::path& path) {
            return path.extension() == ".lumf" ? contentOfMaterialFile(path, s_folder->path())
                                               : bytesOf(path);
        };
        const std::string first = content(root() / file);
        // Rules out that two missing or nearly empty files pass as equal.
        EXPECT_GT(first.size(), 100u);
        // A plain truth check, as EXPECT_EQ would print both contents on a mismatch.
        EXPECT_TRUE(first == content(again / file));
    }
}

// Evaluates the material at one view and light for two neighbouring checker cells and compares the
// green channel with the diffuse value, albedo over pi. The light stands on the normal, where its
// cosine is 1, so that factor cannot shift the expected values.
TEST_F(DemoDataTest, MaterialDecodesToTheCheckerColours)
{
    mview::LumfMaterial& material = *mview::LumfMaterial::create();
    material.loadFromFileItem(
        (root() / materialFile).wstring(), materialName, -1, nullptr, false, false);
    ASSERT_NE(material.getCpuDecoder(), nullptr);
    EXPECT_NE(material.getTextureDecoder(), nullptr) << "the renderer decodes it on the GPU";
    EXPECT_EQ(material.getPhysicalSize(), (std::array<float, 2> { 40.0f, 40.0f }));

    // Lit from above and seen at 60 degrees, far from the mirror direction,
    // the GGX lobe adds little to the diffuse colour over pi.
    const std::array<float, 3> light { 0.0f, 0.0f, 1.0f };
    // sin 60° is about 0.866 and the view's z of 0.5 is cos 60°, so the view has unit length: 0.75
    // + 0.25 = 1.
    const float s = std::sin(float(std::numbers::pi / 3));
    const std::array<float, 3> view { s, 0.0f, 0.5f };
    std::array<float, 2> greens {};
    // Cell 0 samples u = 4/64 = 0.0625 and cell 1 samples u = 12/64 = 0.1875, both at v = 0.0625.
    // Each point lies four texels from its cell's edges, away from the other colour.
    for (int cell = 0; cell < 2; ++cell) {
        // Centres of two neighbouring 8-texel cells of the 64-texel texture.
        const std::array<float, 2> texCoord { (8.0f * float(cell) + 4.0f) / 64.0f, 4.0f / 64.0f };
        std::array<float, 8> colour {};
        float alpha = 0.0f;
        material.evaluate(colour.data(), &alpha, view, light, texCoord, 0);
        greens[std::size_t(cell)] = colour[1];
    }
    const float pi = float(std::numbers::pi);
    // Maximum and minimum leave open which cell is the light one. The light cell should give 0.76
    // / pi, about 0.242, within 10 %; the dark one 0.10 / pi, about 0.032, within 30 %, since the
    // same small lobe weighs more against a dark colour.
    EXPECT_NEAR(std::max(greens[0], greens[1]), 0.76f / pi, 0.1f * 0.76f / pi);
    EXPECT_NEAR(std::min(greens[0], greens[1]), 0.10f / pi, 0.3f * 0.10f / pi);
    delete &material;
}

// Walks from the file through the representation and its preview to the decoded level. The pointer
// checks on the way are fatal because the next step dereferences the result.
TEST_F(DemoDataTest, MaterialStoresASpherePreviewLitFromTheUpperLeft)
{
    lumf::LumfFile file((root() / materialFile).string(), false, true, false);
    ASSERT_TRUE(file.isOpen());
    lumf::LumfRepresentationNode* representation = file.getRepresentation(materialName, 0);
    ASSERT_NE(representation, nullptr);
    ASSERT_EQ(lumf::getNumPreviewImages(*representation, true), 1u);
    EXPECT_EQ(lumf::getPreviewImageName(*representation, 0, false, true), "default")
        << "the lists take only a preview of that name as the material's own";
    lumf::LumfBaseNode* mipMap = lumf::getPreviewImage(*representation, 0, false, true);
    ASSERT_NE(mipMap, nullptr);
    // The largest level is the one the material lists show.
    const auto* level = dynamic_cast<const lumf::LumfResourceNode*>(mipMap->getChild("0"));
    ASSERT_NE(level, nullptr);
    const auto preview = lumf::resource::PreviewImage::fromNode(representation, level, 0);
    ASSERT_NE(preview, nullptr);
    // Fatal, since channel 3 is read below.
    ASSERT_TRUE(preview->hasAlpha());
    const auto& image = preview->getImage();
    ASSERT_EQ(image.getWidth(), 256u);
    ASSERT_EQ(image.getHeight(), 256u);

    EXPECT_EQ(image(0, 0, 0, 3), 0.0f) << "transparent around the sphere";
    EXPECT_EQ(image(128, 128, 0, 3), 1.0f);
    // Rows are stored top first: the key light brightens the upper left.
    const auto meanLuminance = [&](std::uint64_t x0, std::uint64_t y0) {
        double sum = 0.0;
        for (std::uint64_t y = y0; y < y0 + 32; ++y)
            for (std::uint64_t x = x0; x < x0 + 32; ++x)
                sum += 0.2126 * image(x, y, 0, 0) + 0.7152 * image(x, y, 0, 1)
                    + 0.0722 * image(x, y, 0, 2);
        return sum / (32.0 * 32.0);
    };
    // The brightness test depends on this: with rows stored bottom first, the block at (64, 64)
    // would be the lower left.
    EXPECT_EQ(preview->getOrigin(), lumf::ImageOrigin(lumf::ImageOrigin::TOP_LEFT));
    EXPECT_GT(meanLuminance(64, 64), 2.0 * meanLuminance(160, 160));
}

// Tests each triangle twice against the stored normal of its first corner: the winding must face
// the same way, and so must the direction from the origin to the triangle's centre. The second
// test suits only shapes that surround the origin, as these two do.
TEST_F(DemoDataTest, MeshesAreClosedAroundTheOriginWithOutwardNormals)
{
    for (const char* file : { sphereFile, roundedBoxFile }) {
        SCOPED_TRACE(file);
        const auto objects = mview::loadTriangleMeshObjects(root() / file);
        ASSERT_EQ(objects.size(), 1u);
        const auto& mesh = objects[0]->getMesh();
        ASSERT_FALSE(mesh.positionTriangles.empty());
        ASSERT_EQ(mesh.texCoordTriangles.size(), mesh.positionTriangles.size());
        for (const auto& t : mesh.texCoords)
            EXPECT_TRUE(t[0] >= 0.0f && t[0] <= 1.0f && t[1] >= 0.0f && t[1] <= 1.0f);
        // Counted rather than expected one by one, so a flipped mesh reports one failure instead
        // of one for each triangle.
        std::size_t inward = 0;
        for (std::size_t i = 0; i < mesh.positionTriangles.size(); ++i) {
            const auto& corner = mesh.positionTriangles[i];
            const auto& a = mesh.positions[corner[0]];
            const auto& b = mesh.positions[corner[1]];
            const auto& c = mesh.positions[corner[2]];
            const std::array<float, 3> ab { b[0] - a[0], b[1] - a[1], b[2] - a[2] };
            const std::array<float, 3> ac { c[0] - a[0], c[1] - a[1], c[2] - a[2] };
            // Cross product of two edges, which points to the side where the corners run
            // counter-clockwise. For a = (1,0,0), b = (0,1,0), c = (0,0,1) it is (1,1,1), away
            // from the origin.
            const std::array<float, 3> face { ab[1] * ac[2] - ab[2] * ac[1],
                ab[2] * ac[0] - ab[0] * ac[2], ab[0] * ac[1] - ab[1] * ac[0] };
            const auto& normal = mesh.normals[mesh.normalTriangles[i][0]];
            const float centre[3]
                = { (a[0] + b[0] + c[0]) / 3, (a[1] + b[1] + c[1]) / 3, (a[2] + b[2] + c[2]) / 3 };
            // Zero counts as inward too, so a triangle without area is also caught.
            if (face[0] * normal[0] + face[1] * normal[1] + face[2] * normal[2] <= 0.0f
                || centre[0] * normal[0] + centre[1] * normal[1] + centre[2] * normal[2] <= 0.0f)
                ++inward;
        }
        EXPECT_EQ(inward, 0u) << "triangles wound or lit from inside";
    }
}

// Reads the sky as a latitude-longitude map: 256 rows cover 180 degrees from the zenith down, so
// row 127 lies just above the horizon, row 100 about 19 degrees above it and row 200 about 51
// degrees below.
TEST_F(DemoDataTest, SkyHasABlueZenithABrightSunAndADarkGround)
{
    const auto picture = ov::readImage(root() / skyFile);
    // The cast gives null for an image of any other component type.
    const auto* sky = dynamic_cast<const ov::Image<Imath::half>*>(picture.get());
    ASSERT_NE(sky, nullptr) << "stored as half floats";
    ASSERT_EQ(sky->getWidth(), 512u);
    ASSERT_EQ(sky->getHeight(), 256u);
    const auto at = [&](std::uint64_t x, std::uint64_t y, std::uint64_t c) {
        return float((*sky)(x, y, 0, c));
    };
    EXPECT_GT(at(0, 0, 2), 2.0f * at(0, 0, 0)) << "zenith";
    EXPECT_GT(at(0, 127, 0), at(0, 127, 2)) << "warm at the horizon";
    EXPECT_LT(at(0, 200, 1), 0.5f * at(0, 100, 1)) << "ground below sky";
    // The sun at 40 degrees elevation and 60 degrees azimuth.
    const auto sunX = std::uint64_t(512.0 * 60.0 / 360.0);
    // Truncation gives column 85 (from 85.3) and row 71 (from 71.1).
    const auto sunY = std::uint64_t(256.0 * (90.0 - 40.0) / 180.0);
    EXPECT_GT(at(sunX, sunY, 0), 100.0f);
    EXPECT_TRUE(bytesOf(root() / skyFile) == bytesOf(root() / defaultEnvironmentFile));
}

TEST_F(DemoDataTest, DefaultSceneHoldsTheSphereWithTheDefaultMaterial)
{
    // Comes before the load, so the material classes are registered when the scene's material is
    // read.
    mview::registerMaterialClasses();
    mview::Scene scene;
    mview::SceneInfo info;
    scene.load(root() / defaultSceneFile, info, nullptr, 0);
    EXPECT_FALSE(info.hasCamera);
    const auto& objects = scene.getObjects().getObjects();
    ASSERT_EQ(objects.size(), 1u);
    EXPECT_EQ(objects[0]->getName(), L"Sphere");
    ASSERT_NE(objects[0]->material, nullptr);
    EXPECT_TRUE(objects[0]->material->isDefault);
    EXPECT_EQ(objects[0]->getTextureScale(), 160.0f) << "the checker repeats around the sphere";
}

/// A value's node and name.
using ValuePlace = std::pair<std::string, std::wstring>;

/// The places of the material's metadata values, as the viewer's material
/// listing loads them.
std::set<ValuePlace> storedValues(const lumf::LumfDocument& document)
{
    // A set, so that the comparison with the definitions ignores order.
    std::set<ValuePlace> names;
    std::vector<std::string> nodes;
    document.root->getChildNames(nodes, true);
    for (const std::string& node : nodes)
        for (const auto& [name, property] : document.root->findChild(node)->getValues())
            names.emplace(node, name);
    return names;
}

// Compares the two sides both ways: a stored value without a definition fails, and so does a
// definition whose place holds no value.
TEST_F(DemoDataTest, DefinitionsLayOutEveryValueTheMaterialStores)
{
    namespace MetaData = Libraries::Materials::MetaData;
    MetaData::LumfMetaDataDefinitionsReader reader;
    const auto sets = reader.readFolder((root() / definitionsFile).parent_path());
    EXPECT_TRUE(reader.getErrors().empty()) << "the definitions read without a complaint";
    ASSERT_EQ(sets->size(), 1u);

    lumf::LumfFile file((root() / materialFile).string(), false, true, false);
    ASSERT_TRUE(file.isOpen());
    const lumf::LumfMaterialNode* material = file.getMaterial(materialName);
    ASSERT_NE(material, nullptr);
    auto document
        = std::make_shared<lumf::LumfDocument>(material->getMetaDataNode(), nullptr, false);
    ASSERT_NE(document->root, nullptr) << "the material stores metadata";
    const std::set<ValuePlace> stored = storedValues(*document);
    // A floor, so that two empty sets cannot pass as equal.
    EXPECT_GE(stored.size(), 5u);

    MetaData::LumfMetaDataMapper mapper;
    mapper.setDocument(document);
    std::set<ValuePlace> shown;
    // Visits only the groups directly below the root group; a stored value laid out deeper would
    // be missing from `shown` and fail the final comparison.
    for (const auto& group : (*sets)[0]->getRootGroup()->getGroups())
        for (const auto& property : group->getProperties()) {
            SCOPED_TRACE(property->getLumfPropertyUtf8());
            // Exactly one node, so `front()` below names the property's only place.
            ASSERT_EQ(property->getLumfNode()->size(), 1u);
            shown.emplace(property->getLumfNode()->front(), property->getLumfProperty());
            const auto value = mapper.getValue(property.get());
            ASSERT_TRUE(value.has_value()) << "the panel shows a value";
            // Alternatives of the document's values: bool, float, text.
            const std::size_t expected = property->getDataType() == MetaData::DataType::Boolean ? 0
                : property->getDataType() == MetaData::DataType::Decimal                        ? 2
                                                                                                : 8;
            EXPECT_EQ(value->index(), expected) << "stored with the type its definition reads";
        }
    EXPECT_EQ(shown, stored);
}

} // namespace
} // namespace Vistrel::Demo
