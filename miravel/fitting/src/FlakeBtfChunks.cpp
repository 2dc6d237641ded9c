/*
 * Decodes chunk bodies from a binary stream into a FlakeBtf and can even out its synth maps for
 * the most frontal view. readChunk picks a reader by kind, and the readers share the object's
 * members: the sample chunk supplies the points and directions that fix how many synth maps are
 * expected and which samples the light interpolator gets, so it has to come first. Sizes claimed
 * in a body are compared with its length and with those members, and a mismatch throws. The grid
 * layout and the triangulation walk at the end work on light data that is already loaded.
 */
#include <miravel/carpaint/FlakeBtf.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintError.h>

#include <boost/format.hpp>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <limits>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

using Error = CarPaintErrorOf<std::runtime_error>;
using Cell = utils::ScatteredDataInterpolator::Cell;

// Bodies are read in blocks of at most this many values, so that a size
// claimed by a damaged file allocates no more than the stream delivers.
constexpr std::uint64_t blockValues = 1 << 16;

void readBytes(std::istream& in, void* data, std::uint64_t count)
{
    if (!in.read(static_cast<char*>(data), std::streamsize(count)))
        throw Error("Unexpected end of chunk data");
}

// Bytes are joined from the last to the first, so the first one ends up lowest: 01 02 00 00 gives
// 0x0201, or 513. The bits are then copied into T, which serves integers and floats alike without
// a numeric conversion.
template <typename T> T readValue(std::istream& in)
{
    unsigned char bytes[sizeof(T)];
    readBytes(in, bytes, sizeof(T));
    // Little-endian in the file, whatever the host.
    std::uint64_t bits = 0;
    for (std::size_t i = sizeof(T); i-- > 0;)
        bits = (bits << 8) | bytes[i];
    T value;
    if constexpr (sizeof(T) == 4) {
        const auto narrow = static_cast<std::uint32_t>(bits);
        std::memcpy(&value, &narrow, 4);
    } else {
        std::memcpy(&value, &bits, sizeof(T));
    }
    return value;
}

/// `count` 32-bit values appended to `out`, read block by block.
void readU32Array(std::istream& in, std::uint64_t count, std::vector<std::uint32_t>& out)
{
    while (count > 0) {
        const std::uint64_t block = std::min(count, blockValues);
        const std::size_t start = out.size();
        out.resize(start + block);
        for (std::uint64_t k = 0; k < block; ++k)
            out[start + k] = readValue<std::uint32_t>(in);
        count -= block;
    }
}

std::string sizeMessage(const char* chunk, std::uint64_t size, std::uint64_t expected)
{
    return (boost::format("%s chunk has wrong size: %u (%u expected)") % chunk % size % expected)
        .str();
}

/// a * b + c, or the largest value when that overflows (which no body size
/// matches).
std::uint64_t checkedSize(std::uint64_t a, std::uint64_t b, std::uint64_t c)
{
    constexpr auto most = std::numeric_limits<std::uint64_t>::max();
    // Dividing instead of multiplying keeps the test itself from wrapping. With b = 24 and c = 16,
    // a = 2 gives 64; b = 0 skips the division and gives c.
    if (b != 0 && a > (most - c) / b)
        return most;
    return a * b + c;
}

} // namespace

void FlakeBtf::readChunk(int kind, std::istream& in, std::uint64_t size)
{
    switch (kind) {
    case 1:
        readSampleChunk(in, size);
        break;
    case 2:
        readSynthChunk(in, size);
        break;
    case 3:
        readPatchChunk(in, size);
        break;
    case 4:
        readLightInterpolationChunk(in, size);
        break;
    // An unlisted kind consumes nothing, so the stream still stands at the start of that body and
    // skipping it is left to the caller.
    default:
        break;
    }
}

