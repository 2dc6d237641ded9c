#pragma once

#include <miravel/legacy/BtfHeader.h>
#include <miravel/legacy/DecodeWrapper.h>
#include <miravel/legacy/FactorBlock.h>
#include <miravel/legacy/XmlMetaData.h>

#include <cstdint>
#include <iosfwd>
#include <string>

namespace MIRAVEL::legacy::btfdecode {

/// What the factorised texture-function readers share: the common start,
/// the metadata and the two direction tables (512 cells a side; the view
/// table stops at the hull, the light table fades to zero at the rim).
struct BtfReaderBase {
    BtfReaderBase();

    common::BtfHeader header;
    common::XmlMetaData metadata;
    DirectionTable viewTable;
    DirectionTable lightTable;

    /// The defaults every legacy file reader parses its XML with.
    static common::XmlMetaDataDefaults xmlDefaults();

    /// Stores the file's folder and parses the header's XML.
    void parseXml(const std::wstring& path);
    void buildTables(ov::ProgressListener* viewProgress, ov::ProgressListener* lightProgress);

    /// Components to keep of C stored for a fraction f of them.
    static std::uint64_t keptComponents(std::uint32_t stored, double fraction);

    /// The texel (x, y) of a surface of the given size for (u, v): wrapped,
    /// rounded to the nearest texel, v running downwards.
    static void texelAt(const float* position, std::uint32_t columns, std::uint32_t rows,
        std::uint32_t& x, std::uint32_t& y);

    void parabolicVertices(const float* view, const float* light, int kind, int viewIndices[3],
        float viewWeights[3], int lightIndices[3], float lightWeights[3]) const;
};

/// The parabolic point of a direction vector, for evaluateDirections.
void parabolicOfVector(const float* direction, float out[2]);

/// Raises std::runtime_error "<what> <index> out of range (limit <limit>)".
[[noreturn]] void throwIndexOutOfRange(const char* what, std::uint64_t index, std::uint64_t limit);

/// Band conversion of the factorised formats: YUV to RGB for models 1 and 3,
/// squared for model 2, none otherwise.
void yuvToRgb(const float yuv[3], std::uint32_t colourModel, float rgb[3]);

} // namespace MIRAVEL::legacy::btfdecode
