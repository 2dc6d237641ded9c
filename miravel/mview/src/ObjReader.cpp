#include <miravel/mview/ObjReader.h>

#include <miravel/utils/SplitString.h>

#include <ov/base/Error.h>
#include <ov/base/NumberText.h>
#include <ov/base/StringConversion.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace MIRAVEL::mview {

namespace {

using Mesh = SimpleTriMesh<float>;
using Triangle = Mesh::Triangle;
constexpr std::uint32_t kAbsent = Mesh::kAbsent;
constexpr Triangle kAbsentTriangle { kAbsent, kAbsent, kAbsent };
constexpr std::string_view kWhiteSpace = " \t\r\n\v\f";

std::string_view trim(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kWhiteSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

bool startsWithIgnoringCase(std::string_view line, std::string_view keyword)
{
    if (line.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(line[i])) != keyword[i])
            return false;
    return true;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// What formatted float input of a classic-locale stream accepts, without
// the cost of a stream per line: white space, an optional sign, then a
// decimal number; no "inf" or "nan", and an out-of-range value fails.
bool readFloats(std::string_view line, std::size_t skip, float* values, int count)
{
    const char* cursor = line.data() + skip;
    const char* const end = line.data() + line.size();
    for (int k = 0; k < count; ++k) {
        while (cursor != end && isSpace(*cursor))
            ++cursor;
        bool negative = false;
        if (cursor != end && (*cursor == '+' || *cursor == '-')) {
            negative = *cursor == '-';
            ++cursor;
        }
        if (cursor == end || !(std::isdigit(static_cast<unsigned char>(*cursor)) || *cursor == '.'))
            return false;
        const std::from_chars_result result = std::from_chars(cursor, end, values[k]);
        if (result.ec != std::errc {})
            return false;
        if (negative)
            values[k] = -values[k];
        cursor = result.ptr;
    }
    return true;
}

// Formatted unsigned input of a stream: white space, a sign ("-" negates
// with wrap-around), digits up to the first other character.
bool readStreamUnsigned(const char*& cursor, const char* end, std::uint32_t& value)
{
    while (cursor != end && isSpace(*cursor))
        ++cursor;
    bool negative = false;
    if (cursor != end && (*cursor == '+' || *cursor == '-')) {
        negative = *cursor == '-';
        ++cursor;
    }
    const std::from_chars_result result = std::from_chars(cursor, end, value);
    if (result.ec != std::errc {})
        return false;
    if (negative)
        value = 0u - value;
    cursor = result.ptr;
    return true;
}

struct Group {
    std::string name;
    std::vector<Triangle> positionTriangles;
    std::vector<Triangle> normalTriangles;
    std::vector<Triangle> texCoordTriangles;
};

// Parse state of one file: the attribute lists shared by all groups and
// the triangles of the current group.
class ObjReader {
public:
    ObjReader(const std::filesystem::path& path, bool grouped)
        : m_stream(path, std::ios::in)
        , m_grouped(grouped)
    {
    }

    void reserveFromCounts();
    void readLines();

    std::vector<Mesh::Vec3> positions;
    std::vector<Mesh::Vec3> normals;
    std::vector<Mesh::Vec2> texCoords;
    Group current;
    std::vector<Group> closedGroups;

private:
    bool readPosition(std::string_view line);
    bool readNormal(std::string_view line);
    bool readTexCoord(std::string_view line);
    bool readFace(std::string_view line);
    void readGroup(std::string_view line);
    bool readTriangleForms(std::string_view line, const std::vector<std::string>& tokens);
    void readPolygon(const std::vector<std::string>& tokens);
    void storeTriangle(const Triangle& position, const Triangle& normal, const Triangle& texCoord);
    void closeGroup();

    std::ifstream m_stream;
    bool m_grouped;
    Triangle m_position {};
    Triangle m_normal {};
    Triangle m_texCoord {};
};

void ObjReader::reserveFromCounts()
{
    std::size_t counts[5] = {};
    static constexpr std::string_view keywords[5] = { "v ", "vn ", "vt ", "f ", "g " };
    std::string line;
    while (std::getline(m_stream, line))
        for (std::size_t k = 0; k < 5; ++k)
            if (line.starts_with(keywords[k]))
                ++counts[k];
    positions.reserve(counts[0]);
    normals.reserve(counts[1]);
    texCoords.reserve(counts[2]);
    current.positionTriangles.reserve(counts[3]);
    current.normalTriangles.reserve(counts[3]);
    current.texCoordTriangles.reserve(counts[3]);
    closedGroups.reserve(counts[4]);
    m_stream.clear();
    m_stream.seekg(0);
}

void ObjReader::readLines()
{
    std::string buffer;
    while (std::getline(m_stream, buffer)) {
        const std::string_view line = trim(buffer);
        if (line.empty() || line[0] == '#')
            continue;
        if (readPosition(line) || readNormal(line) || readTexCoord(line) || readFace(line))
            continue;
        if (m_grouped && line.starts_with("g "))
            readGroup(line);
    }
    if (m_grouped)
        closeGroup();
}

bool ObjReader::readPosition(std::string_view line)
{
    Mesh::Vec3 value;
    if (!startsWithIgnoringCase(line, "v ") || !readFloats(line, 2, value.data(), 3))
        return false;
    positions.push_back(value);
    return true;
}

bool ObjReader::readNormal(std::string_view line)
{
    Mesh::Vec3 value;
    if (!startsWithIgnoringCase(line, "vn ") || !readFloats(line, 3, value.data(), 3))
        return false;
    const float length = std::sqrt(value[0] * value[0] + value[1] * value[1] + value[2] * value[2]);
    if (length > 0.0f)
        for (float& component : value)
            component /= length;
    normals.push_back(value);
    return true;
}

bool ObjReader::readTexCoord(std::string_view line)
{
    Mesh::Vec2 value;
    if (!startsWithIgnoringCase(line, "vt ") || !readFloats(line, 3, value.data(), 2))
        return false;
    texCoords.push_back(value);
    return true;
}

bool ObjReader::readFace(std::string_view line)
{
    if (!line.starts_with("f "))
        return false;
    const std::vector<std::string> tokens = utils::splitString(trim(line.substr(2)), " \t");
    if (tokens.size() > 3)
        readPolygon(tokens);
    else if (tokens.size() == 3 && readTriangleForms(line, tokens))
        storeTriangle(m_position, m_normal, m_texCoord);
    return true;
}

bool ObjReader::readTriangleForms(std::string_view line, const std::vector<std::string>& tokens)
{
    // numbers[i][k]: piece i of token k
    std::array<Triangle, 3> numbers {};
    const auto readPieces = [&](std::size_t count) {
        for (std::size_t k = 0; k < 3; ++k) {
            const std::vector<std::string> pieces = utils::splitString(tokens[k], "/");
            if (pieces.size() != count)
                return false;
            for (std::size_t i = 0; i < count; ++i)
                if (!parseUnsigned(pieces[i], numbers[i][k]))
                    return false;
        }
        return true;
    };
    if (readPieces(3)) {
        m_position = numbers[0];
        m_texCoord = numbers[1];
        m_normal = numbers[2];
        return true;
    }
    if (readPieces(2)) {
        const bool normalForm = tokens[0].find("//") != std::string::npos;
        m_position = numbers[0];
        m_normal = normalForm ? numbers[1] : kAbsentTriangle;
        m_texCoord = normalForm ? kAbsentTriangle : numbers[1];
        return true;
    }
    m_normal = m_texCoord = kAbsentTriangle;
    const char* cursor = line.data() + 1;
    const char* const end = line.data() + line.size();
    for (std::size_t k = 0; k < 3; ++k)
        if (!readStreamUnsigned(cursor, end, m_position[k]))
            return false;
    return true;
}

void ObjReader::readPolygon(const std::vector<std::string>& tokens)
{
    std::vector<std::uint32_t> indices;
    indices.reserve(tokens.size());
    for (const std::string& token : tokens) {
        const std::wstring text = ov::latin1_to_wstring(token);
        const ov::NumberParseResult<int> result = ov::parseNumber<int>(text);
        if (result.error != std::errc {})
            ov::throwNumberParseError<int>(static_cast<int>(result.error), text);
        indices.push_back(static_cast<std::uint32_t>(result.value));
    }
    for (std::size_t i = 1; i + 1 < indices.size(); ++i)
        storeTriangle({ indices[0], indices[i], indices[i + 1] }, kAbsentTriangle, kAbsentTriangle);
}

Triangle toStored(const Triangle& triangle)
{
    if (std::find(triangle.begin(), triangle.end(), kAbsent) != triangle.end())
        return kAbsentTriangle;
    return { triangle[0] - 1u, triangle[1] - 1u, triangle[2] - 1u };
}

void ObjReader::storeTriangle(
    const Triangle& position, const Triangle& normal, const Triangle& texCoord)
{
    if (position[0] == position[1] || position[1] == position[2] || position[0] == position[2])
        return;
    current.positionTriangles.push_back(toStored(position));
    current.normalTriangles.push_back(toStored(normal));
    current.texCoordTriangles.push_back(toStored(texCoord));
}

void ObjReader::readGroup(std::string_view line)
{
    if (!current.positionTriangles.empty())
        closeGroup();
    current.name = std::string(trim(line.substr(2)));
}

void ObjReader::closeGroup()
{
    closedGroups.push_back(std::move(current));
    current = Group {};
}

void finishMesh(Mesh& mesh)
{
    mesh.faceNormals.clear();
    mesh.tangents.clear();
    mesh.faceTangents.clear();
    if (mesh.positions.empty())
        throw ov::ErrorOf<std::runtime_error>("TriMesh is empty");
    // The derived lists read the positions at every index; an index out of
    // range is left for the caller's validation to report.
    const std::size_t count = mesh.positions.size();
    for (const Triangle& triangle : mesh.positionTriangles)
        for (std::uint32_t index : triangle)
            if (index >= count)
                return;
    mesh.computeFaceNormals();
    mesh.computeBoundingBox();
}

// The attributes of `source` that the triangles use, in ascending index
// order, with the triangles renumbered. A triangle with an index beyond
// `source` becomes the marker; positions have no marker, so there the
// marker value throws too.
template <typename Vec>
std::vector<Vec> compact(
    const std::vector<Vec>& source, std::vector<Triangle>& triangles, bool isPositions)
{
    std::vector<std::uint32_t> used;
    used.reserve(triangles.size() * 3);
    for (Triangle& triangle : triangles) {
        const bool outOfRange
            = std::any_of(triangle.begin(), triangle.end(), [&](std::uint32_t index) {
                  return (isPositions || index != kAbsent) && index >= source.size();
              });
        if (outOfRange && isPositions)
            throw ov::ErrorOf<std::runtime_error>("Invalid vertex index");
        if (outOfRange)
            triangle = kAbsentTriangle;
        for (std::uint32_t index : triangle)
            if (index != kAbsent)
                used.push_back(index);
    }
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    std::vector<Vec> result;
    result.reserve(used.size());
    for (std::uint32_t index : used)
        result.push_back(source[index]);
    for (Triangle& triangle : triangles)
        for (std::uint32_t& index : triangle)
            if (index != kAbsent)
                index = static_cast<std::uint32_t>(
                    std::lower_bound(used.begin(), used.end(), index) - used.begin());
    return result;
}

} // namespace

bool parseUnsigned(std::string_view text, std::uint32_t& value)
{
    std::size_t start = 0;
    while (start < text.size() && isSpace(text[start]))
        ++start;
    if (start < text.size() && text[start] == '+')
        ++start;
    const char* const end = text.data() + text.size();
    if (start == text.size() || !std::isdigit(static_cast<unsigned char>(text[start])))
        return false;
    const std::from_chars_result result = std::from_chars(text.data() + start, end, value);
    return result.ec == std::errc {} && result.ptr == end;
}

void readObj(const std::filesystem::path& path, SimpleTriMesh<float>& mesh)
{
    ObjReader reader(path, false);
    reader.reserveFromCounts();
    reader.readLines();
    Mesh result;
    result.positions = std::move(reader.positions);
    result.normals = std::move(reader.normals);
    result.texCoords = std::move(reader.texCoords);
    result.positionTriangles = std::move(reader.current.positionTriangles);
    result.normalTriangles = std::move(reader.current.normalTriangles);
    result.texCoordTriangles = std::move(reader.current.texCoordTriangles);
    finishMesh(result);
    mesh = std::move(result);
}

std::vector<std::shared_ptr<SimpleTriMesh<float>>> readObjGroups(const std::filesystem::path& path)
{
    ObjReader reader(path, true);
    reader.readLines();
    std::vector<std::shared_ptr<Mesh>> meshes;
    for (Group& group : reader.closedGroups) {
        auto mesh = std::make_shared<Mesh>();
        mesh->positions = compact(reader.positions, group.positionTriangles, true);
        mesh->normals = compact(reader.normals, group.normalTriangles, false);
        mesh->texCoords = compact(reader.texCoords, group.texCoordTriangles, false);
        mesh->positionTriangles = std::move(group.positionTriangles);
        mesh->normalTriangles = std::move(group.normalTriangles);
        mesh->texCoordTriangles = std::move(group.texCoordTriangles);
        mesh->name = std::move(group.name);
        finishMesh(*mesh);
        meshes.push_back(std::move(mesh));
    }
    return meshes;
}

} // namespace MIRAVEL::mview
