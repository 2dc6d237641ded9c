/*
 * Reads a pair of factor matrices and finds the stored directions around a given one.
 * FactorBlock::read converts both matrices to half floats and may cut each row to its leading
 * components; dot then multiplies a row of each to restore one value. buildDirectionLut moves the
 * measured directions onto the parabolic plane and builds a table there, and lookupDirection
 * brings a query to the same plane and returns three indices with weights.
 */
#include <miravel/legacy/FactorBlock.h>

#include <miravel/legacy/BinaryInput.h>
#include <miravel/utils/ParabolicMap.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <istream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {

using common::readBytes;
using common::readValue;
using common::requireBytes;

// size must be 2, 4 or 8, which FactorBlock::read checks; anything but 2 and 4 is read as a
// double. memcpy is used because the bytes in the row buffer need not be aligned for the type.
Imath::half toHalf(const unsigned char* scalar, std::uint8_t size)
{
    if (size == 2) {
        std::uint16_t bits = 0;
        std::memcpy(&bits, scalar, 2);
        Imath::half h;
        h.setBits(bits);
        return h;
    }
    if (size == 4) {
        float value = 0.0f;
        std::memcpy(&value, scalar, 4);
        return Imath::half(value);
    }
    double value = 0.0;
    std::memcpy(&value, scalar, 8);
    return Imath::half(static_cast<float>(value));
}

/// rows x K stored scalars, keeping the first `kept` of every row.
void readMatrix(std::istream& stream, std::uint64_t rows, std::uint64_t stored, std::uint64_t kept,
    std::uint8_t size, HalfVector& out, const char* what)
{
    // Comes before the resize, so a row count that requireBytes rejects allocates nothing.
    requireBytes(stream, rows, stored * size, what);
    out.resize(static_cast<std::size_t>(rows * kept));
    if (size == 2 && kept == stored) {
        readBytes(stream, out.data(), rows * stored * 2, what);
        return;
    }
    // Row by row keeps the scratch small for files of hundreds of MB.
    std::vector<unsigned char> row(static_cast<std::size_t>(stored * size));
    // Each pass consumes a full stored row but writes only the kept values: with 100 stored floats
    // and 36 kept, it reads 400 bytes and yields 36 halves.
    for (std::uint64_t r = 0; r < rows; ++r) {
        readBytes(stream, row.data(), row.size(), what);
        Imath::half* target = out.data() + r * kept;
        for (std::uint64_t c = 0; c < kept; ++c)
            target[c] = toHalf(row.data() + c * size, size);
    }
}

} // namespace

void FactorBlock::read(std::istream& stream, std::uint64_t requested)
{
    const auto size = readValue<std::uint8_t>(stream, "factor scalar size");
    if (size != 2 && size != 4 && size != 8)
        throw std::runtime_error("Scalarsize doesnt't match (FIXME)");
    const auto stored = readValue<std::uint32_t>(stream, "factor component count");
    rowsA = readValue<std::uint32_t>(stream, "factor rows");
    rowsB = readValue<std::uint32_t>(stream, "factor rows");
    if (stored == 0)
        throw std::runtime_error("Factor block without components");
    // Keeps between 1 and stored components: 200 requested of 100 gives 100, and 0 gives 1. The
    // result is also the row stride that dot uses.
    components = std::max<std::uint64_t>(std::min<std::uint64_t>(requested, stored), 1);
    // The leading vector of K scalars is not used.
    requireBytes(stream, stored, size, "factor vector");
    common::skipBytes(stream, std::uint64_t(stored) * size, "factor vector");
    readMatrix(stream, rowsA, stored, components, size, a, "factor matrix A");
    readMatrix(stream, rowsB, stored, components, size, b, "factor matrix B");
}

float dotHalf(const Imath::half* x, const Imath::half* y, std::uint64_t count)
{
    float sum = 0.0f;
    for (std::uint64_t c = 0; c < count; ++c)
        sum += float(x[c]) * float(y[c]);
    return sum;
}

// count must not exceed components, or the sum runs on into the next row.
float FactorBlock::dot(std::uint64_t rowA, std::uint64_t rowB, std::uint64_t count) const
{
    return dotHalf(a.data() + rowA * components, b.data() + rowB * components, count);
}

void buildDirectionLut(DirectionTable& table, const std::vector<PolarDirection>& directions,
    ov::ProgressListener* progress)
{
    std::vector<utils::ScatteredDataInterpolator::Sample> points;
    points.reserve(directions.size());
    for (const PolarDirection& direction : directions)
        points.push_back({ direction.first, direction.second });
    utils::convertPointRepresentation(
        points, utils::sphericalPoints, points, utils::parabolicPoints);
    table.build(points, progress);
}

void lookupDirection(const DirectionTable& table, float first, float second, int indices[3],
    float weights[3], int kind)
{
    if (table.cells.empty()) {
        // An empty table falls back to direction 0 at full weight.
        indices[0] = indices[1] = indices[2] = 0;
        weights[0] = 1.0f;
        weights[1] = weights[2] = 0.0f;
        return;
    }
    float u = first;
    float v = second;
    if (kind != utils::parabolicPoints) {
        // sin / (1 + cos) is the tangent of half the polar angle. Angle 0 lands at the centre
        // (0.5, 0.5), and 90 degrees with azimuth 0 lands at (1, 0.5).
        const float scale = std::sin(first) / (1.0f + std::cos(first));
        u = std::cos(second) * scale * 0.5f + 0.5f;
        v = std::sin(second) * scale * 0.5f + 0.5f;
    }
    // A direction at or below the horizon maps far out or to no number at
    // all; the table's grid is not to be addressed with such a point.
    if (!(u >= -1.0f && u <= 2.0f && v >= -1.0f && v <= 2.0f)) {
        // NaN fails every comparison, so the negated test catches it too. Zero weights make such a
        // direction contribute nothing.
        indices[0] = indices[1] = indices[2] = 0;
        weights[0] = weights[1] = weights[2] = 0.0f;
        return;
    }
    const utils::ScatteredDataInterpolator::Cell& cell = table.cellAt(u, v);
    for (int i = 0; i < 3; ++i) {
        indices[i] = cell.indices[i];
        weights[i] = cell.weights[i];
    }
}

} // namespace MIRAVEL::legacy::btfdecode
