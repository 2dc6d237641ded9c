/*
 * Fills a FlakeBtf from a flakes node instead of a chunk stream. loadFromNode works in a fixed
 * order, because later steps rely on earlier ones: directions, patch dimensions and patches, synth
 * size, rows per view, and last the synth table that is checked against them. A missing node or an
 * empty direction list ends the load right after reset(), a missing table ends it without maps,
 * and data that doesn't fit throws.
 */
#include <miravel/carpaint/FlakeBtf.h>

#include <miravel/carpaint/CarPaintBrdf.h>
#include <miravel/carpaint/CarPaintError.h>

#include <miravel/utils/Logger.h>

#include <lumf/node/RepresentationNodes.h>

#include <H5Tpublic.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace MIRAVEL::carpaint {

namespace {

using Error = CarPaintErrorOf<std::runtime_error>;
using Severity = ::base::logging::Severity;

// Limits the patches fetched per call and so the size of the staging buffer: with 32 x 32 texels
// and 3 channels it holds at most 3,072,000 values. A total of 2500 patches is read as 1000, 1000
// and 500.
constexpr std::uint64_t patchesPerRun = 1000;

std::uint64_t checkedProduct(std::uint64_t a, std::uint64_t b)
{
    if (b != 0 && a > std::numeric_limits<std::uint64_t>::max() / b)
        throw Error("Cannot read flake patches");
    return a * b;
}

void appendDirections(
    const std::vector<lumf::LumfCarpaintFlakesNode::Direction>& directions, std::vector<float>& out)
{
    for (const auto& direction : directions)
        out.insert(out.end(), direction.begin(), direction.end());
}

} // namespace

void FlakeBtf::loadFromNode(const lumf::LumfCarpaintFlakesNode* node)
{
    reset();
    if (!node)
        return;
    std::vector<lumf::LumfCarpaintFlakesNode::Direction> views, lights;
    node->readViewDirections(views);
    node->readLightDirections(lights);
    if (views.empty() || lights.empty())
        return;
    appendDirections(views, m_viewDirections);
    appendDirections(lights, m_lightDirections);
    directionsToPoints(m_viewDirections, int(PointRepresentation::parabolic), m_viewPoints);
    directionsToPoints(m_lightDirections, int(PointRepresentation::parabolic), m_lightPoints);

    auto& logger = utils::getGlobalLogger();
    MIRAVEL_LOG(logger, Severity::info) << L"read patches...";
    const std::uint64_t count = node->getNumPatches();
    m_patchHeight = node->getPatchHeight();
    m_patchWidth = node->getPatchWidth();
    m_channels = node->getPatchChannels();
    const std::uint64_t patchValues
        = checkedProduct(checkedProduct(m_patchHeight, m_patchWidth), m_channels);
    if (count > 0) {
        std::vector<std::uint16_t> buffer(
            std::size_t(checkedProduct(patchValues, std::min(count, patchesPerRun))));
        m_patches.reserve(std::size_t(count));
        for (std::uint64_t first = 0; first < count; first += patchesPerRun) {
            const std::uint64_t run = std::min(patchesPerRun, count - first);
            if (!node->readPatches(first, run, buffer.data()))
                throw Error("Cannot read flake patches");
            for (std::uint64_t k = 0; k < run; ++k) {
                Patch patch(m_patchWidth, m_patchHeight, 1, m_channels);
                // The 16-bit patterns are copied bit for bit; assigning them as integers would
                // convert their numeric value instead.
                if (!patch.isEmpty())
                    std::memcpy(static_cast<void*>(patch.getData()),
                        buffer.data() + k * patchValues,
                        std::size_t(patchValues) * sizeof(std::uint16_t));
                m_patches.push_back(std::move(patch));
            }
        }
    }

    MIRAVEL_LOG(logger, Severity::info) << L"read synth...";
    std::vector<std::int32_t> synthSize;
    if (node->getDataRank("SynthSize") == 1)
        node->readIntVector("SynthSize", synthSize);
    if (synthSize.size() >= 2) {
        // Negative sizes become 0 before the conversion to unsigned, which would otherwise turn
        // them into huge tile counts.
        m_synthTilesX = std::uint64_t(std::max(synthSize[0], 0));
        m_synthTilesY = std::uint64_t(std::max(synthSize[1], 0));
    }
    m_synthWidth = m_synthTilesX * m_patchWidth;
    m_synthHeight = m_synthTilesY * m_patchHeight;
    computeRowsPerView();

    if (node->getDataRank("SynthMap") != 1)
        return;
    const std::uint64_t size = node->getDataSize("SynthMap");
    if (size == 0)
        return;
    std::vector<std::uint32_t> values(static_cast<std::size_t>(size));
    if (!node->readData("SynthMap", values.data(), size, H5T_NATIVE_UINT32))
        throw Error("Wrong synth table size");
    const std::size_t lightTotal = lightCount();
    // The table is a flat run of records, one per view and light pair with the light running
    // fastest: width, height, then the patch indices. A 4 x 2 map takes 10 values, so `p` moves on
    // by 10. The records have to fill the table exactly.
    m_synthMaps.assign(viewCount() * lightTotal, SynthMap {});
    std::uint64_t p = 0;
    for (std::size_t k = 0; k < m_synthMaps.size(); ++k) {
        if (size - p < 2)
            throw Error("Wrong synth table size");
        const std::uint64_t width = values[p];
        const std::uint64_t height = values[p + 1];
        // Both factors come from 32-bit values, so the 64-bit product can't overflow. Nor can
        // `size - p - 2` wrap below, since the test above has made sure of two values.
        const std::uint64_t entries = width * height;
        if (width != m_synthTilesX || height != m_rowsPerView[k / lightTotal]
            || entries > size - p - 2)
            throw Error("Wrong synth table size");
        SynthMap& map = m_synthMaps[k];
        map.width = width;
        map.height = height;
        map.indices.assign(values.begin() + std::ptrdiff_t(p + 2),
            values.begin() + std::ptrdiff_t(p + 2 + entries));
        p += entries + 2;
    }
    if (p != size)
        throw Error("Wrong synth table size");
}

} // namespace MIRAVEL::carpaint
