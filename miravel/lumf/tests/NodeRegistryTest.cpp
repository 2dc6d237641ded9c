/*
 * Checks the table that maps type keys to node factories: that each key makes its own class, that
 * the node class list agrees with it, and how keys are spelled, matched and translated. Nodes are
 * created detached from any file. Creation takes current keys as they are; keys from older files
 * must first pass through isKnownTypeKey, which rewrites them in place. The expected counts are
 * fixed, so adding or removing a node class means updating them.
 */
#include <lumf/NodeRegistry.h>

#include <lumf/node/NodeClassList.h>
#include <lumf/node/NodeClasses.h>

#include <lumf/RegisterDecoderFactory.h>

#include "NodeCreationSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <typeindex>

using lumf::createNodeByTypeKey;
using lumf::getNodeRegistry;
using lumf::isKnownTypeKey;
using lumf::LumfBaseNode;

namespace {

using lumf::test::create;

} // namespace

TEST(NodeRegistry, MakesOneFreshNodeOfItsOwnClassForEachOfTheKeys)
{
    const auto& registry = getNodeRegistry();
    // A fixed size, so a class that is added or lost has to be noticed here and in the counts by
    // kind.
    ASSERT_EQ(registry.size(), 234u);
    std::set<std::type_index> classes;
    for (const auto& [key, factory] : registry) {
        SCOPED_TRACE(key);
        const auto node = create(key);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->getTypeKey(), key);
        // The key is the class's one static string, not a copy per object.
        EXPECT_EQ(&node->getTypeKey(), &create(key)->getTypeKey());
        // A new node has no name, file, parent or references, and its group id is -1 because no
        // HDF5 group is open for it.
        EXPECT_TRUE(node->getName().empty());
        EXPECT_EQ(node->getFile(), nullptr);
        EXPECT_EQ(node->getParent(), nullptr);
        EXPECT_EQ(node->getReferenceCount(), 0);
        EXPECT_EQ(node->getGroupId(), -1);
        // A detached lookup has nothing to stand for; every other node is itself.
        const bool isLookup = dynamic_cast<lumf::LumfRepresentationLookupNode*>(node.get());
        EXPECT_EQ(node->resolve(), isLookup ? nullptr : node.get());
        // The dynamic type of the object is collected, so two keys that make the same class leave
        // the set smaller than the registry.
        classes.insert(typeid(*node));
    }
    // No class is registered twice, under an alias key.
    EXPECT_EQ(classes.size(), registry.size());
}

// Every class the node class list names under its own key makes a node of
// exactly that class, so a row the registry dropped, or a key two classes
// share, shows here by name.
template <class Node> void expectRegisteredAsItself(const char* className)
{
    SCOPED_TRACE(className);
    const auto node = create(Node::staticTypeKey());
    ASSERT_NE(node, nullptr);
    // Compares the exact type. A dynamic_cast would also accept a class derived from the expected
    // one.
    EXPECT_EQ(std::type_index(typeid(*node)), std::type_index(typeid(Node)));
}

