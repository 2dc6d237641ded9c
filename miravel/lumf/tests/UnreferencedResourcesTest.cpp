/*
 * Checks which resources of a material survive removeUnreferencedResources. Each test builds a
 * small file of resources and, in most of them, lookup operators whose location lists name some of
 * these; it then runs the clean-up and compares what is left. A resource stays when an operator's
 * location leads to it, to something below it or to something above it. The tests also cover the
 * renumbering of enumeration members, the separate clean-up of an edit in progress and a file
 * opened read-only.
 */
#include "OperatorTestFile.h"

#include <lumf/node/MaterialStructure.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using lumf::LumfBaseNode;
using lumf::LumfChunkLookupOperatorNode;
using lumf::LumfMipMapNode;
using lumf::LumfResourceCollectionNode;
using lumf::LumfResourceEnumerationNode;
using lumf::LumfResourceLookupOperatorNode;
using lumf::test::OperatorTestFile;

namespace {

// Locations in operators are relative to the material's resources, while getNodeByPath and links
// take the whole path, hence this prefix.
const std::string resourcesPrefix = std::string(OperatorTestFile::resourcesPath) + "/";
const std::string operators
    = "/com.orvane.Materials/m/com.orvane.Representations/0/com.orvane.Resources/";

/// Which of `names` below the material's resources are still there after
/// the clean-up, as "name" or "-name".
std::string cleanUp(OperatorTestFile& file, bool editMode, const std::vector<std::string>& names)
{
    // The material is asked for anew here, after any reopening of the file by the test.
    lumf::removeUnreferencedResources(file.material(), editMode);
    std::string present;
    // The names come out in the order given, each followed by a space, so an expected text ends in
    // a space too.
    for (const std::string& name : names)
        present += (file.file().getNodeByPath(resourcesPrefix + name) ? "" : "-") + name + " ";
    return present;
}

} // namespace

TEST(UnreferencedResources, NestedCollectionKeepsItsReferencedLeafOnly)
{
    // "Group" is named by no operator itself; it stays because "Group/Used" lies in it, and that
    // does not extend to its other member, "Group/Unused".
    OperatorTestFile file;
    auto& group = file.add("Group", LumfResourceCollectionNode::staticTypeKey());
    file.addData("Used", { 1 }, &group);
    file.addData("Unused", { 1 }, &group);
    file.addData("Loose", { 1 });
    // Only lookup operators count: a link naming a resource does not keep it.
    auto& representation = file.addRepresentation("com.orvane.Svbrdf");
    representation.writeLink("Linked", resourcesPrefix + "Loose");
    // A location that leads nowhere and an empty one stand before the real one: neither may stop
    // the clean-up or keep anything, and "Group/Used" after them must still count.
    file.addOperator(representation, "Color", { "Missing", "", "Group/Used" });
    EXPECT_EQ(cleanUp(file, false, { "Group", "Group/Used", "Group/Unused", "Loose" }),
        "Group Group/Used -Group/Unused -Loose ");
}

TEST(UnreferencedResources, LocatedResourcesKeepEverythingBelowThem)
{
    // The operator names only the three upper nodes. What is checked lies below them, in a mip
    // map, an enumeration and a data node, and no location names it directly.
    OperatorTestFile file;
    auto& mip = file.add("Mip", LumfMipMapNode::staticTypeKey());
    file.addData("0", { 2, 2, 1 }, &mip);
    file.addData("1", { 1, 1, 1 }, &mip);
    auto& enumeration = file.add("Members", LumfResourceEnumerationNode::staticTypeKey());
    file.addData("0", { 1 }, &enumeration);
    auto& data = file.addData("Data", { 1 });
    // An empty collection under a data node: it is kept for its place below "Data", not for any
    // content.
    file.add("Beneath", LumfResourceCollectionNode::staticTypeKey(), &data);
    file.addOperator(
        file.addRepresentation("com.orvane.Svbrdf"), "Color", { "Mip", "Members", "Data" });
    EXPECT_EQ(cleanUp(file, false, { "Mip/0", "Mip/1", "Members/0", "Data/Beneath" }),
        "Mip/0 Mip/1 Members/0 Data/Beneath ");
}

TEST(UnreferencedResources, ChunkLookupLocationsCountFlatAndNested)
{
    // One collection holds all the chunks, so "Unused" going shows that locations keep single
    // members and not the collection as a whole.
    OperatorTestFile file;
    auto& chunks = file.add("Chunks", LumfResourceCollectionNode::staticTypeKey());
    for (const char* name : { "Flat0", "Flat1", "Nested0", "Unused" })
        file.addData(name, { 1 }, &chunks);
    auto& representation = file.addRepresentation("com.orvane.Dfmf");
    file.addOperator<LumfChunkLookupOperatorNode>(
        representation, "Flat", { "Chunks/Flat0", "Chunks/Flat1" });
    // Made without a location list. Its locations are built by hand below as an enumeration of
    // channels, each an enumeration of lookup operators, so "Chunks/Nested0" is found only by
    // going down both levels.
    auto& nested = file.addOperator<LumfChunkLookupOperatorNode>(representation, "Nested");
    using Channels = lumf::LumfEnumerationNode<lumf::LumfRegularNode, lumf::LumfRegularNode>;
    // The same enumeration type serves for the outer node and for the channel "0" inside it.
    LumfBaseNode* channels
        = nested.createChild("com.orvane.ResourceLocations", Channels::staticTypeKey(), false);
    ASSERT_NE(channels, nullptr);
    LumfBaseNode* channel = channels->createChild("0", Channels::staticTypeKey(), false);
    ASSERT_NE(channel, nullptr);
    channel->createChild("0", LumfResourceLookupOperatorNode::staticTypeKey(), false)
        ->writeStringListData("ResourceLocations", { "Chunks/Nested0" });
    EXPECT_EQ(
        cleanUp(file, false, { "Chunks/Flat0", "Chunks/Flat1", "Chunks/Nested0", "Chunks/Unused" }),
        "Chunks/Flat0 Chunks/Flat1 Chunks/Nested0 -Chunks/Unused ");
}

