/*
 * Builds small operator trees in a file, turns them into resource items and checks what the items
 * take over: kind, locations, operands, enabled flag and resource. Items made with the same
 * ResourceCache share one resource per list of locations, so pointer equality is the check for
 * sharing. ItemFile enters the cache beforehand; where the cache is left empty, an item has to
 * read from the file. The remaining tests stay at node level and check the expression hash, the
 * creation of the operand enumeration and the order of the descendant search.
 */
#include "../ResourceOperatorTestSupport.h"
#include "ResourceTestSupport.h"

#include <lumf/node/DescendantNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorHash.h>
#include <lumf/resource/LumfResourceItem.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

using test::makeUniformAlpha;
using test::OperatorFile;

// Stores the flag as one byte in a one-dimensional dataset of extent 1, the form the items accept
// as an enabled flag. The EditFlag test writes its two-element dataset by hand because this helper
// cannot produce one.
void writeEnabledFlag(LumfBaseNode& node, std::uint8_t flag)
{
    const std::uint64_t one = 1;
    node.writeData("miravel.edit.enabled", &flag, H5T_NATIVE_UINT8, 1, 1, &one);
}

/// A resource file with one SVBRDF whose operators are built by the tests.
/// The lookup operators' data is entered into the cache beforehand, so the
/// items share it without reading resource nodes.
struct ItemFile {
    OperatorFile f;
    test::OperatorCollection& operators
        = OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf"));
    ResourceCache cache;

    // Adds a lookup node and makes sure the cache can answer for its locations. The resource value
    // is the cache size before the insertion, so the first list of locations gets 0 and the second
    // 1.
    LumfResourceLookupOperatorNode* lookup(
        LumfBaseNode& parent, const std::string& name, const std::vector<std::string>& locations)
    {
        // A list that is already cached keeps its resource; replacing it would give later items
        // another pointer than earlier ones and break the identity checks.
        if (!cache.count(locations))
            cache[locations] = makeUniformAlpha(float(cache.size()));
        return OperatorFile::addLookup(parent, name, locations);
    }
};

TEST(ResourceItemNodes, LookupsOfTheSameLocationsShareOneResource)
{
    ItemFile file;
    LumfResourceLookupOperatorNode* color = file.lookup(file.operators, "Color", { "a", "b" });
    LumfResourceLookupOperatorNode* alpha = file.lookup(file.operators, "Alpha", { "a", "b" });
    LumfResourceLookupOperatorNode* other = file.lookup(file.operators, "Normal", { "b", "a" });

    const LumfResourceItem first(color, file.cache);
    const LumfResourceItem second(alpha, file.cache);
    const LumfResourceItem reordered(other, file.cache);
    EXPECT_EQ(first.getKind(), ResourceOperatorType(ResourceOperatorType::Lookup));
    EXPECT_EQ(first.getResourceLocations(), (std::vector<std::string> { "a", "b" }));
    ASSERT_TRUE(first.getResource());
    EXPECT_EQ(first.getResource(), second.getResource());
    EXPECT_TRUE(first.isEquivalent(&second, true));
    EXPECT_EQ(first.computeHash(true), second.computeHash(true));
    // The whole list, in order, is the key.
    EXPECT_NE(first.getResource(), reordered.getResource());
    EXPECT_FALSE(first.isEquivalent(&reordered, true));
}

