/*
 * Loads the U and SxV factor matrices of PCA-compressed material data into memory, as one record
 * per channel or one per channel and view. Both public readers share one routine, which maps each
 * channel and chunk to a resource location, follows that location inside the material's resources
 * and copies the two matrices found there. Nothing is created in the file on the way. A location
 * or node that cannot be found ends the load with false, and the output then holds only the
 * records read so far.
 */
#include <lumf/loaders/PcaFactorMatrices.h>

#include <lumf/MaterialFileError.h>
#include <lumf/NodeNames.h>
#include <lumf/loaders/ChunkLookup.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <miravel/utils/Logger.h>

#include <algorithm>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>

namespace lumf {

namespace {

using ChunkKey = std::pair<int, int>;

/// The PCA-compressed data node a chunk location names inside the
/// material's resources `resources`; null when it leads elsewhere.
LumfPcaCompressedDataNode* findChunkData(LumfBaseNode& resources, const std::string& location)
{
    std::vector<std::string> components;
    splitNodePath(location, components);
    // An empty location names the resources node itself, which counts only if it is of the
    // compressed class.
    if (components.empty())
        return dynamic_cast<LumfPcaCompressedDataNode*>(&resources);
    // The walk stops at the holder of the last component by itself.
    LumfBaseNode* holder = navigateResourcePath(resources, components);
    return holder ? dynamic_cast<LumfPcaCompressedDataNode*>(holder->getChild(components.back()))
                  : nullptr;
}

// Fails only when the dimensions of either matrix cannot be read as two-dimensional.
bool readFactors(const LumfPcaCompressedDataNode& data, PcaFactorMatrices& record)
{
    std::uint64_t sxv[2] = {};
    std::uint64_t u[2] = {};
    if (!data.getDataDimensions("MatrixSxV", 2, sxv) || !data.getDataDimensions("MatrixU", 2, u))
        return false;
    record.rowsU = u[0];
    record.rowsSxV = sxv[0];
    // The second dimension of U is the rank and sizes both buffers: a 100 x 8 U with 50 rows of
    // SxV gives 800 and 400 floats.
    record.rank = u[1];
    record.matrixSxV.assign(record.rank * record.rowsSxV, 0.0f);
    record.matrixU.assign(record.rank * record.rowsU, 0.0f);
    // A failed read sets the whole matrix to zeros and the record still counts as read; the same
    // holds for U below.
    if (!data.readFloatData("MatrixSxV", record.matrixSxV.data(), record.matrixSxV.size()))
        std::fill(record.matrixSxV.begin(), record.matrixSxV.end(), 0.0f);
    if (!data.readFloatData("MatrixU", record.matrixU.data(), record.matrixU.size()))
        std::fill(record.matrixU.begin(), record.matrixU.end(), 0.0f);
    return true;
}

/// Both readers: one record per channel (full matrix), or with `perView`
/// one per channel and view.
bool readChunkFactors(LumfChunkedDataNode& representation, bool perView, std::uint64_t numViews,
    std::vector<PcaFactorMatrices>& out)
{
    const unsigned channels = representation.getNumChannels();
    if (channels == 0) {
        MIRAVEL_LOG(MIRAVEL::utils::getGlobalLogger(), base::logging::Severity::error)
            << (perView ? L"LumfDpvfNode corrupt" : L"LumfDfmfNode corrupt");
        return false;
    }
    // A chunk beyond the views would land past the C x V records.
    if (perView)
        for (unsigned channel = 0; channel < channels; ++channel)
            if (representation.getNumChunks(static_cast<int>(channel)) > numViews)
                return false;

    const LumfChunkLookupOperatorNode* chunks = getChunkLookupOperator(representation, false);
    if (!chunks)
        return false;
    std::vector<std::string> locations;
    std::vector<ChunkKey> pairs;
    readResourceLocations(*chunks, locations, pairs);
    std::map<ChunkKey, std::string> locationOf;
    // Locations and pairs are parallel lists, read up to the shorter one. When a pair occurs
    // twice, the later location replaces the earlier.
    for (std::size_t i = 0; i < pairs.size() && i < locations.size(); ++i)
        locationOf[pairs[i]] = locations[i];

    // With false the call only looks the resources up, despite its name.
    LumfResourceCollectionNode* resources = getMaterialResourcesNodeCreating(representation, false);
    if (!resources)
        return false;

    // Replaces whatever the caller's vector held, so no record of an earlier load remains.
    out.assign(perView ? channels * numViews : channels, PcaFactorMatrices());
    for (unsigned channel = 0; channel < channels; ++channel) {
        const unsigned chunkCount = representation.getNumChunks(static_cast<int>(channel));
        for (unsigned chunk = 0; chunk < chunkCount; ++chunk) {
            const auto location
                = locationOf.find({ static_cast<int>(channel), static_cast<int>(chunk) });
            // A chunk that the representation counts but the lookup does not list fails the whole
            // load.
            if (location == locationOf.end())
                return false;
            const LumfPcaCompressedDataNode* data = findChunkData(*resources, location->second);
            // Channels vary fastest: with 3 channels, channel 1 of view 2 goes to record 1 + 2 * 3
            // = 7. The cast makes the product std::size_t instead of unsigned.
            const std::size_t record = perView ? channel + std::size_t(chunk) * channels : channel;
            if (!data || !readFactors(*data, out[record]))
                return false;
        }
    }
    return true;
}

} // namespace

// Rounds the rank and the limit down to multiples of four and takes the smaller: rank 10 with
// limit 7 gives min(8, 4) = 4. Rank or limit below 4 rounds to 0 and throws.
std::uint64_t PcaFactorMatrices::usableComponents(std::uint64_t limit) const
{
    const std::uint64_t usable = std::min(rank / 4 * 4, limit / 4 * 4);
    if (usable == 0)
        throw MaterialFileErrorOf<std::runtime_error>("Less than 4 components not allowed");
    return usable;
}

// The view count of 0 has no effect here, because it is used only for per-view records.
bool readFullMatrixFactors(LumfChunkedDataNode& representation, std::vector<PcaFactorMatrices>& out)
{
    return readChunkFactors(representation, false, 0, out);
}

// `numViews` sets both the number of records and the most chunks a channel may have; a channel
// with more makes the load fail before `out` is touched.
bool readPerViewFactors(std::uint64_t numViews, LumfChunkedDataNode& representation,
    std::vector<PcaFactorMatrices>& out)
{
    return readChunkFactors(representation, true, numViews, out);
}

} // namespace lumf
