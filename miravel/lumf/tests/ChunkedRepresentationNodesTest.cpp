/*
 * GoogleTest cases for how chunked representation nodes answer questions about channels, chunks,
 * size, image origin and color encoding. Each case builds a small node tree through OperatorFile,
 * then compares the getters with the expected values. The main subject is precedence: which of
 * several sources supplies a value, and what is returned when none of them does. The helpers at
 * the top attach the lookup operator and the processing info that the tests combine.
 */
#include "ResourceOperatorTestSupport.h"

#include <lumf/node/ChunkedRepresentations.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using lumf::ColorEncodingVariant;
using lumf::ImageOrigin;
using lumf::LumfBaseNode;
using lumf::LumfChunkedDataNode;
using lumf::LumfChunkLookupOperatorNode;
using lumf::test::OperatorFile;
using lumf::test::writeFloat;
using lumf::test::writeInt;

namespace {

// The dynamic_cast yields null if `typeKey` produces a node of another class. The tests
// dereference the result without a check, so pass only keys that map to a chunked node.
LumfChunkedDataNode* addChunked(OperatorFile& f, const std::string& typeKey = "com.orvane.Dfmf")
{
    return dynamic_cast<LumfChunkedDataNode*>(f.addRepresentation(typeKey));
}

/// A chunk lookup operator `name` with the pairs (0,0) (0,1) (1,0) at the
/// material resources "a", "b", "c".
LumfBaseNode* addChunks(LumfChunkedDataNode& chunked, const std::string& name = "Chunks")
{
    LumfBaseNode* chunks = OperatorFile::operatorsOf(chunked).createChild(
        name, LumfChunkLookupOperatorNode::staticTypeKey(), false);
    // Pair i belongs to location i, so channel 0 has chunks "a" and "b" and channel 1 has only
    // "c". The resources themselves are not created here; a test adds those it needs.
    lumf::test::writeChannelChunkPairs(*chunks, { { 0, 0 }, { 0, 1 }, { 1, 0 } });
    chunks->writeStringListData("ResourceLocations", { "a", "b", "c" });
    return chunks;
}

void writeByte(lumf::LumfBaseNode& node, const std::string& name, std::uint8_t value)
{
    const std::uint64_t one = 1;
    node.writeData(name, &value, H5T_NATIVE_UINT8, 1, 1, &one);
}

/// A processing info linked from `representation` with "RightHanded".
void addProcessingInfo(lumf::LumfBaseNode& representation, std::uint8_t rightHanded)
{
    lumf::LumfBaseNode* processing = representation.createChild(
        "processing", lumf::LumfProcessingInfoNode::staticTypeKey(), false);
    writeByte(*processing, "RightHanded", rightHanded);
    // The representation refers to the info by path, so the node must exist before the link is
    // written.
    representation.writeLink("ProcessingInfo", processing->getPath());
}

} // namespace

TEST(ChunkedData, ChunksOperatorPrefersChunksOverChunkedData)
{
    OperatorFile f;
    LumfChunkedDataNode* chunked = addChunked(f);
    EXPECT_EQ(lumf::getChunksOperator(*chunked), nullptr);
    LumfBaseNode* legacy = addChunks(*chunked, "com.orvane.ChunkedData");
    EXPECT_EQ(lumf::getChunksOperator(*chunked), legacy);
    EXPECT_EQ(chunked->getNumChannels(), 2u);
    EXPECT_EQ(chunked->getNumChunks(0), 2u);
    EXPECT_EQ(chunked->getNumChunks(1), 1u);
    // This operator gets no pairs. The channel count therefore drops from 2 to 0, which shows that
    // the older operator is not used as a fallback once "Chunks" exists.
    LumfBaseNode* current = OperatorFile::operatorsOf(*chunked).createChild(
        "Chunks", LumfChunkLookupOperatorNode::staticTypeKey(), false);
    EXPECT_EQ(lumf::getChunksOperator(*chunked), current);
    EXPECT_EQ(chunked->getNumChannels(), 0u);
}

TEST(ChunkedData, FirstChunkDecidesSizesWhenPositive)
{
    OperatorFile f;
    LumfChunkedDataNode* chunked = addChunked(f, "com.orvane.Bdi");
    addChunks(*chunked);
    auto* info = OperatorFile::addInfo(*chunked);
    writeInt(*info, "WidthPixel", 7);
    writeInt(*info, "HeightPixel", 8);
    writeFloat(*info, "WidthMM", 70);
    writeFloat(*info, "HeightMM", 80);
    // Channel 0, chunk 0 has no size yet: the representation info decides.
    auto* first = f.resources->createChild("a", lumf::LumfDataNode::staticTypeKey(), false);
    EXPECT_EQ(chunked->getWidthPixel(), 7);
    EXPECT_EQ(chunked->getHeightPixel(), 8);
    EXPECT_EQ(chunked->getWidthMM(), 70.0f);

    // A larger second chunk does not count: no maximum is taken.
    f.addImage("b", 9, 9);
    // Only the widths are set on the chunk. Each dimension falls back by itself: the width becomes
    // 5 from the chunk while the height stays 8 from the info.
    writeInt(*first, "WidthPixel", 5);
    writeFloat(*first, "WidthMM", 50);
    EXPECT_EQ(chunked->getWidthPixel(), 5);
    EXPECT_EQ(chunked->getHeightPixel(), 8);
    EXPECT_EQ(chunked->getWidthMM(), 50.0f);
    EXPECT_EQ(chunked->getHeightMM(), 80.0f);
}