TEST(ResourceItemNodes, FirstReadEntersTheCacheForTheNextLookup)
{
    OperatorFile f;
    f.addImage("img", 4, 2);
    LumfResourceLookupOperatorNode* first = OperatorFile::addLookup(
        OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf")), "Color", { "img" });
    LumfResourceLookupOperatorNode* second = OperatorFile::addLookup(
        OperatorFile::operatorsOf(*f.addRepresentation("com.orvane.Svbrdf")), "Color", { "img" });

    ResourceCache cache;
    const LumfResourceItem a(first, cache);
    ASSERT_TRUE(a.getResource());
    // The constructor of `a` read the image and stored it, so `b` is answered from the cache and
    // gets the same pointer.
    EXPECT_EQ(cache.size(), 1U);
    const LumfResourceItem b(second, cache);
    EXPECT_EQ(a.getResource(), b.getResource());
    EXPECT_TRUE(a.isEquivalent(&b, true));
    EXPECT_TRUE(a.isTexture());
    EXPECT_EQ(a.getMaxSizePixels(), (PixelExtent { 4, 2 }));

    // Another build with its own cache reads its own resource.
    ResourceCache otherCache;
    const LumfResourceItem c(second, otherCache);
    EXPECT_NE(c.getResource(), a.getResource());
    EXPECT_FALSE(c.isEquivalent(&a, true));
}

TEST(ResourceItemNodes, EditFlag)
{
    struct Case {
        const char* name;
        std::optional<std::uint8_t> stored;
        bool enabled;
    };
    // The flag is taken as a boolean: no dataset means enabled, 0 means disabled, and another
    // value such as 7 means enabled.
    const Case cases[] = {
        { "none", std::nullopt, true },
        { "zero", 0, false },
        { "one", 1, true },
        { "other non-zero", 7, true },
    };
    ItemFile file;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LumfResourceLookupOperatorNode* lookup = file.lookup(file.operators, c.name, { "a" });
        if (c.stored)
            writeEnabledFlag(*lookup, *c.stored);
        EXPECT_EQ(LumfResourceItem(lookup, file.cache).getEnabledFlag(), c.enabled);
    }
    // A flag that is not one byte-sized value leaves the item enabled.
    LumfResourceLookupOperatorNode* lookup = file.lookup(file.operators, "two", { "a" });
    // Both elements are 0, so code that read just the first one would disable the item; the
    // expected result is enabled.
    const std::uint8_t two[] = { 0, 0 };
    const std::uint64_t count = 2;
    lookup->writeData("miravel.edit.enabled", two, H5T_NATIVE_UINT8, 1, 1, &count);
    EXPECT_TRUE(LumfResourceItem(lookup, file.cache).getEnabledFlag());
}

TEST(ResourceItemNodes, ArithmeticOperatorKeepsTheOperandsAroundAGap)
{
    ItemFile file;
    LumfArithmeticResourceOperatorNode* sub
        = OperatorFile::addArithmetic(file.operators, "Color", L"sub");
    writeEnabledFlag(*sub, 0);
    LumfBaseNode& operands = OperatorFile::operandsOf(*sub);
    file.lookup(operands, "0", { "a" });
    // "1" is missing: a regular group is no operator.
    operands.createChild("1", "com.orvane.Regular", false);
    LumfArithmeticResourceOperatorNode* inner = OperatorFile::addArithmetic(operands, "2", L"mul");
    file.lookup(OperatorFile::operandsOf(*inner), "0", { "b" });

    LumfResourceItem item(nullptr, file.cache);
    // The result is false here although the kind, flag and operands below are all filled in, so
    // false must not be taken to mean that nothing was loaded.
    EXPECT_FALSE(item.initFromOperatorNode(sub, file.cache));
    EXPECT_EQ(item.getKind(), ResourceOperatorType(ResourceOperatorType::Sub));
    EXPECT_FALSE(item.getEnabledFlag());
    // Operand nodes "0" and "2" become children 0 and 1: the gap is closed and their order is
    // kept, which matters for a subtraction.
    ASSERT_EQ(item.getNumChildren(), 2U);
    const auto* first = static_cast<LumfResourceItem*>(item.getChild(0));
    const auto* second = static_cast<LumfResourceItem*>(item.getChild(1));
    EXPECT_EQ(first->getParent(), &item);
    EXPECT_EQ(first->getResource(), file.cache.at({ "a" }));
    EXPECT_EQ(second->getKind(), ResourceOperatorType(ResourceOperatorType::Mul));
    ASSERT_EQ(second->getNumChildren(), 1U);
    EXPECT_EQ(
        static_cast<LumfResourceItem*>(second->getChild(0))->getResource(), file.cache.at({ "b" }));
}

