/*
 * Exercises material items as trees in memory: sizes, ownership, assignment, cloning, stored
 * locations, the search for a descendant and construction from a file node. Most trees are built
 * from small helpers that hang uniform resources of distinct values below representations.
 * Comparing the resource pointers of a walk then tells sharing from copying, and the mean values
 * tell which resource a copy was made from. Only the test of the node constructor needs a file.
 */
#include "../LumfLogCapture.h"
#include "../MaterialTestSupport.h"
#include "../ResourceTestFile.h"

#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/UniformResources.h>

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

/// A representation that answers fixed sizes and records the sizes it is
/// given, standing in for the resource trees below a real one.
class SizedRepresentation final : public LumfRepresentationItem {
public:
    SizedRepresentation(PixelExtent pixels, SizeMM sizeMM)
        : m_pixels(pixels)
        , m_sizeMM(sizeMM)
    {
    }
    // The pixel extent stays as constructed; the setters below change the millimetre size alone.
    PixelExtent getMaxSizePixels() const override { return m_pixels; }
    SizeMM getMaxSizeMM() const override { return m_sizeMM; }
    // Deliberately not the maximum: the material takes the representations'
    // maximum sizes for its minimum too.
    SizeMM getMinSizeMM() const override { return { -1.0, -1.0 }; }
    // Each setter changes one axis of what getMaxSizeMM reports, so a test can see that the
    // material passed both axes on.
    void setWidthMM(double widthMM) override { m_sizeMM.first = widthMM; }
    void setHeightMM(double heightMM) override { m_sizeMM.second = heightMM; }

private:
    PixelExtent m_pixels;
    SizeMM m_sizeMM;
};

ov::SpectrumArray twoSpectra()
{
    ov::SpectrumArray spectra;
    spectra.wavelengths.resize(3);
    spectra.wavelengths << 400.0f, 550.0f, 700.0f;
    spectra.values.resize(2, 3);
    // Filled row by row: 0.1 to 0.3 is the first spectrum, 0.4 to 0.6 the second, each over the
    // three wavelengths.
    spectra.values << 0.1f, 0.2f, 0.3f, 0.4f, 0.5f, 0.6f;
    return spectra;
}

/// A representation holding one lookup leaf per resource, under the
/// semantic keys 0, 1, ...
std::unique_ptr<LumfRepresentationItem> representationHolding(
    const std::vector<ResourcePtr>& resources)
{
    auto representation = std::make_unique<LumfRepresentationItem>();
    // A null resource uses up a key too: { second, nullptr, first } puts `first` under key 2.
    int key = 0;
    for (const ResourcePtr& resource : resources)
        representation->setResourceItem(key++, LumfResourceItem::create(resource));
    return representation;
}

/// The resources of every resource item of the tree, in walk order.
std::vector<ResourcePtr> resourcesIn(LumfItem& root)
{
    std::vector<ResourcePtr> found;
    // Representation items are skipped, but an operator item is a resource item and adds a null
    // entry. A product of four leaves therefore gives five entries, the product's own first.
    forEachItemInSubtree(&root, [&found](LumfItem& item) {
        if (auto* resourceItem = dynamic_cast<LumfResourceItem*>(&item))
            found.push_back(resourceItem->getResource());
    });
    return found;
}

// With nothing to combine, the minimum stays at the largest double and the maxima at zero, so a
// caller must not take the minimum for a real size. A child index past the end gives null.
TEST(MaterialItems, SizesWithoutRepresentationsAreTheStartValues)
{
    const LumfMaterialItem material("M");
    EXPECT_EQ(material.getMinSizeMM(), SizeMM(DBL_MAX, DBL_MAX));
    EXPECT_EQ(material.getMaxSizeMM(), SizeMM(0.0, 0.0));
    EXPECT_EQ(material.getMaxSizePixels(), PixelExtent(0, 0));
    EXPECT_EQ(material.getNumChildren(), 0u);
    EXPECT_EQ(material.getChild(0), nullptr);
}

