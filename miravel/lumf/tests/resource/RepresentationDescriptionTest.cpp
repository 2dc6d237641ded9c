/*
 * Checks what the description classes report about representation nodes: text, version, class,
 * layers and resources. Fixture helpers create nodes in one test file object, a description is
 * then constructed from a node and a mode number, and its accessors are compared with what was
 * written. A root adds a list of layers to the plain description and picks them by selector,
 * counted from the top of a stack. Where nothing is found, the tests compare addresses with the
 * shared empty() object, because a lookup must hand out that object and not an equal copy.
 */
#include "../ResourceOperatorTestSupport.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/RepresentationDescription.h>
#include <lumf/resource/RepresentationItemType.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace lumf::resource {
namespace {

using test::OperatorFile;

class RepresentationDescriptions : public ::testing::Test {
protected:
    // An empty description writes no dataset at all, so passing L"" gives a node without the
    // dataset and not one holding an empty text.
    LumfRepresentationNode* add(const std::string& typeKey, const std::wstring& description)
    {
        auto* node = f.addRepresentation(typeKey);
        if (node && !description.empty())
            node->writeStringData("RepresentationDescription", description);
        return node;
    }

    // This member hides test::addOperand inside the class, so the call below has to be qualified;
    // unqualified, it would resolve to this function again.
    static LumfRepresentationNode* addOperand(LumfBaseNode& owner, std::size_t index,
        const std::string& typeKey, const std::wstring& description = {})
    {
        auto* node = test::addOperand(owner, index, typeKey);
        if (node && !description.empty())
            node->writeStringData("RepresentationDescription", description);
        return node;
    }

    /// A uniform IOR resource and a clear coat whose "IOR" operator looks it up.
    LumfRepresentationNode* addClearCoat(float ior)
    {
        // Counting up before use gives ior1, ior2 and so on, so a test can add several coats to
        // the same file without two children sharing a name.
        const std::string name = "ior" + std::to_string(++resourceCount);
        LumfBaseNode* uniform
            = f.resources->createChild(name, LumfUniformNode::staticTypeKey(), false);
        EXPECT_TRUE(uniform);
        test::writeFloat(*uniform, "Data", ior);
        auto* coat = add(LumfClearCoatFilterNode::staticTypeKey(), L"");
        EXPECT_TRUE(OperatorFile::addLookup(
            OperatorFile::operatorsOf(*coat), getResourceSemanticKey(ClearCoatIOR), { name }));
        return coat;
    }