TEST(ResourceItemNodes, NodesThatAreNoOperatorsLeaveTheItemWithoutAKind)
{
    ItemFile file;
    LumfArithmeticResourceOperatorNode* unknown
        = OperatorFile::addArithmetic(file.operators, "Color", L"pow");
    file.lookup(OperatorFile::operandsOf(*unknown), "0", { "a" });
    LumfBaseNode* chunk
        = file.operators.createChild("Data", LumfChunkLookupOperatorNode::staticTypeKey(), false);

    LumfResourceItem item(nullptr, file.cache);
    EXPECT_FALSE(item.getKind().isSet());
    EXPECT_FALSE(item.initFromOperatorNode(nullptr, file.cache));
    EXPECT_EQ(item.addOperandFromNode(nullptr, file.cache), nullptr);
    // A chunk lookup is refused in the same way as a null node, and the item still has no kind
    // afterwards.
    EXPECT_FALSE(item.initFromOperatorNode(chunk, file.cache));
    EXPECT_FALSE(item.getKind().isSet());

    // An operation outside the table keeps the operands but names no kind,
    // so the item evaluates to nothing.
    const LumfResourceItem pow(unknown, file.cache);
    EXPECT_FALSE(pow.getKind().isSet());
    EXPECT_EQ(pow.getNumChildren(), 1U);
    EXPECT_FALSE(pow.computeResource());
}

TEST(ResourceItemNodes, ReadingPassesOnTheResourceReadersError)
{
    // The lookup below is added through OperatorFile directly, because ItemFile::lookup would put
    // a resource for "nowhere" into the cache and nothing would have to be read.
    ItemFile file;
    // Nothing in the cache, and nothing at the location either.
    LumfResourceLookupOperatorNode* dangling
        = OperatorFile::addLookup(file.operators, "Color", { "nowhere" });
    EXPECT_THROW(LumfResourceItem(dangling, file.cache), std::runtime_error);
    // The failed read must leave no entry behind, since a later lookup of the same locations would
    // find it instead of trying to read.
    EXPECT_TRUE(file.cache.empty());
}

TEST(ResourceOperatorHash, EqualExpressionsHashAlike)
{
    ItemFile file;
    // (a - b - c) twice, under other names and at other places, and variants.
    const auto addSub
        = [&file](LumfBaseNode& parent, const std::string& name, const std::wstring& operation,
              const std::vector<std::vector<std::string>>& operands) {
              // Despite its name the helper builds an operator for the operation passed in.
              // Operand i becomes a lookup named "i" over the list operands[i], so one operand can
              // hold several locations.
              LumfArithmeticResourceOperatorNode* op
                  = OperatorFile::addArithmetic(parent, name, operation);
              for (std::size_t i = 0; i < operands.size(); ++i)
                  file.lookup(OperatorFile::operandsOf(*op), std::to_string(i), operands[i]);
              return op;
          };
    const auto* x = addSub(file.operators, "Color", L"sub", { { "a" }, { "b" }, { "c" } });
    // A plain group in another representation gives the second expression a different path and
    // parent, neither of which may enter the hash.
    LumfBaseNode* elsewhere
        = OperatorFile::operatorsOf(*file.f.addRepresentation("com.orvane.Svbrdf"))
              .createChild("Group", "com.orvane.Regular", false);
    const auto* y = addSub(*elsewhere, "Alpha", L"sub", { { "a" }, { "b" }, { "c" } });
    const auto* reordered = addSub(file.operators, "R", L"sub", { { "b" }, { "a" }, { "c" } });
    const auto* added = addSub(file.operators, "A", L"add", { { "a" }, { "b" }, { "c" } });
    // The strings a, b, c come in the same order as in `x`, but b and c belong to one lookup; the
    // hash therefore has to mark where an operand ends.
    const auto* regrouped = addSub(file.operators, "G", L"sub", { { "a" }, { "b", "c" } });
    const auto* wrapper = addSub(file.operators, "W", L"mul", { { "a" } });
    const auto* otherWrapper = addSub(file.operators, "W2", L"add", { { "a" } });
    const LumfResourceLookupOperatorNode* a = file.lookup(file.operators, "LA", { "a" });

    EXPECT_EQ(lumf::hashResourceOperatorNode(x), lumf::hashResourceOperatorNode(y));
    for (const LumfBaseNode* different :
        { static_cast<const LumfBaseNode*>(reordered), static_cast<const LumfBaseNode*>(added),
            static_cast<const LumfBaseNode*>(regrouped), static_cast<const LumfBaseNode*>(a) })
        EXPECT_NE(lumf::hashResourceOperatorNode(x), lumf::hashResourceOperatorNode(different));
    // One operand: the operation does not matter, only the operand does.
    EXPECT_EQ(
        lumf::hashResourceOperatorNode(wrapper), lumf::hashResourceOperatorNode(otherWrapper));
    EXPECT_NE(lumf::hashResourceOperatorNode(wrapper), lumf::hashResourceOperatorNode(x));

    // Zero stands for no operator: a null node and a plain group both give it.
    EXPECT_EQ(lumf::hashResourceOperatorNode(nullptr), 0U);
    EXPECT_EQ(lumf::hashResourceOperatorNode(elsewhere), 0U);
}