// Each axis is combined on its own, so a result may match no single representation: 512 x 64 and
// 128 x 256 give 512 x 256 pixels, and 10 x 40 and 30 x 20 give a maximum of 30 x 40 mm.
TEST(MaterialItems, SizesCombineTheRepresentationsPerAxis)
{
    LumfMaterialItem material("M");
    material.addRepresentation(
        std::make_unique<SizedRepresentation>(PixelExtent(512, 64), SizeMM(10.0, 40.0)));
    material.addRepresentation(
        std::make_unique<SizedRepresentation>(PixelExtent(128, 256), SizeMM(30.0, 20.0)));
    EXPECT_EQ(material.getMaxSizePixels(), PixelExtent(512, 256));
    EXPECT_EQ(material.getMaxSizeMM(), SizeMM(30.0, 40.0));
    // Had the material asked for the representations' minimum sizes, this would be -1 on both
    // axes.
    EXPECT_EQ(material.getMinSizeMM(), SizeMM(10.0, 20.0));
    ASSERT_EQ(material.getNumChildren(), 2u);
    EXPECT_EQ(material.getChild(1), material.getRepresentation(1));
    EXPECT_EQ(material.getChild(2), nullptr);

    // The sizes go to both representations, after which minimum and maximum are the same 5 x 7.
    material.setWidthMM(5.0);
    material.setHeightMM(7.0);
    EXPECT_EQ(material.getMaxSizeMM(), SizeMM(5.0, 7.0));
    EXPECT_EQ(material.getMinSizeMM(), SizeMM(5.0, 7.0));
}

TEST(MaterialItems, AddRepresentationTakesOwnershipAndParents)
{
    LumfMaterialItem material("M");
    // A null representation is refused and not stored, as the child count of 1 at the end
    // confirms.
    EXPECT_EQ(material.addRepresentation(nullptr), nullptr);
    LumfRepresentationItem* added
        = material.addRepresentation(std::make_unique<LumfRepresentationItem>(4));
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->getParent(), &material);
    // Both lookups start from the representation and reach the material, so they depend on the
    // parent link set when it was added.
    EXPECT_EQ(LumfItem::findMaterialItem(added), &material);
    EXPECT_EQ(LumfItem::getRootItem(added), &material);
    EXPECT_EQ(material.getNumChildren(), 1u);
}

TEST(MaterialItems, AssignCopiesFieldsAndLeavesARoot)
{
    LumfMaterialItem source("Source");
    source.setExampleSpectra(twoSpectra());
    source.getParameters()["p"] = std::int32_t(3);
    source.setName("named");
    source.addRepresentation(std::make_unique<LumfRepresentationItem>(4));
    source.addRepresentation(std::make_unique<LumfRepresentationItem>(3));

    LumfMaterialItem owner("Owner");
    LumfMaterialItem target("Target");
    // The target starts with a parent and a representation of its own, so that the test can see
    // both replaced.
    target.setParent(&owner);
    target.addRepresentation(std::make_unique<LumfRepresentationItem>(22));
    target.assign(source, 0);

    EXPECT_EQ(target.getParent(), nullptr);
    EXPECT_EQ(target.getMaterialName(), "Source");
    EXPECT_EQ(target.getName(), "named");
    EXPECT_TRUE(target.getParameters() == source.getParameters());
    EXPECT_EQ(target.getExampleSpectra().values, source.getExampleSpectra().values);
    EXPECT_EQ(target.getExampleSpectra().wavelengths, source.getExampleSpectra().wavelengths);
    ASSERT_EQ(target.getNumChildren(), 2u);
    for (std::size_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        // The representations are copies, not the source's objects: each has the same type but the
        // target as its parent.
        EXPECT_NE(target.getRepresentation(i), source.getRepresentation(i));
        EXPECT_EQ(target.getRepresentation(i)->getParent(), &target);
        EXPECT_EQ(
            target.getRepresentation(i)->getItemType(), source.getRepresentation(i)->getItemType());
    }
}