    OperatorFile f;
    int resourceCount = 0;
};

// No version is written to a node here, yet 1.5.0 is expected with the GGX model at operand 1. The
// display text appends the version to the description and leaves out the zero patch number, so {
// 1, 5, 0 } becomes "(Version 1.5)".
TEST_F(RepresentationDescriptions, GgxSvbrdfWithoutVersionShowsItsMinimumVersion)
{
    auto* svbrdf = add(LumfSvbrdfNode::staticTypeKey(), L"Brushed steel");
    ASSERT_TRUE(svbrdf);
    ASSERT_TRUE(addOperand(*svbrdf, 0, LumfLambertDiffuseModelNode::staticTypeKey()));
    ASSERT_TRUE(addOperand(*svbrdf, 1, LumfGGXSpecularModelNode::staticTypeKey()));

    const RootRepresentationDescription root(*svbrdf, 1);
    EXPECT_EQ(root.getVersion(), (LumfVersion { 1, 5, 0 }));
    EXPECT_EQ(root.getDisplayText().untranslated(), L"Brushed steel (Version 1.5)");
    EXPECT_EQ(root.getRepresentationClass().value(), RepresentationClass::SVBRDF);
    EXPECT_FALSE(root.isLayered());
    EXPECT_FALSE(root.isDetailed());

    // A non-layered root is its own only layer: selector 1 finds nothing.
    ASSERT_EQ(root.getLayers().size(), 1U);
    EXPECT_EQ(root.getTopLayer().getDescription(), L"Brushed steel");
    // Selector 2 stands for the whole representation and returns the root object itself, not its
    // layer, while the out-of-range 7 falls back to the shared empty object.
    EXPECT_EQ(&root.getLayer(1), &RepresentationDescription::empty());
    EXPECT_EQ(&root.getLayer(2), &root);
    EXPECT_EQ(&root.getLayer(7), &RepresentationDescription::empty());
}

TEST_F(RepresentationDescriptions, FilterRootDescribesItselfAndTheSvbrdfBelowAsLayer)
{
    auto* filter = add(LumfTransparencyFilterNode::staticTypeKey(), L"Cut-out");
    ASSERT_TRUE(filter);
    auto* leaf = addOperand(*filter, 0, LumfSvbrdfNode::staticTypeKey(), L"Leaf");
    ASSERT_TRUE(leaf);

    const std::vector<RootRepresentationDescription> roots
        = describeRepresentations(*f.material, 1);
    ASSERT_EQ(roots.size(), 1U);
    const RootRepresentationDescription& root = roots.front();
    EXPECT_EQ(root.getDescription(), L"Cut-out");
    ASSERT_EQ(root.getLayers().size(), 1U);
    EXPECT_EQ(root.getTopLayer().getDescription(), L"Leaf");
    // The layer's class follows its parents, as the node layer answers it.
    EXPECT_EQ(root.getTopLayer().getRepresentationClass().wstring(),
        lumf::getRepresentationClass(*leaf, true).wstring());
}

// Operands are added bottom first, while selectors count from the top: of three operands, selector
// 0 gives operand 2 and selector 1 gives operand 1. Selector 3 matches no layer and gives the
// empty object.
TEST_F(RepresentationDescriptions, TransmissiveLayeredRootListsTheLayeringOperands)
{
    auto* layering = add(LumfLayeringOperatorNode::staticTypeKey(), L"Stack");
    ASSERT_TRUE(layering);
    ASSERT_TRUE(layering->writeStringData("RepresentationClass", L"TransmissiveLayered"));
    for (std::size_t i = 0; i < 3; ++i)
        ASSERT_TRUE(addOperand(
            *layering, i, LumfSvbrdfNode::staticTypeKey(), L"Layer " + std::to_wstring(i)));

    const RootRepresentationDescription root(*layering, 1);
    EXPECT_TRUE(root.isLayered());
    ASSERT_EQ(root.getLayers().size(), 3U);
    EXPECT_EQ(root.getLayer(0).getDescription(), L"Layer 2");
    EXPECT_EQ(root.getLayer(1).getDescription(), L"Layer 1");
    EXPECT_EQ(&root.getLayer(3), &RepresentationDescription::empty());
}

TEST_F(RepresentationDescriptions, RootWithoutMainLayerGivesTheEmptyDescription)
{
    // A filter over nothing, and a plain entry with two representations below
    // it: neither has a layer 0, and asking for it must not throw.
    auto* bareFilter = add(LumfTransparencyFilterNode::staticTypeKey(), L"Bare");
    ASSERT_TRUE(bareFilter);
    LumfBaseNode* wrapper
        = f.resources->createChild("wrapper", LumfResourceCollectionNode::staticTypeKey(), false);
    ASSERT_TRUE(wrapper);
    ASSERT_TRUE(wrapper->createChild("a", LumfSvbrdfNode::staticTypeKey(), false));
    ASSERT_TRUE(wrapper->createChild("b", LumfSvbrdfNode::staticTypeKey(), false));

    const RootRepresentationDescription filterRoot(*bareFilter, 1);
    const RootRepresentationDescription wrapperRoot(*wrapper, 1);
    for (const RootRepresentationDescription* root : { &filterRoot, &wrapperRoot }) {
        EXPECT_TRUE(root->getLayers().empty());
        EXPECT_EQ(&root->getLayer(0), &RepresentationDescription::empty());
        EXPECT_EQ(&root->getTopLayer(), &RepresentationDescription::empty());
    }
    const RepresentationDescription& none = RepresentationDescription::empty();
    EXPECT_FALSE(none.getRepresentationClass().isSet());
    EXPECT_EQ(none.getVersion(), (LumfVersion { -1, -1, -1 }));
    EXPECT_TRUE(none.getDescription().empty());
    EXPECT_FALSE(none.isSpatiallyVarying() || none.isSpectral() || none.isLayered());
}

// An IOR of 1.0 does not bend light, so that coat adds no layer, while 1.5 does. The third row
// leaves the class unset and still expects true, so the IOR decides there; the volumetric class
// overrules the same 1.5.
TEST_F(RepresentationDescriptions, ClearCoatIsLayeredOnlyWhenItsIorRefracts)
{
    struct Case {
        float ior;
        RepresentationClass representationClass;
        bool layered;
    };
    const Case cases[] = {
        { 1.0f, RepresentationClass(RepresentationClass::SVBRDF), false },
        { 1.5f, RepresentationClass(RepresentationClass::SVBRDF), true },
        { 1.5f, RepresentationClass(), true },
        // A volumetric representation is never layered.
        { 1.5f, RepresentationClass(RepresentationClass::Volumetric), false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ior);
        auto* coat = addClearCoat(c.ior);
        ASSERT_TRUE(coat);
        EXPECT_EQ(isLayeredRepresentation(*coat, c.representationClass), c.layered);
    }
    // Found below a wrapper too.
    auto* wrapper = add(LumfTransparencyFilterNode::staticTypeKey(), L"");
    ASSERT_TRUE(wrapper);
    auto* coat = addOperand(*wrapper, 0, LumfClearCoatFilterNode::staticTypeKey());
    LumfBaseNode* uniform
        = f.resources->createChild("wrapped", LumfUniformNode::staticTypeKey(), false);
    ASSERT_TRUE(coat && uniform);
    test::writeFloat(*uniform, "Data", 1.33f);
    ASSERT_TRUE(OperatorFile::addLookup(
        OperatorFile::operatorsOf(*coat), getResourceSemanticKey(ClearCoatIOR), { "wrapped" }));
    // The coat is operand 0 of the filter, and asking the filter must still reach the coat and its
    // 1.33 lookup.
    EXPECT_TRUE(RepresentationDescription(*wrapper, 1).isLayered());
}

// Set and known are separate answers: a missing dataset gives neither, a recognised text gives
// both, and "NoSuchClass" is set without being known. No version or description is written, so
// these must come back as -1 parts and empty text.
TEST_F(RepresentationDescriptions, PlainEntryReadsOnlyItsOwnDatasets)
{
    struct Case {
        const wchar_t* classText; // null: no dataset
        bool set;
        bool known;
    };
    const Case cases[] = {
        { nullptr, false, false },
        { L"SVBRDF", true, true },
        { L"NoSuchClass", true, false },
    };
    int index = 0;
    for (const Case& c : cases) {
        LumfBaseNode* entry = f.resources->createChild(
            "entry" + std::to_string(index++), LumfResourceCollectionNode::staticTypeKey(), false);
        ASSERT_TRUE(entry);
        if (c.classText) {
            ASSERT_TRUE(entry->writeStringData("RepresentationClass", c.classText));
        }
        const RepresentationDescription description(*entry, 1);
        EXPECT_EQ(description.getRepresentationClass().isSet(), c.set);
        EXPECT_EQ(description.getRepresentationClass().isKnownValue(), c.known);
        EXPECT_EQ(description.getVersion(), (LumfVersion { -1, -1, -1 }));
        EXPECT_TRUE(description.getDescription().empty());
    }
    EXPECT_EQ(RepresentationClass(L"NoSuchClass").value(), 9);
}

// The second constructor argument is the mode: 1 gives a summary without resources, 0 the detailed
// form with them.
TEST_F(RepresentationDescriptions, DetailedModeGroupsResourcesByOwningItemType)
{
    f.addImage("alpha", 4, 2);
    auto* svbrdf = add(LumfSvbrdfNode::staticTypeKey(), L"");
    ASSERT_TRUE(svbrdf);
    ASSERT_TRUE(OperatorFile::addLookup(
        OperatorFile::operatorsOf(*svbrdf), getResourceSemanticKey(SvbrdfAlpha), { "alpha" }));

    const RepresentationDescription summary(*svbrdf, 1);
    EXPECT_TRUE(summary.getResources().empty());

    const RepresentationDescription detailed(*svbrdf, 0);
    EXPECT_TRUE(detailed.isDetailed());
    ASSERT_EQ(detailed.getResources().size(), 1U);
    const auto& grouped = detailed.getResources().begin();
    // The lookup hangs on the svbrdf node, but its alpha key is filed under the transparency
    // filter, so grouping goes by the semantic and not by the node that holds the resource.
    EXPECT_EQ(grouped->first, RepresentationItemType::TransparencyFilter);
    ASSERT_EQ(grouped->second.size(), 1U);
    EXPECT_EQ(grouped->second.front().widthPixels, 4U);

    // The root keeps its own part in summary mode, its layer follows the mode.
    const RootRepresentationDescription root(*svbrdf, 0);
    // Built with mode 0, the root answers isDetailed() with true and yet reports summary mode 1,
    // so the two must not be used as opposites of each other.
    EXPECT_TRUE(root.isDetailed());
    EXPECT_EQ(root.getSummaryMode(), 1);
    EXPECT_EQ(root.getTopLayer().getResources().size(), 1U);
}

TEST_F(RepresentationDescriptions, CopiesAreDeepAndMovesEmptyTheSource)
{
    auto* filter = add(LumfTransparencyFilterNode::staticTypeKey(), L"Cut-out");
    ASSERT_TRUE(filter);
    auto* leaf = addOperand(*filter, 0, LumfSvbrdfNode::staticTypeKey(), L"Leaf");
    ASSERT_TRUE(leaf);
    const MaterialDescription material(*f.material, 1);
    EXPECT_EQ(material.name, "m");
    ASSERT_EQ(material.representations.size(), 1U);

    RootRepresentationDescription source = material.representations.front();
    RootRepresentationDescription copy = source;
    ASSERT_EQ(copy.getLayers().size(), 1U);
    // Overwriting the copy with another root must leave the source's layer alone; a layer object
    // shared between the two could change here and fail the check on source.
    copy = RootRepresentationDescription(*leaf, 1);
    EXPECT_EQ(copy.getDescription(), L"Leaf");
    EXPECT_EQ(source.getTopLayer().getDescription(), L"Leaf");

    // The cast moves just the base part of source into a plain description. It has to come after
    // the checks above, since source loses its text here.
    RepresentationDescription moved(std::move(static_cast<RepresentationDescription&>(source)));
    EXPECT_EQ(moved.getDescription(), L"Cut-out");
    EXPECT_TRUE(source.getDescription().empty()); // NOLINT(bugprone-use-after-move)
}

} // namespace
} // namespace lumf::resource
