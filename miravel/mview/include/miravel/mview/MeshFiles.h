#pragma once

#include <filesystem>
#include <memory>
#include <vector>

namespace MIRAVEL::mview {

class TriangleMeshObject;

/// One mesh object per group of an OBJ file, in the file's order, each
/// completed as `TriangleMeshObject::load` does. Named after the file's stem
/// when the file has one group, else after the group, else "<stem> <n>"
/// counting the unnamed groups. Throws "Cannot read <path>: file not found"
/// for a missing file; any failure returns nothing.
std::vector<std::shared_ptr<TriangleMeshObject>> loadTriangleMeshObjects(
    const std::filesystem::path& path);

} // namespace MIRAVEL::mview
