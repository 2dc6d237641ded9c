/*
 * Checks how operators stored in a file are read back: the resources a lookup operator names, the
 * operands of an arithmetic one, the resource a label picks, and the type an operation name gives.
 * Each test builds its own tree with OperatorFile and queries it while the file is still open, so
 * no state passes between tests. The chunk tests cover two stored forms, a flat table beside a
 * list of locations and nested enumerations of lookup operators, which are read through the same
 * calls.
 */
#include "ResourceOperatorTestSupport.h"

#include <lumf/ResourceOperatorType.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceOperatorQueries.h>

#include <gtest/gtest.h>

#include <variant>

using lumf::LumfArithmeticResourceOperatorNode;
using lumf::LumfBaseNode;
using lumf::LumfChunkLookupOperatorNode;
using lumf::LumfDataNode;
using lumf::LumfRepresentationNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::LumfResourceNode;
using lumf::ResourceOperatorType;
using lumf::test::NestedLocationEnumeration;
using lumf::test::OperatorFile;

namespace {

/// A chunk lookup operator "Data" of a fresh SVBRDF.
LumfChunkLookupOperatorNode* addChunkOperator(OperatorFile& f)
{
    LumfRepresentationNode* svbrdf = f.addRepresentation("com.orvane.Svbrdf");
    return dynamic_cast<LumfChunkLookupOperatorNode*>(
        OperatorFile::operatorsOf(*svbrdf).createChild(
            "Data", LumfChunkLookupOperatorNode::staticTypeKey(), false));
}

// Makes one level of the nested chunk form. The outer enumeration has a child per channel, and
// each of those has a child per chunk, so callers name the inner ones by index, "0", "1" and so
// on.
LumfBaseNode* addNestedEnumeration(LumfBaseNode& parent, const std::string& name)
{
    return parent.createChild(name, NestedLocationEnumeration::staticTypeKey(), false);
}

} // namespace

TEST(ResourceLocations, LegacySourcesStandInForAnEmptyList)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 4, 2);
    LumfDataNode* b = f.addImage("b", 8, 8);
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    LumfResourceLookupOperatorNode* legacy = OperatorFile::addLookup(operators, "Color", {});
    // The dataset is present but has no entries; NestedForm covers "Sources" beside a list that
    // was not written at all.
    lumf::test::writeEmptyStringList(*legacy, "ResourceLocations");
    legacy->writeStringListData("Sources", { "a", "b" });

    EXPECT_EQ(lumf::getNumResourceLocations(*legacy), 2U);
    EXPECT_EQ(lumf::getResourceLocation(*legacy, 1), "b");
    EXPECT_EQ(lumf::getResourceLocation(*legacy, 2), "");
    // The stale entry shows that the output is replaced, not appended to.
    std::vector<std::string> all { "stale" };
    lumf::getResourceLocations(*legacy, all);
    EXPECT_EQ(all, (std::vector<std::string> { "a", "b" }));
    EXPECT_EQ(lumf::findResourceAtLocation(*legacy, 0), a);
    EXPECT_EQ(lumf::findResourceAtLocation(*legacy, 1), b);
    EXPECT_EQ(lumf::findResourceAtLocation(*legacy, 2), nullptr);
    // Both entries are walked: the larger image decides the size.
    int width = 0;
    int height = 0;
    // Image a is 4 × 2 and b is 8 × 8, so stopping at the first entry would give 4 × 2.
    ASSERT_TRUE(legacy->getPixelSize(width, height));
    EXPECT_EQ(width, 8);
    EXPECT_EQ(height, 8);

    // A list with entries hides the legacy one.
    LumfResourceLookupOperatorNode* current = OperatorFile::addLookup(operators, "Normal", { "a" });
    current->writeStringListData("Sources", { "b", "b" });
    // The two lists are not joined, which would give 3, and entry 0 is a from the current list,
    // not b.
    EXPECT_EQ(lumf::getNumResourceLocations(*current), 1U);
    EXPECT_EQ(lumf::findResourceAtLocation(*current, 0), a);
}

