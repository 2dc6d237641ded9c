/*
 * Exercises representation items mostly in memory: validity, node type keys, the index taken from
 * a node, child order, inherited classes, copies, required versions and typed parameters. Items
 * form a tree in which adding a sub-item or resource passes ownership to the holder and returns a
 * plain pointer, which the tests keep for later comparison. Tables drive the tests that map an
 * input to a result. A file is opened only where an item has to be built from a stored node.
 */
#include "../LumfLogCapture.h"
#include "../MaterialTestSupport.h"
#include "../ResourceTestFile.h"

#include <lumf/NodeRegistry.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/UniformResources.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

// Item types are plain numbers. In the key table below, 4 stands for the specular models and 1 for
// Svbrdf.
constexpr int specularModelNumber = 4;
constexpr int svbrdfNumber = 1;

TEST(RepresentationItems, ValidityNeedsATypeAndASupportedVersion)
{
    struct Case {
        int type;
        LumfVersion version;
        bool valid;
    };
    // Both ends of the supported range count as valid: 0.1.0 and 1.9.0 pass, while 0.0.9 and 1.9.1
    // just miss it. An unset version of -1.-1.-1 fails, and so does a supported version on an item
    // without a type.
    const Case cases[] = {
        { svbrdfNumber, { 1, 9, 0 }, true },
        { svbrdfNumber, { 0, 1, 0 }, true },
        { svbrdfNumber, { 1, 9, 1 }, false },
        { svbrdfNumber, { 0, 0, 9 }, false },
        { svbrdfNumber, { -1, -1, -1 }, false },
        { LumfRepresentationItem::noItemType, { 1, 0, 0 }, false },
    };
    for (const Case& c : cases) {
        const LumfRepresentationItem item(c.type, c.version);
        EXPECT_EQ(item.isValid(), c.valid) << c.type << " " << c.version.major << "."
                                           << c.version.minor << "." << c.version.revision;
        EXPECT_EQ(item.isValidRepresentation(), c.valid);
    }
    // An item built from no node at all must come out invalid rather than crash.
    EXPECT_FALSE(LumfRepresentationItem(nullptr, nullptr).isValid());
}

TEST(RepresentationItems, NodeTypeKeysNameRegisteredNodeClasses)
{
    // A null `parameter` means that no parameter is set, so the key depends on the item type
    // alone.
    struct Case {
        int type;
        const char* parameter;
        const wchar_t* model;
        std::string key;
    };
    // Some types have a fixed key, others build it from a model name, and the parameter that holds
    // the name depends on the type: type 5 reads "TransmissionModel", so "Model" with GGX gives it
    // no key. Unknown model names and numbers outside the known types, such as -1 and 40, also end
    // without a key.
    const Case cases[] = {
        { 0, nullptr, nullptr, "com.orvane.Carpaint" },
        { 1, nullptr, nullptr, "com.orvane.Svbrdf" },
        { 3, "Model", L"Lambert", "com.orvane.LambertDiffuseModel" },
        { 3, "Model", L"Oren", "" },
        { 4, "Model", L"Ward", "com.orvane.WardSpecularModel" },
        { 4, "Model", L"BlinnPhong", "com.orvane.BlinnPhongSpecularModel" },
        { 4, "Model", L"GGX", "com.orvane.GGXSpecularModel" },
        { 4, "Model", L"Gaussian", "com.orvane.GaussianSpecularModel" },
        { 4, nullptr, nullptr, "" },
        { 5, "TransmissionModel", L"NonRefractiveDirac",
            "com.orvane.NonRefractiveDiracTransmissionModel" },
        { 5, "Model", L"GGX", "" },
        { 6, nullptr, nullptr, "com.orvane.TabulatedBrdf" },
        { 13, nullptr, nullptr, "com.orvane.LumfSubtractionOperator" },
        { 15, nullptr, nullptr, "com.orvane.LayeringOperator" },
        { 16, nullptr, nullptr, "com.orvane.Volumetric" },
        { 17, nullptr, nullptr, "" },
        { 18, nullptr, nullptr, "" },
        { 21, nullptr, nullptr, "com.orvane.SheenCompensationModel" },
        { 22, "Model", L"Charlie", "com.orvane.CharlieSheenModel" },
        { 23, nullptr, nullptr, "" },
        { -1, nullptr, nullptr, "" },
        { 40, nullptr, nullptr, "" },
    };
    for (const Case& c : cases) {
        LumfRepresentationItem item(c.type, { 1, 0, 0 });
        if (c.parameter)
            item.setStringParameter(c.parameter, std::wstring(c.model));
        const std::string key = item.getNodeTypeKey();
        EXPECT_EQ(key, c.key) << c.type;
        // Without a key there is no node class to look up, so the registry check is skipped.
        if (key.empty())
            continue;
        // The writer creates the node by this key: it must name a node class.
        const std::unique_ptr<LumfBaseNode> node(createNodeByTypeKey(getNodeRegistry(), key));
        ASSERT_TRUE(node) << key;
        EXPECT_EQ(node->getTypeKey(), key);
    }
}

