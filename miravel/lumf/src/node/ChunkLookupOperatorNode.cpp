/*
 * Answers questions about an operator that maps a channel and a chunk to a resource. The mapping
 * comes in two forms: a flat list of channel and chunk pairs, or nested groups with channels on
 * the outside, chunks inside them and a lookup operator for each chunk. The counting methods use
 * the pairs when these can be read and the nested groups otherwise. Size and spectral queries look
 * at one resource only, the first that findFirstChunkResource can resolve, and let it stand for
 * the whole operator.
 */
#include <lumf/node/ResourceOperatorNodes.h>

#include "OperatorLabels.h"
#include "ResourceLocationsDetail.h"

#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>

#include <algorithm>
#include <cstdint>
#include <set>

namespace lumf {

namespace {

/// The chunk enumeration of `channel` in the nested form, or null.
const detail::NestedLocations* findNestedChunks(const LumfBaseNode& op, int channel)
{
    // The sign is tested before the cast below, where -1 would turn into a huge index.
    const detail::NestedLocations* channels = detail::findNestedChannels(op);
    if (!channels || channel < 0)
        return nullptr;
    return dynamic_cast<const detail::NestedLocations*>(
        getIndexedChild(*channels, static_cast<std::size_t>(channel)));
}

/// The first resource that location 0 of a chunk's lookup operator names,
/// walking the nested form in channel order, then chunk order.
LumfResourceNode* findFirstNestedResource(const LumfBaseNode& op)
{
    const detail::NestedLocations* channels = detail::findNestedChannels(op);
    const std::uint64_t channelCount = channels ? channels->getNumChildren() : 0;
    for (std::uint64_t channel = 0; channel < channelCount; ++channel) {
        const auto* chunks = dynamic_cast<const detail::NestedLocations*>(
            getIndexedChild(*channels, static_cast<std::size_t>(channel)));
        // A channel child of another type counts as having no chunks, so the walk goes on with the
        // next channel.
        const std::uint64_t chunkCount = chunks ? chunks->getNumChildren() : 0;
        for (std::uint64_t chunk = 0; chunk < chunkCount; ++chunk) {
            const auto* lookup = dynamic_cast<const LumfResourceLookupOperatorNode*>(
                getIndexedChild(*chunks, static_cast<std::size_t>(chunk)));
            // A chunk whose location 0 leads to no resource is passed over too; null is returned
            // only after the last chunk of the last channel.
            if (LumfResourceNode* found = lookup ? findResourceAtLocation(*lookup, 0) : nullptr)
                return found;
        }
    }
    return nullptr;
}

} // namespace

ResourceOperatorType LumfChunkLookupOperatorNode::getOperatorType() const
{
    return ResourceOperatorType(ResourceOperatorType::ChunkLookup);
}

bool LumfChunkLookupOperatorNode::getPixelSize(int& width, int& height) const
{
    const LumfResourceNode* first = findFirstChunkResource();
    // The representation's size is the fallback in two cases: no chunk resource was found, or the
    // one found could not give its size.
    if (first && readResourcePixelSize(*first, width, height))
        return true;
    return getRepresentationPixelSize(width, height);
}

bool LumfChunkLookupOperatorNode::getSizeMM(double& width, double& height) const
{
    const LumfResourceNode* first = findFirstChunkResource();
    if (first && readResourceSizeMM(*first, width, height))
        return true;
    return getRepresentationSizeMM(width, height);
}

bool LumfChunkLookupOperatorNode::isSpectral() const
{
    const LumfResourceNode* first = findFirstChunkResource();
    // Without a resource the answer is false; unlike the sizes, this has no fallback to the
    // representation.
    return first && first->isSpectral();
}

bool LumfChunkLookupOperatorNode::isSpectralConvertible(bool ignoreColorSpec) const
{
    const LumfResourceNode* first = findFirstChunkResource();
    return first && first->isSpectralConvertible(ignoreColorSpec);
}

LumfResourceNode* LumfChunkLookupOperatorNode::getResourceForLabel(const std::string& label) const
{
    const std::optional<std::pair<int, int>> pair = detail::scanChannelChunkLabel(label);
    return pair ? getChannelChunkResource(pair->first, pair->second) : nullptr;
}

unsigned LumfChunkLookupOperatorNode::getNumChannels() const
{
    std::vector<std::pair<int, int>> pairs;
    if (detail::readChannelChunkPairs(*this, pairs)) {
        // The set counts each channel once: the pairs (0, 0), (0, 1) and (1, 0) give 2.
        // getChannelChunkResource uses this count as its upper bound, so channel numbers are
        // expected to run from 0 without gaps.
        std::set<int> channels;
        for (const auto& [channel, chunk] : pairs)
            channels.insert(channel);
        return static_cast<unsigned>(channels.size());
    }
    const detail::NestedLocations* channels = detail::findNestedChannels(*this);
    return channels ? static_cast<unsigned>(channels->getNumChildren()) : 0;
}

unsigned LumfChunkLookupOperatorNode::getNumChunks(int channel) const
{
    std::vector<std::pair<int, int>> pairs;
    if (detail::readChannelChunkPairs(*this, pairs)) {
        // With the pairs (0, 0), (0, 1) and (1, 0), channel 0 has 2 chunks, channel 1 has 1, and a
        // channel that is not listed has 0.
        std::set<int> chunks;
        for (const auto& [pairChannel, chunk] : pairs) {
            if (pairChannel == channel)
                chunks.insert(chunk);
        }
        return static_cast<unsigned>(chunks.size());
    }
    const detail::NestedLocations* chunks = findNestedChunks(*this, channel);
    return chunks ? static_cast<unsigned>(chunks->getNumChildren()) : 0;
}

LumfResourceNode* LumfChunkLookupOperatorNode::getChannelChunkResource(int channel, int chunk) const
{
    // Negative numbers are refused before the casts to unsigned, and the channel is checked before
    // its chunks are counted.
    if (channel < 0 || static_cast<unsigned>(channel) >= getNumChannels() || chunk < 0
        || static_cast<unsigned>(chunk) >= getNumChunks(channel))
        return nullptr;
    std::vector<std::string> locations;
    std::vector<std::pair<int, int>> pairs;
    if (!readResourceLocations(*this, locations, pairs))
        return nullptr;
    // The two lists run in parallel, so the position of the matching pair is also the position of
    // its location. If a pair is listed twice, the first one wins.
    const auto match = std::find(pairs.begin(), pairs.end(), std::pair { channel, chunk });
    if (match == pairs.end())
        return nullptr;
    return detail::resolveResourceLocation(
        *this, locations[static_cast<std::size_t>(match - pairs.begin())]);
}

LumfResourceNode* LumfChunkLookupOperatorNode::findFirstChunkResource() const
{
    // Only the current name counts here: "Sources" never held chunks.
    std::vector<std::string> locations;
    // The flat list is tried first, and locations that do not resolve are skipped. The nested form
    // is searched when the list cannot be read and also when none of its entries leads to a
    // resource.
    if (readStringListData("ResourceLocations", locations)) {
        for (const std::string& location : locations) {
            if (LumfResourceNode* found = detail::resolveResourceLocation(*this, location))
                return found;
        }
    }
    return findFirstNestedResource(*this);
}

} // namespace lumf