TEST(UnreferencedResources, RenumberedMembersStayReachableFromTheirLocations)
{
    // Each member records its first number in "Marker", so that after the renumbering its content
    // can be told from its name.
    OperatorTestFile file;
    auto& enumeration = file.add("E", LumfResourceEnumerationNode::staticTypeKey());
    for (const char* name : { "0", "1", "2", "3", "4" })
        file.addData(name, { 1 }, &enumeration)
            .writeStringData("Marker", std::wstring(L"was ") + wchar_t(name[0]));
    auto& representation = file.addRepresentation("com.orvane.Svbrdf");
    // The locations are spelled in three ways, with a slash, with a backslash and with a leading
    // "./". Each has to be recognised both as a reference and as a text to rewrite.
    file.addOperator(representation, "Color", { "E/0", "E\\2" });
    file.addOperator(representation, "Normal", { "Missing", "./E/4" });
    // Members 1 and 3 go; 2 and 4 move up to 1 and 2.
    EXPECT_EQ(
        cleanUp(file, false, { "E/0", "E/1", "E/2", "E/3", "E/4" }), "E/0 E/1 E/2 -E/3 -E/4 ");
    // The lists must follow the members: "E\2" becomes "E/1" and "./E/4" becomes "E/2", while
    // "Missing" stays as it was. The markers prove the moves, as "E/1" now holds "was 2" and "E/2"
    // holds "was 4". The 2 before the locations is the length of the list.
    EXPECT_EQ(file.read({ operators + "Color/ResourceLocations",
                  operators + "Normal/ResourceLocations", resourcesPrefix + "E/0/Marker",
                  resourcesPrefix + "E/1/Marker", resourcesPrefix + "E/2/Marker" }),
        operators + "Color/ResourceLocations: 2 E/0 E/1\n" + operators
            + "Normal/ResourceLocations: 2 Missing E/2\n" + resourcesPrefix
            + "E/0/Marker: scalar was 0\n" + resourcesPrefix + "E/1/Marker: scalar was 2\n"
            + resourcesPrefix + "E/2/Marker: scalar was 4\n");
}

TEST(UnreferencedResources, EditModeCountsOnlyTheOperatorsOfTheEditInProgress)
{
    // Two sets of resources are in play: "Material" and "Both" belong to the material, "Input" and
    // "Spare" to the edit's input.
    OperatorTestFile file;
    file.addData("Material", { 1 });
    file.addData("Both", { 1 });
    auto* edit = file.material().getMiravelEditNode(true);
    ASSERT_NE(edit, nullptr);
    LumfBaseNode* inProgress = edit->getEditInProgressNode(true);
    LumfBaseNode* input = edit->getEditInputResources(true);
    ASSERT_TRUE(inProgress && input);
    file.addData("Input", { 1 }, input);
    file.addData("Spare", { 1 }, input);
    // The edit's operator names one resource of each set, so the two runs below can show where its
    // word counts.
    file.addOperator(*inProgress, "Edited", { "Input", "Material" });
    file.addOperator(file.addRepresentation("com.orvane.Svbrdf"), "Color", { "Both" });

    // The edit's input lies outside resourcesPrefix, so its resources are looked up by their own
    // path and not through cleanUp.
    const std::string inputPath = input->getPath() + "/";
    lumf::removeUnreferencedResources(file.material(), true);
    EXPECT_TRUE(file.file().getNodeByPath(inputPath + "Input"));
    EXPECT_FALSE(file.file().getNodeByPath(inputPath + "Spare"));
    // The second run, outside edit mode, drops "Material" although the edit's operator still names
    // it; "Both" is held by the representation's operator.
    EXPECT_EQ(cleanUp(file, false, { "Material", "Both" }), "-Material Both ")
        << "outside edit mode the edit's operators protect nothing";
    EXPECT_TRUE(file.file().getNodeByPath(inputPath + "Input")) << "nor is the edit cleaned";
}

TEST(UnreferencedResources, ReadOnlyFileKeepsEverything)
{
    // No operator names "Unused", so a writable file would lose it, as "Loose" is lost in the
    // first test. It has to be added before the file is reopened read-only.
    OperatorTestFile file;
    file.addData("Unused", { 1 });
    file.reopen(true);
    EXPECT_EQ(cleanUp(file, false, { "Unused" }), "Unused ");
}
