/*
 * Checks that model parameters survive the way from an item into a representation node and back
 * into a new item. The small tests call storeModelParameters on a single node of the test file,
 * then inspect its datasets or read them with a second item. Links between compensation models and
 * their siblings need a whole tree, so those tests save a container and look at its operands. Many
 * nodes are given stale datasets first, because the writer must also remove what no longer
 * applies. The fixture holds the file and the cache that the readers share within a test.
 */
#include "../RepresentationItemTestSupport.h"
#include "../ResourceOperatorTestSupport.h"

#include <lumf/NodePaths.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Model parameters written back into representation nodes: what a reader
// takes from a node comes back from the node the writer fills.

namespace lumf::resource {
namespace {

using test::OperatorFile;
using Type = RepresentationItemType;

using test::charlie;
using test::ggx;
using test::lambert;
using test::makeItem;

// A missing dataset and a stored 0 both give false. A caller that has to tell them apart also asks
// hasDataset, as the volumetric clear coat test does for NoRefraction.
bool readsTrue(const LumfBaseNode& node, const std::string& name)
{
    std::uint8_t flag = 0;
    return node.readData(name, &flag, 1, H5T_NATIVE_UINT8) && flag != 0;
}

bool endsWith(const std::string& text, const std::string& tail)
{
    // The length check has to come first. With a text of 3 and a tail of 5 characters the unsigned
    // difference would wrap round, and compare would throw std::out_of_range for such a position.
    return text.size() >= tail.size()
        && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

// GoogleTest builds a new fixture for each test, so the file, the cache and the name counter start
// fresh. Members are destroyed in reverse order, so the cache goes before the file.
class ModelParameterWriting : public ::testing::Test {
public:
    OperatorFile file;
    ResourceCache cache;

    LumfRepresentationNode* add(const std::string& typeKey)
    {
        return file.addRepresentation(typeKey);
    }

    void addUniformResource(
        LumfBaseNode& representation, const std::string& key, const std::vector<float>& values)
    {
        // The counter gives each resource a name of its own, uniform0, uniform1 and so on, so two
        // keys in one test do not end up sharing a resource.
        const std::string name = "uniform" + std::to_string(uniformCount++);
        auto* uniform = dynamic_cast<LumfUniformNode*>(
            file.resources->createChild(name, LumfUniformNode::staticTypeKey(), false));
        // The cast gives null when no child was created or it has another type, and the && then
        // skips the write. A failed assertion leaves only this helper, before the lookup entry is
        // added.
        ASSERT_TRUE(uniform && uniform->writeUniform(values));
        // The representation does not hold the values itself. Its operators node maps the key to
        // the name of the resource stored above.
        OperatorFile::addLookup(OperatorFile::operatorsOf(representation), key, { name });
    }

    static void writeBool(LumfBaseNode& node, const std::string& name, bool value)
    {
        // The flag is stored as one byte, 0 or 1, which the tests read back as H5T_NATIVE_UINT8.
        const std::uint8_t flag = value ? 1 : 0;
        const std::uint64_t one = 1;
        ASSERT_TRUE(node.writeBooleanData(name, &flag, 1, &one));
    }
    static void writeInt(LumfBaseNode& node, const std::string& name, std::int32_t value)
    {
        // The extent is passed by address as an array of length 1, to go with the rank 1 in the
        // call.
        const std::uint64_t one = 1;
        ASSERT_TRUE(node.writeData(name, &value, H5T_NATIVE_INT32, sizeof(value), 1, &one));
    }
    static void writeFloats(
        LumfBaseNode& node, const std::string& name, const std::vector<float>& values)
    {
        // The length of the vector becomes the only extent, so the dataset has rank 1 whatever its
        // size.
        const std::uint64_t count = values.size();
        ASSERT_TRUE(
            node.writeData(name, values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count));
    }

    /// Writes `item` in an ordinary save as representation `index` (a new
    /// one for -1) and returns its node.
    LumfRepresentationNode* writeRepresentation(LumfRepresentationItem& item, int index = -1)
    {
        // The index goes in by address and is read again below, so a new representation is found
        // where the save put it. This is EXPECT because a fatal assertion cannot be used in a
        // function that returns a value. If the index is still negative, the null result stops the
        // caller instead of a huge unsigned index.
        EXPECT_TRUE(item.writeToFile(file.material, &index, 1, false, {}));
        return index < 0 ? nullptr : getRepresentation(*file.material, std::size_t(index));
    }

private:
    int uniformCount = 0;
};

TEST_F(ModelParameterWriting, EveryParameterAReaderTakesComesBack)
{
    struct Case {
        const char* name;
        std::string typeKey;
        // The fixture is passed in because some cases need a resource beside their datasets, which
        // only addUniformResource can supply.
        std::function<void(ModelParameterWriting&, LumfBaseNode&)> fill;
    };
    const Case cases[] = {
        { "GGX specular", LumfGGXSpecularModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                writeBool(node, "Normalized", false);
                writeBool(node, "Anisotropic", true);
                node.writeStringData("AnisotropyVariant", L"SomeLayout");
                writeBool(node, "Fresnel", true);
                node.writeStringData("FresnelVariant", L"Schlick1994Colored");
                node.writeStringData("Variant", L"Ward1992");
                writeInt(node, "NumLobes", 3);
            } },
        { "Gaussian specular", LumfGaussianSpecularModelNode::staticTypeKey(),
            [](ModelParameterWriting& test, LumfBaseNode& node) {
                test.addUniformResource(node, "Lobes", { 0.3f });
                node.writeStringData("OriginalSpecularModel", L"GGX");
                writeFloats(node, "Angles", { 10.0f, 20.0f });
                writeFloats(node, "PhiAngles", { 0.0f, 90.0f });
                writeInt(node, "NumParams", 5);
                writeInt(node, "NumLobes", 2);
            } },
        { "Gaussian specular without angles", LumfGaussianSpecularModelNode::staticTypeKey(),
            [](ModelParameterWriting& test, LumfBaseNode& node) {
                // The counterpart with the optional datasets missing. If the writer put in values
                // that the source never had, the second reading would differ from the first.
                test.addUniformResource(node, "Lobes", { 0.3f });
            } },
        { "Charlie sheen", LumfCharlieSheenModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("Variant", L"Estevez2017");
            } },
        { "GGX transmission", LumfGGXTransmissionModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("Variant", L"DSPBR2020x");
                node.writeStringData("FresnelVariant", L"SimpleFresnel");
                node.writeStringData("GeometryTerm", L"Ward1992");
            } },
        { "plain GGX transmission", LumfGGXTransmissionModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode&) {} },
        { "non-refractive transmission",
            LumfNonRefractiveDiracTransmissionModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("Variant", L"NoSolidAngleCompression");
            } },
        { "flakes BTF", LumfFlakesBtfNode::staticTypeKey(),
            [](ModelParameterWriting& test, LumfBaseNode& node) {
                test.addUniformResource(node, "Data", { 0.5f, 0.5f, 0.5f });
                node.writeStringData("Type", L"HalfDiffIsotropicNonreciprocal");
                writeInt(node, "NumThetaF", 3);
                writeInt(node, "NumThetaI", 2);
                // Two theta-i rows of three theta-f entries make six values, in line with the
                // extents { 2, 3 } and with the two counts written above.
                const std::vector<std::int32_t> table = { -1, 0, -1, 0, -1, -1 };
                const std::uint64_t extents[] = { 2, 3 };
                ASSERT_TRUE(node.writeData("PatchesLookupTable", table.data(), H5T_NATIVE_INT32,
                    sizeof(std::int32_t), 2, extents));
            } },
        { "tabulated BRDF", LumfTabulatedBrdfNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("Type", L"HalfDiffIsotropicNonreciprocal");
            } },
        { "volumetric", LumfVolumetricRepresentationNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("PhaseFunction", L"SomePhaseFunction");
            } },
        { "specular compensation", LumfSpecularCompensationModelNode::staticTypeKey(),
            [](ModelParameterWriting&, LumfBaseNode& node) {
                node.writeStringData("Variant", L"TabulatedAlbedos");
                // The test creates no node at this path, so the link is a path without a target.
                node.writeLink("SpecularModel", "/elsewhere/0");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Source and target have the same type but are separate nodes. The target gets no
        // parameters from the fill function, so what the second item reads there was put in by
        // storeModelParameters or is a default.
        LumfRepresentationNode* source = add(c.typeKey);
        LumfRepresentationNode* target = add(c.typeKey);
        ASSERT_TRUE(source && target);
        c.fill(*this, *source);
        LumfRepresentationItem item(source, &cache);
        // The readers take some parameters only beside their resource, which
        // the resource writer, not this one, puts into the node.
        for (const char* key : { "Lobes", "Data" })
            if (OperatorFile::operatorsOf(*source).getChild(key))
                addUniformResource(*target, key, { 0.5f });
        ASSERT_TRUE(item.storeModelParameters(target, true));
        const LumfRepresentationItem again(target, &cache);
        // Compares the two items as read, not the datasets, so the writer may store a parameter in
        // another form as long as a reader arrives at the same value.
        EXPECT_TRUE(again.getParameters() == item.getParameters());
    }
}