TEST(RepresentationItems, Gaussian2HasNoKeyAndIsLoggedOnEveryCall)
{
    LumfRepresentationItem item(specularModelNumber, { 1, 0, 0 });
    item.setStringParameter("Model", std::wstring(L"Gaussian2"));
    // The capture starts after the item is set up, so the lines compared below come from the two
    // key requests.
    const LumfLogCapture log;
    EXPECT_EQ(item.getNodeTypeKey(), "");
    EXPECT_EQ(item.getNodeTypeKey(), "");
    const std::wstring message = L"Gaussian2 model not intended for storage in Lumf file";
    // Two calls, two lines: the message is not suppressed on repetition.
    EXPECT_EQ(log.lines(), (std::vector<std::wstring> { message, message }));
}

TEST(RepresentationItems, IndexComesFromTheNameInsideARepresentationList)
{
    test::ResourceTestFile file;
    LumfMaterialNode* material = test::addMaterial(file.file(), "M");
    ASSERT_TRUE(material);
    auto* representations = material->getRepresentationsNode(true);
    ASSERT_TRUE(representations);
    // The list holds just this one node, at position 0, yet named "7". The index 7 expected below
    // can therefore come from the name alone.
    auto* seventh = dynamic_cast<LumfRepresentationNode*>(
        representations->createChild("7", LumfSvbrdfNode::staticTypeKey(), false));
    ASSERT_TRUE(seventh);
    using Collection = LumfCollectionNode<LumfRepresentationNode, LumfBaseNode>;
    // A generic list may hold children whose names are no numbers. One of each kind is added, "x"
    // and "12", to see how the index is read.
    LumfBaseNode* collection = material->createChild("list", Collection::staticTypeKey(), false);
    ASSERT_TRUE(collection);
    auto* named = dynamic_cast<LumfRepresentationNode*>(
        collection->createChild("x", LumfSvbrdfNode::staticTypeKey(), false));
    auto* numbered = dynamic_cast<LumfRepresentationNode*>(
        collection->createChild("12", LumfSvbrdfNode::staticTypeKey(), false));
    auto* filter = dynamic_cast<LumfClearCoatFilterNode*>(
        test::addOperand(*seventh, 0, LumfClearCoatFilterNode::staticTypeKey()));
    // Each dynamic cast gives null both for a failed creation and for a node of another class, so
    // this one check covers both for the three nodes.
    ASSERT_TRUE(named && numbered && filter);
    LumfRepresentationNode* input = filter->getInput(true);
    ASSERT_TRUE(input);

    EXPECT_EQ(LumfRepresentationItem(seventh, nullptr).getIndex(), 7);
    EXPECT_EQ(LumfRepresentationItem(numbered, nullptr).getIndex(), 12);
    // Not 0: the next save would overwrite representation 0 with this item.
    EXPECT_EQ(LumfRepresentationItem(named, nullptr).getIndex(), -1);
    // The input hangs directly under its filter and not in a list, so it has no index. The filter
    // itself is operand 0 of node 7, which gives it index 0.
    EXPECT_EQ(LumfRepresentationItem(input, nullptr).getIndex(), -1);
    EXPECT_EQ(LumfRepresentationItem(filter, nullptr).getIndex(), 0);
}

