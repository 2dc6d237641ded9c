/*
 * Loads triangle meshes from OBJ files and stores them in scene files. An OBJ mesh has its indices
 * checked and its normals and tangents computed before it reaches an object. In a scene file the
 * arrays follow the base object's block in a fixed order, each with its element count in front and
 * compressed when large. Reading checks the indices first, then accepts the stored normals or
 * computes new ones.
 */
#include <miravel/mview/MeshFiles.h>
#include <miravel/mview/ObjReader.h>
#include <miravel/mview/SceneFileBlocks.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <miravel/utils/Progress.h>

#include <ov/base/Error.h>
#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <istream>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace MIRAVEL::mview {

namespace {

using Error = ov::ErrorOf<std::runtime_error>;
using Mesh = SimpleTriMesh<float>;

// Version 2 added the normal triangles as the last array.
constexpr std::uint32_t kMeshBlockVersion = 2;
// Arrays up to this many bytes are stored raw.
constexpr std::uint64_t kLargestRawArray = 1024;
// Must match the number of writeArray calls in TriangleMeshObject::write, or the progress steps no
// longer add up.
constexpr int kArrayCount = 7;

void checkExists(const std::filesystem::path& path)
{
    std::error_code error;
    // The overload with an error code does not throw, so a path that cannot be queried ends in the
    // same message as a missing file.
    if (!std::filesystem::exists(path, error) || error)
        throw Error("Cannot read " + path.string() + ": file not found");
}

// The check comes first because computing the normals reads positions through the indices.
void complete(Mesh& mesh)
{
    mesh.checkIndices(true);
    mesh.computeNormalsAndTangents();
}

// No flag records whether the data was compressed; readArray concludes it from the size. With
// 12-byte elements, 85 of them make 1020 bytes and stay raw, while 86 make 1032 and are
// compressed. Changing the limit would make existing files unreadable.
template <typename Element> void writeArray(std::ostream& stream, const std::vector<Element>& array)
{
    const std::uint64_t count = array.size();
    SceneFile::writeValue(stream, count);
    const std::uint64_t bytes = count * sizeof(Element);
    if (bytes > kLargestRawArray)
        SceneFile::writeCompressedBlock(stream, array.data(), bytes);
    else
        SceneFile::writeBytes(stream, array.data(), bytes);
}

template <typename Element> std::vector<Element> readArray(std::istream& stream)
{
    const auto count = SceneFile::readValue<std::uint64_t>(stream);
    // The size of the stored array decides its form; the bound of what the
    // rest of the input can hold comes before the allocation.
    const std::uint64_t bytes
        = SceneFile::checkedByteCount(stream, { count, sizeof(Element) }, true);
    const bool compressed = bytes > kLargestRawArray;
    // A raw array takes its full byte count from the stream, so it is checked once more in that
    // form before the memory is allocated.
    if (!compressed)
        SceneFile::checkedByteCount(stream, { bytes }, false);
    std::vector<Element> array(count);
    if (compressed)
        SceneFile::readCompressedBlock(stream, array.data(), bytes);
    else
        SceneFile::readBytes(stream, array.data(), bytes);
    return array;
}

// Reports the arrays' share of the object's progress, after the base block.
class ArrayProgress {
public:
    // Without a listener both proxies stay empty, base() returns null and the other calls do
    // nothing, so callers need no checks of their own.
    explicit ArrayProgress(utils::ProgressListener* progress)
    {
        if (progress) {
            m_base.emplace(progress, 0.0, 0.05);
            m_arrays.emplace(progress, 0.05, 1.0);
        }
    }
    utils::ProgressListener* base() { return m_base ? &*m_base : nullptr; }
    void arrayDone(int done)
    {
        // After the first of 7 arrays the array share stands at 1/7, which is about 0.19 of the
        // whole: 0.05 + 0.95 / 7.
        if (m_arrays)
            m_arrays->setProgress(double(done) / kArrayCount);
    }
    void finished()
    {
        if (m_arrays)
            m_arrays->setProgress(1.0);
    }

private:
    std::optional<utils::SubProgressListenerProxy> m_base;
    std::optional<utils::SubProgressListenerProxy> m_arrays;
};

// What the upload reads beyond the validated position and texture indices:
// a normal per normal-triangle index and a tangent per position.
void checkStoredNormals(const Mesh& mesh)
{
    // Entry i of both lists describes the same triangle, so their lengths have to agree.
    if (mesh.normalTriangles.size() != mesh.positionTriangles.size())
        throw Error("Invalid normal index");
    for (const Mesh::Triangle& triangle : mesh.normalTriangles)
        for (std::uint32_t index : triangle)
            if (index >= mesh.normals.size())
                throw Error("Invalid normal index");
    if (mesh.tangents.size() != mesh.positions.size())
        throw Error("Invalid tangent count");
}

} // namespace