void FlakeBtf::readSampleChunk(std::istream& in, std::uint64_t size)
{
    if (size < 12)
        throw Error(sizeMessage("SMPL", size, 12));
    const auto views = readValue<std::uint32_t>(in);
    const auto lights = readValue<std::uint32_t>(in);
    const auto isotropic = readValue<std::uint32_t>(in);
    if (isotropic == 0)
        throw Error("Cannot read non-isotropic carpaint files");
    // Three 4-byte header values plus two floats per point: 3 views and 4 lights need 7 * 8 + 12 =
    // 68 bytes. The sum is widened first because two 32-bit counts could wrap.
    const std::uint64_t expected = (std::uint64_t(views) + lights) * 8 + 12;
    if (size != expected)
        throw Error(sizeMessage("SMPL", size, expected));
    auto readPoints = [&in](std::uint32_t count, std::vector<float>& points) {
        points.clear();
        for (std::uint32_t i = 0; i < count; ++i) {
            points.push_back(readValue<float>(in));
            points.push_back(readValue<float>(in));
        }
    };
    readPoints(views, m_viewPoints);
    readPoints(lights, m_lightPoints);
    pointsToDirections(m_viewPoints, int(PointRepresentation::parabolic), m_viewDirections);
    pointsToDirections(m_lightPoints, int(PointRepresentation::parabolic), m_lightDirections);
    computeRowsPerView();
}

// Refuses to run until the patch width, synth width and view directions are set. The body is a map
// count, then one record per view and light pair with the light running fastest: view, light,
// width and height as 32-bit values, followed by width * height patch indices.
void FlakeBtf::readSynthChunk(std::istream& in, std::uint64_t size)
{
    if (m_patchWidth == 0 || m_viewDirections.empty() || m_synthWidth == 0)
        throw Error("Cannot read SYNT chunk before being initialized");
    const std::size_t views = viewCount();
    const std::size_t lights = lightCount();
    if (m_rowsPerView.size() != views)
        computeRowsPerView();
    m_synthMaps.assign(views * lights, SynthMap {});
    if (size < 4)
        throw Error("Synth chunk has wrong size");
    const auto count = readValue<std::uint32_t>(in);
    if (count != views * lights)
        throw Error((boost::format("SYNT chunk has %u dirs, SMPL chunk provides %u") % count
            % (views * lights))
                        .str());
    std::uint64_t consumed = 4;
    for (std::size_t i = 0; i < views; ++i)
        for (std::size_t j = 0; j < lights; ++j) {
            // `consumed` never passes `size`, because each addition follows a test of what is
            // left, so this unsigned subtraction can't wrap.
            if (size - consumed < 16)
                throw Error("Synth chunk has wrong size");
            const auto view = readValue<std::uint32_t>(in);
            const auto light = readValue<std::uint32_t>(in);
            const auto width = readValue<std::uint32_t>(in);
            const auto height = readValue<std::uint32_t>(in);
            consumed += 16;
            if (view != i || light != j)
                throw Error("SYNT data broken (view,light index)");
            if (width != m_synthTilesX || height != m_rowsPerView[i])
                throw Error("SYNT data broken (width,height)");
            const std::uint64_t entries = std::uint64_t(width) * height;
            // Comparing entry counts avoids computing 4 * entries, which could overflow for two
            // large 32-bit dimensions. With 40 bytes left, at most 10 entries pass.
            if ((size - consumed) / 4 < entries)
                throw Error("Synth chunk has wrong size");
            SynthMap& map = m_synthMaps[i * lights + j];
            readU32Array(in, entries, map.indices);
            map.width = width;
            map.height = height;
            consumed += 4 * entries;
        }
    if (consumed != size)
        throw Error("Synth chunk has wrong size");
}