TEST_F(ModelParameterWriting, ClearCoatStoresOnlyTheVariantItsFlagsDoNotImply)
{
    struct Case {
        const wchar_t* model;
        const wchar_t* variant;
        bool useSolidAngleCompression;
        bool noRefraction;
        // Separates "no dataset" from a stored text, which an empty string could not do.
        const wchar_t* storedVariant; // null: no dataset
    };
    // The reader can work out two refractive variants from the flags alone: compression on means
    // the empty variant, compression off means NoSolidAngleCompression. Those rows expect no
    // dataset, and yet the variant must come back. DSPBR2020x cannot be told from the flags, so it
    // has to be stored.
    const Case cases[] = {
        { L"RefractiveDirac", L"DSPBR2020x", true, false, L"DSPBR2020x" },
        { L"RefractiveDirac", L"NoSolidAngleCompression", false, false, nullptr },
        { L"RefractiveDirac", L"", true, false, nullptr },
        { L"NonRefractiveDirac", L"", false, true, nullptr },
        { L"NonRefractiveDirac", L"DSPBR2020x", false, true, L"DSPBR2020x" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.model) + L" " + c.variant);
        LumfRepresentationNode* node = add(LumfClearCoatFilterNode::staticTypeKey());
        ASSERT_TRUE(node);
        // Without this old value the rows that expect no dataset would pass even if the writer
        // never removed anything.
        node->writeStringData("TransmissionVariant", L"stale");
        LumfRepresentationItem item(RepresentationItemType::ClearCoatFilter);
        item.setStringParameter("TransmissionModel", std::wstring(c.model));
        item.setStringParameter("TransmissionVariant", std::wstring(c.variant));
        ASSERT_TRUE(item.storeModelParameters(node, true));

        // The start value 2 is neither of the stored ones. Both flags must exist as datasets even
        // when they are false, which is why the reads are asserted as well.
        std::uint8_t flag = 2;
        ASSERT_TRUE(node->readData("UseSolidAngleCompression", &flag, 1, H5T_NATIVE_UINT8));
        EXPECT_EQ(flag != 0, c.useSolidAngleCompression);
        ASSERT_TRUE(node->readData("NoRefraction", &flag, 1, H5T_NATIVE_UINT8));
        EXPECT_EQ(flag != 0, c.noRefraction);
        EXPECT_EQ(node->hasDataset("TransmissionVariant"), c.storedVariant != nullptr);
        if (c.storedVariant) {
            EXPECT_EQ(node->readWStringData("TransmissionVariant", L""), c.storedVariant);
        }

        const LumfRepresentationItem again(node, &cache);
        // Model and variant are rebuilt from the two flags and the optional dataset. The second
        // row reads NoSolidAngleCompression although no variant was stored for it.
        EXPECT_EQ(again.getStringParameter("TransmissionModel"), c.model);
        EXPECT_EQ(again.getStringParameter("TransmissionVariant"), c.variant);
    }
}