TEST(ChunkedData, OperatorOfAnotherKindGivesInfoSizesAndNoChunks)
{
    OperatorFile f;
    LumfChunkedDataNode* chunked = addChunked(f);
    f.addImage("a", 4, 4);
    // The operator is found by name although it is not a chunk lookup, so the pointer is non-null
    // but the counts are 0. Image "a" is 4 pixels wide, yet the width is 7 from the info; the
    // height, never written there, is 0.
    OperatorFile::addLookup(OperatorFile::operatorsOf(*chunked), "Chunks", { "a" });
    writeInt(*OperatorFile::addInfo(*chunked), "WidthPixel", 7);
    addProcessingInfo(*chunked, 1);
    EXPECT_NE(lumf::getChunksOperator(*chunked), nullptr);
    EXPECT_EQ(chunked->getNumChannels(), 0u);
    EXPECT_EQ(chunked->getNumChunks(0), 0u);
    EXPECT_EQ(chunked->getWidthPixel(), 7);
    EXPECT_EQ(chunked->getHeightPixel(), 0);
    EXPECT_EQ(chunked->getImageOrigin(), ImageOrigin(ImageOrigin::BOTTOM_LEFT));
}

TEST(ChunkedData, ImageOriginFromFirstChunkElseRightHandedFlag)
{
    // The chunk's origin wins over the flag whenever the chunk exists. The value 2 in the rows
    // checks that a nonzero flag other than 1 also means bottom left.
    struct Case {
        int rightHanded; // -1: no processing info
        int chunkOrigin; // -1: no chunk resource
        ImageOrigin::value_type expected;
    };
    const Case cases[] = {
        { -1, -1, ImageOrigin::TOP_LEFT },
        { 0, -1, ImageOrigin::TOP_LEFT },
        { 2, -1, ImageOrigin::BOTTOM_LEFT },
        { 2, ImageOrigin::TOP_LEFT, ImageOrigin::TOP_LEFT },
        { 0, ImageOrigin::BOTTOM_LEFT, ImageOrigin::BOTTOM_LEFT },
    };
    for (const Case& c : cases) {
        OperatorFile f;
        LumfChunkedDataNode* chunked = addChunked(f, "com.orvane.Dpvf");
        addChunks(*chunked);
        // "a" is the location of pair (0,0), so this image is the first chunk that the origin is
        // read from.
        if (c.chunkOrigin >= 0)
            f.addImage("a", 2, 2)->setTextureOrigin(
                ImageOrigin(static_cast<ImageOrigin::value_type>(c.chunkOrigin)));
        if (c.rightHanded >= 0)
            addProcessingInfo(*chunked, static_cast<std::uint8_t>(c.rightHanded));
        EXPECT_EQ(chunked->getImageOrigin(), ImageOrigin(c.expected))
            << c.rightHanded << " " << c.chunkOrigin;
    }
}

TEST(ChunkedData, ColorEncodingVariantFromVariantElseColorSpecLabel)
{
    struct Case {
        const wchar_t* variant; // null: no "Variant"
        const wchar_t* colorSpec; // null: no representation info
        std::wstring expected;
        bool known;
    };
    // A written variant wins over the label: "Gamma" with "YUVg" stays "Gamma" and is merely
    // reported as not known. Without a variant, the label "yuvg" maps to "SqrtY", while "YUV" maps
    // to nothing.
    const Case cases[] = {
        { nullptr, L"yuvg", L"SqrtY", true },
        { nullptr, L"YUV", L"", false },
        { nullptr, nullptr, L"", false },
        { L"", L"YUVg", L"", false },
        { L"SqrtY", nullptr, L"SqrtY", true },
        { L"Gamma", L"YUVg", L"Gamma", false },
    };
    for (const Case& c : cases) {
        OperatorFile f;
        LumfChunkedDataNode* chunked = addChunked(f);
        // The check is on the pointer, not the text, so an empty string is still written and
        // differs from a missing "Variant".
        if (c.variant)
            chunked->writeStringData("Variant", c.variant);
        if (c.colorSpec)
            OperatorFile::addInfo(*chunked)->writeStringData("RColorSpec", c.colorSpec);
        const ColorEncodingVariant variant = lumf::getColorEncodingVariant(*chunked);
        EXPECT_EQ(variant.wstring(), c.expected);
        EXPECT_EQ(variant.isKnownValue(), c.known);
    }
}