// The body has no count of its own, so the number of patches follows from its length. Values take
// two bytes: 32 x 32 texels with 3 channels make 6144 bytes, and a body of 61440 bytes holds 10
// patches. Patch dimensions and channel count must be set beforehand.
void FlakeBtf::readPatchChunk(std::istream& in, std::uint64_t size)
{
    const std::uint64_t patchBytes = checkedSize(m_channels, m_patchWidth * m_patchHeight * 2, 0);
    // No channel or texel: no patch size to divide the body by.
    if (m_channels == 0 || m_patchWidth == 0 || m_patchHeight == 0
        || patchBytes == std::numeric_limits<std::uint64_t>::max() || size % patchBytes != 0)
        throw Error("PTCH chunk has wrong size");
    const std::uint64_t count = size / patchBytes;
    m_patches.clear();
    for (std::uint64_t k = 0; k < count; ++k) {
        Patch patch(m_patchWidth, m_patchHeight, 1, m_channels);
        readBytes(in, patch.getData(), patchBytes);
        m_patches.push_back(std::move(patch));
    }
}

// The body is a version, a resolution and a 64-bit cell count (16 bytes), then 24 bytes per cell.
// m_lightInterpolator is not touched until the cells have been read, so a failure before that
// keeps the former one. Its samples come from m_lightPoints, which the sample chunk must have
// filled by then.
void FlakeBtf::readLightInterpolationChunk(std::istream& in, std::uint64_t size)
{
    if (size < 16)
        throw Error(sizeMessage("LIPL", size, 16));
    if (readValue<std::uint32_t>(in) != 1)
        throw Error("Wrong LIPL version");
    const auto resolution = readValue<std::uint32_t>(in);
    const auto count = readValue<std::uint64_t>(in);
    const std::uint64_t expected = checkedSize(count, 24, 16);
    if (size != expected)
        throw Error(sizeMessage("LIPL", size, expected));
    // The grid's inside cells must all be stored: about pi/4 N^2 of them, so
    // a resolution far beyond the cell count is refused before counting.
    const double bound = 2.0 * std::sqrt(double(count)) + 2.0;
    if (resolution > std::numeric_limits<std::int32_t>::max() || double(resolution) > bound)
        throw Error(
            sizeMessage("LIPL", size, checkedSize(std::uint64_t(resolution) * resolution, 24, 16)));
    // A temporary grid without cells is laid out just to learn how many the resolution needs; the
    // end of its last row is that total. Surplus cells in the body are accepted.
    utils::ScatteredDataInterpolator disk;
    setDiskCells(disk, std::int32_t(resolution), {});
    const std::uint64_t inside
        = disk.rows.empty() ? 0 : std::uint64_t(disk.rows.back().offset + disk.rows.back().count);
    if (inside > count)
        throw Error(sizeMessage("LIPL", size, checkedSize(inside, 24, 16)));

    std::vector<Cell> cells;
    for (std::uint64_t k = 0; k < count; ++k) {
        Cell cell;
        for (auto& index : cell.indices)
            index = readValue<std::int32_t>(in);
        for (auto& weight : cell.weights)
            weight = readValue<float>(in);
        cells.push_back(cell);
    }
    m_lightInterpolator.samples.clear();
    for (std::size_t i = 0; i + 1 < m_lightPoints.size(); i += 2)
        m_lightInterpolator.samples.push_back({ m_lightPoints[i], m_lightPoints[i + 1] });
    setDiskCells(m_lightInterpolator, std::int32_t(resolution), std::move(cells));
}

// Lays a square grid over [-1, 1] on both axes and records, per row, the run of cells whose centre
// is inside the unit circle; `offset` counts the inside cells of the rows before. For resolution 4
// the centres are -0.75, -0.25, 0.25 and 0.75, so the rows hold 2, 4, 4 and 2 cells at offsets 0,
// 2, 6 and 10.
void setDiskCells(utils::ScatteredDataInterpolator& interpolator, std::int32_t resolution,
    std::vector<Cell> cells)
{
    interpolator.cells = std::move(cells);
    interpolator.resolution = resolution;
    interpolator.rows.assign(std::size_t(std::max(resolution, 0)), { -1, 0, 0 });
    std::int32_t offset = 0;
    const double n = resolution;
    for (std::int32_t i = 0; i < resolution; ++i) {
        const double rowCoordinate = 2.0 * ((i + 0.5) / n - 0.5);
        const double b = rowCoordinate * rowCoordinate;
        auto& row = interpolator.rows[std::size_t(i)];
        row.offset = offset;
        for (std::int32_t j = 0; j < resolution; ++j) {
            const double columnCoordinate = 2.0 * ((j + 0.5) / n - 0.5);
            const double d = columnCoordinate * columnCoordinate;
            // The denominator is at least 1, so the sign depends on 1 - d - b alone, and a centre
            // exactly on the circle is left out.
            if ((1.0 - d - b) / (d + b + 1.0) > 0.0) {
                if (row.first < 0)
                    row.first = j;
                ++row.count;
            }
        }
        offset += row.count;
    }
}

