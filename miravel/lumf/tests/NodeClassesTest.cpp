/*
 * Pins the type keys of the node classes, their place in the class tree and the answers of their
 * kind tests. Static assertions settle at compile time which classes are abstract and which bases
 * they have. The tests then go from accessors to keys, and from keys through create to real nodes,
 * whose answers are compared with fixed tables or with dynamic_cast. No test opens a file, so a
 * failure points at the classes or the registry and not at reading.
 */
#include <lumf/node/NodeClasses.h>

#include <lumf/NodeRegistry.h>

#include "NodeCreationSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>

using namespace lumf;

namespace {

using KeyAccessor = const std::string& (*)();

using lumf::test::create;

// Classes without a key of their own cannot be made, so none can answer with a
// key inherited from its base.
template <class... Classes> constexpr bool allAbstract = (std::is_abstract_v<Classes> && ...);
// One class that becomes concrete turns the whole fold false and stops the build. Template
// instances are listed one by one, since each is a class of its own: an enumeration over resources
// says nothing about one over data.
static_assert(allAbstract<LumfBaseNode, LumfMiravelToolNode, LumfMeasurementSampleNode,
    LumfDeviceSpecNode, LumfFixedGeometryDeviceSpecNode, LumfEmitterGeometryNode,
    LumfPickupGeometryNode, LumfMeasurementApertureNode, LumfLampNode, LumfAbstractSamplerNode,
    LumfRepresentationNode, LumfLookupNode<LumfRepresentationNode>, LumfRepresentationOperatorNode,
    LumfRepresentationFilterNode, LumfDiffuseModelNode, LumfSpecularModelNode,
    LumfCompensationModelNode, LumfSheenModelNode, LumfTransmissionModelNode, LumfResourceNode,
    LumfColorNode, LumfCollectionNode<LumfResourceNode, LumfResourceNode>,
    LumfEnumerationNode<LumfResourceNode, LumfResourceNode>,
    LumfEnumerationNode<LumfDataNode, LumfResourceNode>, LumfResourceOperatorNode,
    LumfAbstractLookupOperatorNode>);

// Callers find nodes by these bases (dynamic_cast), so the tree must hold them.
static_assert(std::is_base_of_v<LumfSummationOperatorNode,
                  LumfSvbrdfNode> && std::is_base_of_v<LumfSummationOperatorNode, LumfCarpaintNode> && std::is_base_of_v<LumfChunkedDataNode, LumfDfmfNode> && std::is_base_of_v<LumfDataNode, LumfImageNode> && std::is_base_of_v<LumfMetaDataNode, LumfFileInfoNode> && std::is_base_of_v<LumfLookupNode<LumfRepresentationNode>, LumfRepresentationLookupNode> && std::is_base_of_v<LumfEnumerationNode<LumfDataNode, LumfResourceNode>, LumfMipMapNode> && std::is_base_of_v<LumfCollectionNode<LumfResourceNode, LumfResourceNode>, LumfResourceCollectionNode> && std::is_base_of_v<LumfEnumerationNode<LumfCameraNode, LumfBaseNode>, LumfCameraEnumerationNode> && std::is_base_of_v<LumfCollectionNode<LumfPresetNode, LumfBaseNode>, LumfPresetCollectionNode> && std::is_base_of_v<LumfRegularNode, LumfEnumerationNode<LumfRegularNode, LumfRegularNode>> && std::is_base_of_v<LumfAbstractLookupOperatorNode, LumfChunkLookupOperatorNode>);

} // namespace