TEST(ResourceLocations, OperandsAndIndexedChildren)
{
    OperatorFile f;
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    LumfArithmeticResourceOperatorNode* mul
        = OperatorFile::addArithmetic(operators, "Color", L"mul");
    // Asked before operandsOf makes the enumeration: an operator without one has no operands and
    // does not fail.
    EXPECT_EQ(lumf::getNumOperands(*mul), 0U);
    EXPECT_EQ(lumf::getOperand(*mul, 0), nullptr);
    LumfBaseNode& operands = OperatorFile::operandsOf(*mul);
    LumfResourceLookupOperatorNode* first = OperatorFile::addLookup(operands, "0", { "a" });
    operands.createChild("1", "com.orvane.Regular", false);
    // The count takes in children of other classes, so an index below it can still give a null
    // operand.
    EXPECT_EQ(lumf::getNumOperands(*mul), 2U);
    EXPECT_EQ(lumf::getOperand(*mul, 0), first);
    // A child of another class is no operand, though it is an indexed child.
    EXPECT_EQ(lumf::getOperand(*mul, 1), nullptr);
    EXPECT_NE(lumf::getIndexedChild(operands, 1), nullptr);
    EXPECT_EQ(lumf::getIndexedChild(operands, 2), nullptr);
}

TEST(ResourceLocations, LookupOperatorsBelowANode)
{
    OperatorFile f;
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    LumfArithmeticResourceOperatorNode* lobes
        = OperatorFile::addArithmetic(operators, "Lobes", L"add");
    LumfResourceLookupOperatorNode* inner
        = OperatorFile::addLookup(OperatorFile::operandsOf(*lobes), "0", { "a" });
    LumfResourceLookupOperatorNode* color = OperatorFile::addLookup(operators, "Color", { "a" });
    // A lookup operator below another one is found only when the walk enters it.
    LumfResourceLookupOperatorNode* nested = OperatorFile::addLookup(*color, "x", {});

    // Starts with an entry to show that results are appended to what the vector holds.
    std::vector<LumfResourceLookupOperatorNode*> found { color };
    lumf::collectDescendantNodes(operators, found, true);
    // With true the walk does not go below a match, so nested is left out. The arithmetic operator
    // is no match, so inner below its operands is still reached. Color comes before Lobes although
    // it was made later.
    EXPECT_EQ(found, (std::vector<LumfResourceLookupOperatorNode*> { color, color, inner }));
    found.clear();
    // With false a match is entered too, and nested follows its parent directly, before inner.
    lumf::collectDescendantNodes(operators, found, false);
    EXPECT_EQ(found, (std::vector<LumfResourceLookupOperatorNode*> { color, nested, inner }));
}

TEST(OperatorLabels, LookupLabelsPickALocation)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 1, 1);
    LumfDataNode* b = f.addImage("b", 1, 1);
    LumfDataNode* c = f.addImage("c", 1, 1);
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    LumfResourceLookupOperatorNode* lookup
        = OperatorFile::addLookup(operators, "Color", { "a", "b", "c", "missing" });
    // An empty label picks entry 0; otherwise an index in brackets is needed. Spaces and a plus
    // sign before the number are accepted, and so is text after the bracket. "[3]" is a valid
    // index whose location names no resource, "[4]" is past the four entries, and 99999999999 does
    // not fit 32 bits. The chunk form "(0,0)" means nothing to a plain lookup.
    const std::pair<const char*, LumfResourceNode*> cases[] = {
        { "", a },
        { "[2]", c },
        { "[0]", a },
        { "[ +1]", b },
        { "[1]tail", b },
        { "[-1]", nullptr },
        { "2", nullptr },
        { "[3]", nullptr },
        { "[4]", nullptr },
        { "[x]", nullptr },
        { "[--1]", nullptr },
        { "[99999999999]", nullptr },
        { "(0,0)", nullptr },
    };
    for (const auto& [label, expected] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(lookup->getResourceForLabel(label), expected);
    }
}

