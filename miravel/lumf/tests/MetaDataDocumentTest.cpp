/*
 * Checks the in-memory document that LumfDocument builds from a node of a LUMF file, and the
 * entries it consists of. One group of tests loads subtrees of a fixture opened read-only and
 * looks at which datasets are read whole, how references between nodes are followed and what is
 * logged. The other builds documents and nodes without a file and covers child order, value flags,
 * change tracking and reference counts. When loading, the node comes first, then an optional
 * filter, then whether to follow references.
 */
#include "LumfLogCapture.h"

#include <lumf/LumfFile.h>
#include <lumf/metadata/MetaDataDocument.h>
#include <lumf/node/LumfBaseNode.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

namespace lumf {
namespace {

// Opens the fixture anew for each test and looks up its node "doc". A fatal failure in SetUp keeps
// the test body from running, so the tests can use `doc` without a null check.
class MetaDataDocument : public ::testing::Test {
protected:
    void SetUp() override
    {
        file = std::make_shared<LumfFile>(LUMF_METADATA_DOCUMENT_FIXTURE, false, true, false);
        ASSERT_TRUE(file->isOpen());
        doc = LumfBaseNode::resolvePath(file->getRootNode(), "doc");
        ASSERT_TRUE(doc);
    }

    std::shared_ptr<LumfFile> file;
    // A plain pointer obtained from `file`, which the fixture holds for the length of the test.
    LumfBaseNode* doc = nullptr;
};

// Rejection does not drop a dataset: "big", with 256 floats, becomes the bool false as a
// placeholder, while "small", with 255, and "scalar" are still read. The size limit therefore lies
// between 255 and 256 floats.
TEST_F(MetaDataDocument, RejectingFilterKeepsOnlySmallDatasets)
{
    DocNodeFilter rejectAll;
    rejectAll.predicate = [](const LumfBaseNode*) { return false; };
    const LumfDocument document(doc, &rejectAll, false);
    ASSERT_TRUE(document.root);
    EXPECT_EQ(document.modified, 0);
    EXPECT_EQ(document.path, "/doc");

    const LumfDocEntry& root = *document.root;
    ASSERT_TRUE(root.hasValue(L"big"));
    EXPECT_EQ(std::get<bool>(root.getValue(L"big")), false);
    // A value set with flags 0 has these two the other way round, see ValuesAndFlags, so the flags
    // tell the placeholder from an ordinary bool false.
    const DocProperty& big = root.getValues().at(L"big");
    EXPECT_TRUE(big.anyFlag);
    EXPECT_FALSE(big.flag2Clear);
    EXPECT_EQ(std::get<std::vector<float>>(root.getValue(L"small")).size(), 255u);
    EXPECT_EQ(std::get<int>(root.getValue(L"scalar")), 7);

    // Preview data is read whole whatever the filter says.
    const LumfDocBaseNode* level = root.findChild("com.orvane.PreviewImages");
    ASSERT_TRUE(level);
    level = level->findChild("front");
    ASSERT_TRUE(level);
    level = level->findChild("0");
    ASSERT_TRUE(level);
    EXPECT_EQ(level->getValue(L"Data").index(), PropertyValueIndex::array3D);
}

TEST_F(MetaDataDocument, FilterTypeKeysNarrowThePredicate)
{
    struct Case {
        std::set<std::string> typeKeys;
        bool predicate;
        bool readWhole;
    };
    // "big" is read whole when the key set is empty or names the node's class, and the predicate
    // agrees as well. The second and fourth cases differ in the key alone: the predicate says yes
    // in both, but the node is not a Material.
    const Case cases[] = {
        { {}, true, true },
        { { "com.orvane.Regular" }, true, true },
        { { "com.orvane.Regular" }, false, false },
        { { "com.orvane.Material" }, true, false },
    };
    for (const Case& c : cases) {
        DocNodeFilter filter;
        filter.typeKeys = c.typeKeys;
        filter.predicate = [answer = c.predicate](const LumfBaseNode*) { return answer; };
        const LumfDocument document(doc, &filter, false);
        // The kind of value held shows the outcome: a float vector when read whole, the bool
        // placeholder otherwise.
        EXPECT_EQ(document.root->getValue(L"big").index(),
            c.readWhole ? PropertyValueIndex::floatVector : PropertyValueIndex::boolean)
            << c.typeKeys.size() << " keys, predicate " << c.predicate;
    }
}

TEST_F(MetaDataDocument, WithoutFilterEverythingIsRead)
{
    const LumfDocument document(doc, nullptr, false);
    EXPECT_EQ(std::get<std::vector<float>>(document.root->getValue(L"big")).size(), 256u);
    // The same node has a reference, which the next test follows; with the last argument false it
    // is not loaded.
    EXPECT_TRUE(document.referencedEntries.empty());
}

TEST_F(MetaDataDocument, NodesReferringToEachOtherLoadOnce)
{
    // The colour spec's subtree names the colour spec again; following the
    // links must end.
    const LumfDocument document(doc, nullptr, true);
    // Two places name the colour spec, but entries are kept by path, so it is loaded once.
    ASSERT_EQ(document.referencedEntries.size(), 1u);
    const auto found = document.referencedEntries.find("/com.orvane.ColorSpecs/loop");
    ASSERT_NE(found, document.referencedEntries.end());
    const auto* info
        = dynamic_cast<const LumfDocEntry*>(document.root->findChild("com.orvane.MetaData"));
    ASSERT_TRUE(info);
    EXPECT_EQ(info->references.at("loop"), "/com.orvane.ColorSpecs/loop");
    // A reference is noted at the entry that holds it, here the metadata child, and not passed up
    // to the root.
    EXPECT_TRUE(document.root->references.empty());
    // The colour spec's own info refers to the entry being loaded.
    const auto* backInfo = dynamic_cast<const LumfDocEntry*>(found->second->findChild("info"));
    ASSERT_TRUE(backInfo);
    EXPECT_EQ(backInfo->references.at("loop"), "/com.orvane.ColorSpecs/loop");
    // References are kept as paths and not as pointers, so the circle adds nothing to the count.
    EXPECT_EQ(found->second->getRefCount(), 1);
}

TEST_F(MetaDataDocument, LoadingLogsTheNode)
{
    // The capture has to start before the document is built, because the line is written during
    // loading.
    LumfLogCapture log;
    const LumfDocument document(
        LumfBaseNode::resolvePath(file->getRootNode(), "com.orvane.ColorSpecs/loop"), nullptr,
        false);
    const auto lines = log.lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                  L"Load LumfDocument from LumfNode loop(:com.orvane.ColorSpec)"),
        lines.end());
}