// Builds the mesh in a local variable, so an error while reading or checking leaves the object's
// present mesh in place. The name keeps the file extension, unlike in loadTriangleMeshObjects.
float TriangleMeshObject::load(const std::filesystem::path& path)
{
    checkExists(path);
    Mesh mesh;
    readObj(path, mesh);
    complete(mesh);
    setMesh(std::move(mesh));
    setName(ov::path_to_display_wstring(path.filename()));
    return getUnitsPerTexCoord();
}

// Makes one object per group of the file. A single mesh takes the file's stem as its name,
// whatever its group is called. Otherwise named groups keep their names and the rest are numbered:
// for car.obj with groups "body", "" and "" the names are "body", "car 1" and "car 2".
std::vector<std::shared_ptr<TriangleMeshObject>> loadTriangleMeshObjects(
    const std::filesystem::path& path)
{
    checkExists(path);
    std::vector<std::shared_ptr<Mesh>> meshes = readObjGroups(path);
    const std::wstring stem = ov::path_to_display_wstring(path.stem());
    std::vector<std::shared_ptr<TriangleMeshObject>> objects;
    int unnamed = 0;
    for (const std::shared_ptr<Mesh>& mesh : meshes) {
        complete(*mesh);
        auto object = std::make_shared<TriangleMeshObject>();
        // The mesh is not moved from, as its name is still read below.
        object->setMesh(*mesh);
        if (meshes.size() == 1)
            object->setName(stem);
        else if (!mesh->name.empty())
            object->setName(ov::latin1_to_wstring(mesh->name));
        else
            object->setName(stem + L" " + std::to_wstring(++unnamed));
        objects.push_back(std::move(object));
    }
    return objects;
}

// The order of the arrays is the file format: read takes them in the same order, and the stream
// holds nothing that would identify them.
void TriangleMeshObject::write(std::ostream& stream, utils::ProgressListener* progress)
{
    ArrayProgress arrays(progress);
    SceneObject::write(stream, arrays.base());
    SceneFile::writeValue(stream, kMeshBlockVersion);
    writeArray(stream, m_mesh.positions);
    arrays.arrayDone(1);
    writeArray(stream, m_mesh.normals);
    arrays.arrayDone(2);
    writeArray(stream, m_mesh.tangents);
    arrays.arrayDone(3);
    writeArray(stream, m_mesh.texCoords);
    arrays.arrayDone(4);
    writeArray(stream, m_mesh.positionTriangles);
    arrays.arrayDone(5);
    writeArray(stream, m_mesh.texCoordTriangles);
    arrays.arrayDone(6);
    writeArray(stream, m_mesh.normalTriangles);
    arrays.finished();
}

void TriangleMeshObject::read(std::istream& stream, utils::ProgressListener* progress)
{
    ArrayProgress arrays(progress);
    SceneObject::read(stream, arrays.base());
    const auto version = SceneFile::readValue<std::uint32_t>(stream);
    if (version > kMeshBlockVersion)
        throw Error("Unsupported triangle mesh version in file");
    Mesh mesh;
    mesh.positions = readArray<Mesh::Vec3>(stream);
    arrays.arrayDone(1);
    // Blocks of version 1 hold normals and tangents too. They have to be read to reach the arrays
    // behind them, although new ones are computed in the end.
    std::vector<Mesh::Vec3> normals = readArray<Mesh::Vec3>(stream);
    arrays.arrayDone(2);
    std::vector<Mesh::Vec3> tangents = readArray<Mesh::Vec3>(stream);
    arrays.arrayDone(3);
    mesh.texCoords = readArray<Mesh::Vec2>(stream);
    arrays.arrayDone(4);
    mesh.positionTriangles = readArray<Mesh::Triangle>(stream);
    arrays.arrayDone(5);
    mesh.texCoordTriangles = readArray<Mesh::Triangle>(stream);
    arrays.arrayDone(6);
    std::vector<Mesh::Triangle> normalTriangles;
    if (version == 2)
        normalTriangles = readArray<Mesh::Triangle>(stream);
    arrays.finished();

    // Indices are checked before anything reads positions through them.
    mesh.checkIndices(false);
    mesh.normals = std::move(normals);
    mesh.tangents = std::move(tangents);
    // A mesh written before it had normals stores none: it gets them as an
    // old block does.
    const bool storedNormals
        = !(mesh.normals.empty() && mesh.tangents.empty() && normalTriangles.empty());
    // As soon as one of the three arrays has content, all must fit the mesh: normals without their
    // triangles, for example, throw for a mesh that has any triangles.
    if (version == 2 && storedNormals) {
        mesh.normalTriangles = std::move(normalTriangles);
        checkStoredNormals(mesh);
        mesh.computeFaceNormals();
    } else
        mesh.computeNormalsAndTangents();
    // Comes last, so a block that fails a check leaves the previous mesh in the object, although
    // the base block has been read into it by then.
    setMesh(std::move(mesh));
}

} // namespace MIRAVEL::mview