TEST(RepresentationItems, ChildrenAreResourcesByKeyThenSubItems)
{
    LumfRepresentationItem item(svbrdfNumber, { 1, 0, 0 });
    // The sub-item is added first and the higher key before the lower one. The order expected
    // below, lower key, higher key, sub-item, cannot come from the order of insertion.
    auto* subItem = item.addSubItem(std::make_unique<LumfRepresentationItem>(specularModelNumber));
    auto* key6 = item.setResourceItem(
        SpecularFresnel, LumfResourceItem::create(makeUniformResource(0.5f, 1)));
    auto* key0 = item.setResourceItem(
        DiffuseColor, LumfResourceItem::create(makeUniformResource(0.25f, 0)));
    ASSERT_EQ(item.getNumChildren(), 3u);
    EXPECT_EQ(item.getChild(0), key0);
    EXPECT_EQ(item.getChild(1), key6);
    EXPECT_EQ(item.getChild(2), subItem);
    EXPECT_EQ(item.getChild(3), nullptr);
    EXPECT_EQ(item.getResourceAt(1), key6);
    // This accessor counts resources alone. Position 2 is the sub-item for `getChild` but lies
    // past the end here.
    EXPECT_EQ(item.getResourceAt(2), nullptr);
    EXPECT_EQ(item.getResourceKey(key6), SpecularFresnel);
    EXPECT_EQ(item.indexOfSubItem(subItem), 0);
    // The item is not its own sub-item, so the search fails with -1.
    EXPECT_EQ(item.indexOfSubItem(&item), -1);

    key6->setEnabled(false);
    // Two resources are held and one of them is switched off.
    EXPECT_EQ(item.getNumEnabledResources(), 1);

    // Replacing a key keeps one entry, parented here.
    auto* replacement = item.setResourceItem(
        DiffuseColor, LumfResourceItem::create(makeUniformResource(0.75f, 0)));
    EXPECT_EQ(item.getNumResources(), 2u);
    EXPECT_EQ(replacement->getParent(), &item);
    // Passing null neither stores nor removes anything: the call returns null and the earlier
    // replacement stays in place.
    EXPECT_EQ(item.setResourceItem(DiffuseColor, nullptr), nullptr);
    EXPECT_EQ(item.findResource(DiffuseColor, false), replacement);
}

TEST(RepresentationItems, ClassIsInheritedOnlyWhenAsked)
{
    LumfRepresentationItem top(svbrdfNumber, { 1, 0, 0 });
    top.setRepresentationClass(RepresentationClass(RepresentationClass::SVBRDF));
    auto* model = top.addSubItem(std::make_unique<LumfRepresentationItem>(specularModelNumber));
    // The model has no class of its own. Asked to inherit, it takes the one set on its parent.
    EXPECT_FALSE(model->getRepresentationClass(false).isSet());
    EXPECT_EQ(model->getRepresentationClass(true), RepresentationClass::SVBRDF);
    EXPECT_EQ(model->findAncestorOfType(svbrdfNumber), &top);
    // The search starts at the parent, so the model's own type does not count as a match.
    EXPECT_EQ(model->findAncestorOfType(specularModelNumber), nullptr);
}

TEST(RepresentationItems, CopiesShareResourcesUnlessDeepAndKeepTheFields)
{
    LumfRepresentationItem item(svbrdfNumber, { 1, 2, 0 });
    item.setIndex(3);
    item.setDescription(L"Paint");
    item.setStringParameter("Variant", std::wstring(L"v"));
    auto* model = item.addSubItem(std::make_unique<LumfRepresentationItem>(specularModelNumber));
    const ResourcePtr shared = makeUniformResource(0.5f, 1);
    model->setResourceItem(SpecularAmount, LumfResourceItem::create(shared));

    // Just the value 1 duplicates the resources. Both 0 and 2 must leave them shared, which is why
    // the loop skips 1.
    for (const int deep : { 0, 2 }) {
        const auto copy = item.clone(deep);
        EXPECT_EQ(copy->getParent(), nullptr);
        EXPECT_EQ(copy->getIndex(), 3);
        EXPECT_EQ(copy->getDescription(), L"Paint");
        EXPECT_EQ(copy->getStringParameter("Variant"), L"v");
        ASSERT_EQ(copy->getNumSubItems(), 1u);
        LumfResourceItem* copied = copy->findResource(SpecularAmount, true);
        ASSERT_TRUE(copied);
        // Even a shallow copy makes a new leaf; the resource behind it is what both leaves share.
        EXPECT_NE(copied, model->findResource(SpecularAmount, false));
        EXPECT_EQ(copied->getResource(), shared) << deep;
        // Parents must point into the copy. A leaf still tied to the source tree would look up its
        // key and type there.
        EXPECT_EQ(copied->getParent(), copy->getSubItem(0));
    }

    const auto deepCopy = item.clone(1);
    const LumfResourceItem* detached = deepCopy->findResource(SpecularAmount, true);
    ASSERT_TRUE(detached && detached->getResource());
    // A deep copy has its own resource object with the same content.
    EXPECT_NE(detached->getResource(), shared);
    EXPECT_FLOAT_EQ(detached->getResource()->getMeanValue(), 0.5f);

    const auto fromFactory = item.createFactory()->createCopy(item);
    EXPECT_EQ(fromFactory->getVersion(), (LumfVersion { 1, 2, 0 }));
    const auto made = item.createFactory()->create(specularModelNumber, { 1, 1, 0 });
    EXPECT_EQ(made->getItemType(), specularModelNumber);
    // The factory copies representation items; handing it a resource item is an error, reported by
    // an exception.
    EXPECT_THROW(item.createFactory()->createCopy(*model->findResource(SpecularAmount, false)),
        std::invalid_argument);
}