// Assignment otherwise drops the parent and replaces the representations, so assigning an item to
// itself must leave before either step. The same representation pointer afterwards shows that
// nothing was rebuilt.
TEST(MaterialItems, SelfAssignChangesNothing)
{
    LumfMaterialItem owner("Owner");
    LumfMaterialItem material("M");
    material.setParent(&owner);
    LumfRepresentationItem* representation
        = material.addRepresentation(std::make_unique<LumfRepresentationItem>(4));
    material.assign(material, 1);
    EXPECT_EQ(material.getParent(), &owner);
    EXPECT_EQ(material.getMaterialName(), "M");
    ASSERT_EQ(material.getNumChildren(), 1u);
    EXPECT_EQ(material.getRepresentation(0), representation);
}

TEST(MaterialItems, ShallowCloneSharesResourcesDeepCloneKeepsSharingWithinItself)
{
    const ResourcePtr shared = makeUniformResource(0.25f, 4);
    const ResourcePtr own = makeUniformResource(0.75f, 4);
    LumfMaterialItem material("M");
    material.addRepresentation(representationHolding({ shared, own }));
    material.addRepresentation(representationHolding({ shared }));
    const std::vector<ResourcePtr> original = resourcesIn(material);
    // The walk goes through the first representation's keys 0 and 1 and then the second's key 0,
    // so `shared` is at positions 0 and 2.
    ASSERT_EQ(original, (std::vector<ResourcePtr> { shared, own, shared }));

    // Flags other than 1 are tried as well as 0: 2 and -1 must also share the resources.
    for (const int shallowFlag : { 0, 2, -1 }) {
        SCOPED_TRACE(shallowFlag);
        const auto shallow = material.clone(shallowFlag);
        EXPECT_EQ(resourcesIn(*shallow), original);
    }

    const auto deep = material.clone(1);
    const std::vector<ResourcePtr> copies = resourcesIn(*deep);
    ASSERT_EQ(copies.size(), 3u);
    for (const ResourcePtr& copy : copies) {
        ASSERT_TRUE(copy);
        EXPECT_NE(copy, shared);
        EXPECT_NE(copy, own);
    }
    // Positions 0 and 2 lie in different representations, so copies have to be tracked across the
    // whole material; tracking them per representation would give two copies of `shared`.
    EXPECT_EQ(copies[0], copies[2]) << "items that shared a resource share its copy";
    EXPECT_NE(copies[0], copies[1]);
    EXPECT_FLOAT_EQ(copies[0]->getMeanValue(), 0.25f);
    EXPECT_FLOAT_EQ(copies[1]->getMeanValue(), 0.75f);
    EXPECT_EQ(resourcesIn(material), original) << "the source keeps its resources";
}

TEST(MaterialItems, DetachSharedResourcesCopiesEachResourceOnce)
{
    const ResourcePtr shared = makeUniformResource(2.0f, 4);
    const ResourcePtr own = makeUniformResource(3.0f, 4);
    // Walk order gives the product itself at 0, `shared` at 1 and 3, `own` at 2 and the empty leaf
    // at 4.
    LumfResourceItem product(ResourceOperatorType(ResourceOperatorTypeBase::Mul));
    product.addChild(LumfResourceItem::create(shared));
    product.addChild(LumfResourceItem::create(own));
    product.addChild(LumfResourceItem::create(shared));
    product.addChild(LumfResourceItem::create(nullptr));

    detachSharedResources(&product);
    const std::vector<ResourcePtr> copies = resourcesIn(product);
    ASSERT_EQ(copies.size(), 5u);
    EXPECT_FALSE(copies[0]) << "the operator holds no data and gets none";
    EXPECT_NE(copies[1], shared);
    EXPECT_EQ(copies[1], copies[3]);
    EXPECT_NE(copies[2], own);
    EXPECT_NE(copies[2], copies[1]);
    EXPECT_FALSE(copies[4]);
    EXPECT_FLOAT_EQ(copies[1]->getMeanValue(), 2.0f);
    EXPECT_FLOAT_EQ(copies[2]->getMeanValue(), 3.0f);

    // A null root is accepted and nothing is done.
    detachSharedResources(nullptr);
}

