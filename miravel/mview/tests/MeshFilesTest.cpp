/*
 * Checks how triangle meshes get into scene objects, both from OBJ text and from the binary blocks
 * of scene files. The OBJ tests write small models into a folder of their own and look at names,
 * errors and derived texture coordinates and normals. The block tests serialise an object, or
 * assemble a block by hand, then alter bytes and read the result back. They rely on the layout of
 * a block: the part of the base object, a 32-bit version, and then the arrays, each led by a
 * 64-bit count.
 */
#include "SceneFileBytes.h"

#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

namespace MIRAVEL::mview {
namespace {

namespace fs = std::filesystem;
using Mesh = SimpleTriMesh<float>;
using test::Bytes;
using test::errorOf;

// Gives each test a folder named after it, so that tests do not see each other's files. The folder
// is removed before it is created, since an earlier run may have left files in it.
class MeshFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_folder = fs::path(::testing::TempDir()) / "mesh-files" / info->name();
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
    }
    fs::path writeObj(const std::string& name, const std::string& text) const
    {
        const fs::path path = m_folder / name;
        // The stream is a temporary and closes at the end of the statement, so the text is on disk
        // before the path is returned.
        std::ofstream(path) << text;
        return path;
    }

    fs::path m_folder;
};

// Four corners of a square of side 2 in the plane z = 0. Tests append faces to it, whose indices
// count from 1 as OBJ requires.
const std::string kSquare = "v 0 0 0\nv 2 0 0\nv 2 2 0\nv 0 2 0\n";

TEST_F(MeshFilesTest, ObjectsAreNamedAfterTheFileOrTheirGroups)
{
    const fs::path model = writeObj("model.obj", kSquare + "f 1 2 3\nf 1 3 4\n");
    TriangleMeshObject single;
    single.load(model);
    // Loading into an existing object keeps the extension in the name, whereas the function that
    // creates objects drops it.
    EXPECT_EQ(single.getName(), L"model.obj");
    const auto one = loadTriangleMeshObjects(model);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0]->getName(), L"model");

    const auto parts = loadTriangleMeshObjects(
        writeObj("scene.obj", kSquare + "f 1 2 3\ng wheel\nf 1 3 4\ng \xE9tage\nf 2 3 4\n"));
    // Faces before the first group form an object of their own, named after the file with a
    // number. The byte E9 in the last group name is read as Latin-1 and becomes the letter U+00E9.
    // Each object keeps only the positions its faces use: three of the four for the last one.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0]->getName(), L"scene 1");
    EXPECT_EQ(parts[1]->getName(), L"wheel");
    EXPECT_EQ(parts[2]->getName(), L"\u00E9tage");
    EXPECT_EQ(parts[2]->getMesh().positions.size(), 3u);
}

TEST_F(MeshFilesTest, MissingFilesAreReportedBeforeReading)
{
    const fs::path absent = m_folder / "absent.obj";
    const std::string message = "Cannot read " + absent.string() + ": file not found";
    TriangleMeshObject object;
    EXPECT_EQ(errorOf([&] { object.load(absent); }), message);
    EXPECT_EQ(errorOf([&] { loadTriangleMeshObjects(absent); }), message);
}

TEST_F(MeshFilesTest, LoadedMeshesGetPlanarTextureCoordinatesAndSmoothNormals)
{
    TriangleMeshObject object;
    const float unitsPerTexCoord
        = object.load(writeObj("flat.obj", kSquare + "vn 1 0 0\nf 1//1 2//1 3//1\nf 1 3 4\n"));
    const Mesh& mesh = object.getMesh();
    // The coordinates are the positions projected onto the plane, so the corner (2, 2, 0) gets (2,
    // 2), and one texture unit equals one length unit.
    EXPECT_EQ(mesh.texCoords[2], (Mesh::Vec2 { 2, 2 }));
    EXPECT_EQ(mesh.texCoordTriangles, mesh.positionTriangles);
    // the file's normal is not used
    EXPECT_EQ(mesh.normals[0], (Mesh::Vec3 { 0, 0, 1 }));
    EXPECT_EQ(mesh.tangents.size(), 4u);
    EXPECT_FLOAT_EQ(unitsPerTexCoord, 1.0f);

    // Index 9 points past the four positions and has to be refused when the file is loaded.
    EXPECT_EQ(errorOf([&] { object.load(writeObj("bad.obj", kSquare + "f 1 2 9\n")); }),
        "Invalid vertex index");
}

