/*
 * Checks how OBJ text becomes meshes, read whole by readObj() or split at its "g" lines by
 * readObjGroups(), and how parseUnsigned() judges a single index. Texts go through writeObj() into
 * a file of their own, and readText() adds the whole-file read. Most face tests put kAttributes in
 * front, so their expected indices count from its lines; a test that depends on particular
 * attributes writes its own. Indices are 1-based in the texts and 0-based in the expected
 * triangles.
 */
#include "ScratchFolder.h"

#include <miravel/mview/ObjReader.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace MIRAVEL::mview {
namespace {

using Mesh = SimpleTriMesh<float>;
using Triangle = Mesh::Triangle;
using Vec3 = Mesh::Vec3;
// Stands in a triangle where a corner has no such attribute.
constexpr std::uint32_t X = Mesh::kAbsent;
constexpr Triangle kAbsentTriangle { X, X, X };

// Ten positions, nine texture coordinates and nine normals, so every index
// of the face cases below refers to something.
const std::string kAttributes = [] {
    std::string text;
    // The first value is the line's 0-based index, so a position tells which line it came from:
    // index 5 is (5, 2, 25).
    for (int i = 0; i < 10; ++i)
        text += "v " + std::to_string(i) + " " + std::to_string(i % 3) + " " + std::to_string(i * i)
            + "\n";
    // Stopping at 8 keeps the index a single digit, so index 1 is 0.1 and the values rise in file
    // order.
    for (int i = 0; i < 9; ++i)
        text += "vt 0." + std::to_string(i) + " 0.5\n";
    // These differ only in length, so once normalised they are all (0, 0, 1).
    for (int i = 0; i < 9; ++i)
        text += "vn 0 0 " + std::to_string(i + 1) + "\n";
    return text;
}();

std::filesystem::path writeObj(const std::string& text)
{
    const auto* info = testing::UnitTest::GetInstance()->current_test_info();
    // A folder of this process's own: test processes running the same
    // tests at once would otherwise overwrite each other's files.
    static const test::ScratchFolder folder;
    // Keeps apart the files that one test writes.
    static int counter = 0;
    const std::filesystem::path path = folder.path()
        / (std::string(info->test_suite_name()) + "-" + info->name() + "-"
            + std::to_string(counter++) + ".obj");
    // The temporary stream closes at the end of this statement, so the text is in the file before
    // the path is returned. Binary mode keeps the "\r" and "\n" of the cases as written.
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

Mesh readText(const std::string& text)
{
    Mesh mesh;
    // readObj() has to replace this name; the face test expects an empty one afterwards.
    mesh.name = "stale";
    readObj(writeObj(text), mesh);
    return mesh;
}

// One face line and the triangles expected from it. Empty positions mean that the line gives no
// triangle, and the other two lists are then not compared.
struct FaceCase {
    const char* face;
    std::vector<Triangle> positions;
    std::vector<Triangle> normals;
    std::vector<Triangle> texCoords;
};

TEST(ObjReader, FaceFormsGiveZeroBasedIndexTriplesOrTheMarker)
{
    // Polygons of more than three corners are split into a fan around the first and keep positions
    // only, even where the line names normals and texture coordinates. "1 2 2 3" fans into (0, 1,
    // 1), which is dropped for its repeated corner, and (0, 1, 2).
    const FaceCase cases[] = {
        { "f 1 2 3", { { 0, 1, 2 } }, { kAbsentTriangle }, { kAbsentTriangle } },
        { "f 1/4/7 2/5/8 3/6/9", { { 0, 1, 2 } }, { { 6, 7, 8 } }, { { 3, 4, 5 } } },
        { "f 1//7 2//8 3//9", { { 0, 1, 2 } }, { { 6, 7, 8 } }, { kAbsentTriangle } },
        { "f 1/4 2/5 3/6", { { 0, 1, 2 } }, { kAbsentTriangle }, { { 3, 4, 5 } } },
        { "f +1/4/7 2/5/8\t 3/6/9  ", { { 0, 1, 2 } }, { { 6, 7, 8 } }, { { 3, 4, 5 } } },
        { "f 1 2 3 4", { { 0, 1, 2 }, { 0, 2, 3 } }, { kAbsentTriangle, kAbsentTriangle },
            { kAbsentTriangle, kAbsentTriangle } },
        { "f 1/1/1 2/2/2 3/3/3 4/4/4", { { 0, 1, 2 }, { 0, 2, 3 } },
            { kAbsentTriangle, kAbsentTriangle }, { kAbsentTriangle, kAbsentTriangle } },
        // a fan drops its degenerate triangles only
        { "f 1 2 2 3", { { 0, 1, 2 } }, { kAbsentTriangle }, { kAbsentTriangle } },
        { "f 2 2 3", {}, {}, {} },
        { "F 1 2 3", {}, {}, {} },
        { "f\t1 2 3", {}, {}, {} },
        { "f 1 2", {}, {}, {} },
        { "f 1 2 x", {}, {}, {} },
        // mixed forms fall through to the plain form, which stops at "/"
        { "f 1/4/7 2/5 3", {}, {}, {} },
        { "f 1 2 3\r", { { 0, 1, 2 } }, { kAbsentTriangle }, { kAbsentTriangle } },
        // 0 is no valid OBJ index: it wraps to the marker value in its place
        { "f 0/1/1 2/2/2 3/3/3", { { X, 1, 2 } }, { { 0, 1, 2 } }, { { 0, 1, 2 } } },
    };
    for (const FaceCase& c : cases) {
        SCOPED_TRACE(c.face);
        if (c.positions.empty()) {
            // a mesh needs a triangle to compare against, so add a known one
            const Mesh mesh = readText(kAttributes + c.face + "\nf 7 8 9\n");
            // Finding the known triangle alone shows that the line added nothing and did not stop
            // the reading.
            EXPECT_EQ(mesh.positionTriangles, (std::vector<Triangle> { { 6, 7, 8 } }));
            continue;
        }
        const Mesh mesh = readText(kAttributes + c.face + "\n");
        EXPECT_EQ(mesh.positionTriangles, c.positions);
        EXPECT_EQ(mesh.normalTriangles, c.normals);
        EXPECT_EQ(mesh.texCoordTriangles, c.texCoords);
        EXPECT_EQ(mesh.name, "");
    }
}

TEST(ObjReader, PolygonTokensThatAreNoIntThrowTheConversionError)
{
    // The bad token is the fourth corner here. As the third, in "f 1 2 x" above, it only makes the
    // line ignored.
    const std::string path = writeObj(kAttributes + "f 1 2 3 x\n").string();
    Mesh mesh;
    try {
        readObj(path, mesh);
        FAIL() << "no exception";
    } catch (const std::invalid_argument& error) {
        EXPECT_STREQ(error.what(), "failed to interpret \"x\" as a number of type int");
    }
    // This number is too large for a 32-bit int, which gives a different exception from text that
    // is no number.
    EXPECT_THROW(readText(kAttributes + "f 1 2 3 99999999999\n"), std::out_of_range);
}

TEST(ObjReader, AttributeLinesAreReadInTheClassicLocaleAndNormalised)
{
    // Three "v" lines count: the first, the one with "V", whose fourth value is ignored, and the
    // indented one. The decimal comma, the tab after "v" and the comment line each drop theirs, so
    // the face's index 3 means (0, 0, 1).
    const Mesh mesh = readText("v 1 2 3\n"
                               "V 4.5 -5 6e1 7\n"
                               "v 1,5 2 3\n"
                               "v\t7 8 9\n"
                               "  v 0 0 1  \r\n"
                               "# v 9 9 9\n"
                               "Vn 0 0 2\n"
                               "vn 0 0 0\n"
                               "vn 3 4 x\n"
                               "vt 0.25 0.75 0.5\n"
                               "vt 1\n"
                               "o ignored\n"
                               "usemtl ignored\n"
                               "f 1 2 3\n");
    EXPECT_EQ(mesh.positions, (std::vector<Vec3> { { 1, 2, 3 }, { 4.5f, -5, 60 }, { 0, 0, 1 } }));
    // (0, 0, 2) is scaled to length 1, while the zero normal stays zero instead of being divided
    // by its length. The line with "x" is dropped.
    EXPECT_EQ(mesh.normals, (std::vector<Vec3> { { 0, 0, 1 }, { 0, 0, 0 } }));
    EXPECT_EQ(mesh.texCoords, (std::vector<Mesh::Vec2> { { 0.25f, 0.75f } }));
    ASSERT_EQ(mesh.faceNormals.size(), 1u);
    // The box takes each axis on its own: the smallest y, -5, comes from the second position and
    // the smallest z, 1, from the third.
    EXPECT_EQ(mesh.boundingBox[0], (Vec3 { 0, -5, 1 }));
    EXPECT_EQ(mesh.boundingBox[1], (Vec3 { 4.5f, 2, 60 }));
}

TEST(ObjReader, FilesWithoutPositionsAreEmptyMeshes)
{
    Mesh mesh;
    EXPECT_THROW(readObj(std::filesystem::path(testing::TempDir()) / "no-such.obj", mesh),
        std::runtime_error);
    EXPECT_THROW(readText("f 1 2 3\n"), std::runtime_error);
    // A last group without faces is not dropped, so "tail" remains as a mesh without positions and
    // the whole read fails.
    EXPECT_THROW(readObjGroups(writeObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 3\ng tail\n")),
        std::runtime_error);
}

TEST(ObjReader, OutOfRangePositionsAreLeftForValidation)
{
    // the derived lists would read beyond the positions; they stay empty and
    // the mesh's own check names the fault
    Mesh mesh = readText("v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n");
    // Index 4 becomes 3, one past the last of the three positions, and is kept as it is.
    EXPECT_EQ(mesh.positionTriangles, (std::vector<Triangle> { { 0, 1, 3 } }));
    EXPECT_TRUE(mesh.faceNormals.empty());
    try {
        mesh.checkIndices(true);
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid vertex index");
    }
}

TEST(ObjReader, GroupsWithoutFacesVanishExceptTheLast)
{
    // "b" has no face before "c" begins, so it leaves no mesh and "c" comes second.
    const auto meshes
        = readObjGroups(writeObj(kAttributes + "g a\nf 1 2 3\nf 2 3 4\ng b\ng c\nf 4 5 6\n"));
    ASSERT_EQ(meshes.size(), 2u);
    EXPECT_EQ(meshes[0]->name, "a");
    EXPECT_EQ(meshes[0]->positionTriangles.size(), 2u);
    EXPECT_EQ(meshes[1]->name, "c");
    EXPECT_EQ(meshes[1]->positionTriangles.size(), 1u);

    // faces before the first group form an unnamed one; "g" alone is no
    // group statement once trimmed
    const auto unnamed = readObjGroups(writeObj(kAttributes + "f 1 2 3\ng\ng  wheel \nf 4 5 6\n"));
    ASSERT_EQ(unnamed.size(), 2u);
    EXPECT_EQ(unnamed[0]->name, "");
    EXPECT_EQ(unnamed[1]->name, "wheel");
}

TEST(ObjReader, GroupsHoldOnlyTheirAttributesInFileOrder)
{
    const auto meshes = readObjGroups(writeObj(kAttributes
        + "g first\nf 1/1/1 2/2/2 3/3/3\ng second\nf 6 3 10\n"
          "g third\nf 9/9/9 8/8/8 7/2/1\n"));
    ASSERT_EQ(meshes.size(), 3u);
    const Mesh& second = *meshes[1];
    // Face "6 3 10" uses positions 5, 2 and 9 counted from 0. Kept in file order they are 2, 5, 9,
    // so the corners are renumbered to 1, 0, 2.
    EXPECT_EQ(second.positions, (std::vector<Vec3> { { 2, 2, 4 }, { 5, 2, 25 }, { 9, 0, 81 } }));
    EXPECT_EQ(second.positionTriangles, (std::vector<Triangle> { { 1, 0, 2 } }));
    EXPECT_TRUE(second.normals.empty());
    EXPECT_EQ(second.normalTriangles, (std::vector<Triangle> { kAbsentTriangle }));

    const Mesh& third = *meshes[2];
    EXPECT_EQ(third.positionTriangles, (std::vector<Triangle> { { 2, 1, 0 } }));
    // Each attribute is renumbered by itself: texture coordinates 8, 7 and 1 are kept as 1, 7, 8,
    // which gives (2, 1, 0) and puts 0.1 first.
    EXPECT_EQ(third.texCoordTriangles, (std::vector<Triangle> { { 2, 1, 0 } }));
    EXPECT_EQ(third.texCoords.size(), 3u);
    EXPECT_FLOAT_EQ(third.texCoords[0][0], 0.1f);
    EXPECT_EQ(third.normalTriangles, (std::vector<Triangle> { { 2, 1, 0 } }));
    // Equal values are not merged: the three normals used stay three entries.
    EXPECT_EQ(third.normals, (std::vector<Vec3> { { 0, 0, 1 }, { 0, 0, 1 }, { 0, 0, 1 } }));
}

TEST(ObjReader, GroupedReadRefusesPositionsBeyondTheFileAndDropsOtherBadIndices)
{
    try {
        readObjGroups(writeObj(kAttributes + "g a\nf 1 2 11\n"));
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Invalid vertex index");
    }
    // The 0 wraps to the marker, which a whole-file read leaves in the position triangle but a
    // grouped read refuses.
    EXPECT_THROW(readObjGroups(writeObj(kAttributes + "g a\nf 0 1 2\n")), std::runtime_error);

    // Only the third corner's 30 lies beyond the nine entries, yet the triangle loses its normals
    // and texture coordinates for all three corners. Its positions are valid, so the group is
    // still read.
    const auto meshes = readObjGroups(writeObj(kAttributes + "g a\nf 1/1/1 2/2/2 3/30/30\n"));
    ASSERT_EQ(meshes.size(), 1u);
    EXPECT_EQ(meshes[0]->normalTriangles, (std::vector<Triangle> { kAbsentTriangle }));
    EXPECT_EQ(meshes[0]->texCoordTriangles, (std::vector<Triangle> { kAbsentTriangle }));
    EXPECT_TRUE(meshes[0]->normals.empty());
    Mesh checked = *meshes[0];
    checked.checkIndices(true);
    // After the check there is one texture coordinate for each of the three positions, although
    // the triangle referred to none.
    EXPECT_EQ(checked.texCoords.size(), 3u);
}

TEST(ObjReader, StrictFaceIndexReading)
{
    // One leading blank and one "+" are accepted, but nothing may follow the digits. 4294967295 is
    // the largest 32-bit value; one more is rejected rather than wrapped to 0.
    const std::pair<const char*, bool> cases[] = { { "12", true }, { " +7", true },
        { "4294967295", true }, { "4294967296", false }, { "", false }, { "+", false },
        { "-1", false }, { "1x", false }, { "++1", false }, { "1 ", false } };
    for (const auto& [text, accepted] : cases) {
        std::uint32_t value = 0;
        EXPECT_EQ(parseUnsigned(text, value), accepted) << text;
    }
}

} // namespace
} // namespace MIRAVEL::mview