// Checks both the text and the identity of each key. The text matters because it is what nodes are
// created by, and the identity because every accessor hands out a reference to one string.
TEST(NodeClasses, AccessorsGiveTheKeysOtherPartsOfTheProgramNameThemBy)
{
    // Accessors appear under three names, staticTypeKey, typeName and staticTypeName, but share
    // one signature, so a plain function pointer can hold any of them. A new accessor with another
    // return type would not fit the table.
    const struct {
        KeyAccessor accessor;
        const char* key;
    } cases[] = {
        // Keys that do not follow the class name.
        { &LumfSubtractionOperatorNode::staticTypeKey, "com.orvane.LumfSubtractionOperator" },
        { &LumfVolumetricRepresentationNode::staticTypeKey, "com.orvane.Volumetric" },
        { &LumfRepresentationLookupNode::typeName, "com.orvane.Lookup<com.orvane.Representation>" },
        { &LumfEnumerationNode<LumfRepresentationLookupNode, LumfBaseNode>::staticTypeKey,
            "com.orvane.Enumeration<com.orvane.Lookup<com.orvane.Representation>>" },
        { &LumfEnumerationNode<LumfRegularNode, LumfRegularNode>::staticTypeKey,
            "com.orvane.Enumeration<com.orvane.Regular,com.orvane.Regular>" },
        // Element-only keys, and classes named apart from their template base.
        { &LumfRepresentationNode::typeName, "com.orvane.Representation" },
        { &LumfMiravelToolNode::staticTypeKey, "com.orvane.MiravelTool" },
        { &LumfMiravelToolCollectionNode::staticTypeKey,
            "com.orvane.Collection<com.orvane.MiravelTool>" },
        { &LumfLEDEnumerationNode::staticTypeKey, "com.orvane.Enumeration<com.orvane.LED>" },
        { &LumfResourceCollectionNode::staticTypeKey, "com.orvane.ResourceCollection" },
        { &LumfResourceEnumerationNode::staticTypeKey, "com.orvane.ResourceEnumeration" },
        { &LumfMipMapNode::staticTypeKey, "com.orvane.MipMap" },
        // Accessors known by another name, and accessors other libraries call.
        { &LumfMaterialNode::typeName, "com.orvane.Material" },
        { &LumfMetaDataNode::typeName, "com.orvane.MetaData" },
        { &LumfLayeredNode::typeName, "com.orvane.Layered" },
        { &LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>::typeName,
            "com.orvane.Enumeration<com.orvane.Representation>" },
        { &LumfColorSpecNode::staticTypeName, "com.orvane.ColorSpec" },
        { &LumfPreviewImageParametersNode::staticTypeName, "com.orvane.PreviewImageParameters" },
        { &LumfArithmeticResourceOperatorNode::staticTypeName,
            "com.orvane.ArithmeticResourceOperator" },
        { &LumfResourceOperatorNode::staticTypeKey, "com.orvane.ResourceOperator" },
        { &LumfEnumerationNode<LumfResourceOperatorNode, LumfBaseNode>::staticTypeKey,
            "com.orvane.Enumeration<com.orvane.ResourceOperator>" },
        { &LumfGGXSpecularModelNode::staticTypeName, "com.orvane.GGXSpecularModel" },
        { &LumfCookTorranceSpecularModelNode::staticTypeName,
            "com.orvane.CookTorranceSpecularModel" },
        { &LumfWardSpecularModelNode::staticTypeName, "com.orvane.WardSpecularModel" },
        { &LumfPhongSpecularModelNode::staticTypeName, "com.orvane.PhongSpecularModel" },
        { &LumfBlinnPhongSpecularModelNode::staticTypeName, "com.orvane.BlinnPhongSpecularModel" },
        { &LumfGaussianSpecularModelNode::staticTypeName, "com.orvane.GaussianSpecularModel" },
        { &LumfDfmfNode::staticTypeKey, "com.orvane.Dfmf" },
        { &LumfDpvfNode::staticTypeKey, "com.orvane.Dpvf" },
        { &LumfResourceLookupOperatorNode::staticTypeKey, "com.orvane.ResourceLookupOperator" },
        { &LumfDataNode::staticTypeKey, "com.orvane.Data" },
        { &LumfLambertDiffuseModelNode::staticTypeKey, "com.orvane.LambertDiffuseModel" },
        { &LumfTrichromaticColorNode::staticTypeKey, "com.orvane.TrichromaticColor" },
        { &LumfUniformNode::staticTypeKey, "com.orvane.Uniform" },
        { &LumfCarpaintNode::staticTypeKey, "com.orvane.Carpaint" },
        { &LumfPresetNode::staticTypeKey, "com.orvane.Preset" },
        { &LumfSingleAngleDeviceSpecNode::staticTypeKey, "com.orvane.SingleAngleDeviceSpec" },
        { &LumfMultiAngleDeviceSpecNode::staticTypeKey, "com.orvane.MultiAngleDeviceSpec" },
        { &LumfSphereGeometryDeviceSpecNode::staticTypeKey, "com.orvane.SphereGeometryDeviceSpec" },
        { &LumfDirectionalLightNode::staticTypeKey, "com.orvane.DirectionalLight" },
        { &LumfAnnularLightNode::staticTypeKey, "com.orvane.AnnularLight" },
        { &LumfSphereGeometryNode::staticTypeKey, "com.orvane.SphereGeometry" },
        { &LumfOrthographicViewNode::staticTypeKey, "com.orvane.OrthographicView" },
        { &LumfDiscApertureNode::staticTypeKey, "com.orvane.DiscAperture" },
        { &LumfRectangularApertureNode::staticTypeKey, "com.orvane.RectangularAperture" },
        { &LumfMeasurementGeometryNode::staticTypeKey, "com.orvane.MeasurementGeometry" },
        { &LumfMeasurementNode::staticTypeKey, "com.orvane.Measurement" },
        { &LumfReflectanceSampleNode::staticTypeKey, "com.orvane.ReflectanceSample" },
        { &LumfTransmittanceSampleNode::staticTypeKey, "com.orvane.TransmittanceSample" },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Must stay a reference: with a copy, the address comparisons below would fail for each
        // entry.
        const std::string& key = c.accessor();
        EXPECT_EQ(key, c.key);
        // A second call has to return the same object, so the string may not be rebuilt for each
        // call.
        EXPECT_EQ(&c.accessor(), &key);
        // A registered class's objects answer the accessor's very string.
        if (const auto node = create(key)) {
            // Compares addresses, because a class that kept its own string with equal text would
            // pass a comparison of contents.
            EXPECT_EQ(&node->getTypeKey(), &key);
        } else {
            // Just these three keys of the table may have no node to create; their classes are
            // among those asserted abstract above. A concrete class that drops out of the registry
            // also ends up in this branch and fails.
            EXPECT_TRUE(key == "com.orvane.Representation" || key == "com.orvane.ResourceOperator"
                || key == "com.orvane.MiravelTool");
        }
    }
}

