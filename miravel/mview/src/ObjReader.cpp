/*
 * Reads a Wavefront OBJ text into a triangle mesh. readObj() passes the file line by line to an
 * ObjReader, which appends positions, normals and texture coordinates to its mesh and turns faces
 * into triangles; other statements are skipped. Faces pass through store(), which changes the
 * file's 1-based indices to 0-based ones. finish() comes last: it checks the position indices,
 * computes face normals and bounding box, and gives the mesh away.
 */
#include <miravel/mview/ObjReader.h>

#include <ov/base/NumberText.h>

#include <cerrno>
#include <cmath>
#include <fstream>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace MIRAVEL::mview {

namespace {

using Mesh = SimpleTriMesh<float>;
using Triangle = Mesh::Triangle;
constexpr std::uint32_t absent = Mesh::kAbsent;
constexpr Triangle absentTriangle { absent, absent, absent };
constexpr char whiteSpace[] = " \t\r\n\v\f";

// The result is a view into `text`, so the caller's string must outlive it.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(whiteSpace);
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(whiteSpace);
    return text.substr(first, last - first + 1);
}

// Only `text` is lowered, so the keyword has to be given in lower case.
bool startsWithIgnoringCase(std::string_view text, std::string_view keyword)
{
    if (text.size() < keyword.size())
        return false;
    for (std::size_t i = 0; i < keyword.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != keyword[i])
            return false;
    return true;
}

/// `count` floats after the keyword, read in the classic locale.
template <std::size_t count>
bool readFloats(std::string_view line, std::size_t keywordLength, std::array<float, count>& values)
{
    // The classic locale keeps "1.5" readable when the global locale uses a decimal comma.
    std::istringstream stream { std::string(line) };
    stream.imbue(std::locale::classic());
    stream.ignore(static_cast<std::streamsize>(keywordLength));
    for (float& value : values)
        stream >> std::ws >> value;
    // Reaching the end of the line after the last number sets eofbit alone and counts as success.
    // "v 1 2" fails for want of a third number, while a fourth one in "v 1 2 3 1" is left unread.
    return !stream.fail() && !stream.bad();
}

// Runs of blanks give no empty tokens. The tokens are views into `text` and live no longer than
// its characters.
std::vector<std::string_view> splitTokens(std::string_view text)
{
    std::vector<std::string_view> tokens;
    std::size_t position = 0;
    while (position < text.size()) {
        const auto start = text.find_first_not_of(" \t", position);
        if (start == std::string_view::npos)
            break;
        auto end = text.find_first_of(" \t", start);
        if (end == std::string_view::npos)
            end = text.size();
        tokens.push_back(text.substr(start, end - start));
        position = end;
    }
    return tokens;
}

/// Leading white space, at most one "+", then only decimal digits up to
/// 4294967295.
bool parseUnsigned(std::string_view text, std::uint32_t& value)
{
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    if (i < text.size() && text[i] == '+')
        ++i;
    if (i == text.size())
        return false;
    std::uint64_t result = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return false;
        result = result * 10 + static_cast<std::uint64_t>(text[i] - '0');
        // Tested after every digit, so the 64-bit sum stays far from overflowing however long the
        // digit string is.
        if (result > 0xFFFFFFFFull)
            return false;
    }
    value = static_cast<std::uint32_t>(result);
    return true;
}

/// The numbers of a token split at "/", empty pieces dropped; false when a
/// piece is no number or the count differs.
bool splitReference(std::string_view token, std::size_t count, std::vector<std::uint32_t>& numbers)
{
    // "4/5/6" gives 4, 5, 6 and "4//6" gives 4, 6, so the caller has to tell "4//6" from "4/6"
    // itself. A failure can leave some numbers in the vector, which is why it is cleared at the
    // start.
    numbers.clear();
    std::size_t position = 0;
    while (position <= token.size()) {
        auto end = token.find('/', position);
        if (end == std::string_view::npos)
            end = token.size();
        const std::string_view piece = token.substr(position, end - position);
        if (!piece.empty()) {
            std::uint32_t value = 0;
            if (!parseUnsigned(piece, value))
                return false;
            numbers.push_back(value);
        }
        position = end + 1;
    }
    return numbers.size() == count;
}