// The result may contain members of `vertices`, which the caller has to remove. Triangle (5, 7, 9)
// with 7 in the set yields 9 and 5. The two sets must be distinct objects, because `neighbours` is
// cleared before `vertices` is searched.
void collectTriangleNeighbours(const std::vector<std::int32_t>& triangles,
    const std::set<std::int32_t>& vertices, std::set<std::int32_t>& neighbours)
{
    neighbours.clear();
    for (std::size_t t = 0; t + 2 < triangles.size(); t += 3)
        for (std::size_t corner = 0; corner < 3; ++corner)
            if (vertices.count(triangles[t + corner])) {
                neighbours.insert(triangles[t + (corner + 1) % 3]);
                neighbours.insert(triangles[t + (corner + 2) % 3]);
            }
}

// Walks outward from the most frontal light in rings of triangulation neighbours and gives the
// lights of a ring one common synth map, for the most frontal view only. In a ring {2, 5, 9} the
// map of light 2, the lowest index, overwrites those of 5 and 9. The central light and the other
// views keep their maps.
void FlakeBtf::unifyTopViewSynthMaps()
{
    const std::size_t views = viewCount();
    const std::size_t lights = lightCount();
    // Fewer than four lights have no triangulation to walk.
    if (views == 0 || lights < 4 || m_synthMaps.size() != views * lights)
        return;
    auto frontalOf = [](const std::vector<float>& directions, std::size_t count) {
        std::size_t best = 0;
        for (std::size_t i = 1; i < count; ++i)
            if (directions[3 * i + 2] > directions[3 * best + 2])
                best = i;
        return best;
    };
    const std::size_t a = frontalOf(m_viewDirections, views);
    const auto b = std::int32_t(frontalOf(m_lightDirections, lights));

    std::vector<utils::ScatteredDataInterpolator::Sample> points;
    for (std::size_t i = 0; i + 1 < m_lightPoints.size(); i += 2)
        points.push_back({ m_lightPoints[i], m_lightPoints[i + 1] });
    // Empty rows mean that no interpolator has been laid out yet, for example because no
    // interpolation chunk was read.
    if (m_lightInterpolator.rows.empty())
        m_lightInterpolator.build(points, nullptr);
    std::vector<double> coordinates;
    for (const auto& point : points)
        coordinates.insert(coordinates.end(), { double(point.u), double(point.v) });
    std::vector<std::int32_t> triangles;
    utils::ScatteredDataTriangulation(std::move(coordinates)).delaunaySimplices(2, triangles);

    std::set<std::int32_t> visited { b };
    std::set<std::int32_t> frontier { b };
    std::size_t remaining = lights - 1;
    while (remaining > 0) {
        std::set<std::int32_t> ring;
        collectTriangleNeighbours(triangles, frontier, ring);
        for (const std::int32_t v : visited)
            ring.erase(v);
        // Without this exit the code below would dereference the begin iterator of an empty set.
        if (ring.empty())
            break;
        const std::int32_t g = *ring.begin();
        ring.erase(ring.begin());
        visited.insert(g);
        --remaining;
        for (const std::int32_t l : ring) {
            visited.insert(l);
            if (std::size_t(l) < lights)
                m_synthMaps[a * lights + std::size_t(l)] = m_synthMaps[a * lights + std::size_t(g)];
            if (remaining > 0)
                --remaining;
        }
        frontier = std::move(ring);
    }
}

} // namespace MIRAVEL::carpaint
