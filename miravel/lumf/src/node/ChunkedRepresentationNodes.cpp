/*
 * Answers questions about a chunked representation's size, channels, chunks, spatial variation and
 * image origin, and reads a node's color encoding variant. The chunks operator is searched for
 * under the node's resources child and, where it is a chunk lookup operator, asked for the
 * resource of channel 0 and chunk 0. Size and origin come from that resource first and from the
 * stored info nodes second, so a node without chunks still gets an answer. Nothing is cached here,
 * so each call repeats the search.
 */
#include <lumf/node/ChunkedRepresentations.h>

#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>

#include <H5Tpublic.h>

#include <boost/algorithm/string/predicate.hpp>

#include <cstdint>

template class ov::SmartEnum<ColorEncodingVariantBase>;

namespace lumf {

namespace {

LumfChunkLookupOperatorNode* chunkLookupOperator(const LumfBaseNode& node)
{
    return dynamic_cast<LumfChunkLookupOperatorNode*>(getChunksOperator(node));
}

/// The resource of channel 0, chunk 0, which speaks for the whole data set.
LumfResourceNode* firstChunkResource(const LumfBaseNode& node)
{
    const LumfChunkLookupOperatorNode* chunks = chunkLookupOperator(node);
    return chunks ? chunks->getChannelChunkResource(0, 0) : nullptr;
}

} // namespace

LumfResourceOperatorNode* getChunksOperator(const LumfBaseNode& node)
{
    const LumfBaseNode* resources = node.getResourcesChild();
    if (!resources)
        return nullptr;
    // The order matters: "Chunks" wins where both names hold an operator. A child that is not a
    // resource operator fails the cast and the next name is tried.
    for (const char* name : { "Chunks", "com.orvane.ChunkedData" })
        if (auto* op = dynamic_cast<LumfResourceOperatorNode*>(resources->getChild(name)))
            return op;
    return nullptr;
}

ColorEncodingVariant getColorEncodingVariant(const LumfBaseNode& node)
{
    // A stored "Variant" decides alone. When its name is empty the result is a default-constructed
    // variant, and "RColorSpec" is not consulted.
    if (node.hasDataset("Variant")) {
        const std::wstring name = node.readWStringData("Variant", std::wstring());
        return name.empty() ? ColorEncodingVariant() : ColorEncodingVariant(name);
    }
    const LumfBaseNode* info = getRepresentationInfo(node);
    if (info
        && boost::algorithm::iequals(info->readStringData("RColorSpec", std::string()), "YUVg"))
        return ColorEncodingVariant(ColorEncodingVariant::SqrtY);
    return ColorEncodingVariant();
}

float LumfChunkedDataNode::getWidthMM() const
{
    const LumfResourceNode* first = firstChunkResource(*this);
    const float width = first ? first->getWidthMM(0.0f, false) : 0.0f;
    // One test covers a missing operator, a missing first chunk and a stored size of 0. With a
    // chunk width of 0 and a "WidthMM" of 50 the result is 50; with neither it is 0.
    return width > 0.0f ? width : readRepresentationInfoFloat(*this, "WidthMM").value_or(0.0f);
}

float LumfChunkedDataNode::getHeightMM() const
{
    const LumfResourceNode* first = firstChunkResource(*this);
    const float height = first ? first->getHeightMM(0.0f, false) : 0.0f;
    return height > 0.0f ? height : readRepresentationInfoFloat(*this, "HeightMM").value_or(0.0f);
}

int LumfChunkedDataNode::getWidthPixel() const
{
    const LumfResourceNode* first = firstChunkResource(*this);
    const std::uint32_t width = first ? first->getWidthPixel(0, false) : 0;
    // The comparison is made on the unsigned value, so only 0 leads to the representation info.
    return width > 0 ? static_cast<int>(width)
                     : readRepresentationInfoInt(*this, "WidthPixel").value_or(0);
}

int LumfChunkedDataNode::getHeightPixel() const
{
    const LumfResourceNode* first = firstChunkResource(*this);
    const std::uint32_t height = first ? first->getHeightPixel(0, false) : 0;
    return height > 0 ? static_cast<int>(height)
                      : readRepresentationInfoInt(*this, "HeightPixel").value_or(0);
}

bool LumfChunkedDataNode::isSpatiallyVarying() const
{
    if (const LumfChunkLookupOperatorNode* chunks = chunkLookupOperator(*this))
        return isSpatiallyVaryingOperator(*chunks);
    return LumfRepresentationNode::isSpatiallyVarying();
}

unsigned LumfChunkedDataNode::getNumChannels() const
{
    const LumfChunkLookupOperatorNode* chunks = chunkLookupOperator(*this);
    return chunks ? chunks->getNumChannels() : 0;
}

unsigned LumfChunkedDataNode::getNumChunks(int channel) const
{
    const LumfChunkLookupOperatorNode* chunks = chunkLookupOperator(*this);
    return chunks ? chunks->getNumChunks(channel) : 0;
}

ImageOrigin LumfChunkedDataNode::getImageOrigin() const
{
    // An origin stored with the first chunk takes precedence over the processing info, which is
    // read only when that origin is unset.
    if (const LumfResourceNode* first = firstChunkResource(*this)) {
        const ImageOrigin stored = first->getTextureOrigin(ImageOrigin(), true);
        if (stored.isSet())
            return stored;
    }
    const LumfBaseNode* processing = getProcessingInfo(*this);
    std::uint8_t rightHanded = 0;
    // "RightHanded" is read as a single byte. A missing, unreadable or zero value ends in
    // TOP_LEFT, as does a node without processing info.
    if (processing && processing->hasDataset("RightHanded")
        && processing->readData("RightHanded", &rightHanded, 1, H5T_NATIVE_UINT8)
        && rightHanded != 0)
        return ImageOrigin(ImageOrigin::BOTTOM_LEFT);
    return ImageOrigin(ImageOrigin::TOP_LEFT);
}

} // namespace lumf
