/*
 * Tests the nodes that refer to other representations: lookups, which stand for one target, and
 * layered representations, which are built from several. The tests read materials such as
 * "lookups", "layers", "models" and "other" from `ModelNodesFixture` and name representations by
 * index, so the expected values depend on the order within those materials. References may be
 * missing, lead to themselves or form circles, and each of these has to end in a defined result
 * instead of endless recursion.
 */
#include "ModelNodesFixture.h"

#include <lumf/node/LayerReferences.h>
#include <lumf/node/RepresentationNodes.h>

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace lumf {
namespace {

using test::ModelNodesFixture;

// What `getVersion` returns when no version is stored or a lookup has no target.
const LumfVersion unversioned { -1, -1, -1 };

TEST(LookupNodes, TargetIsTheLinkElseSourceElseLookupDestinations)
{
    // Representation index in the fixture's material "lookups", and the index
    // of the representation it resolves to (none: null).
    struct Case {
        std::size_t index;
        const char* what;
        std::optional<std::size_t> target;
    };
    // A link is tried first, then Source, then LookupDestinations. The steps fail differently: a
    // link that names nothing passes the search on (case 8), whereas a Source that names nothing
    // stops it (case 6). Targets that lead back to the lookup count as none.
    const Case cases[] = {
        { 2, "a relative link wins over Source", 0 },
        { 3, "Source", 1 },
        { 4, "LookupDestinations alone", 0 },
        { 5, "nothing stored", std::nullopt },
        { 6, "a Source naming nothing ends the search", std::nullopt },
        { 7, "a Source naming a material", std::nullopt },
        { 8, "a link naming nothing gives way to Source", 1 },
        { 9, "a Source naming the lookup itself", std::nullopt },
        { 10, "two lookups naming each other", std::nullopt },
        { 11, "the other of the two", std::nullopt },
    };
    ModelNodesFixture fixture;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto* lookup = fixture.representation<LumfRepresentationLookupNode>("lookups", c.index);
        ASSERT_TRUE(lookup);
        // An absent target becomes a null pointer, so one comparison covers both the resolved and
        // the unresolved cases.
        const LumfRepresentationNode* expected
            = c.target ? fixture.representation("lookups", *c.target) : nullptr;
        EXPECT_EQ(lookup->resolve(), expected);
    }
}

TEST(LookupNodes, FeatureCodeAndVersionAreTheTargets)
{
    ModelNodesFixture fixture(true);
    auto* svbrdf = fixture.representation("lookups", 0);
    auto* toSvbrdf = fixture.representation<LumfRepresentationLookupNode>("lookups", 2);
    auto* toLayered = fixture.representation<LumfRepresentationLookupNode>("lookups", 3);
    ASSERT_TRUE(svbrdf && toSvbrdf && toLayered);
    // The two lookups differ only in where they lead, so the codes 1 and 2 must come from the
    // targets.
    EXPECT_EQ(toSvbrdf->getFeatureCode(), 1);
    EXPECT_EQ(toLayered->getFeatureCode(), 2);
    EXPECT_EQ(toSvbrdf->getVersion(), (LumfVersion { 1, 2, 3 }));
    EXPECT_EQ(toSvbrdf->getTargetVersionMajor(), 1);
    EXPECT_EQ(toSvbrdf->getTargetVersionMinor(), 2);
    EXPECT_EQ(toSvbrdf->getTargetVersionRevision(), 3);
    EXPECT_EQ(toLayered->getVersion(), unversioned);

    // Setting a version passes through to the target. The lookup must not store one itself, or the
    // two could disagree later.
    toSvbrdf->setVersion(LumfVersion { 1, 5, 0 }, false, false);
    EXPECT_EQ(svbrdf->getVersion(), (LumfVersion { 1, 5, 0 }));
    EXPECT_FALSE(toSvbrdf->hasData("Version"));

    // Without target (also in a circle of lookups): feature 23, no version,
    // and setting one changes nothing.
    for (const std::size_t index : { 5u, 6u, 9u, 10u }) {
        SCOPED_TRACE(index);
        auto* lookup = fixture.representation<LumfRepresentationLookupNode>("lookups", index);
        ASSERT_TRUE(lookup);
        EXPECT_EQ(lookup->getFeatureCode(), 23);
        EXPECT_EQ(lookup->getVersion(), unversioned);
        EXPECT_EQ(lookup->getTargetVersionMajor(), -1);
        EXPECT_EQ(lookup->getTargetVersionMinor(), -1);
        EXPECT_EQ(lookup->getTargetVersionRevision(), -1);
        lookup->setVersion(LumfVersion { 1, 5, 0 }, true, false);
        EXPECT_FALSE(lookup->hasData("Version"));
    }
}

// Millimetres and pixels are settled separately. In case 3 the info gives only a height of 7, so
// the width stays 0 and is not filled in from the layers, while the pixels are still 300 x 400.
// The last two cases are circular and must end with zeros.
TEST(LayeredNodes, SizesComeFromTheInfoOrTheLargestLayer)
{
    // Representation index in the fixture's material "layers" and its
    // width and height in mm and in pixels.
    const std::vector<test::SizeCase> cases = {
        { 2, "two layers, one other operand and a lookup naming nothing", 50, 20, 300, 400 },
        { 3, "an info without WidthMM: no mm from the layers", 0, 7, 300, 400 },
        { 4, "operands that are no lookups", 0, 0, 0, 0 },
        { 5, "its own layer", 0, 0, 0, 0 },
        { 6, "the layer of its layer", 0, 0, 0, 0 },
    };
    ModelNodesFixture fixture;
    test::expectSizes(fixture, "layers", cases);
}

TEST(LayeredNodes, ReferencesAcrossTheMaterialsOfTheCollection)
{
    ModelNodesFixture fixture;
    const auto layered = [&](const std::string& material, std::size_t index) {
        return fixture.representation<LumfLayeredNode>(material, index);
    };
    // The null entry shows that the function clears the vector before filling it. The later calls
    // rely on this when they reuse `found`.
    std::vector<LumfLayeredNode*> found { nullptr };
    findLayeredReferences(*fixture.representation("layers", 0), found);
    // Material by material in name order; "other" names it twice but counts once.
    EXPECT_EQ(found,
        (std::vector<LumfLayeredNode*> {
            layered("layers", 2), layered("layers", 3), layered("other", 0) }));
    findLayeredReferences(*fixture.representation("models", 0), found);
    EXPECT_EQ(found, (std::vector<LumfLayeredNode*> { layered("other", 0) }));
    // Representations 6 and 7 are layers of each other; the search lists the direct reference and
    // does not follow the circle.
    findLayeredReferences(*fixture.representation("layers", 6), found);
    EXPECT_EQ(found, (std::vector<LumfLayeredNode*> { layered("layers", 7) }));
    findLayeredReferences(*fixture.representation("lookups", 0), found);
    EXPECT_TRUE(found.empty());

    // A material outside the collection of materials looks nowhere.
    auto* nested = dynamic_cast<LumfMaterialNode*>(fixture.material("other")->getChild("nested"));
    ASSERT_TRUE(nested);
    findLayeredReferences(*getRepresentation(*nested, 0), found);
    EXPECT_TRUE(found.empty());
    EXPECT_FALSE(nested->isUsedAsLayer());

    // Being named as a layer is what counts, not having layers: "other" refers to two materials,
    // but nothing refers to it.
    EXPECT_TRUE(fixture.material("layers")->isUsedAsLayer());
    EXPECT_TRUE(fixture.material("models")->isUsedAsLayer());
    EXPECT_FALSE(fixture.material("lookups")->isUsedAsLayer());
    EXPECT_FALSE(fixture.material("other")->isUsedAsLayer());
}

TEST(LayeredNodes, LayerSourceMaterialsInOrderOfFirstReference)
{
    ModelNodesFixture fixture;
    std::vector<LumfMaterialNode*> sources { nullptr };
    getLayerSourceMaterials(*fixture.material("other"), sources);
    // Each source appears once, however often it is named. A material whose layers lie within
    // itself is its own source, as "layers" shows next.
    EXPECT_EQ(sources,
        (std::vector<LumfMaterialNode*> {
            fixture.material("layers"), fixture.material("models") }));
    getLayerSourceMaterials(*fixture.material("layers"), sources);
    EXPECT_EQ(sources, (std::vector<LumfMaterialNode*> { fixture.material("layers") }));
    getLayerSourceMaterials(*fixture.material("lookups"), sources);
    EXPECT_TRUE(sources.empty());
}

} // namespace
} // namespace lumf