// Unlike parseUnsigned(), a token that does not parse is not answered with false: it goes to
// throwNumberParseError(), with out-of-range numbers told apart from malformed ones.
int parsePolygonIndex(std::string_view token)
{
    const std::wstring text(token.begin(), token.end());
    const ov::NumberParseResult<int> result = ov::parseNumber<int>(text);
    if (result.error == std::errc::result_out_of_range)
        ov::throwNumberParseError<int>(ERANGE, text);
    if (result.error != std::errc {})
        ov::throwNumberParseError<int>(EINVAL, text);
    return result.value;
}

// Collects one mesh. Call readLine() for the lines in file order, then finish() once, since that
// moves the mesh out.
class ObjReader {
public:
    void readLine(std::string_view line);
    Mesh finish();

private:
    bool readFace(std::string_view line);
    bool readTriangleForms(std::string_view line, const std::vector<std::string_view>& tokens);
    void readPolygon(const std::vector<std::string_view>& tokens);
    void store(const Triangle& position, const Triangle& normal, const Triangle& texCoord);

    Mesh m_mesh;
};

void ObjReader::readLine(std::string_view rawLine)
{
    const std::string_view line = trimmed(rawLine);
    if (line.empty() || line.front() == '#')
        return;
    // The blank belongs to the keyword: without it "vn" and "vt" lines would match here too.
    if (startsWithIgnoringCase(line, "v ")) {
        std::array<float, 3> position {};
        if (readFloats(line, 2, position)) {
            m_mesh.positions.push_back(position);
            return;
        }
    }
    if (startsWithIgnoringCase(line, "vn ")) {
        std::array<float, 3> normal {};
        if (readFloats(line, 3, normal)) {
            const float length
                = std::sqrt(normal[0] * normal[0] + normal[1] * normal[1] + normal[2] * normal[2]);
            // A normal of (0, 3, 4) is stored as (0, 0.6, 0.8). One of length zero is stored
            // unchanged, which avoids dividing by zero and keeps the numbering of the normals
            // after it.
            if (length > 0.0f)
                for (float& component : normal)
                    component /= length;
            m_mesh.normals.push_back(normal);
            return;
        }
    }
    if (startsWithIgnoringCase(line, "vt ")) {
        std::array<float, 2> texCoord {};
        if (readFloats(line, 3, texCoord)) {
            m_mesh.texCoords.push_back(texCoord);
            return;
        }
    }
    // The result is ignored: a face line that fits none of the forms adds no triangle, and reading
    // goes on. The keyword is matched in lower case only, unlike those above.
    if (line.substr(0, 2) == "f ")
        readFace(line);
}

// Three corners may carry normal and texture indices; four or more go to readPolygon(), which
// takes plain position indices.
bool ObjReader::readFace(std::string_view line)
{
    const std::vector<std::string_view> tokens = splitTokens(trimmed(line.substr(2)));
    if (tokens.size() < 3)
        return false;
    if (tokens.size() > 3) {
        readPolygon(tokens);
        return true;
    }
    return readTriangleForms(line, tokens);
}