// Locations belong to the resource that claims them first, in the order of the representations and
// then of their keys. Another resource naming the same locations loses them, while the same
// resource may repeat them or claim others as well, as `first` does with "Textures/gloss".
TEST(MaterialItems, ConflictingLocationsAreDroppedByTheLaterClaimant)
{
    const ResourcePtr first = makeUniformResource(1.0f, 4);
    const ResourcePtr second = makeUniformResource(2.0f, 4);
    const std::vector<std::string> stored { "Textures/albedo" };
    const std::vector<std::string> other { "Textures/gloss" };
    LumfMaterialItem material("M");
    auto* a = material.addRepresentation(representationHolding({ first, first, second }));
    auto* b = material.addRepresentation(representationHolding({ second, nullptr, first }));
    struct Case {
        LumfRepresentationItem* representation;
        int key;
        std::vector<std::string> locations;
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases {
        { a, 0, stored, stored }, // first claim
        { a, 1, stored, stored }, // same object, same locations
        { a, 2, {}, {} }, // nothing stored: nothing to check
        { b, 0, stored, {} }, // other data under claimed locations
        { b, 1, other, {} }, // no data: the locations mean nothing
        { b, 2, other, other }, // first claim of other locations
    };
    // All locations are set before the check runs, since whether one entry conflicts depends on
    // the entries ahead of it.
    for (const Case& c : cases)
        c.representation->findResource(c.key, false)->setResourceLocations(c.locations);

    LumfMaterialItem::detachConflictingResourceLocations({ a, b });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(c.representation->findResource(c.key, false)->getResourceLocations(), c.expected);
    }
}

// The set passed in is emptied first, so "stale" is gone, and "b", named by both leaves, appears
// once.
TEST(MaterialItems, CollectAllResourceLocationsStartsEmpty)
{
    LumfMaterialItem material("M");
    auto* representation = material.addRepresentation(
        representationHolding({ makeUniformResource(1.0f, 4), makeUniformResource(2.0f, 4) }));
    representation->findResource(0, false)->setResourceLocations({ "a", "b" });
    representation->findResource(1, false)->setResourceLocations({ "b", "c" });
    std::set<std::string> locations { "stale" };
    material.collectAllResourceLocations(locations);
    EXPECT_EQ(locations, (std::set<std::string> { "a", "b", "c" }));
}