std::shared_ptr<TriangleMeshObject> meshObject(std::size_t positions, std::size_t texCoords)
{
    Mesh mesh;
    // a unit square in z = 0, then unused positions
    mesh.positions = { { 0, 0, 0 }, { 1, 0, 0 }, { 1, 1, 0 }, { 0, 1, 0 } };
    // Extra positions belong to no triangle and serve to bring the arrays to a wanted size. Both
    // counts must be at least 4, since the triangles use the indices 0 to 3.
    for (std::size_t i = 4; i < positions; ++i)
        mesh.positions.push_back({ float(i), float(i % 7), float(i % 3) });
    for (std::size_t i = 0; i < texCoords; ++i)
        mesh.texCoords.push_back({ float(i) / 10, 0.5f });
    mesh.positionTriangles = { { 0, 1, 2 }, { 0, 2, 3 } };
    mesh.texCoordTriangles = mesh.positionTriangles;
    // Fills the arrays derived from the positions, which the block tests compare, shorten or
    // falsify later on.
    mesh.computeNormalsAndTangents();
    auto object = std::make_shared<TriangleMeshObject>();
    object->setMesh(mesh);
    return object;
}

std::string blockOf(SceneObject& object)
{
    std::ostringstream out;
    object.write(out, nullptr);
    return out.str();
}

std::size_t baseBlockSize(SceneObject& object)
{
    std::ostringstream out;
    // The qualified call bypasses the override and writes the base part alone. Its length is
    // therefore the offset at which the mesh version starts in a full block.
    object.SceneObject::write(out, nullptr);
    return out.str().size();
}

TEST_F(MeshFilesTest, ArraysAbove1024BytesAreCompressed)
{
    struct Case {
        std::size_t positions, texCoords;
        bool positionsCompressed, texCoordsCompressed;
    };
    // The counts lie on both sides of the limit. Positions take 12 bytes each, so 85 make 1020
    // bytes and 86 make 1032; texture coordinates take 8, so 128 make exactly 1024, which still
    // stays raw, and 129 make 1032.
    const Case cases[] = { { 85, 128, false, false }, { 86, 129, true, true } };
    for (const Case& c : cases) {
        auto object = meshObject(c.positions, c.texCoords);
        const std::string block = blockOf(*object);
        std::istringstream in(block);
        in.seekg(static_cast<std::streamoff>(baseBlockSize(*object)));
        EXPECT_EQ(SceneFile::readValue<std::uint32_t>(in), 2u);
        // Steps over one array and returns its element count. A raw array is the count followed by
        // the elements; a compressed one has a 16-bit value and a 64-bit byte length in between,
        // and that length tells how far to skip.
        const auto skipArray = [&](std::size_t elementBytes, bool compressed) {
            const auto count = SceneFile::readValue<std::uint64_t>(in);
            if (compressed) {
                EXPECT_EQ(SceneFile::readValue<std::uint16_t>(in), 2u);
                in.seekg(static_cast<std::streamoff>(SceneFile::readValue<std::uint64_t>(in)),
                    std::ios::cur);
            } else
                in.seekg(static_cast<std::streamoff>(count * elementBytes), std::ios::cur);
            return count;
        };
        EXPECT_EQ(skipArray(12, c.positionsCompressed), c.positions);
        skipArray(12, c.positionsCompressed); // normals, one per position
        skipArray(12, c.positionsCompressed); // tangents
        EXPECT_EQ(skipArray(8, c.texCoordsCompressed), c.texCoords);

        TriangleMeshObject back;
        std::istringstream again(block);
        back.read(again, nullptr);
        EXPECT_EQ(back.getMesh().positions, object->getMesh().positions);
        EXPECT_EQ(back.getMesh().texCoords, object->getMesh().texCoords);
        EXPECT_EQ(back.getMesh().tangents, object->getMesh().tangents);
        // One per triangle; the extra positions have no influence on it.
        EXPECT_EQ(back.getMesh().faceNormals.size(), 2u);
    }
}