// The class list calls this for every row, and the row's kind is pasted onto the macro name to
// choose one of the macros below. A PLAIN row thus becomes one check of its class. The element is
// ignored.
#define LUMF_EXPECT_ROW(kind, Class, Element) LUMF_EXPECT_ROW_##kind(Class)
// The semicolon belongs to the macro, so the rows expand to complete statements one after another.
#define LUMF_EXPECT_ROW_OWN_KEY(Class) expectRegisteredAsItself<lumf::Class>(#Class);
#define LUMF_EXPECT_ROW_PLAIN(Class) LUMF_EXPECT_ROW_OWN_KEY(Class)
// Such a row stands for three registered classes: the class itself, an enumeration of it and a
// collection of it.
#define LUMF_EXPECT_ROW_WITH_COMPOSITES(Class)                                                     \
    LUMF_EXPECT_ROW_OWN_KEY(Class)                                                                 \
    expectRegisteredAsItself<lumf::LumfEnumerationNode<lumf::Class, LumfBaseNode>>(#Class "s");    \
    expectRegisteredAsItself<lumf::LumfCollectionNode<lumf::Class, LumfBaseNode>>(#Class "s");
// As above but without the enumeration, so such a row adds two checks.
#define LUMF_EXPECT_ROW_WITH_COLLECTION(Class)                                                     \
    LUMF_EXPECT_ROW_OWN_KEY(Class)                                                                 \
    expectRegisteredAsItself<lumf::LumfCollectionNode<lumf::Class, LumfBaseNode>>(#Class "s");
#define LUMF_EXPECT_ROW_NAMED_COLLECTION(Class) LUMF_EXPECT_ROW_OWN_KEY(Class)
#define LUMF_EXPECT_ROW_NAMED_ENUMERATION(Class) LUMF_EXPECT_ROW_OWN_KEY(Class)
// These rows name no class to be checked under its own key, so they expand to nothing. The macros
// must still exist, or the pasted names would not compile.
#define LUMF_EXPECT_ROW_ABSTRACT(Class)
#define LUMF_EXPECT_ROW_COLLECTION_OF(Class)
#define LUMF_EXPECT_ROW_ENUMERATION_OF(Class)
#define LUMF_EXPECT_ROW_ENUMERATION_OF_REGULAR(Class)

// The whole test body is the expanded list, so a new row is covered without any change here.
TEST(NodeRegistry,
    EveryListedClassIsRegisteredUnderItsOwnKey) { LUMF_NODE_CLASS_LIST(LUMF_EXPECT_ROW) }

TEST(NodeRegistry, KindsOverAllKeys)
{
    int collections = 0, enumerations = 0, representations = 0, resources = 0, operators = 0,
        others = 0;
    for (const auto& entry : getNodeRegistry()) {
        const auto node = create(entry.first);
        SCOPED_TRACE(entry.first);
        // A node may be a collection or an enumeration but not both, and likewise a representation
        // or a resource but not both.
        EXPECT_FALSE(node->isCollection() && node->isEnumeration());
        EXPECT_FALSE(node->isRepresentation() && node->isResource());
        // A bool adds 0 or 1. The four flags are counted independently of the operator test below,
        // so an operator that also sets a flag is counted in both places.
        collections += node->isCollection();
        enumerations += node->isEnumeration();
        representations += node->isRepresentation();
        resources += node->isResource();
        if (dynamic_cast<lumf::LumfResourceOperatorNode*>(node.get()))
            ++operators;
        else if (!node->isCollection() && !node->isEnumeration() && !node->isRepresentation()
            && !node->isResource())
            ++others;
    }
    // Without the operators, the counts add up to the registry size: 72 + 77 + 35 + 10 + 40 = 234.
    EXPECT_EQ(collections, 72);
    EXPECT_EQ(enumerations, 77);
    EXPECT_EQ(representations, 35);
    EXPECT_EQ(resources, 10);
    EXPECT_EQ(operators, 3);
    EXPECT_EQ(others, 40);
}

TEST(NodeRegistry, KeysAreSpelledInTheFormatsThreeForms)
{
    for (const auto& entry : getNodeRegistry()) {
        const std::string& key = entry.first;
        SCOPED_TRACE(key);
        EXPECT_TRUE(key.starts_with("com.orvane."));
        EXPECT_EQ(key.find(' '), std::string::npos);
        // A key without a bracket is a plain name, the first form. The others are a collection or
        // enumeration of something, and the one lookup key.
        if (key.find('<') == std::string::npos)
            continue;
        const bool composite = key.starts_with("com.orvane.Collection<com.orvane.")
            || key.starts_with("com.orvane.Enumeration<com.orvane.")
            || key == "com.orvane.Lookup<com.orvane.Representation>";
        EXPECT_TRUE(composite);
        EXPECT_EQ(key.back(), '>');
    }
}

TEST(NodeRegistry, MembershipIsExactAndCaseSensitive)
{
    // Most rows pair a key with a near miss: other case, an added space, or a composite that
    // exists as a collection but not as an enumeration.
    const struct {
        const char* key;
        bool registered;
    } cases[] = {
        { "com.orvane.Regular", true },
        { "com.orvane.regular", false },
        { "", false },
        // Element-only keys name no class of their own.
        { "com.orvane.Representation", false },
        { "com.orvane.Collection<com.orvane.Representation>", true },
        { "com.orvane.Enumeration<com.orvane.Representation>", true },
        { "com.orvane.Collection<com.orvane.MeasurementGeometry>", true },
        { "com.orvane.Enumeration<com.orvane.MeasurementGeometry>", false },
        { "com.orvane.Enumeration<com.orvane.Camera>", true },
        { "com.orvane.Collection<com.orvane.Camera>", false },
        { "com.orvane.Collection<com.orvane.MipMap>", true },
        { "com.orvane.Enumeration<com.orvane.MipMap>", false },
        { "com.orvane.Enumeration<com.orvane.Lookup<com.orvane.Representation>>", true },
        { "com.orvane.Enumeration<com.orvane.Regular,com.orvane.Regular>", true },
        { "com.orvane.Enumeration<com.orvane.Regular, com.orvane.Regular>", false },
        { "com.orvane.LumfSubtractionOperator", true },
        { "com.orvane.SubtractionOperator", false },
        { "com.orvane.Volumetric", true },
        { "com.orvane.VolumetricRepresentation", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(getNodeRegistry().count(c.key), c.registered ? 1u : 0u);
        EXPECT_EQ(create(c.key) != nullptr, c.registered);
        // A copy, since isKnownTypeKey may rewrite its argument. For these keys, known or not, it
        // must leave the text alone.
        std::string key = c.key;
        EXPECT_EQ(isKnownTypeKey(getNodeRegistry(), key), c.registered);
        EXPECT_EQ(key, c.key);
    }
}

TEST(NodeRegistry, TranslatesLegacyKeysOnceAndOnlyInIsKnownTypeKey)
{
    // Whole keys are looked up in the table first; otherwise one "legacy." is cut out and the rest
    // must be a registered key. For "com.orvane.legacy.ChunkLookup" that leaves
    // "com.orvane.ChunkLookup", which is itself just an old key, so the result is unknown and the
    // stored text is kept.
    const struct {
        const char* stored;
        const char* current; // null: unknown, and the key stays as it was
    } cases[] = {
        // The table of older writers' keys.
        { "com.orvane.RepresentationLookup", "com.orvane.Lookup<com.orvane.Representation>" },
        { "com.orvane.CarpaintV1Flakes", "com.orvane.CarpaintFlakes" },
        { "com.orvane.legacy.CarpaintV1", "com.orvane.Carpaint" },
        { "com.orvane.Collection<com.orvane.Resource,com.orvane.Resource>",
            "com.orvane.ResourceCollection" },
        { "com.orvane.Enumeration<com.orvane.Resource>", "com.orvane.ResourceEnumeration" },
        { "com.orvane.ResourceLookup", "com.orvane.ResourceLookupOperator" },
        { "com.orvane.Collection<com.orvane.ResourceLookup>",
            "com.orvane.Collection<com.orvane.ResourceOperator>" },
        { "com.orvane.ChunkLookup", "com.orvane.ChunkLookupOperator" },
        { "com.orvane.uniform", "com.orvane.Uniform" },
        // The table matches whole keys with their case only.
        { "com.orvane.UNIFORM", nullptr },
        { "com.orvane.Uniform ", nullptr },
        { "com.orvane.chunklookup", nullptr },
        // Otherwise the first "legacy." goes, wherever it stands.
        { "com.orvane.legacy.Svbrdf", "com.orvane.Svbrdf" },
        { "com.orvane.Collection<com.orvane.legacy.Material>",
            "com.orvane.Collection<com.orvane.Material>" },
        { "legacy.com.orvane.Material", "com.orvane.Material" },
        { "com.orvane.Legacy.Svbrdf", nullptr },
        { "com.orvane.legacy.legacy.Material", nullptr },
        { "com.orvane.legacy.NoSuchType", nullptr },
        { "legacy.", nullptr },
        // A candidate that is itself a legacy key is not translated again.
        { "com.orvane.legacy.ChunkLookup", nullptr },
        { "com.orvane.legacy.uniform", nullptr },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // Creation does no translation, so a stored old key makes nothing until it has been
        // rewritten.
        EXPECT_EQ(create(c.stored), nullptr);
        std::string key = c.stored;
        EXPECT_EQ(isKnownTypeKey(getNodeRegistry(), key), c.current != nullptr);
        EXPECT_EQ(key, c.current ? c.current : c.stored);
        if (c.current) {
            // The rewritten key must work directly, which shows that the translation ends at a
            // current key.
            EXPECT_EQ(create(key)->getTypeKey(), key);
        }
    }
}

TEST(NodeRegistry, RebuildingGivesTheSameKeysAndFactories)
{
    // Builds a second registry and compares it with the shared one. Factories are compared as
    // values, so both builds have to use the same functions.
    EXPECT_EQ(lumf::registerNodeTypes(), getNodeRegistry());
}

TEST(NodeRegistry, InsertionKeepsTheFirstFactoryOfAName)
{
    // A local registry, so the shared one is not changed by this test.
    lumf::NodeRegistry types;
    // The casts give both lambdas the return type of a factory. Neither is called; they just have
    // to differ, so a null result does no harm.
    const lumf::NodeFactory first = [] { return static_cast<LumfBaseNode*>(nullptr); };
    const lumf::NodeFactory second
        = [] { return static_cast<LumfBaseNode*>(new lumf::LumfRegularNode()); };
    EXPECT_TRUE(MIRAVEL::decode::registerDecoderFactory(types, "com.orvane.Regular", first));
    // A second registration under a taken name returns false and leaves the first factory in
    // place, so the order of registration decides which one counts.
    EXPECT_FALSE(MIRAVEL::decode::registerDecoderFactory(types, "com.orvane.Regular", second));
    ASSERT_EQ(types.size(), 1u);
    EXPECT_EQ(types.at("com.orvane.Regular"), first);
}
