#pragma once

#include <miravel/decode/FactorizedBtfDecoders.h>
#include <miravel/utils/ScatteredDataInterpolator.h>

namespace lumf {
class LumfChunkedDataNode;
}

// Load steps both factorised-BTF decoder pairs share. Each logs its refusal
// at error level on `log` and answers false.

namespace MIRAVEL::decode {

/// What an empty view or light table stands for: the only sample.
inline const utils::ScatteredDataInterpolator::Cell kSingleSample
    = { { 0, 0, 0 }, { 1.0f, 0.0f, 0.0f } };

/// Fills the hemisphere part for decoding `node` into `target` with images
/// of `origin`: refuses a representation without chunk lookup operator,
/// tables that cannot be built, and tables with a cell naming no measured
/// view or light (cells are read as stored, even at weight 0).
bool loadFactorizedHemisphere(lumf::LumfChunkedDataNode& node, const ColorSpecPtr& target,
    const lumf::ImageOrigin& origin, lumf::decoding::HemisphereLerpLUTData& data,
    utils::Logger& log);

/// Reads the synthesis table of `node` for a material of width x height
/// texels into `table`, empty when there is none. Refuses a table that is
/// not two-dimensional, misses a tile size or count, names a tile beyond
/// the atlas or covers fewer tiles than the material has.
bool readSynthesisTable(lumf::LumfChunkedDataNode& node, std::uint64_t width, std::uint64_t height,
    SynthesisTable& table, utils::Logger& log);

/// Whether the three Dfmf planes hold views x lights angular rows and
/// `texels` texel rows, with at least 4 components in U and V.
bool dfmfChunksFit(const std::vector<lumf::PcaFactorMatrices>& chunks,
    const lumf::decoding::HemisphereLerpLUTData& data, std::uint64_t texels, utils::Logger& log);

/// Whether the 3 x views Dpvf chunks each hold one row per light and
/// `texels` texel rows.
bool dpvfChunksFit(const std::vector<lumf::PcaFactorMatrices>& chunks,
    const lumf::decoding::HemisphereLerpLUTData& data, std::uint64_t texels, utils::Logger& log);

/// The Dpvf view look-up: r x 2r texels of 3 channels, the unitised view
/// indices (index + 0.5) / numViews of each grid cell in rows 0 .. r - 1 and
/// their weights in rows r .. 2r - 1.
MIRAVEL::utils::Texture<Imath::half> buildViewLookupTexture(
    const MIRAVEL::utils::ScatteredDataInterpolator& table, std::uint64_t numViews);

} // namespace MIRAVEL::decode