// Two layers of type 2 hang below the root. Each has a specular item, but only the top one has a
// diffuse item, so the same type can be unique below one layer and ambiguous below the root.
TEST(MaterialItems, FindDescendantNeedsExactlyOneMatch)
{
    constexpr int specular = 4;
    constexpr int diffuse = 3;
    constexpr int layering = 15;
    LumfRepresentationItem root(layering);
    auto* bottom = root.addSubItem(std::make_unique<LumfRepresentationItem>(2));
    auto* top = root.addSubItem(std::make_unique<LumfRepresentationItem>(2));
    auto* bottomSpecular = bottom->addSubItem(std::make_unique<LumfRepresentationItem>(specular));
    auto* topDiffuse = top->addSubItem(std::make_unique<LumfRepresentationItem>(diffuse));
    top->addSubItem(std::make_unique<LumfRepresentationItem>(specular));

    struct Case {
        LumfItem* item;
        int type;
        LumfRepresentationItem* expected;
        bool warned;
    };
    // The start item itself counts as a match, and the search only goes down: from the bottom
    // specular item the diffuse one is not found. No match gives null in silence, while two
    // matches give null and a warning.
    const std::vector<Case> cases {
        { nullptr, specular, nullptr, false },
        { &root, layering, &root, false },
        { bottom, specular, bottomSpecular, false },
        { &root, diffuse, topDiffuse, false },
        { &root, 9, nullptr, false },
        { &root, specular, nullptr, true },
        { bottomSpecular, diffuse, nullptr, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // A new capture for each case keeps a warning from being counted again in the next one.
        LumfLogCapture log;
        EXPECT_EQ(LumfRepresentationItem::findDescendant(c.item, c.type), c.expected);
        EXPECT_EQ(log.lines(),
            c.warned ? std::vector<std::wstring> { L"Found multiple nodes unexpectedly" }
                     : std::vector<std::wstring> {});
    }

    // From the material item, below which only representations can match.
    LumfMaterialItem material("M");
    auto* held = material.addRepresentation(std::make_unique<LumfRepresentationItem>(specular));
    EXPECT_EQ(LumfRepresentationItem::findDescendant(&material, specular), held);
}

TEST(MaterialItems, NodeConstructorReadsTheOwningMaterial)
{
    // Both cases are needed: a material without stored spectra has to give empty arrays.
    for (const bool withSpectra : { false, true }) {
        SCOPED_TRACE(withSpectra);
        test::ResourceTestFile fixture;
        LumfMaterialNode* materialNode = test::addMaterial(fixture.file(), "Paint");
        ASSERT_TRUE(materialNode);
        LumfRepresentationNode* representationNode
            = test::addRepresentation(*materialNode, "com.orvane.Svbrdf", {});
        ASSERT_TRUE(representationNode);
        const ov::SpectrumArray spectra = twoSpectra();
        if (withSpectra) {
            LumfSpectrumArrayNode* spectraNode = materialNode->getExampleReflectanceSpectra(true);
            ASSERT_TRUE(spectraNode);
            const std::uint64_t count = 3;
            // One row per spectrum and one column per wavelength, so the second dimension must
            // equal the count of wavelengths.
            const std::uint64_t dims[2] = { 2, 3 };
            ASSERT_TRUE(writeFloatArray(
                *spectraNode, "Wavelengths", spectra.wavelengths.data(), 1, &count));
            ASSERT_TRUE(writeFloatArray(*spectraNode, "Data", spectra.values.data(), 2, dims));
        }

        // The constructor is given the representation's node, yet the name, file path and spectra
        // come from the material that holds it.
        const LumfMaterialItem material(representationNode);
        EXPECT_EQ(material.getMaterialName(), "Paint");
        EXPECT_EQ(material.getFilePath(), std::filesystem::path(fixture.path()).wstring());
        EXPECT_EQ(material.getParent(), nullptr);
        ASSERT_EQ(material.getNumChildren(), 1u);
        EXPECT_EQ(material.getRepresentation(0)->getParent(), &material);
        if (withSpectra) {
            EXPECT_EQ(material.getExampleSpectra().values, spectra.values);
            EXPECT_EQ(material.getExampleSpectra().wavelengths, spectra.wavelengths);
        } else {
            EXPECT_EQ(material.getExampleSpectra().values.size(), 0);
            EXPECT_EQ(material.getExampleSpectra().wavelengths.size(), 0);
        }
    }
}

TEST(MaterialItems, NullNodeGivesAnEmptyItem)
{
    // The cast names the node constructor explicitly. A null node is valid input and gives an item
    // with no name, path or children.
    const LumfMaterialItem material(static_cast<const LumfBaseNode*>(nullptr));
    EXPECT_EQ(material.getMaterialName(), "");
    EXPECT_EQ(material.getFilePath(), L"");
    EXPECT_EQ(material.getNumChildren(), 0u);
}

} // namespace
} // namespace lumf::resource