TEST_F(ModelParameterWriting, FlakesTableOfTheWrongLengthIsNotWritten)
{
    // The extents below ask for 2 * 3 = 6 entries, so 5 is one too few and 7 one too many.
    for (const std::size_t length : { std::size_t(5), std::size_t(7) }) {
        SCOPED_TRACE(length);
        LumfRepresentationNode* node = add(LumfFlakesBtfNode::staticTypeKey());
        ASSERT_TRUE(node);
        LumfRepresentationItem item(RepresentationItemType::FlakesBtf);
        // The item calls these counts MaxThetaI and MaxThetaF, while the datasets filled in the
        // round trip test are called NumThetaI and NumThetaF.
        item.getParameters()["MaxThetaI"] = std::int32_t(2);
        item.getParameters()["MaxThetaF"] = std::int32_t(3);
        item.setIntVectorParameter("PatchesLookupTable", std::vector<std::int32_t>(length, 0));
        // The failure has to be reported to the caller, and no partial table may be left behind in
        // the node.
        EXPECT_FALSE(item.storeModelParameters(node, true));
        EXPECT_FALSE(node->hasDataset("PatchesLookupTable"));
    }
}

TEST_F(ModelParameterWriting, SpecularModelEdgeCases)
{
    // A Ward model keeps "Fresnel" in an ordinary save only with an enabled
    // Fresnel resource; a GGX model keeps it regardless.
    LumfRepresentationNode* ward = add(LumfWardSpecularModelNode::staticTypeKey());
    // This local hides the factory test::ggx for the rest of the test.
    LumfRepresentationNode* ggx = add(LumfGGXSpecularModelNode::staticTypeKey());
    ASSERT_TRUE(ward && ggx);
    // Planted so that the missing dataset further down shows a removal and not just that nothing
    // was written.
    ward->writeStringData("FresnelVariant", L"Schlick1994");
    // One item is stored into both nodes, so any difference between them comes from the type of
    // the node.
    LumfRepresentationItem item(RepresentationItemType::SpecularModel);
    item.getParameters()["Fresnel"] = true;
    item.setStringParameter("FresnelVariant", std::wstring(L"Schlick1994"));
    item.getParameters()["NormalTilt"] = 0.25f;
    ASSERT_TRUE(item.storeModelParameters(ward, true));
    ASSERT_TRUE(item.storeModelParameters(ggx, true));
    std::uint8_t flag = 2;
    // The Ward node gets an explicit 0 for Fresnel, while its variant is removed altogether. A
    // reader therefore finds a definite answer and no leftover variant.
    ASSERT_TRUE(ward->readData("Fresnel", &flag, 1, H5T_NATIVE_UINT8));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(ward->hasDataset("FresnelVariant"));
    ASSERT_TRUE(ggx->readData("Fresnel", &flag, 1, H5T_NATIVE_UINT8));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ggx->readWStringData("FresnelVariant", L""), L"Schlick1994");
    float tilt = 0.0f;
    ASSERT_TRUE(ggx->readData("NormalTilt", &tilt, 1, H5T_NATIVE_FLOAT));
    // 0.25 has an exact binary form, so it can be compared without a tolerance.
    EXPECT_EQ(tilt, 0.25f);
    // The item has no such parameter, and the writer must not add a dataset for it.
    EXPECT_FALSE(ggx->hasDataset("Attenuation"));
}