TEST(RepresentationItems, RequiredVersionRaisesButNeverLowers)
{
    LumfRepresentationItem item(svbrdfNumber, { 1, 1, 0 });
    auto* newer = item.addSubItem(
        std::make_unique<LumfRepresentationItem>(specularModelNumber, LumfVersion { 1, 4, 0 }));
    auto* older = item.addSubItem(
        std::make_unique<LumfRepresentationItem>(specularModelNumber, LumfVersion { 1, 0, 0 }));
    // The result is the highest of 1.1.0, 1.4.0 and 1.0.0. The call also stores it in the item, so
    // the next check depends on this one having run; the sub-items keep their own versions.
    EXPECT_EQ(item.getRequiredVersion(), (LumfVersion { 1, 4, 0 }));
    EXPECT_EQ(item.getVersion(), (LumfVersion { 1, 4, 0 }));
    EXPECT_EQ(newer->getVersion(), (LumfVersion { 1, 4, 0 }));
    EXPECT_EQ(older->getVersion(), (LumfVersion { 1, 0, 0 }));
}

TEST(RepresentationItems, TypedParametersReadOneAlternative)
{
    LumfRepresentationItem item;
    // The byte 0xE9 is widened to the character U+00E9 and survives the way back to narrow text.
    item.setStringParameter("Name", std::string("caf\xe9"));
    EXPECT_EQ(item.getStringParameter("Name"), L"caf\u00e9");
    EXPECT_EQ(item.getNarrowStringParameter("Name"), "caf\xe9");
    item.setStringParameter("Wide", std::wstring(L"\u4e2d"));
    // A character that does not fit into narrow text gives the same result as a missing parameter,
    // with no exception.
    EXPECT_EQ(item.getNarrowStringParameter("Wide"), "");
    EXPECT_EQ(item.getNarrowStringParameter("Missing"), "");

    item.getParameters()["Roughness"] = 0.25f;
    EXPECT_FLOAT_EQ(item.getFloatParameter("Roughness", 1.0f), 0.25f);
    EXPECT_FLOAT_EQ(item.getFloatParameter("Missing", 1.0f), 1.0f);
    // The default covers a missing name only. A parameter that exists with another type throws, so
    // a wrong type is not hidden behind the default.
    EXPECT_THROW(item.getFloatParameter("Name", 1.0f), boost::bad_get);
    EXPECT_THROW(item.getNarrowStringParameter("Roughness"), boost::bad_get);

    item.setIntVectorParameter("Lobes", { 1, 2 });
    // Setting the same name again replaces the vector and does not append to it.
    item.setIntVectorParameter("Lobes", { 3 });
    EXPECT_EQ(item.getIntVectorParameter("Lobes", {}), (std::vector<std::int32_t> { 3 }));
    EXPECT_EQ(item.getIntVectorParameter("Missing", { 7 }), (std::vector<std::int32_t> { 7 }));
    // A parameter of another kind is replaced by a text.
    item.setStringParameter("Lobes", std::string("none"));
    EXPECT_EQ(item.getStringParameter("Lobes"), L"none");
    EXPECT_TRUE(item.hasParameter("Lobes"));
    EXPECT_FALSE(item.hasParameter("Missing"));
}

} // namespace
} // namespace lumf::resource