TEST(ResourceOperatorNodes, OperandsEnumerationIsMadeOnlyWhenAsked)
{
    ItemFile file;
    LumfArithmeticResourceOperatorNode* op
        = OperatorFile::addArithmetic(file.operators, "Color", L"mul");
    // Asking with false just looks, so the operator must still have no "Operands" child
    // afterwards.
    EXPECT_EQ(op->getOperandsEnumeration(false), nullptr);
    EXPECT_EQ(op->getChild("Operands"), nullptr);

    // A group of another class under the name is replaced only on request.
    op->createChild("Operands", "com.orvane.Regular", false);
    EXPECT_EQ(op->getOperandsEnumeration(false), nullptr);
    auto* operands = op->getOperandsEnumeration(true);
    ASSERT_NE(operands, nullptr);
    EXPECT_EQ(op->getChild("Operands"), operands);
    EXPECT_EQ(operands->getTypeKey(), "com.orvane.Enumeration<com.orvane.ResourceOperator>");
    EXPECT_EQ(op->getOperandsEnumeration(false), operands);
    // An enumeration that is already there is returned as it is; replacing it would lose the
    // operands in it.
    EXPECT_EQ(op->getOperandsEnumeration(true), operands);
}

TEST(ResourceOperatorNodes, DescendantSearchTakesNamesInOrder)
{
    ItemFile file;
    // Created out of name order, and one operator inside another.
    LumfArithmeticResourceOperatorNode* mul
        = OperatorFile::addArithmetic(file.operators, "b", L"mul");
    LumfResourceLookupOperatorNode* inner
        = file.lookup(OperatorFile::operandsOf(*mul), "0", { "x" });
    LumfResourceLookupOperatorNode* first = file.lookup(file.operators, "a", { "y" });

    // With true the search does not go below a match, so the lookup inside `mul` is left out. With
    // false it goes on and lists `mul` before its operand: "a", "b", then the "0" inside "b".
    std::vector<LumfResourceOperatorNode*> found;
    collectDescendantNodes(file.operators, found, true);
    EXPECT_EQ(found, (std::vector<LumfResourceOperatorNode*> { first, mul }));
    found.clear();
    collectDescendantNodes(file.operators, found, false);
    EXPECT_EQ(found, (std::vector<LumfResourceOperatorNode*> { first, mul, inner }));

    std::vector<LumfLayeringOperatorNode*> layerings;
    collectDescendantNodes(*file.f.material, layerings, false);
    EXPECT_TRUE(layerings.empty());
}

} // namespace
} // namespace lumf::resource
