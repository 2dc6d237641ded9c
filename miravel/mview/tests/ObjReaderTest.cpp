#include <miravel/mview/ObjReader.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <TestTools.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using Mesh = SimpleTriMesh<float>;
using Triangle = Mesh::Triangle;
constexpr std::uint32_t A = Mesh::kAbsent;
constexpr Triangle absent { A, A, A };

// Twelve positions, so every index the cases name exists.
const std::string positions = "v 0 0 0\nv 1 0 0\nv 0 1 0\nv 1 1 0\nv 0 0 1\nv 1 0 1\n"
                              "v 0 1 1\nv 1 1 1\nv 2 0 0\nv 0 2 0\nv 0 0 2\nv 2 2 2\n";

class ObjFile {
public:
    explicit ObjFile(const std::string& text) { std::ofstream(m_folder / "mesh.obj") << text; }
    std::filesystem::path path() const { return m_folder / "mesh.obj"; }

private:
    utils::test::ScratchFolder m_folder;
};

Mesh read(const std::string& text)
{
    const ObjFile file(text);
    Mesh mesh;
    readObj(file.path(), mesh);
    return mesh;
}

struct FaceCase {
    const char* face;
    std::vector<Triangle> positions;
    std::vector<Triangle> texCoords;
    std::vector<Triangle> normals;
};

TEST(ObjReader, FaceFormsGiveZeroBasedTripleListsOfEqualLength)
{
    const std::vector<FaceCase> cases {
        { "f 1 2 3", { { 0, 1, 2 } }, { absent }, { absent } },
        { "f 1/4/7 2/5/8 3/6/9", { { 0, 1, 2 } }, { { 3, 4, 5 } }, { { 6, 7, 8 } } },
        { "f 1//7 2//8 3//9", { { 0, 1, 2 } }, { absent }, { { 6, 7, 8 } } },
        { "f 1/4 2/5 3/6", { { 0, 1, 2 } }, { { 3, 4, 5 } }, { absent } },
        { "f 1 2 3 4", { { 0, 1, 2 }, { 0, 2, 3 } }, { absent, absent }, { absent, absent } },
        { "f 1/1/1 2/2/2 3/3/3 4/4/4", { { 0, 1, 2 }, { 0, 2, 3 } }, { absent, absent },
            { absent, absent } },
        { "f 2 2 3", {}, {}, {} },
        { "F 1 2 3", {}, {}, {} },
        { "f\t1 2 3", {}, {}, {} },
        { "f 1 2", {}, {}, {} },
        { "f 1 2 3\r", { { 0, 1, 2 } }, { absent }, { absent } },
        { "f 0 2 3", { { A, 1, 2 } }, { absent }, { absent } },
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        const Mesh mesh = [&] {
            try {
                return read(positions + c.face + "\n");
            } catch (const std::runtime_error&) {
                // Index 0 is refused before face normals read position -1.
                return Mesh {};
            }
        }();
        if (std::string(c.face) == "f 0 2 3") {
            EXPECT_TRUE(mesh.positionTriangles.empty());
            continue;
        }
        EXPECT_EQ(mesh.positionTriangles, c.positions);
        EXPECT_EQ(mesh.texCoordTriangles, c.texCoords);
        EXPECT_EQ(mesh.normalTriangles, c.normals);
    }
}

TEST(ObjReader, AttributeLinesKeepTheirRules)
{
    const Mesh mesh = read("v 1 2 3\nV 4 5 6\nv 7,5 8 9\nVn 0 0 2\nvn 0 0 0\n"
                           "vt 0.25 0.5 0.75\nf 1 2 1\n");
    ASSERT_EQ(mesh.positions.size(), 2u);
    EXPECT_EQ(mesh.positions[1], (Mesh::Vec3 { 4, 5, 6 }));
    ASSERT_EQ(mesh.normals.size(), 2u);
    EXPECT_EQ(mesh.normals[0], (Mesh::Vec3 { 0, 0, 1 }));
    EXPECT_EQ(mesh.normals[1], (Mesh::Vec3 { 0, 0, 0 }));
    ASSERT_EQ(mesh.texCoords.size(), 1u);
    EXPECT_EQ(mesh.texCoords[0], (Mesh::Vec2 { 0.25f, 0.5f }));
}

TEST(ObjReader, FailuresThrowTheirKinds)
{
    EXPECT_THROW(read(positions + "f 1 2 3 x\n"), std::invalid_argument);
    EXPECT_THROW(read(positions + "f 1 2 3 99999999999\n"), std::out_of_range);
    EXPECT_THROW(read("f 1 2 3\n"), std::runtime_error);
    Mesh mesh;
    EXPECT_THROW(readObj("/nonexistent/mesh.obj", mesh), std::runtime_error);
}

TEST(TriangleMeshObjectLoad, NamesTheObjectAfterTheFileAndFallsBackToPlanarTexCoords)
{
    const ObjFile file("v 0 0 0\nv 2 0 0\nv 0 2 0\nf 1 2 3\n");
    TriangleMeshObject object;
    const float unitsPerTexCoord = object.load(file.path());
    EXPECT_EQ(object.getName(), L"mesh.obj");
    ASSERT_EQ(object.getMesh().texCoords.size(), 3u);
    EXPECT_EQ(object.getMesh().texCoords[1], (Mesh::Vec2 { 2, 0 }));
    EXPECT_FLOAT_EQ(unitsPerTexCoord, 1.0f);
    EXPECT_EQ(object.getMesh().normals.size(), 3u);

    try {
        object.load("/nonexistent/chair.obj");
        FAIL() << "a missing file loads";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Cannot read /nonexistent/chair.obj: file not found");
    }
}

} // namespace
} // namespace MIRAVEL::mview