// The names compared here are aliases, so both must refer to a single string. Equal text in two
// separate strings would fail, since the operands are addresses.
TEST(NodeClasses, AnotherNameOfAnAccessorIsTheSameString)
{
    EXPECT_EQ(&LumfMaterialNode::typeName(), &LumfMaterialNode::staticTypeKey());
    EXPECT_EQ(&LumfColorSpecNode::staticTypeName(), &LumfColorSpecNode::staticTypeKey());
    EXPECT_EQ(&LumfRepresentationNode::typeName(), &LumfRepresentationNode::staticTypeKey());
    using RepresentationEnumeration = LumfEnumerationNode<LumfRepresentationNode, LumfBaseNode>;
    EXPECT_EQ(&RepresentationEnumeration::typeName(), &RepresentationEnumeration::staticTypeKey());
}

// Walks the registry itself, so a newly registered class is tested without an entry here. What it
// does need is a key that fits the naming rules below, or an exception added to them.
TEST(NodeClasses, KindTestsFollowTheClassTree)
{
    for (const auto& entry : getNodeRegistry()) {
        const std::string& key = entry.first;
        SCOPED_TRACE(key);
        const auto node = create(key);
        // The prefix ends in "<", so it covers the template keys alone. ResourceCollection is a
        // collection with a plain name and has to be listed.
        EXPECT_EQ(node->isCollection(),
            key.starts_with("com.orvane.Collection<") || key == "com.orvane.ResourceCollection");
        // MipMap counts as an enumeration because it derives from the enumeration of data nodes
        // over the resource base, as asserted above, though its key does not show it.
        EXPECT_EQ(node->isEnumeration(),
            key.starts_with("com.orvane.Enumeration<") || key == "com.orvane.ResourceEnumeration"
                || key == "com.orvane.MipMap");
        // The cast serves as the reference in both directions: a representation that denies being
        // one fails, and so does another node that claims to be one.
        EXPECT_EQ(
            node->isRepresentation(), dynamic_cast<LumfRepresentationNode*>(node.get()) != nullptr);
        EXPECT_EQ(node->isResource(), dynamic_cast<LumfResourceNode*>(node.get()) != nullptr);
    }
}

// Complements the registry walk with fixed answers for nodes where two branches of the tree meet.
// An error shared by the class tree and the kind tests would pass there but not here.
TEST(NodeClasses, KindTestsOfTheClassesBetweenBranches)
{
    // The flags tell what a node is, not what it holds. A collection of representations is no
    // representation and an enumeration of data is no resource, while the first three entries are
    // a container and a resource at once. The operators answer false four times, even with
    // "Resource" in their keys.
    const struct {
        const char* key;
        bool collection, enumeration, representation, resource;
    } cases[] = {
        { "com.orvane.ResourceCollection", true, false, false, true },
        { "com.orvane.ResourceEnumeration", false, true, false, true },
        { "com.orvane.MipMap", false, true, false, true },
        { "com.orvane.ResourceLookupOperator", false, false, false, false },
        { "com.orvane.ChunkLookupOperator", false, false, false, false },
        { "com.orvane.ArithmeticResourceOperator", false, false, false, false },
        { "com.orvane.Enumeration<com.orvane.Regular,com.orvane.Regular>", false, true, false,
            false },
        { "com.orvane.Collection<com.orvane.Representation>", true, false, false, false },
        { "com.orvane.Enumeration<com.orvane.Data>", false, true, false, false },
        { "com.orvane.Lookup<com.orvane.Representation>", false, false, true, false },
        { "com.orvane.Svbrdf", false, false, true, false },
        { "com.orvane.Uniform", false, false, false, true },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        const auto node = create(c.key);
        // Has to be an ASSERT, since the node is dereferenced right after; an unregistered key
        // then ends the test with its name in the trace.
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->isCollection(), c.collection);
        EXPECT_EQ(node->isEnumeration(), c.enumeration);
        EXPECT_EQ(node->isRepresentation(), c.representation);
        EXPECT_EQ(node->isResource(), c.resource);
    }
    // The second template argument acts as the base class, so this enumeration is itself a regular
    // node and can be found by a cast to that type.
    const auto twoArguments
        = create("com.orvane.Enumeration<com.orvane.Regular,com.orvane.Regular>");
    EXPECT_NE(dynamic_cast<LumfRegularNode*>(twoArguments.get()), nullptr);
    // The four kind tests are all false for this operator, which leaves the cast as the way to
    // recognise it.
    const auto chunkLookup = create("com.orvane.ChunkLookupOperator");
    EXPECT_NE(dynamic_cast<LumfChunkLookupOperatorNode*>(chunkLookup.get()), nullptr);
}
