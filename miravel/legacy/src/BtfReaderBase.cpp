/*
 * Holds what the factorised readers share: metadata parsing, the direction tables for views and
 * lights, the choice of component count, texel addressing and colour conversion. A reader fills
 * the header first, since parseXml and buildTables take their input from it; parabolicVertices
 * then looks directions up in the built tables.
 */
#include <miravel/legacy/BtfReaderBase.h>

#include <ov/base/PathText.h>
#include <ov/base/StringConversion.h>

#include <cmath>
#include <filesystem>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

BtfReaderBase::BtfReaderBase()
{
    viewTable.resolution = 512;
    viewTable.interpolationToZero = false;
    lightTable.resolution = 512;
    lightTable.interpolationToZero = true;
}

common::XmlMetaDataDefaults BtfReaderBase::xmlDefaults()
{
    return {};
}

void BtfReaderBase::parseXml(const std::wstring& path)
{
    // Set before parsing, which keeps the base folder when it resets the record.
    metadata.baseDir = ov::to_path(path).parent_path().string();
    metadata.parse(header.xml, xmlDefaults());
}

void BtfReaderBase::buildTables(
    ov::ProgressListener* viewProgress, ov::ProgressListener* lightProgress)
{
    // The flag must be set before the build, which uses the table's current settings.
    viewTable.interpolationToZero = false;
    buildDirectionLut(viewTable, header.views, viewProgress);
    lightTable.interpolationToZero = true;
    buildDirectionLut(lightTable, header.lights, lightProgress);
}

// Rounds down, then clamps to 1..stored: of 10 stored, 0.25 keeps 2, 2.0 keeps 10 and 0.05 keeps
// 1. A stored count of 0 also gives 1.
std::uint64_t BtfReaderBase::keptComponents(std::uint32_t stored, double fraction)
{
    const auto wanted = static_cast<std::uint64_t>(std::trunc(double(stored) * fraction));
    const std::uint64_t kept = stored < wanted ? stored : wanted;
    return kept == 0 ? 1 : kept;
}

void BtfReaderBase::texelAt(const float* position, std::uint32_t columns, std::uint32_t rows,
    std::uint32_t& x, std::uint32_t& y)
{
    // A position that is no finite number addresses texel (0, 0).
    const float u = std::isfinite(position[0]) ? position[0] : 0.0f;
    // v is negated, so rows run against it: v = 0.25 with 8 rows wraps to 0.75 and gives row 6.
    // The modulo handles rounding up to the edge: u = 0.99 with 8 columns gives 8, hence column 0.
    // Neither size may be zero.
    const float v = std::isfinite(position[1]) ? -position[1] : 0.0f;
    x = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>((u - std::floor(u)) * float(columns) + 0.5f) % columns);
    y = static_cast<std::uint32_t>(
        static_cast<std::uint64_t>((v - std::floor(v)) * float(rows) + 0.5f) % rows);
}

void BtfReaderBase::parabolicVertices(const float* view, const float* light, int kind,
    int viewIndices[3], float viewWeights[3], int lightIndices[3], float lightWeights[3]) const
{
    lookupDirection(viewTable, view[0], view[1], viewIndices, viewWeights, kind);
    lookupDirection(lightTable, light[0], light[1], lightIndices, lightWeights, kind);
}

// Maps (0, 0, 1) to the centre (0.5, 0.5) and (1, 0, 0) to (1, 0.5). z must be above -1, where the
// divisor reaches zero.
void parabolicOfVector(const float* direction, float out[2])
{
    const float scale = 0.5f / (direction[2] + 1.0f);
    out[0] = direction[0] * scale + 0.5f;
    out[1] = direction[1] * scale + 0.5f;
}

void throwIndexOutOfRange(const char* what, std::uint64_t index, std::uint64_t limit)
{
    throw std::runtime_error(std::string(what) + " " + std::to_string(index)
        + " out of range (limit " + std::to_string(limit) + ")");
}

void yuvToRgb(const float yuv[3], std::uint32_t colourModel, float rgb[3])
{
    if (colourModel < 1 || colourModel > 3) {
        rgb[0] = yuv[0];
        rgb[1] = yuv[1];
        rgb[2] = yuv[2];
        return;
    }
    // yuv is read again after rgb[0] is written, so the two arrays must not overlap. Model 2 also
    // squares the result: a grey of 0.5 becomes 0.25.
    rgb[0] = yuv[0] + 1.13983f * yuv[2];
    rgb[1] = yuv[0] - 0.39465f * yuv[1] - 0.5806f * yuv[2];
    rgb[2] = yuv[0] + 2.03211f * yuv[1];
    if (colourModel == 2)
        for (int i = 0; i < 3; ++i)
            rgb[i] *= rgb[i];
}

} // namespace MIRAVEL::legacy::btfdecode