TEST(MetaDataDocumentNodes, ChildrenByNameAndInsertion)
{
    LumfDocument document("root", "com.orvane.Regular");
    // A document built from scratch starts as modified, whereas a loaded one starts at 0.
    EXPECT_EQ(document.modified, 1);
    LumfDocEntry& root = *document.root;
    for (const char* name : { "b", "B", "a" })
        ASSERT_TRUE(root.createChild(name, "com.orvane.Regular", false, nullptr));
    std::vector<std::string> names;
    // False gives the names in byte order, where "B" comes before "a"; true gives the order of the
    // children themselves. The vector's old content is replaced, so it can be reused without
    // clearing.
    root.getChildNames(names, false);
    EXPECT_EQ(names, (std::vector<std::string> { "B", "a", "b" }));
    root.getChildNames(names, true);
    EXPECT_EQ(names, (std::vector<std::string> { "b", "B", "a" }));

    EXPECT_FALSE(root.createChild("a", "com.orvane.Regular", false, nullptr));
    LumfDocBaseNode* a = root.findChild("a");
    EXPECT_EQ(a->getRefCount(), 1);
    // Adding a child that is already there is refused and must not take another reference.
    EXPECT_FALSE(root.addChild(a));
    EXPECT_EQ(a->getRefCount(), 1);

    // The last argument names the child to insert in front of, so "c" lands before "B"; null
    // appends.
    ASSERT_TRUE(root.createChild("c", "com.orvane.Regular", false, root.findChild("B")));
    // A node that is not a child of `root` gives no position, so "d" goes to the end instead of
    // being refused.
    LumfDocBaseNode stranger("zzz", "");
    ASSERT_TRUE(root.createChild("d", "com.orvane.Regular", false, &stranger));
    root.getChildNames(names, true);
    EXPECT_EQ(names, (std::vector<std::string> { "b", "c", "B", "a", "d" }));
}

TEST(MetaDataDocumentNodes, ValuesAndFlags)
{
    LumfDocument document("root", "");
    LumfDocEntry& root = *document.root;
    // A new document starts at 1, so the counter is cleared to make the effect of the next calls
    // visible.
    document.modified = 0;
    EXPECT_FALSE(root.markChanged(L"missing"));
    EXPECT_EQ(document.modified, 0);
    // A missing value reads as the bool false, so hasValue is needed to tell it from a stored
    // false.
    EXPECT_EQ(std::get<bool>(root.getValue(L"missing")), false);
    EXPECT_FALSE(root.hasValue(L"missing"));

    EXPECT_TRUE(root.setValue(L"plain", LumfPropertyValue(1.5f), 0, false));
    EXPECT_FALSE(root.getValues().at(L"plain").anyFlag);
    EXPECT_TRUE(root.getValues().at(L"plain").flag2Clear);
    EXPECT_TRUE(root.getValues().at(L"plain").changed);
    EXPECT_EQ(document.modified, 1);
    // The third argument holds the flags. The value 2 turns flag2Clear off but does not set
    // anyFlag.
    root.setValue(L"two", LumfPropertyValue(1), 2, false);
    EXPECT_FALSE(root.getValues().at(L"two").anyFlag);
    EXPECT_FALSE(root.getValues().at(L"two").flag2Clear);

    // Converted into the stored alternative.
    root.setValue(L"two", LumfPropertyValue(std::wstring(L"42")), 0, true);
    // "two" held an int, so with the last argument true the text "42" is stored as the int 42 and
    // not as a string.
    EXPECT_EQ(std::get<int>(root.getValue(L"two")), 42);

    // Returns how many values were removed, so a second call gives 0 and is no error.
    EXPECT_EQ(root.removeValue(L"plain"), 1u);
    EXPECT_EQ(root.removeValue(L"plain"), 0u);
}

// A node starts with a count of 0, so releasing it without a reference must throw, and the count
// must stay at 0 instead of going negative.
TEST(MetaDataDocumentNodes, ReleaseAtZeroThrows)
{
    LumfDocBaseNode node("n", "");
    try {
        node.release();
        FAIL() << "released at count 0";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "Bad ref count!");
    }
    EXPECT_EQ(node.getRefCount(), 0);
}

} // namespace
} // namespace lumf
