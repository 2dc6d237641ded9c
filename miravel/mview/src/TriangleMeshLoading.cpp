/*
 * Replaces the contents of a mesh object with a file read from disk; the mesh is completed in a
 * local first, so an exception before setMesh leaves the object as it was.
 */
#include <miravel/mview/ObjReader.h>
#include <miravel/mview/TriangleMeshObject.h>

#include <stdexcept>
#include <system_error>

namespace MIRAVEL::mview {

float TriangleMeshObject::load(const std::filesystem::path& path)
{
    std::error_code error;
    if (!std::filesystem::exists(path, error) || error)
        throw std::runtime_error("Cannot read " + path.string() + ": file not found");
    SimpleTriMesh<float> mesh;
    readObj(path, mesh);
    mesh.checkIndices(true);
    mesh.computeNormalsAndTangents();
    setMesh(std::move(mesh));
    setName(path.filename().wstring());
    return getUnitsPerTexCoord();
}

} // namespace MIRAVEL::mview