TEST_F(MeshFilesTest, OlderBlocksGetSmoothNormalsAndNewerOnesFail)
{
    auto object = meshObject(4, 4);
    Mesh odd = object->getMesh();
    // Deliberately wrong normals, so that a reader which takes them from the block can be told
    // from one that computes them anew.
    for (auto& normal : odd.normals)
        normal = { 1, 0, 0 };
    object->setMesh(odd);
    std::string block = blockOf(*object);
    const std::size_t versionAt = baseBlockSize(*object);

    // version 1: the same arrays without the normal triangles
    std::string version1 = block.substr(0, block.size() - 8 - 2 * 12);
    // The normal triangles come last in a block: a count of 8 bytes and two triangles of 12, so 32
    // bytes were cut off. The version is stored with its lowest byte first, which makes changing
    // this one byte enough.
    version1[versionAt] = 1;
    TriangleMeshObject back;
    std::istringstream in(version1);
    back.read(in, nullptr);
    EXPECT_EQ(back.getMesh().normals[0], (Mesh::Vec3 { 0, 0, 1 }));
    EXPECT_EQ(back.getMesh().normalTriangles, back.getMesh().positionTriangles);

    block[versionAt] = 3;
    std::istringstream newer(block);
    EXPECT_EQ(
        errorOf([&] { back.read(newer, nullptr); }), "Unsupported triangle mesh version in file");
}

// A version-2 block written by hand, every array raw, so that a damaged
// mesh never passes through an object.
std::string rawMeshBlock(const Mesh& mesh)
{
    std::ostringstream out;
    // Any valid base part will do, so a default object supplies it; the mesh version and the
    // arrays follow directly.
    SceneObject().write(out, nullptr);
    Bytes bytes;
    bytes.text(out.str()).put(std::uint32_t(2));
    const auto array = [&bytes](const auto& values) {
        bytes.put(std::uint64_t(values.size()));
        for (const auto& value : values)
            bytes.put(value);
    };
    // The order is part of the format. A block carries no tags, so two arrays swapped here would
    // be read as each other.
    array(mesh.positions);
    array(mesh.normals);
    array(mesh.tangents);
    array(mesh.texCoords);
    array(mesh.positionTriangles);
    array(mesh.texCoordTriangles);
    array(mesh.normalTriangles);
    return bytes.str();
}

TEST_F(MeshFilesTest, CraftedBlocksAreRefusedBeforeTheUploadReadsThem)
{
    struct Case {
        const char* what;
        void (*damage)(Mesh&);
        const char* message;
    };
    // The mesh has four positions and two triangles, so index 4 is the first one out of range.
    // Removing one entry makes the normal triangles or tangents disagree in number with the
    // triangles or positions they belong to.
    const Case cases[] = {
        { "position index", [](Mesh& m) { m.positionTriangles[1][2] = 4; },
            "Invalid vertex index" },
        { "texture index", [](Mesh& m) { m.texCoordTriangles[0][0] = 9; },
            "Invalid texcoord index" },
        { "normal index", [](Mesh& m) { m.normalTriangles[1][1] = 4; }, "Invalid normal index" },
        { "normal triangles", [](Mesh& m) { m.normalTriangles.pop_back(); },
            "Invalid normal index" },
        { "tangents", [](Mesh& m) { m.tangents.pop_back(); }, "Invalid tangent count" },
    };
    for (const Case& c : cases) {
        Mesh damaged = meshObject(4, 4)->getMesh();
        c.damage(damaged);
        std::istringstream in(rawMeshBlock(damaged));
        TriangleMeshObject back;
        EXPECT_EQ(errorOf([&] { back.read(in, nullptr); }), c.message) << c.what;
    }
    {
        // the hand-made block itself reads
        std::istringstream in(rawMeshBlock(meshObject(4, 4)->getMesh()));
        TriangleMeshObject back;
        back.read(in, nullptr);
        EXPECT_EQ(back.getMesh().positions.size(), 4u);
    }
    // a count the rest of the input cannot hold is not allocated
    auto object = meshObject(4, 4);
    // Keeps the base part and the 4 bytes of the version, so the next thing read is the count of
    // the positions.
    std::string block = blockOf(*object).substr(0, baseBlockSize(*object) + 4);
    // Announces 2^60 positions with no data behind them. The check below asks only that reading
    // fails, not for a particular message.
    block += Bytes().put(std::uint64_t(1) << 60).str();
    std::istringstream in(block);
    TriangleMeshObject back;
    EXPECT_NE(errorOf([&] { back.read(in, nullptr); }), "no error");
}

} // namespace
} // namespace MIRAVEL::mview
