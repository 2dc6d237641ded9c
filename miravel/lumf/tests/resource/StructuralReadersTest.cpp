/*
 * Checks how the representation nodes of a material file are read into a tree of representation
 * items. Each test builds nodes in a file, reads them through an item with a resource cache, and
 * then inspects the item's type, name, version, class, parameters, resources and sub-items. A
 * false result does not imply an empty item: a refused node can leave its type key as the name,
 * and the operands that could be read stay in the tree. Further tests cover the rules by which
 * values are chosen when several sources compete, and the sharing of decoded images within one
 * read.
 */
#include "../LumfLogCapture.h"
#include "../ResourceOperatorTestSupport.h"

#include <lumf/MaterialFileError.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <gtest/gtest.h>

#include <boost/variant/get.hpp>

#include <limits>
#include <optional>
#include <string>

namespace lumf::resource {
namespace {

using lumf::test::addOperand;
using lumf::test::OperatorFile;
using lumf::test::writeFloat;
using Type = RepresentationItemType;

// The key is passed on by reference, and the `Case` table of the filter test stores such
// references. This relies on `staticTypeKey` returning a reference to a string that outlives the
// call.
const std::string& summationKey()
{
    return LumfSummationOperatorNode::staticTypeKey();
}
const std::string& multiplicationKey()
{
    return LumfMultiplicationOperatorNode::staticTypeKey();
}
const std::string& transparencyKey()
{
    return LumfTransparencyFilterNode::staticTypeKey();
}
const std::string& clearCoatKey()
{
    return LumfClearCoatFilterNode::staticTypeKey();
}

// Stores the flag as an array of one dimension with one element, using a byte for the value.
void writeBool(LumfBaseNode& node, const std::string& name, bool value)
{
    const std::uint8_t flag = value ? 1 : 0;
    const std::uint64_t one = 1;
    node.writeBooleanData(name, &flag, 1, &one);
}

// Returns an empty optional when the item has no such parameter, which keeps "not set" apart from
// "set to an empty string". The transmission and processing info tests depend on that difference.
std::optional<std::wstring> stringParameter(const LumfItem& item, const std::string& name)
{
    const auto found = item.getParameters().find(name);
    if (found == item.getParameters().end())
        return std::nullopt;
    // The reference form of `boost::get` throws when the parameter holds another type, so a
    // parameter stored with the wrong type fails the test instead of looking absent.
    return boost::get<std::wstring>(found->second);
}

/// A file with one material "m" whose representations the tests build, and
/// one item read from them with one cache.
struct ReaderFile : OperatorFile {
    // As a member of the derived struct, the cache is destroyed before the `OperatorFile` part
    // that holds the file.
    ResourceCache cache;

