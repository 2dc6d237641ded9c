/*
 * Reads where an operator's resources are stored and turns those locations, or its operands, into
 * nodes. The location strings come from one stored list that the accessors read anew on each call,
 * and an empty string stands for no resource. Chunked operators are read in two forms, a flat
 * table beside a location list and a nested tree of lookup operators; a successful read of either
 * gives as many locations as (channel, chunk) pairs.
 */
#include <lumf/node/ResourceLocations.h>

#include "ResourceLocationsDetail.h"
#include "StoredLocations.h"

#include <lumf/NodeNames.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourcePaths.h>

#include <algorithm>
#include <cstdint>
#include <variant>

namespace lumf {

namespace {

const std::string locationsName = "ResourceLocations";
const std::string channelChunkPairsName = "ChannelChunkPairs";
const std::string nestedLocationsName = "com.orvane.ResourceLocations";
const std::string operandsName = "Operands";

using detail::NestedLocations;
using Operands = LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>;

/// The 32-bit column `name` of a channel-chunk table. The table's form is
/// fixed, so another column type is the caller's error, as with any typed
/// access to a table.
const std::vector<std::int32_t>& intColumn(const DataTable& table, const std::string& name)
{
    const auto column = table.find(name);
    if (column == table.end())
        throw std::bad_variant_access();
    // The reference points into `table`, so it is valid only while the table lives unchanged.
    // std::get throws the same exception when the column holds another type.
    return std::get<std::vector<std::int32_t>>(column->second.values);
}

// Appends to both lists, so they must come in empty. Children are fetched by decimal index: two
// chunks under "0" and one under "1" give the pairs (0,0), (0,1) and (1,0). A child of another
// type gives false, with the entries found so far still in the lists.
bool readNestedLocations(const LumfBaseNode& op, std::vector<std::string>& locations,
    std::vector<std::pair<int, int>>& pairs)
{
    const NestedLocations* channels = detail::findNestedChannels(op);
    if (!channels)
        return false;
    const std::uint64_t channelCount = channels->getNumChildren();
    for (std::uint64_t channel = 0; channel < channelCount; ++channel) {
        const auto* chunks = dynamic_cast<const NestedLocations*>(
            getIndexedChild(*channels, static_cast<std::size_t>(channel)));
        if (!chunks)
            return false;
        const std::uint64_t chunkCount = chunks->getNumChildren();
        for (std::uint64_t chunk = 0; chunk < chunkCount; ++chunk) {
            const auto* lookup = dynamic_cast<const LumfResourceLookupOperatorNode*>(
                getIndexedChild(*chunks, static_cast<std::size_t>(chunk)));
            if (!lookup)
                return false;
            pairs.emplace_back(static_cast<int>(channel), static_cast<int>(chunk));
            // An operator without locations keeps its place with an empty
            // one, which resolves to nothing, so the two lists stay aligned.
            locations.push_back(getResourceLocation(*lookup, 0));
        }
    }
    // A tree whose channels hold no chunks counts as having no locations.
    return !locations.empty();
}

} // namespace

namespace detail {

std::vector<std::string> readLocationList(const LumfBaseNode& op)
{
    return readStoredLocations(op).texts;
}

LumfResourceNode* resolveResourceLocation(const LumfBaseNode& op, const std::string& location)
{
    return location.empty() ? nullptr : findResourceByPath(op, location);
}

bool readChannelChunkPairs(const LumfBaseNode& op, std::vector<std::pair<int, int>>& pairs)
{
    DataTable table;
    if (!op.readDataset(channelChunkPairsName, table))
        return false;
    const std::vector<std::int32_t>& channels = intColumn(table, "Channel");
    const std::vector<std::int32_t>& chunks = intColumn(table, "Chunk");
    // Cleared only once both columns are found, so a failed read or a throw leaves the caller's
    // pairs as they were.
    pairs.clear();
    // A row beyond the shorter column has no partner: 3 channels and 2 chunks give 2 pairs.
    const std::size_t rows = std::min(channels.size(), chunks.size());
    for (std::size_t row = 0; row < rows; ++row)
        pairs.emplace_back(channels[row], chunks[row]);
    return true;
}

const NestedLocations* findNestedChannels(const LumfBaseNode& op)
{
    return dynamic_cast<const NestedLocations*>(op.getChild(nestedLocationsName));
}

} // namespace detail

std::size_t getNumResourceLocations(const LumfBaseNode& op)
{
    return detail::readLocationList(op).size();
}

// An index past the end gives an empty string, just like a stored empty entry. The whole list is
// read for each call, so a loop over many entries is cheaper with getResourceLocations.
std::string getResourceLocation(const LumfBaseNode& op, std::size_t index)
{
    std::vector<std::string> locations = detail::readLocationList(op);
    return index < locations.size() ? std::move(locations[index]) : std::string();
}

void getResourceLocations(const LumfBaseNode& op, std::vector<std::string>& out)
{
    out = detail::readLocationList(op);
}

bool readResourceLocations(const LumfBaseNode& op, std::vector<std::string>& locations,
    std::vector<std::pair<int, int>>& pairs)
{
    locations.clear();
    pairs.clear();
    // The flat form never falls back to "Sources": only the current format
    // keeps it.
    if (op.hasDataset(channelChunkPairsName)) {
        // Read into locals, so that a flat form that fails halfway leaves the outputs empty for
        // the nested read, which appends to them.
        std::vector<std::pair<int, int>> flatPairs;
        std::vector<std::string> flatLocations;
        if (detail::readChannelChunkPairs(op, flatPairs)
            && op.readStringListData(locationsName, flatLocations)) {
            pairs = std::move(flatPairs);
            locations = std::move(flatLocations);
            // Lists of unequal length fail here without a try at the nested form. The outputs are
            // filled by then, so callers must go by the result.
            return locations.size() == pairs.size();
        }
    }
    return readNestedLocations(op, locations, pairs);
}

LumfResourceNode* findResourceAtLocation(const LumfBaseNode& op, std::size_t index)
{
    return detail::resolveResourceLocation(op, getResourceLocation(op, index));
}

LumfDataNode* findDataResourceAt(const LumfBaseNode& op, std::size_t index)
{
    const std::string location = getResourceLocation(op, index);
    return location.empty() ? nullptr : findDataResource(op, location);
}

LumfUniformNode* findUniformResourceAt(const LumfBaseNode& op, std::size_t index)
{
    const std::string location = getResourceLocation(op, index);
    return location.empty() ? nullptr : findUniformNodeByPath(op, location);
}

std::size_t getNumOperands(const LumfBaseNode& op)
{
    const auto* operands = dynamic_cast<const Operands*>(op.getChild(operandsName));
    return operands ? static_cast<std::size_t>(operands->getNumChildren()) : 0;
}

// Operand 2 is the child named "2" of the "Operands" collection. The result is null without that
// collection or when the child is no resource operator.
LumfResourceOperatorNode* getOperand(const LumfBaseNode& op, std::size_t index)
{
    const auto* operands = dynamic_cast<const Operands*>(op.getChild(operandsName));
    return operands
        ? dynamic_cast<LumfResourceOperatorNode*>(operands->getChild(toDecimalString(index)))
        : nullptr;
}

LumfRegularNode* getIndexedChild(const LumfBaseNode& node, std::size_t index)
{
    return dynamic_cast<LumfRegularNode*>(node.getChild(toDecimalString(index)));
}

} // namespace lumf
