#pragma once

#include <miravel/mview/SimpleTriMesh.h>

#include <filesystem>

namespace MIRAVEL::mview {

/// Reads every face of a Wavefront OBJ text file into `mesh`, replacing all
/// of it (its name becomes empty): positions ("v"), unit normals ("vn"),
/// texture coordinates ("vt", first two values) and triangles ("f" in the
/// forms v, v/vt, v//vn, v/vt/vn; polygons as fans of positions only).
/// Indices become zero-based; a missing normal or texture index is
/// SimpleTriMesh::kAbsent. Groups, other statements, lines that do not
/// parse and degenerate triangles are skipped silently. Indices are not
/// checked against the lists (SimpleTriMesh::checkIndices does that). A
/// file that cannot be opened, or holds no position, throws
/// std::runtime_error "TriMesh is empty"; a polygon token without a number
/// throws std::invalid_argument, one outside the int range
/// std::out_of_range.
void readObj(const std::filesystem::path& path, SimpleTriMesh<float>& mesh);

} // namespace MIRAVEL::mview
