/*
 * Reads a factorised BTF with three colour bands and evaluates it for a view, a light and a
 * surface position. Each band holds one factor block per measured view, whose two factors are
 * indexed by texel and by light. read must succeed first: it checks the block sizes, sets the
 * component limits and builds the direction tables. evaluate then blends dot products of these
 * factors over neighbouring views and lights.
 */
#include <miravel/legacy/PvfReader.h>

#include "VertexPairBlend.h"

#include <miravel/legacy/BinaryInput.h>
#include <miravel/utils/Logger.h>

#include <algorithm>
#include <istream>
#include <stdexcept>

namespace MIRAVEL::legacy::btfdecode {

namespace {
// Upper limits on the components used in evaluation, indexed by render quality 0 to 2; the first
// band gets more than the other two.
constexpr std::uint32_t pvfQualityY[3] = { 4, 8, 12 };
constexpr std::uint32_t pvfQualityUV[3] = { 3, 4, 5 };
} // namespace

// The order of the reads is the file layout: header, component count, colour model, colour block,
// then all views of band 0, of band 1 and of band 2.
void pvf::read(std::istream& stream, const std::wstring& path, unsigned /*options*/,
    ov::ProgressListener* progress, double componentFraction)
{
    header.readSignatureAndHeader(stream, "!DPVF10FCR");
    const auto stored = common::readValue<std::uint32_t>(stream, "component count");
    colourModel = common::readValue<std::uint32_t>(stream, "colour model");
    common::readBytes(stream, colourExtra.data(), colourExtra.size(), "colour block");
    common::skipBytes(stream, 8, "colour block");
    // evaluate divides the surface into texels and front() below needs at least one view, so empty
    // surfaces and view lists are refused here.
    if (header.width == 0 || header.height == 0)
        throw std::runtime_error("Surface of zero width or height");
    if (header.views.empty())
        throw std::runtime_error("No measured views");
    const std::uint64_t kept = keptComponents(stored, componentFraction);
    const std::uint64_t texels = std::uint64_t(header.width) * header.height;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Load per-view factors per band...";
    std::uint32_t* counts[3] = { &renderComponentsY, &renderComponentsU, &renderComponentsV };
    for (int band = 0; band < 3; ++band) {
        // Each block needs at least 13 bytes, so an impossible view count fails before the resize
        // allocates for it.
        common::requireBytes(stream, header.views.size(), 13, "factor blocks");
        bands[band].resize(header.views.size());
        for (FactorBlock& block : bands[band]) {
            block.read(stream, kept);
            // evaluate indexes the rows by texel and light without further checks, so every block
            // must cover the whole surface and all lights.
            if (block.rowsA < texels)
                throwIndexOutOfRange("texel row", texels - 1, block.rowsA);
            if (block.rowsB < header.lights.size())
                throwIndexOutOfRange("light row", header.lights.size() - 1, block.rowsB);
        }
        *counts[band] = static_cast<std::uint32_t>(bands[band].front().components);
        // The three bands take up the first 80 percent of the progress, in steps of about 27
        // percent.
        if (progress)
            progress->setProgress((band + 1) / 3.0 * 0.8);
    }
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Parse Xml...";
    parseXml(path);
    // The quality is taken after parseXml, and clamping keeps it a valid index into the limit
    // tables. For quality 1, a band 0 with 16 components is evaluated with 8.
    const int quality = std::clamp(metadata.renderQuality, 0, 2);
    renderComponentsY = std::min(renderComponentsY, pvfQualityY[quality]);
    renderComponentsU = std::min(renderComponentsU, pvfQualityUV[quality]);
    renderComponentsV = std::min(renderComponentsV, pvfQualityUV[quality]);
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Render components " << renderComponentsY << L", " << renderComponentsU << L", "
        << renderComponentsV;
    MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::info)
        << L"Prepare Lerp-tables...";
    // The views and the lights use opposite settings of this flag, each set before its table is
    // built.
    viewTable.interpolationToZero = false;
    buildDirectionLut(viewTable, header.views, nullptr);
    if (progress)
        progress->setProgress(0.9);
    lightTable.interpolationToZero = true;
    buildDirectionLut(lightTable, header.lights, nullptr);
    if (progress)
        progress->setProgress(1.0);
}

void pvf::renderComponents(int counts[3]) const
{
    counts[0] = int(renderComponentsY);
    counts[1] = int(renderComponentsU);
    counts[2] = int(renderComponentsV);
}

void pvf::evaluate(float* colourOut, float* alphaOut, const float* view, const float* light,
    const float* position, bool /*fast*/, int kind) const
{
    if (alphaOut)
        *alphaOut = 1.0f;
    // The output is black unless the blend below runs, so callers get a defined colour even when
    // nothing was loaded.
    colourOut[0] = colourOut[1] = colourOut[2] = 0.0f;
    if (header.width == 0 || header.height == 0 || bands[0].empty())
        return;
    std::uint32_t x = 0;
    std::uint32_t y = 0;
    texelAt(position, header.width, header.height, x, y);
    // Texels are numbered row by row: at width 100, x = 3 and y = 2 give texel 203.
    const std::uint64_t texel = std::uint64_t(y) * header.width + x;
    int iv[3];
    float wv[3];
    int il[3];
    float wl[3];
    parabolicVertices(view, light, kind, iv, wv, il, wl);
    const std::uint64_t lightCount = header.lights.size();
    const std::uint32_t counts[3] = { renderComponentsY, renderComponentsU, renderComponentsV };
    // The callback supplies the three band values for one pair of view and light; the blend asks
    // for them with the vertex indices and weights found above.
    blendVertexPairs(iv, wv, bands[0].size(), il, wl, lightCount, colourModel, colourOut,
        [&](std::uint64_t viewIndex, std::uint64_t lightIndex, float yuv[3]) {
            for (int band = 0; band < 3; ++band) {
                const FactorBlock& block = bands[band][std::size_t(viewIndex)];
                // Blocks of other views may hold fewer components than the first one, so the count
                // is capped to keep the dot product inside the block.
                yuv[band] = block.dot(
                    texel, lightIndex, std::min<std::uint64_t>(counts[band], block.components));
            }
        });
}

} // namespace MIRAVEL::legacy::btfdecode