    // Adds a 2 x 2 image and a lookup to it under the operators of `representation`. The image is
    // named after the semantic number, so different semantics in one file get different images;
    // adding the same semantic twice would ask for the same name again.
    LumfResourceLookupOperatorNode* addResource(LumfBaseNode& representation, int semantic)
    {
        addImage("image" + std::to_string(semantic), 2, 2);
        return addLookup(operatorsOf(representation), getResourceSemanticKey(semantic),
            { "image" + std::to_string(semantic) });
    }
};

TEST(RepresentationReaders, NullNodesLeaveTheItemUnchanged)
{
    ResourceCache cache;
    // The item starts with a type and a version of its own, so that a reader which resets the item
    // before checking for null would be noticed.
    LumfRepresentationItem item(Type::Svbrdf, { 1, 2, 0 });
    EXPECT_FALSE(item.readFromNode(nullptr, cache));
    EXPECT_FALSE(item.addChildFromNode(nullptr, cache));
    // Refusing a null node must not leave an entry for the semantic behind; the resource count
    // below has to stay 0.
    EXPECT_FALSE(item.setResourceFromNode(ClearCoatIOR, nullptr, cache));
    EXPECT_FALSE(item.readOperatorNode(nullptr, cache));
    EXPECT_FALSE(item.readFilterNode(nullptr, cache));
    EXPECT_FALSE(item.readClearCoatFilterNode(nullptr, cache));
    EXPECT_FALSE(item.readLayeredNode(nullptr, cache));
    EXPECT_EQ(item.getItemType(), Type::Svbrdf);
    EXPECT_EQ(item.getVersion(), (LumfVersion { 1, 2, 0 }));
    EXPECT_EQ(item.getNumSubItems(), 0u);
    EXPECT_EQ(item.getNumResources(), 0u);
    EXPECT_TRUE(item.getParameters().empty());
}

TEST(RepresentationReaders, OperatorWithAGapKeepsItsOtherOperandsAndIsRefused)
{
    ReaderFile file;
    // Operands 0 and 2 are present and 1 is not. The reader has to notice the gap, yet must not
    // stop at it, because operand 2 is still expected in the result.
    LumfRepresentationNode* summation = file.addRepresentation(summationKey());
    addOperand(*summation, 0, multiplicationKey());
    addOperand(*summation, 2, transparencyKey());

    LumfRepresentationItem item;
    EXPECT_FALSE(item.readFromNode(summation, file.cache));
    // A refused node has no type; its type key is kept as the name, so that the item still tells
    // what was found.
    EXPECT_EQ(item.getItemType(), Type::None);
    EXPECT_EQ(item.getName(), "com.orvane.SummationOperator");
    // The operands close up: node operand 2 becomes sub-item 1. A sub-item's position is therefore
    // not the operand index when the read was refused.
    ASSERT_EQ(item.getNumSubItems(), 2u);
    EXPECT_EQ(item.getSubItem(0)->getItemType(), Type::MultiplicationOperator);
    EXPECT_EQ(item.getSubItem(1)->getItemType(), Type::TransparencyFilter);
    EXPECT_EQ(item.getSubItem(0)->getParent(), &item);

    // Without the gap the same operator is accepted and keeps its own type.
    addOperand(*summation, 1, multiplicationKey());
    // A fresh item, so that nothing left from the refused read can influence this one.
    LumfRepresentationItem complete;
    EXPECT_TRUE(complete.readFromNode(summation, file.cache));
    EXPECT_EQ(complete.getItemType(), Type::SummationOperator);
    // The name is for refused nodes. An accepted one is identified by its type and leaves the name
    // empty.
    EXPECT_TRUE(complete.getName().empty());
    EXPECT_EQ(complete.getNumSubItems(), 3u);
}

TEST(RepresentationReaders, SvbrdfReadsHeightAndAlphaAndItsOperandsInIndexOrder)
{
    ReaderFile file;
    LumfRepresentationNode* svbrdf = file.addRepresentation(LumfSvbrdfNode::staticTypeKey());
    svbrdf->setVersion({ 1, 4, 0 }, false, false);
    file.addResource(*svbrdf, SvbrdfHeight);
    file.addResource(*svbrdf, SvbrdfAlpha);
    // Added in reverse, operand 1 before operand 0. The sub-items must come out by index, not by
    // order of creation.
    addOperand(*svbrdf, 1, transparencyKey());
    addOperand(*svbrdf, 0, multiplicationKey());

    LumfRepresentationItem item;
    EXPECT_TRUE(item.readFromNode(svbrdf, file.cache));
    EXPECT_EQ(item.getItemType(), Type::Svbrdf);
    EXPECT_EQ(item.getVersion(), (LumfVersion { 1, 4, 0 }));
    EXPECT_EQ(item.getRepresentationClass(false), RepresentationClass::SVBRDF);
    ASSERT_EQ(item.getNumResources(), 2u);
    EXPECT_TRUE(item.findResource(SvbrdfHeight, false));
    EXPECT_TRUE(item.findResource(SvbrdfAlpha, false));
    // Resources get the item as their parent just as sub-items do.
    EXPECT_EQ(item.findResource(SvbrdfAlpha, false)->getParent(), &item);
    ASSERT_EQ(item.getNumSubItems(), 2u);
    EXPECT_EQ(item.getSubItem(0)->getItemType(), Type::MultiplicationOperator);
    EXPECT_EQ(item.getSubItem(1)->getItemType(), Type::TransparencyFilter);
}

TEST(RepresentationReaders, OnlyTopLevelRepresentationsTakeAClass)
{
    ReaderFile file;
    LumfRepresentationNode* coat = file.addRepresentation(clearCoatKey());
    // The coat sits directly in the material's list, so its stored class is taken over. Its input
    // and the input's operand are parts of it and must report no class of their own.
    coat->writeStringData("RepresentationClass", L"CarPaint2");
    LumfBaseNode* input = coat->createChild("com.orvane.Input", multiplicationKey(), false);
    addOperand(*input, 0, transparencyKey());
    LumfRepresentationNode* layering
        = file.addRepresentation(LumfLayeringOperatorNode::staticTypeKey());
    // An operand of a layering, one level below the material's list. Its stored class must
    // nevertheless be read, unlike that of an ordinary operator's operand.
    LumfRepresentationNode* layer = addOperand(*layering, 0, LumfSvbrdfNode::staticTypeKey());
    layer->writeStringData("RepresentationClass", L"SVBSDF");

    LumfRepresentationItem coatItem;
    coatItem.readFromNode(coat, file.cache);
    EXPECT_EQ(coatItem.getRepresentationClass(false), RepresentationClass::CarPaint2);
    ASSERT_EQ(coatItem.getNumSubItems(), 1u);
    // The input's grandparent is the material's list, not the material: the
    // input inherits rather than storing the class the node would answer.
    const LumfRepresentationItem* inputItem = coatItem.getSubItem(0);
    EXPECT_EQ(inputItem->getItemType(), Type::MultiplicationOperator);
    EXPECT_FALSE(inputItem->getRepresentationClass(false).isSet());
    ASSERT_EQ(inputItem->getNumSubItems(), 1u);
    // The same holds one level deeper, for the operand of the input.
    EXPECT_FALSE(inputItem->getSubItem(0)->getRepresentationClass(false).isSet());

    // The operands of a layering are representations in their own right.
    LumfRepresentationItem layeringItem;
    EXPECT_TRUE(layeringItem.readFromNode(layering, file.cache));
    ASSERT_EQ(layeringItem.getNumSubItems(), 1u);
    EXPECT_EQ(
        layeringItem.getSubItem(0)->getRepresentationClass(false), RepresentationClass::SVBSDF);

    // So are the representations an edit keeps for what it works on.
    LumfMiravelEditNode* edit = file.material->getMiravelToolsNode(true)->getEditNode(true);
    ASSERT_TRUE(edit);
    // `createChild` returns a base node, so the cast also confirms that the type key produced a
    // representation; the assertion below stops the test if it did not.
    auto* kept
        = dynamic_cast<LumfRepresentationNode*>(edit->getEditInputSemantics(true)->createChild(
            "0", LumfSvbrdfNode::staticTypeKey(), false));
    ASSERT_TRUE(kept);
    LumfRepresentationItem keptItem;
    EXPECT_TRUE(keptItem.readFromNode(kept, file.cache));
    // The test stored no class on this node, so SVBRDF has to follow from the node itself. An
    // unset class here would mean it was treated as a mere operand.
    EXPECT_EQ(keptItem.getRepresentationClass(false), RepresentationClass::SVBRDF);
}

TEST(RepresentationReaders, FiltersReadTheirResourceAndTheirInput)
{
    // One row per filter kind: the node to create, the resource semantic it reads and the item
    // type expected.
    struct Case {
        const std::string& typeKey;
        int semantic;
        int itemType;
    };
    for (const Case& filter : { Case { LumfDisplacementFilterNode::staticTypeKey(),
                                    DisplacementHeight, Type::DisplacementFilter },
             Case { transparencyKey(), TransparencyAlpha, Type::TransparencyFilter } }) {
        SCOPED_TRACE(filter.typeKey);
        ReaderFile file;
        LumfRepresentationNode* withInput = file.addRepresentation(filter.typeKey);
        file.addResource(*withInput, filter.semantic);
        // A filter has one input under a fixed child name, where operators have operands numbered
        // by index.
        withInput->createChild("com.orvane.Input", summationKey(), false);
        LumfRepresentationNode* bare = file.addRepresentation(filter.typeKey);

        LumfRepresentationItem item;
        EXPECT_TRUE(item.readFromNode(withInput, file.cache));
        EXPECT_EQ(item.getItemType(), filter.itemType);
        EXPECT_EQ(item.getNumResources(), 1u);
        EXPECT_TRUE(item.findResource(filter.semantic, false));
        ASSERT_EQ(item.getNumSubItems(), 1u);
        EXPECT_EQ(item.getSubItem(0)->getItemType(), Type::SummationOperator);

        // A filter with neither resource nor input is still accepted. Both are optional, and
        // nothing is put in their place.
        LumfRepresentationItem bareItem;
        EXPECT_TRUE(bareItem.readFromNode(bare, file.cache));
        EXPECT_EQ(bareItem.getNumResources(), 0u);
        EXPECT_EQ(bareItem.getNumSubItems(), 0u);
    }
}

TEST(RepresentationReaders, ClearCoatIndexOfRefraction)
{
    // `twoValues` stands for a dataset that exists but cannot be read as a single number.
    enum class Binder { absent, onePointFive, twoValues };
    struct Case {
        const char* name;
        bool iorResource;
        Binder binder;
        std::optional<float> uniformValue; // the uniform stored from "BinderIOR"
        // Whether the item has any entry for the semantic. "resource wins" has one without a
        // uniform value from the binder, so the two fields are not the same question.
        bool hasKey;
    };
    // A resource takes precedence over "BinderIOR". The binder value is used when there is no
    // resource, an unreadable one becomes 1.0, and with neither source no entry is created. The
    // fallback is thus tied to a dataset that exists: {1.3, 1.4} gives 1.0, not 1.3, and an absent
    // dataset gives nothing.
    const Case cases[] = {
        { "binder only", false, Binder::onePointFive, 1.5f, true },
        { "unreadable binder", false, Binder::twoValues, 1.0f, true },
        { "neither", false, Binder::absent, std::nullopt, false },
        { "resource wins", true, Binder::onePointFive, std::nullopt, true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderFile file;
        LumfRepresentationNode* coat = file.addRepresentation(clearCoatKey());
        if (c.iorResource)
            file.addResource(*coat, ClearCoatIOR);
        if (c.binder == Binder::onePointFive)
            writeFloat(*coat, "BinderIOR", 1.5f);
        if (c.binder == Binder::twoValues) {
            const float values[] = { 1.3f, 1.4f };
            // One dimension of extent two, which makes the dataset valid in the file but not a
            // single value.
            const std::uint64_t two = 2;
            coat->writeData("BinderIOR", values, H5T_NATIVE_FLOAT, sizeof(float), 1, &two);
        }

        LumfRepresentationItem item;
        EXPECT_TRUE(item.readFromNode(coat, file.cache));
        EXPECT_EQ(item.getItemType(), Type::ClearCoatFilter);
        const LumfResourceItem* ior = item.findResource(ClearCoatIOR, false);
        // Stops here when the presence is wrong, since the lines after the branch dereference
        // `ior`.
        ASSERT_EQ(ior != nullptr, c.hasKey);
        if (!c.uniformValue) {
            // For "resource wins" this rules out the uniform of 1.5 that the binder would have
            // produced. For "neither" `ior` is null and the condition is false at once; the
            // assertion above has already settled that case.
            EXPECT_FALSE(ior && ior->getResource()
                && ior->getResource()->parameterType == RepresentationParameterType::IOR
                && ior->getResource()->getMeanValue() == 1.5f);
            continue;
        }
        ASSERT_TRUE(ior->getResource());
        EXPECT_EQ(ior->getResource()->parameterType, RepresentationParameterType::IOR);
        EXPECT_FLOAT_EQ(ior->getResource()->getMeanValue(), *c.uniformValue);
        // The index is stored as a uniform of one channel, not as a colour.
        EXPECT_EQ(ior->getResource()->getDimensions(0).channels, 1u);
        EXPECT_EQ(ior->getParent(), &item);
    }
}

// A NaN or infinite binder index would refract every direction into NaN.
TEST(RepresentationReaders, NonFiniteBinderIndexIsRefused)
{
    // Both kinds of value are readable floats, so the fallback to 1.0 for unreadable binders does
    // not apply; the read has to end in an error.
    for (const float binder :
        { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() }) {
        SCOPED_TRACE(binder);
        ReaderFile file;
        LumfRepresentationNode* coat = file.addRepresentation(clearCoatKey());
        writeFloat(*coat, "BinderIOR", binder);
        LumfRepresentationItem item;
        try {
            item.readFromNode(coat, file.cache);
            // Reached only if no exception was thrown, which would otherwise let the test pass
            // unnoticed.
            ADD_FAILURE() << "read without error";
        } catch (const MaterialFileError& error) {
            // The message names the dataset and the path of the node, so that the faulty place can
            // be found in a file with many representations.
            EXPECT_EQ(std::string(error.what()),
                "\"BinderIOR\" of \"" + coat->getPath() + "\" is not a finite number.");
        }
    }
}

TEST(RepresentationReaders, ClearCoatTransmission)
{
    struct Case {
        const char* name;
        // An empty optional means the dataset is not written at all, which is a different input
        // from a stored false.
        std::optional<bool> noRefraction;
        std::optional<bool> useSolidAngleCompression;
        const wchar_t* storedVariant; // null: no "TransmissionVariant"
        const wchar_t* representationClass;
        const wchar_t* model;
        const wchar_t* variant;
    };
    // "NoRefraction" selects the model, and an absent dataset counts as false, as "both false" and
    // "no datasets" show. The refractive model is marked "NoSolidAngleCompression" unless
    // compression is switched on, and a stored variant replaces that default. In the last row a
    // variant is stored but an empty one is expected; the row sets both "NoRefraction" and the
    // volumetric class, so it does not tell which of them clears it.
    const Case cases[] = {
        { "no refraction", true, std::nullopt, nullptr, nullptr, L"NonRefractiveDirac", L"" },
        { "both false", false, false, nullptr, nullptr, L"RefractiveDirac",
            L"NoSolidAngleCompression" },
        { "no datasets", std::nullopt, std::nullopt, nullptr, nullptr, L"RefractiveDirac",
            L"NoSolidAngleCompression" },
        { "solid angle compression", false, true, nullptr, nullptr, L"RefractiveDirac", L"" },
        { "stored variant", std::nullopt, std::nullopt, L"DSPBR2020x", nullptr, L"RefractiveDirac",
            L"DSPBR2020x" },
        { "volumetric", true, std::nullopt, L"DSPBR2020x", L"Volumetric", L"NonRefractiveDirac",
            L"" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ReaderFile file;
        LumfRepresentationNode* coat = file.addRepresentation(clearCoatKey());
        if (c.noRefraction)
            writeBool(*coat, "NoRefraction", *c.noRefraction);
        if (c.useSolidAngleCompression)
            writeBool(*coat, "UseSolidAngleCompression", *c.useSolidAngleCompression);
        if (c.storedVariant)
            coat->writeStringData("TransmissionVariant", c.storedVariant);
        if (c.representationClass)
            coat->writeStringData("RepresentationClass", c.representationClass);

        LumfRepresentationItem item;
        EXPECT_TRUE(item.readFromNode(coat, file.cache));
        EXPECT_EQ(stringParameter(item, "TransmissionModel"), std::wstring(c.model));
        // Comparing with the optional means an expected empty string needs a parameter that exists
        // and is empty; an item without the parameter would fail.
        EXPECT_EQ(stringParameter(item, "TransmissionVariant"), std::wstring(c.variant));
    }
}

TEST(RepresentationReaders, ClearCoatInputAndNormal)
{
    ReaderFile file;
    LumfRepresentationNode* coat = file.addRepresentation(clearCoatKey());
    // A normal resource without any index of refraction: the two are read independently, and the
    // check below makes sure the normal does not bring an index entry with it.
    file.addResource(*coat, ClearCoatNormal);
    LumfBaseNode* input = coat->createChild("com.orvane.Input", multiplicationKey(), false);
    // The input is itself an operator with an operand, so the reader has to descend two levels
    // below the coat.
    addOperand(*input, 0, summationKey());

    LumfRepresentationItem item;
    EXPECT_TRUE(item.readFromNode(coat, file.cache));
    EXPECT_TRUE(item.findResource(ClearCoatNormal, false));
    EXPECT_FALSE(item.findResource(ClearCoatIOR, false));
    ASSERT_EQ(item.getNumSubItems(), 1u);
    EXPECT_EQ(item.getSubItem(0)->getItemType(), Type::MultiplicationOperator);
    ASSERT_EQ(item.getSubItem(0)->getNumSubItems(), 1u);
    EXPECT_EQ(item.getSubItem(0)->getSubItem(0)->getItemType(), Type::SummationOperator);
}

TEST(RepresentationReaders, LayeredKeepsValidLayersAndSkipsTheOthers)
{
    ReaderFile file;
    LumfMaterialNode* other = lumf::test::addMaterial(file.file, "other");
    // The two valid targets differ in type, version and material. Each layer item can therefore be
    // matched to its target, and a version taken from the layered node would be noticed.
    LumfRepresentationNode* bottom = lumf::test::addRepresentation(
        *other, LumfSvbrdfNode::staticTypeKey(), LumfVersion { 1, 5, 0 });
    LumfRepresentationNode* top
        = lumf::test::addRepresentation(*file.material, clearCoatKey(), LumfVersion { 1, 7, 1 });
    // A representation that belongs to no material.
    auto* loose = dynamic_cast<LumfRepresentationNode*>(
        file.file.getRootNode()->createChild("loose", LumfSvbrdfNode::staticTypeKey(), false));
    // Every target has to exist, because `lookupTo` treats a null target as a request for a
    // dangling link.
    ASSERT_TRUE(bottom && top && loose);

    LumfRepresentationNode* layered = file.addRepresentation(LumfLayeredNode::staticTypeKey());
    // Adds operand `index` as a lookup whose link leads to `target`, or for null to a path where
    // the test creates nothing.
    const auto lookupTo = [&](std::size_t index, const LumfRepresentationNode* target) {
        LumfRepresentationNode* lookup
            = addOperand(*layered, index, LumfRepresentationLookupNode::staticTypeKey());
        lookup->writeLink("LookupDestination",
            target ? lookup->makeLinkPath(target, false, false) : "/nowhere/at/all");
    };
    // Five operands, of which 0 and 4 can be used. The unusable ones lie between them, so the
    // reader must carry on after each.
    lookupTo(0, bottom);
    addOperand(*layered, 1, summationKey()); // a plain representation, no lookup
    lookupTo(2, nullptr); // dangling
    lookupTo(3, loose);
    lookupTo(4, top);

    // Capturing starts right before the read, so that lines logged while building the file are not
    // counted.
    LumfLogCapture log;
    LumfRepresentationItem item;
    // Skipped layers do not make the read fail, in contrast to the gap in a summation, which does.
    EXPECT_TRUE(item.readFromNode(layered, file.cache));
    EXPECT_EQ(item.getItemType(), Type::Layered);
    // The kept layers close up: operands 0 and 4 become sub-items 0 and 1.
    ASSERT_EQ(item.getNumSubItems(), 2u);
    struct Expected {
        int itemType;
        LumfVersion version;
        const wchar_t* material;
    };
    const Expected expected[]
        = { { Type::Svbrdf, { 1, 5, 0 }, L"other" }, { Type::ClearCoatFilter, { 1, 7, 1 }, L"m" } };
    for (std::size_t i = 0; i < 2; ++i) {
        const LumfRepresentationItem* layer = item.getSubItem(i);
        EXPECT_EQ(layer->getItemType(), expected[i].itemType);
        EXPECT_EQ(layer->getVersion(), expected[i].version);
        EXPECT_EQ(layer->getParent(), &item);
        // A layer item is a reference, not a copy of the target. It carries the target's type and
        // version, and as its sole parameter the name of the material that owns the target. This
        // is also why a representation outside any material cannot be a layer.
        ASSERT_EQ(layer->getParameters().size(), 1u);
        EXPECT_EQ(stringParameter(*layer, "target"), std::wstring(expected[i].material));
        EXPECT_EQ(layer->getNumResources(), 0u);
        EXPECT_EQ(layer->getNumSubItems(), 0u);
    }
    // One line for each of the three skipped operands 1, 2 and 3.
    EXPECT_EQ(log.lines().size(), 3u);

    // A layered node without operands is valid and gives an item without sub-items.
    LumfRepresentationNode* empty = file.addRepresentation(LumfLayeredNode::staticTypeKey());
    LumfRepresentationItem emptyItem;
    EXPECT_TRUE(emptyItem.readFromNode(empty, file.cache));
    EXPECT_EQ(emptyItem.getNumSubItems(), 0u);
}

TEST(RepresentationReaders, ProcessingInfoPrefersTheLinkText)
{
    ReaderFile file;
    using Records = LumfCollectionNode<LumfProcessingInfoNode, LumfBaseNode>;
    LumfBaseNode* records
        = file.material->createChild("com.orvane.ProcessingInfos", Records::staticTypeKey(), false);
    // This is the record that the name "scan-7" refers to.
    records->createChild("scan-7", LumfProcessingInfoNode::staticTypeKey(), false);
    // Builds a summation that names its record and, if asked, also has a link to a different one.
    // The differing ends, scan-1 and scan-7, show which source was used.
    const auto addNamed = [&](bool withLink) {
        LumfRepresentationNode* node = file.addRepresentation(summationKey());
        OperatorFile::addInfo(*node)->writeNarrowStringData("RProcessingInfo", "scan-7");
        // The test creates nothing at this path. The parameter is expected to hold the text of the
        // link as written, so reading it must not depend on the link leading anywhere.
        if (withLink)
            node->writeLink("ProcessingInfo", "/elsewhere/scan-1");
        return node;
    };
    LumfRepresentationNode* linked = addNamed(true);
    LumfRepresentationNode* named = addNamed(false);
    LumfRepresentationNode* without = file.addRepresentation(summationKey());

    LumfRepresentationItem linkedItem;
    linkedItem.readFromNode(linked, file.cache);
    EXPECT_EQ(stringParameter(linkedItem, "ProcessingInfo"), std::wstring(L"/elsewhere/scan-1"));
    LumfRepresentationItem namedItem;
    namedItem.readFromNode(named, file.cache);
    // Without a link the stored name is used as it is, not turned into the path of the record.
    EXPECT_EQ(stringParameter(namedItem, "ProcessingInfo"), std::wstring(L"scan-7"));
    LumfRepresentationItem withoutItem;
    withoutItem.readFromNode(without, file.cache);
    // With neither source the parameter is absent, not empty.
    EXPECT_FALSE(stringParameter(withoutItem, "ProcessingInfo"));
}

TEST(RepresentationReaders, NodesNoReaderAcceptsAreNamedByTheirTypeKey)
{
    ReaderFile file;
    // These are representations in the file like any other, but no reader takes them. Refusal must
    // still leave the type key as the name, as it does for an operator with a gap.
    for (const std::string& typeKey : { LumfSparseRepresentationNode::staticTypeKey(),
             LumfCarpaintFlakesNode::staticTypeKey(), LumfChunkedDataNode::staticTypeKey() }) {
        SCOPED_TRACE(typeKey);
        LumfRepresentationItem item;
        EXPECT_FALSE(item.readFromNode(file.addRepresentation(typeKey), file.cache));
        EXPECT_EQ(item.getItemType(), Type::None);
        EXPECT_EQ(item.getName(), typeKey);
    }
}

TEST(RepresentationReaders, MaterialItemReadsAWholeRepresentationWithOneCache)
{
    ReaderFile file;
    // The single image of this test; both lookups below refer to it by name.
    file.addImage("shared", 4, 2);
    LumfRepresentationNode* svbrdf = file.addRepresentation(LumfSvbrdfNode::staticTypeKey());
    svbrdf->setVersion({ 1, 6, 0 }, false, false);
    LumfRepresentationNode* diffuse
        = addOperand(*svbrdf, 0, LumfLambertDiffuseModelNode::staticTypeKey());
    LumfRepresentationNode* specular
        = addOperand(*svbrdf, 1, LumfGGXSpecularModelNode::staticTypeKey());
    // The two lookups have the same key, "Color". The model that owns each one decides whether it
    // is read as the diffuse or the specular colour.
    OperatorFile::addLookup(OperatorFile::operatorsOf(*diffuse), "Color", { "shared" });
    OperatorFile::addLookup(OperatorFile::operatorsOf(*specular), "Color", { "shared" });

    // The material item is built straight from a representation node and gets no cache from the
    // test, so any sharing seen below comes from its own read.
    const LumfMaterialItem material(svbrdf);
    ASSERT_EQ(material.getNumChildren(), 1u);
    const LumfRepresentationItem* item = material.getRepresentation(0);
    ASSERT_TRUE(item);
    EXPECT_TRUE(item->isValidRepresentation());
    EXPECT_EQ(item->getItemType(), Type::Svbrdf);
    EXPECT_EQ(item->getVersion(), (LumfVersion { 1, 6, 0 }));
    EXPECT_EQ(item->getRepresentationClass(false), RepresentationClass::SVBRDF);
    ASSERT_EQ(item->getNumSubItems(), 2u);
    const LumfRepresentationItem* diffuseItem = item->getSubItem(0);
    const LumfRepresentationItem* specularItem = item->getSubItem(1);
    EXPECT_EQ(diffuseItem->getItemType(), Type::LambertDiffuseModel);
    // The GGX node becomes the general specular type; the item type alone does not tell which
    // specular model it was.
    EXPECT_EQ(specularItem->getItemType(), Type::SpecularModel);
    const LumfResourceItem* diffuseColor = diffuseItem->findResource(DiffuseColor, false);
    const LumfResourceItem* specularColor = specularItem->findResource(SpecularColor, false);
    ASSERT_TRUE(diffuseColor && specularColor);
    // Needed before the comparison below, which two null resources would pass as well.
    ASSERT_TRUE(diffuseColor->getResource());
    // Both lookups name the same data: the read decodes it once.
    EXPECT_EQ(diffuseColor->getResource(), specularColor->getResource());
}

} // namespace
} // namespace lumf::resource