TEST_F(ModelParameterWriting, ClearCoatInheritingVolumetricDropsCompressionAndVariant)
{
    LumfRepresentationNode* volumeNode = add(LumfVolumetricRepresentationNode::staticTypeKey());
    ASSERT_TRUE(volumeNode);
    struct Case {
        const char* name;
        std::function<std::unique_ptr<LumfRepresentationItem>()> makeParent;
        // Left as {} when the coat has no class of its own, so that the class must come from an
        // ancestor.
        RepresentationClass coatClass;
        bool volumetric;
    };
    // Returns a factory and not an item, because the table is copyable and a unique_ptr is not.
    // The class value is captured by copy, since the parameter is gone when the factory runs.
    auto classedSummation = [](RepresentationClassBase::value_type value) {
        return [value] {
            auto parent = makeItem(Type::SummationOperator);
            parent->setRepresentationClass(RepresentationClass(value));
            return parent;
        };
    };
    const Case cases[] = {
        { "volumetric item read from its node",
            [&] { return std::make_unique<LumfRepresentationItem>(volumeNode, &cache); }, {},
            true },
        { "parent of class Volumetric", classedSummation(RepresentationClass::Volumetric), {},
            true },
        { "grandparent of class Volumetric",
            [&] {
                // The inner summation gets no class, so the writer has to look past the direct
                // parent to find Volumetric.
                auto grandparent = classedSummation(RepresentationClass::Volumetric)();
                grandparent->addSubItem(makeItem(Type::SummationOperator));
                return grandparent;
            },
            {}, true },
        { "own class before a volumetric parent", classedSummation(RepresentationClass::Volumetric),
            RepresentationClass(RepresentationClass::SVBRDF), false },
        { "parent of another class", classedSummation(RepresentationClass::SVBRDF), {}, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = c.makeParent();
        // Only the grandparent case arrives with a sub item, and there the coat goes into the
        // inner summation. In the other cases it hangs directly below the parent.
        LumfRepresentationItem* holder
            = parent->getNumSubItems() > 0 ? parent->getSubItem(0) : parent.get();
        // The parent takes ownership and the returned pointer only refers to the item, so parent
        // has to live until the end of the loop pass.
        LumfRepresentationItem* coat = holder->addSubItem(makeItem(Type::ClearCoatFilter));
        coat->setRepresentationClass(c.coatClass);
        coat->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
        coat->setStringParameter("TransmissionVariant", std::wstring(L"DSPBR2020x"));

        // Stale values that an earlier save of another coat left behind.
        LumfRepresentationNode* node = add(LumfClearCoatFilterNode::staticTypeKey());
        ASSERT_TRUE(node);
        // Both flags hold the opposite of what a refractive coat with compression needs, so a
        // value that is not rewritten shows.
        writeBool(*node, "UseSolidAngleCompression", false);
        writeBool(*node, "NoRefraction", true);
        node->writeStringData("TransmissionVariant", L"NoSolidAngleCompression");

        // Only the coat is stored, without a save of the tree. The inherited class must therefore
        // be found by going up from the coat through its parents.
        ASSERT_TRUE(coat->storeModelParameters(node, true));
        EXPECT_FALSE(readsTrue(*node, "NoRefraction"));
        // Tells a stored false from a missing dataset, which readsTrue alone cannot do.
        ASSERT_TRUE(node->hasDataset("NoRefraction"));
        // Below a volumetric ancestor the flag must be gone, not merely false. The coat's own
        // SVBRDF class takes precedence over the volumetric parent, so that case keeps both
        // datasets.
        EXPECT_EQ(node->hasDataset("UseSolidAngleCompression"), !c.volumetric);
        EXPECT_EQ(node->hasDataset("TransmissionVariant"), !c.volumetric);
        if (!c.volumetric) {
            EXPECT_TRUE(readsTrue(*node, "UseSolidAngleCompression"));
            EXPECT_EQ(node->readWStringData("TransmissionVariant", L""), L"DSPBR2020x");
        }
    }
}

// The same rule seen through a complete save and a new reading of the tree, where the coat finds
// its class in the summation above it.
TEST_F(ModelParameterWriting, ClearCoatBelowAVolumetricRepresentationReadsBackWithoutVariant)
{
    auto volume = makeItem(Type::SummationOperator);
    volume->setRepresentationClass(RepresentationClass(RepresentationClass::Volumetric));
    LumfRepresentationItem* coat = volume->addSubItem(makeItem(Type::ClearCoatFilter));
    coat->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
    coat->setStringParameter("TransmissionVariant", std::wstring(L"DSPBR2020x"));
    // An ordinary save leaves out a coat without enabled resources.
    coat->setResourceItem(ClearCoatIOR,
        std::make_unique<LumfResourceItem>(std::vector<float> { 1.5f },
            RepresentationParameterType(RepresentationParameterType::IOR)));
    coat->addSubItem(ggx());

    // Saving the volume writes the coat as its first operand, so the coat is read back as sub item
    // 0.
    const LumfRepresentationNode* node = writeRepresentation(*volume);
    ASSERT_TRUE(node);
    const LumfRepresentationItem again(node, &cache);
    ASSERT_EQ(again.getNumSubItems(), 1u);
    const LumfRepresentationItem* coatAgain = again.getSubItem(0);
    EXPECT_EQ(coatAgain->getItemType(), Type::ClearCoatFilter);
    EXPECT_EQ(coatAgain->getStringParameter("TransmissionModel"), L"RefractiveDirac");
    // The coat was given DSPBR2020x, but below a volumetric representation neither the variant nor
    // the compression flag is stored, and the reader then arrives at the empty variant.
    EXPECT_EQ(coatAgain->getStringParameter("TransmissionVariant"), L"");
}

/// A compensation model and the sibling its link names, laid out in the
/// operands of a summation, an SVBRDF or a car paint.
struct CompensationLayout {
    const char* name;
    int containerType;
    int compensationType;
    // Factories instead of items, because the braced lists are copied and a unique_ptr cannot be.
    // Each call makes a new item for the tree that is being built.
    std::vector<std::function<std::unique_ptr<LumfRepresentationItem>()>> siblings;
    /// Operand the link leads to; -1 when no link is written.
    int linkedOperand;
    /// Whether the container is itself operand 1 of a summation whose
    /// operand 0 is another model of the sibling's kind.
    bool nested = false;
};

/// The container of `layout` holding its siblings, then the compensation.
std::unique_ptr<LumfRepresentationItem> makeContainer(const CompensationLayout& layout)
{
    auto container = makeItem(layout.containerType);
    for (const auto& makeSibling : layout.siblings)
        container->addSubItem(makeSibling());
    // The compensation comes last, so its operand index equals the number of siblings: after {
    // lambert, ggx } it is operand 2. The tests find its node by this number.
    container->addSubItem(makeItem(layout.compensationType));
    return container;
}

const char* linkDatasetOf(int compensationType)
{
    // Any type other than the sheen compensation gets the specular dataset, so the function is
    // meant for the two compensation types only.
    return compensationType == Type::SheenCompensationModel ? "SheenModel" : "SpecularModel";
}

TEST_F(ModelParameterWriting, CompensationLinksLeadToTheSiblingModel)
{
    // Where two siblings fit, the first one must win: { ggx, lambert, ggx } links to operand 0.
    // Siblings of another kind are passed over, so the sheen compensation behind { lambert, ggx,
    // charlie } links to operand 2.
    const CompensationLayout layouts[] = {
        { "specular in a summation", Type::SummationOperator, Type::SpecularCompensationModel,
            { lambert, ggx }, 1 },
        { "specular in an SVBRDF", Type::Svbrdf, Type::SpecularCompensationModel, { lambert, ggx },
            1 },
        { "specular in a car paint", Type::CarPaint, Type::SpecularCompensationModel,
            { lambert, ggx }, 1 },
        { "first of two speculars", Type::SummationOperator, Type::SpecularCompensationModel,
            { ggx, lambert, ggx }, 0 },
        { "sheen in a summation", Type::SummationOperator, Type::SheenCompensationModel,
            { lambert, ggx, charlie }, 2 },
        { "sheen in an SVBRDF", Type::Svbrdf, Type::SheenCompensationModel,
            { lambert, ggx, charlie }, 2 },
        { "sheen in a car paint", Type::CarPaint, Type::SheenCompensationModel,
            { lambert, ggx, charlie }, 2 },
        { "first of two sheens", Type::SummationOperator, Type::SheenCompensationModel,
            { charlie, ggx, charlie }, 0 },
        { "specular in an SVBRDF inside a summation", Type::Svbrdf, Type::SpecularCompensationModel,
            { lambert, ggx }, 1, true },
        { "sheen in a car paint inside a summation", Type::CarPaint, Type::SheenCompensationModel,
            { lambert, ggx, charlie }, 2, true },
    };
    for (const CompensationLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        auto tree = makeContainer(layout);
        // The outer summation starts with a model that would fit as well. The link must still lead
        // to the sibling inside the inner container and not to this one.
        if (layout.nested) {
            auto outer = makeItem(Type::SummationOperator);
            outer->addSubItem(
                layout.compensationType == Type::SheenCompensationModel ? charlie() : ggx());
            outer->addSubItem(std::move(tree));
            // The old tree already belongs to outer, so tree is empty here and can take over the
            // new root.
            tree = std::move(outer);
        }

        const LumfRepresentationNode* top = writeRepresentation(*tree);
        ASSERT_TRUE(top);
        // In the nested layouts the container is operand 1 of the saved summation. From here on
        // the checks are the same for both forms.
        const LumfRepresentationNode* node
            = layout.nested ? getRepresentationByIndex(getOperandsNode(*top), 1) : top;
        ASSERT_TRUE(node);
        const LumfBaseNode* operands = getOperandsNode(*node);
        ASSERT_TRUE(operands);
        const LumfBaseNode* compensation
            = operands->getChild(std::to_string(layout.siblings.size()));
        ASSERT_TRUE(compensation);
        const char* dataset = linkDatasetOf(layout.compensationType);
        const std::string index = std::to_string(layout.linkedOperand);
        // Only the end of the path is compared, because its beginning depends on where the save
        // placed the representation.
        EXPECT_TRUE(endsWith(
            compensation->readLinkPath(dataset, false, {}), "com.orvane.Operands/" + index));
        // The end of the path is not enough for a nested layout: with index 1 the outer operand 1,
        // the container itself, has the same ending. Comparing the resolved node with the child
        // settles which one is meant.
        EXPECT_EQ(compensation->getLinkedNode(dataset, {}), operands->getChild(index));

        // The reader takes the link as the default sibling and accepts it.
        const LumfRepresentationItem again(node, &cache);
        ASSERT_EQ(again.getNumSubItems(), layout.siblings.size() + 1);
        const LumfRepresentationItem* compensationAgain = again.getSubItem(layout.siblings.size());
        EXPECT_EQ(compensationAgain->getItemType(), layout.compensationType);
        // The reader sets this parameter only for a link to something other than the default
        // sibling, so its absence shows that the link was recognised.
        EXPECT_FALSE(compensationAgain->hasParameter("NonDefaultSpecularModel"));
        if (layout.compensationType == Type::SheenCompensationModel) {
            EXPECT_EQ(compensationAgain->getStringParameter("Model"), L"Charlie");
        }
    }
}

TEST_F(ModelParameterWriting, CompensationLinkWithoutSiblingIsRemoved)
{
    // The loop does not read the operand number of these layouts. In each of them sibling 1 is the
    // model that the link names.
    const CompensationLayout layouts[] = {
        { "specular without specular sibling", Type::SummationOperator,
            Type::SpecularCompensationModel, { lambert, ggx }, -1 },
        { "sheen without Charlie sibling", Type::SummationOperator, Type::SheenCompensationModel,
            { lambert, charlie }, -1 },
        { "sheen in an SVBRDF without Charlie sibling", Type::Svbrdf, Type::SheenCompensationModel,
            { lambert, charlie }, -1 },
    };
    for (const CompensationLayout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        auto container = makeContainer(layout);
        LumfRepresentationNode* node = writeRepresentation(*container);
        ASSERT_TRUE(node);
        const char* dataset = linkDatasetOf(layout.compensationType);
        const LumfBaseNode* compensation = getOperandsNode(*node)->getChild("2");
        // The first save must have written the link, otherwise its absence after the second save
        // would prove nothing.
        ASSERT_TRUE(compensation && compensation->hasDataset(dataset));

        // The user removes the sibling model; the next save drops the link.
        container->removeChild(1);
        // The node's name is its index, so the second save goes into the same representation and
        // meets the datasets of the first.
        ASSERT_TRUE(writeRepresentation(*container, std::stoi(node->getName())));
        // With sibling 1 gone, the compensation has moved from operand 2 to operand 1, so its node
        // has to be looked up again.
        compensation = getOperandsNode(*node)->getChild("1");
        ASSERT_TRUE(compensation);
        EXPECT_FALSE(compensation->hasDataset(dataset));
    }

    // Without any summation around it the link has nothing to name.
    for (const int type : { Type::SpecularCompensationModel, Type::SheenCompensationModel }) {
        const char* dataset = linkDatasetOf(type);
        SCOPED_TRACE(dataset);
        LumfRepresentationNode* node = add(makeItem(type)->getNodeTypeKey());
        ASSERT_TRUE(node);
        // An old link is planted because storing an item without a parent must remove it, not just
        // refrain from writing one.
        node->writeLink(dataset, "/elsewhere/0");
        ASSERT_TRUE(makeItem(type)->storeModelParameters(node, true));
        EXPECT_FALSE(node->hasDataset(dataset));
    }
}

TEST_F(ModelParameterWriting, NonDefaultSpecularModelIsWrittenUnchanged)
{
    // The placeholder at the front has to reach the file as it stands. The comparison with
    // readLinkPath would fail if the writer expanded it or turned it into another path.
    const std::string elsewhere = "$(MATERIAL_REPRESENTATIONS)/7/com.orvane.Operands/3";
    auto summation = makeItem(Type::SummationOperator);
    // A sibling that would serve as the default is present, so the test also shows that the
    // explicit path takes precedence over it.
    summation->addSubItem(ggx());
    summation->addSubItem(makeItem(Type::SpecularCompensationModel))
        ->setStringParameter("NonDefaultSpecularModel", elsewhere);

    const LumfRepresentationNode* node = writeRepresentation(*summation);
    ASSERT_TRUE(node);
    const LumfBaseNode* compensation = getOperandsNode(*node)->getChild("1");
    ASSERT_TRUE(compensation);
    EXPECT_EQ(compensation->readLinkPath("SpecularModel", false, {}), elsewhere);
    const LumfRepresentationItem again(node, &cache);
    ASSERT_EQ(again.getNumSubItems(), 2u);
    EXPECT_EQ(again.getSubItem(1)->getNarrowStringParameter("NonDefaultSpecularModel"), elsewhere);
}

TEST_F(ModelParameterWriting, CompensationLinksSurviveTheRenumberingOfRepresentations)
{
    // The material lists the summation first although it is stored second:
    // the save moves it to index 0 after writing it at index 1.
    LumfMaterialItem material("m");
    auto* summation = material.addRepresentation(makeItem(Type::SummationOperator));
    // The index says where the item is stored in the file, while the order of the
    // addRepresentation calls gives its place in the material. Here the two disagree, which forces
    // the renumbering.
    summation->setIndex(1);
    summation->addSubItem(ggx());
    summation->addSubItem(charlie());
    summation->addSubItem(makeItem(Type::SpecularCompensationModel));
    summation->addSubItem(makeItem(Type::SheenCompensationModel));
    auto* plain = material.addRepresentation(makeItem(Type::Svbrdf));
    plain->setIndex(0);
    plain->addSubItem(lambert());
    // Puts two representations into the file so that the stored indices 0 and 1 both exist before
    // the save.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(file.addRepresentation(LumfSvbrdfNode::staticTypeKey()));

    // The whole material is saved, because only this step reorders the representations. Saving one
    // item through writeRepresentation would leave the indices alone.
    ASSERT_TRUE(material.writeToFile(&file.file, "m", 1, false, {}, nullptr));
    const LumfRepresentationNode* node = getRepresentation(*file.material, 0);
    ASSERT_TRUE(node);
    const LumfBaseNode* operands = getOperandsNode(*node);
    ASSERT_TRUE(operands && operands->getNumChildren() == 4);
    // The links must follow the summation to index 0. A path that still went through index 1 would
    // lead into the plain representation, whose only operand is the lambert item, and the
    // comparison would fail.
    EXPECT_EQ(operands->getChild("2")->getLinkedNode("SpecularModel", {}), operands->getChild("0"));
    EXPECT_EQ(operands->getChild("3")->getLinkedNode("SheenModel", {}), operands->getChild("1"));

    const LumfRepresentationItem again(node, &cache);
    ASSERT_EQ(again.getNumSubItems(), 4u);
    // The reader too must still take the link for the default sibling after the move. A path gone
    // stale would show up here as a non-default model.
    EXPECT_FALSE(again.getSubItem(2)->hasParameter("NonDefaultSpecularModel"));
    EXPECT_EQ(again.getSubItem(3)->getItemType(), Type::SheenCompensationModel);
}

} // namespace
} // namespace lumf::resource