TEST(ChunkLookup, FlatTableCountsChannelsAndChunks)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 16, 8);
    f.addImage("b", 1, 1);
    LumfDataNode* c = f.addImage("c", 1, 1);
    LumfChunkLookupOperatorNode* chunks = addChunkOperator(f);
    // Row i of the table belongs to entry i of the locations written next: (0,0) is a, (0,1) is b
    // and (1,0) is c.
    lumf::test::writeChannelChunkPairs(*chunks, { { 0, 0 }, { 0, 1 }, { 1, 0 } });
    chunks->writeStringListData("ResourceLocations", { "a", "b", "c" });

    EXPECT_EQ(chunks->getOperatorType(), ResourceOperatorType::ChunkLookup);
    EXPECT_EQ(chunks->getNumChannels(), 2U);
    EXPECT_EQ(chunks->getNumChunks(0), 2U);
    EXPECT_EQ(chunks->getNumChunks(1), 1U);
    EXPECT_EQ(chunks->getNumChunks(2), 0U);
    std::vector<std::string> locations;
    std::vector<std::pair<int, int>> pairs;
    ASSERT_TRUE(lumf::readResourceLocations(*chunks, locations, pairs));
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>> { { 0, 0 }, { 0, 1 }, { 1, 0 } }));
    EXPECT_EQ(locations, (std::vector<std::string> { "a", "b", "c" }));
    EXPECT_EQ(chunks->getResourceForLabel("(1,0)"), c);
    // A space may stand before a number, but not between the number and the comma.
    EXPECT_EQ(chunks->getResourceForLabel("( 1, 0)"), c);
    EXPECT_EQ(chunks->getResourceForLabel("(1 ,0)"), nullptr);
    EXPECT_EQ(chunks->getResourceForLabel("(3,0)"), nullptr);
    EXPECT_EQ(chunks->getResourceForLabel("(1,1)"), nullptr);
    EXPECT_EQ(chunks->getResourceForLabel("(-1,0)"), nullptr);
    EXPECT_EQ(chunks->getResourceForLabel("[0]"), nullptr);
    EXPECT_EQ(chunks->findFirstChunkResource(), a);
    int width = 0;
    int height = 0;
    ASSERT_TRUE(chunks->getPixelSize(width, height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(16, 8));
}

TEST(ChunkLookup, FlatTableOfAnotherLengthOrWithoutColumns)
{
    OperatorFile f;
    f.addImage("a", 1, 1);
    LumfChunkLookupOperatorNode* chunks = addChunkOperator(f);
    lumf::test::writeChannelChunkPairs(*chunks, { { 0, 0 }, { 0, 1 } });
    chunks->writeStringListData("ResourceLocations", { "a" });
    std::vector<std::string> locations;
    std::vector<std::pair<int, int>> pairs;
    EXPECT_FALSE(lumf::readResourceLocations(*chunks, locations, pairs));
    // Two rows face one location. Even (0,0), which has both a row and an entry, gives null, as
    // the table is refused as a whole.
    EXPECT_EQ(chunks->getChannelChunkResource(0, 0), nullptr);
    EXPECT_EQ(chunks->getChannelChunkResource(0, 1), nullptr);

    // The writer creates the dataset and cannot replace one of the same name, so the old table has
    // to go first.
    chunks->removeData("ChannelChunkPairs");
    lumf::test::writeChannelChunkPairs(*chunks, { { 0, 0 } }, "Channels");
    // One row now matches one location, so the column name alone is at fault. It shows as an
    // exception, not as a false or zero result.
    EXPECT_THROW(chunks->getNumChannels(), std::bad_variant_access);
    EXPECT_THROW(lumf::readResourceLocations(*chunks, locations, pairs), std::bad_variant_access);
}

