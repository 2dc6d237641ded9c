#pragma once

#include <miravel/mview/SimpleTriMesh.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace MIRAVEL::mview {

/// Reads the geometry of a Wavefront OBJ file (v, vn, vt, f) into one mesh,
/// replacing its content (its name becomes empty); group statements are
/// ignored and so are other statements and lines that do not parse. Indices
/// are not checked against the attributes: a position index out of range
/// leaves the derived lists empty, and the mesh's `checkIndices` then
/// rejects it. Throws std::runtime_error "TriMesh is empty" for a file
/// without positions (also one that cannot be opened), and the number
/// conversion errors (std::invalid_argument, std::out_of_range) for a
/// polygon token that is not an int.
void readObj(const std::filesystem::path& path, SimpleTriMesh<float>& mesh);

/// One mesh per group ("g name"), in file order, each holding only the
/// attributes its triangles use; a group without faces vanishes unless it
/// is the last, which then makes the read fail ("TriMesh is empty"). A
/// position index beyond the file's positions throws "Invalid vertex
/// index"; out-of-range normal or texture indices become the absent marker.
std::vector<std::shared_ptr<SimpleTriMesh<float>>> readObjGroups(const std::filesystem::path& path);

/// Strict reading of a face index: white space and one "+", then decimal
/// digits to the end, at most 4294967295.
bool parseUnsigned(std::string_view text, std::uint32_t& value);

} // namespace MIRAVEL::mview