// Tries the forms from the richest to the plainest: three numbers per corner, two, then one. All
// three corners must have the same form.
bool ObjReader::readTriangleForms(
    std::string_view line, const std::vector<std::string_view>& tokens)
{
    Triangle position {}, normal = absentTriangle, texCoord = absentTriangle;
    std::vector<std::uint32_t> numbers;
    // Stops at the first corner that does not fit, when earlier corners may already have been
    // assigned.
    const auto allTokens = [&](std::size_t count, auto assign) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (!splitReference(tokens[i], count, numbers))
                return false;
            assign(i, numbers);
        }
        return true;
    };
    if (allTokens(3, [&](std::size_t i, const std::vector<std::uint32_t>& n) {
            position[i] = n[0];
            texCoord[i] = n[1];
            normal[i] = n[2];
        })) {
        store(position, normal, texCoord);
        return true;
    }
    // Removes what a failed attempt left behind. The position needs no reset, since a form that
    // succeeds writes all three of its corners.
    normal = texCoord = absentTriangle;
    // Both "5/1" and "5//1" split into two numbers. The double slash in the first corner decides
    // for the whole face: "f 5//1 6//1 7//1" has positions 5, 6, 7 and normal 1 at each corner.
    const bool normalsOnly = tokens[0].find("//") != std::string_view::npos;
    if (allTokens(2, [&](std::size_t i, const std::vector<std::uint32_t>& n) {
            position[i] = n[0];
            (normalsOnly ? normal : texCoord)[i] = n[1];
        })) {
        store(position, normal, texCoord);
        return true;
    }
    normal = texCoord = absentTriangle;
    // The plain form "f 1 2 3". Mixed corners such as "1/2 3/4 5" get here as well and fail at the
    // first slash.
    std::istringstream stream { std::string(line) };
    stream.imbue(std::locale::classic());
    stream.ignore(2);
    stream >> position[0] >> position[1] >> position[2];
    if (stream.fail())
        return false;
    store(position, normal, texCoord);
    return true;
}

// Splits the polygon into a fan around its first corner: "f 1 2 3 4" becomes (1, 2, 3) and (1, 3,
// 4), and n corners give n - 2 triangles. A fan covers convex polygons correctly.
void ObjReader::readPolygon(const std::vector<std::string_view>& tokens)
{
    std::vector<std::uint32_t> indices;
    indices.reserve(tokens.size());
    // A negative index turns into a huge unsigned one, which finish() refuses if store() keeps the
    // triangle.
    for (const std::string_view token : tokens)
        indices.push_back(static_cast<std::uint32_t>(parsePolygonIndex(token)));
    for (std::size_t i = 1; i + 1 < indices.size(); ++i)
        store({ indices[0], indices[i], indices[i + 1] }, absentTriangle, absentTriangle);
}

void ObjReader::store(const Triangle& position, const Triangle& normal, const Triangle& texCoord)
{
    // Triangles that name a position twice have no area and are dropped before any list grows.
    // Indices are compared here, not coordinates.
    if (position[0] == position[1] || position[1] == position[2] || position[0] == position[2])
        return;
    // One absent corner makes the whole triple absent; otherwise (4, 5, 6) becomes (3, 4, 5).
    const auto zeroBased = [](const Triangle& triangle) {
        for (const std::uint32_t index : triangle)
            if (index == absent)
                return absentTriangle;
        // A file index 0 wraps to the absent marker, which validation refuses.
        return Triangle { triangle[0] - 1u, triangle[1] - 1u, triangle[2] - 1u };
    };
    // The three lists grow together, so entry k of each describes the same triangle.
    m_mesh.positionTriangles.push_back(zeroBased(position));
    m_mesh.normalTriangles.push_back(zeroBased(normal));
    m_mesh.texCoordTriangles.push_back(zeroBased(texCoord));
}

Mesh ObjReader::finish()
{
    if (m_mesh.positions.empty())
        throw std::runtime_error("TriMesh is empty");
    // Face normals read the positions the triangles name, so an index the
    // file got wrong must be refused before they are computed.
    for (const Triangle& triangle : m_mesh.positionTriangles)
        for (const std::uint32_t index : triangle)
            if (index >= m_mesh.positions.size())
                throw std::runtime_error("Invalid vertex index");
    m_mesh.faceNormals.clear();
    m_mesh.tangents.clear();
    m_mesh.faceTangents.clear();
    m_mesh.computeFaceNormals();
    m_mesh.computeBoundingBox();
    // A member is not moved by a plain return, so without std::move the whole mesh would be
    // copied.
    return std::move(m_mesh);
}

} // namespace

void readObj(const std::filesystem::path& path, SimpleTriMesh<float>& mesh)
{
    ObjReader reader;
    std::ifstream file(path);
    std::string line;
    // A file that cannot be opened yields no lines, and finish() then throws "TriMesh is empty".
    while (std::getline(file, line))
        reader.readLine(line);
    // Assigned last, so an exception from reading or checking leaves the caller's mesh as it was.
    mesh = reader.finish();
}

} // namespace MIRAVEL::mview