TEST(ChunkLookup, NestedForm)
{
    OperatorFile f;
    LumfDataNode* a = f.addImage("a", 1, 1);
    LumfDataNode* b = f.addImage("b", 1, 1);
    LumfChunkLookupOperatorNode* chunks = addChunkOperator(f);
    // With neither a table nor an enumeration there are no channels, and the read below returns
    // false.
    EXPECT_EQ(chunks->getNumChannels(), 0U);
    std::vector<std::string> locations;
    std::vector<std::pair<int, int>> pairs;
    EXPECT_FALSE(lumf::readResourceLocations(*chunks, locations, pairs));

    LumfBaseNode* channels = addNestedEnumeration(*chunks, "com.orvane.ResourceLocations");
    // Channel 0 has one chunk without a location, channel 1 two chunks, and
    // channel 2 one.
    OperatorFile::addLookup(*addNestedEnumeration(*channels, "0"), "0", {});
    LumfBaseNode* second = addNestedEnumeration(*channels, "1");
    OperatorFile::addLookup(*second, "0", { "b" });
    LumfResourceLookupOperatorNode* legacy = OperatorFile::addLookup(*second, "1", {});
    legacy->writeStringListData("Sources", { "a" });
    OperatorFile::addLookup(*addNestedEnumeration(*channels, "2"), "0", { "a" });

    EXPECT_EQ(chunks->getNumChannels(), 3U);
    EXPECT_EQ(chunks->getNumChunks(1), 2U);
    EXPECT_EQ(chunks->getNumChunks(3), 0U);
    EXPECT_EQ(chunks->getNumChunks(-1), 0U);
    ASSERT_TRUE(lumf::readResourceLocations(*chunks, locations, pairs));
    // Chunks are listed channel by channel. The one without a location keeps its place as an empty
    // string, so entry i of both lists describes the same chunk; the third, "a", comes from
    // "Sources".
    EXPECT_EQ(locations, (std::vector<std::string> { "", "b", "a", "a" }));
    EXPECT_EQ(pairs, (std::vector<std::pair<int, int>> { { 0, 0 }, { 1, 0 }, { 1, 1 }, { 2, 0 } }));
    EXPECT_EQ(chunks->getResourceForLabel("(1,0)"), b);
    EXPECT_EQ(chunks->getResourceForLabel("(1,1)"), a);
    EXPECT_EQ(chunks->getResourceForLabel("(0,0)"), nullptr);
    EXPECT_EQ(chunks->getResourceForLabel("(3,0)"), nullptr);
    // The first chunk that resolves, in channel order.
    EXPECT_EQ(chunks->findFirstChunkResource(), b);

    // A chunk that is no lookup operator spoils the table.
    channels->getChild("2")->createChild("1", "com.orvane.Regular", false);
    EXPECT_FALSE(lumf::readResourceLocations(*chunks, locations, pairs));
    // This chunk gave b above and its channel has not changed, but the spoiled channel 2 makes the
    // whole table unreadable.
    EXPECT_EQ(chunks->getChannelChunkResource(1, 0), nullptr);
}

TEST(OperatorType, NamesOfTheTable)
{
    OperatorFile f;
    auto& operators = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    // A lookup operator has its type without an "Operation" being written.
    EXPECT_EQ(OperatorFile::addLookup(operators, "Color", {})->getOperatorType(),
        ResourceOperatorType::Lookup);
    // The type of an arithmetic operator follows its "Operation" text, even for "lookup", and the
    // text has to come back unchanged beside the number.
    const std::pair<std::wstring, int> cases[] = {
        { L"mul", 1 },
        { L"add", 2 },
        { L"div", 3 },
        { L"sub", 4 },
        { L"lookup", 0 },
        { L"pow", 6 },
    };
    for (const auto& [name, value] : cases) {
        const ResourceOperatorType type
            = OperatorFile::addArithmetic(operators, "op", name)->getOperatorType();
        EXPECT_EQ(type.value(), value);
        EXPECT_EQ(type.wstring(), name);
        // Frees the name "op" for the next round and for the check after the loop.
        operators.removeChild("op");
    }
    EXPECT_FALSE(OperatorFile::addArithmetic(operators, "op", L"")->getOperatorType().isSet());
}
