/*
 * Builds small LUMF files in a scratch folder and checks what the representation queries read back
 * from them. A test adds representations by type key through MaterialFile, hangs operands, child
 * groups, strings or links below them, and then asks for class, description, version, sizes,
 * resource collections, processing info or the outermost representation. Much of the checking is
 * about precedence: what a node stores itself, what its surroundings give, and what is derived
 * from the type key. Several tests change one stored value between two questions, so the order of
 * writes and expectations matters.
 */
#include "MaterialTestSupport.h"

#include <lumf/RepresentationClass.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>

#include <gtest/gtest.h>

#include <H5Tpublic.h>

using lumf::LumfBaseNode;
using lumf::LumfFile;
using lumf::LumfMaterialNode;
using lumf::LumfRepresentationNode;
using lumf::LumfVersion;
using lumf::RepresentationClass;
using lumf::test::addMaterial;
using lumf::test::addOperand;
using lumf::test::addRepresentation;
using MIRAVEL::utils::test::ScratchFolder;

namespace {

// What getVersion gives when no version is stored. Writing this value with setVersion leaves the
// node without a version again.
const LumfVersion noVersion { -1, -1, -1 };

/// A writable file with one material, kept open for one test.
struct MaterialFile {
    // The folder is declared before the file because members are built in order and destroyed in
    // reverse: it exists when the file is opened in it, and the file is gone before the folder is.
    ScratchFolder scratch;
    LumfFile file { (scratch / "r.lumf").string(), false, false, false };
    // Built from `file`, so it has to stay declared after it. The pointer is not deleted here.
    LumfMaterialNode* material = addMaterial(file, "m");

    // Puts a new representation of this type key into the one material. Calls repeat within a
    // test, so a single file can hold many representations.
    LumfRepresentationNode* add(const std::string& typeKey)
    {
        return addRepresentation(*material, typeKey, std::nullopt);
    }
};

} // namespace

// Writes several class names in turn onto the same operand and reads them back. A class has three
// states: known, set but unknown, and unset, and the query has to keep them apart.
TEST(Class, StoredNamesGiveKnownUnknownOrUnset)
{
    struct Case {
        // "CPA2" is a stored alias, read back as "CarPaint2". The lower-case "cpa2" is not matched
        // and keeps its own spelling, so matching depends on case.
        std::wstring stored;
        bool known;
        bool set;
        std::wstring text;
    };
    const Case cases[] = {
        { L"CPA2", true, true, L"CarPaint2" },
        { L"cpa2", false, true, L"cpa2" },
        { L"", false, false, L"" },
        { L"TransmissiveLayered", true, true, L"TransmissiveLayered" },
    };
    MaterialFile f;
    // An empty stored class stays unset although the class default and the
    // parent would both name one.
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    // Gives the parent a class other than the one its type key names, so an answer taken from the
    // parent would show up as Layered in the cases below.
    svbrdf->writeStringData("RepresentationClass", L"Layered");
    LumfRepresentationNode* inner = addOperand(*svbrdf, 0, "com.orvane.Dfmf");
    ASSERT_NE(inner, nullptr);
    for (const Case& c : cases) {
        // Narrows the name character by character for the trace message, which works because the
        // names here are plain ASCII.
        SCOPED_TRACE(std::string(c.stored.begin(), c.stored.end()));
        // Overwrites the value of the previous case, so the query has to read the current string
        // on every pass.
        inner->writeStringData("RepresentationClass", c.stored);
        const RepresentationClass found = lumf::getRepresentationClass(*inner, true);
        EXPECT_EQ(found.isKnownValue(), c.known);
        EXPECT_EQ(found.isSet(), c.set);
        EXPECT_EQ(found.wstring(), c.text);
    }
    // The stored "Layered" wins over the type key, which would give SVBRDF.
    EXPECT_EQ(lumf::getRepresentationClass(*svbrdf, false), RepresentationClass::Layered);
    // Unknown classes with the same name compare equal. Such a class still has a number, 9 for
    // this name, so the text is what tells which name was stored.
    EXPECT_EQ(RepresentationClass(L"cpa2"), RepresentationClass(L"cpa2"));
    EXPECT_EQ(RepresentationClass(L"cpa2").value(), 9);
}

// Covers classes that are not stored at all and have to come from the parent, from a default or
// from the type key.
TEST(Class, ParentsClassDefaultsAndTypeKeys)
{
    MaterialFile f;
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    LumfRepresentationNode* ggx = addOperand(*svbrdf, 0, "com.orvane.GGXSpecularModel");
    ASSERT_NE(ggx, nullptr);
    EXPECT_EQ(lumf::getRepresentationClass(*svbrdf, true), RepresentationClass::SVBRDF);
    // With `true` the operand takes the class of the representation around it, SVBRDF. With
    // `false`, as below, the parent is left out and the operand answers from its own type key.
    EXPECT_EQ(lumf::getRepresentationClass(*ggx, true), RepresentationClass::SVBRDF);
    // The text after the last '.' of the key becomes the name. "GGXSpecularModel" is no known
    // class, so the result is set but unknown rather than unset.
    const RepresentationClass own = lumf::getRepresentationClass(*ggx, false);
    EXPECT_TRUE(own.isSetButUnknown());
    EXPECT_EQ(own.wstring(), L"GGXSpecularModel");
    // The volumetric key is not its class name; its default names the class.
    EXPECT_EQ(lumf::getRepresentationClass(*f.add("com.orvane.Volumetric"), false),
        RepresentationClass::Volumetric);
    EXPECT_EQ(lumf::getRepresentationClass(*f.add("com.orvane.Carpaint"), false),
        RepresentationClass::CarPaint);
}

// Follows one tree as it grows: first without a layering operator, then with an empty one, then
// with two layers, and last with a layer that drops out. Later expectations depend on the nodes
// added earlier.
TEST(Class, TopClassLooksAtTheLastLayerOfTheFirstLayeringOperator)
{
    MaterialFile f;
    LumfRepresentationNode* layered = f.add("com.orvane.Layered");
    // The holder is a direct child of the representation, so a question asked at the holder climbs
    // one step and finds `layered`.
    LumfBaseNode* holder = layered->createChild("stack", "com.orvane.Regular", false);
    // The walk up stops below a parent that is no representation, such as
    // an operand enumeration.
    LumfRepresentationNode* operand = addOperand(*layered, 0, "com.orvane.Svbrdf");
    // The operand enumeration lies between `operand` and `layered`, so the operand counts as its
    // own top and answers SVBRDF, not Layered.
    EXPECT_EQ(lumf::getTopRepresentationClass(*operand), RepresentationClass::SVBRDF);
    EXPECT_EQ(lumf::getTopRepresentationClass(*holder), RepresentationClass::Layered);

    LumfBaseNode* layering = holder->createChild("op", "com.orvane.LayeringOperator", false);
    ASSERT_NE(layering, nullptr);
    // The operator sits two levels down, inside "stack", so the search has to go below the direct
    // children.
    EXPECT_EQ(lumf::findFirstLayeringOperator(*layered), layering);
    // Without operands the top representation's own class holds.
    EXPECT_EQ(lumf::getTopRepresentationClass(*holder), RepresentationClass::Layered);
    addOperand(*layering, 0, "com.orvane.Layered");
    // Operand 1 is now the last layer, and its key stands for FactorizedBTF. Operand 0 is Layered,
    // the same as the representation itself, so a wrong pick would be seen.
    LumfRepresentationNode* top = addOperand(*layering, 1, "com.orvane.Dpvf");
    EXPECT_EQ(lumf::getTopRepresentationClass(*holder), RepresentationClass::FactorizedBTF);
    EXPECT_EQ(lumf::getTopRepresentationClass(*layered), RepresentationClass::FactorizedBTF);
    // A layer whose class is stored empty does not count.
    top->writeStringData("RepresentationClass", L"");
    // The remaining layer, operand 0, is Layered, and so is the representation around it, so
    // falling back to either gives this answer.
    EXPECT_EQ(lumf::getTopRepresentationClass(*layered), RepresentationClass::Layered);
    // A material lies above its representations, so the walk up finds none and the class stays
    // unset.
    EXPECT_FALSE(lumf::getTopRepresentationClass(*f.material).isSet());
}

// Checks the numeric feature code and the readable description for representations that have
// nothing stored, then the cases where operands or a stored string change the description.
TEST(Representation, FeatureCodesAndDefaultDescriptions)
{
    struct Case {
        const char* typeKey;
        int code;
        std::wstring description;
    };
    // Code 23 is shared by several type keys, among them chunked data, flakes and a lookup, so a
    // code does not identify one type. The BTF keys also show that the description need not repeat
    // the key.
    const Case cases[] = {
        { "com.orvane.Carpaint", 0, L"CarPaint" },
        { "com.orvane.Svbrdf", 1, L"SVBRDF" },
        { "com.orvane.Layered", 2, L"Layered" },
        { "com.orvane.LambertDiffuseModel", 3, L"LambertDiffuseModel" },
        { "com.orvane.WardSpecularModel", 4, L"WardSpecularModel" },
        { "com.orvane.GGXTransmissionModel", 5, L"GGXTransmissionModel" },
        { "com.orvane.ClearCoatFilter", 8, L"ClearCoatFilter" },
        { "com.orvane.LumfSubtractionOperator", 13, L"LumfSubtractionOperator" },
        { "com.orvane.DivisionOperator", 14, L"DivisionOperator" },
        { "com.orvane.Volumetric", 16, L"Volumetric" },
        { "com.orvane.Dfmf", 17, L"BTF [Full Matrix Factorization]" },
        { "com.orvane.Dpvf", 18, L"BTF [Per View Factorization]" },
        { "com.orvane.SheenCompensationModel", 21, L"SheenCompensationModel" },
        { "com.orvane.CharlieSheenModel", 22, L"CharlieSheenModel" },
        { "com.orvane.ChunkedData", 23, L"BTF" },
        { "com.orvane.Bdi", 23, L"BTF" },
        { "com.orvane.CarpaintFlakes", 23, L"CarpaintFlakes" },
        // The key's text after its last '.', even inside the brackets.
        { "com.orvane.Lookup<com.orvane.Representation>", 23, L"Representation>" },
    };
    MaterialFile f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typeKey);
        // Nothing is written to the new node, so code and description follow from the type key
        // alone.
        LumfRepresentationNode* representation = f.add(c.typeKey);
        ASSERT_NE(representation, nullptr);
        EXPECT_EQ(representation->getFeatureCode(), c.code);
        EXPECT_EQ(lumf::getRepresentationDescription(*representation), c.description);
    }
    // An SVBRDF names the lobe of its first specular operand.
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    // A diffuse operand alone adds nothing, and the text stays "SVBRDF".
    addOperand(*svbrdf, 0, "com.orvane.LambertDiffuseModel");
    EXPECT_EQ(lumf::getRepresentationDescription(*svbrdf), L"SVBRDF");
    addOperand(*svbrdf, 1, "com.orvane.GGXSpecularModel");
    addOperand(*svbrdf, 2, "com.orvane.WardSpecularModel");
    // Operand 1 (GGX) comes before operand 2 (Ward), so GGX is named. The bracket holds "GGX" from
    // "GGXSpecularModel", without the model suffix.
    EXPECT_EQ(lumf::getRepresentationDescription(*svbrdf), L"SVBRDF [GGX]");
    // A stored description wins, also when empty.
    LumfRepresentationNode* described = f.add("com.orvane.Dfmf");
    // An empty string counts as stored here. Without it this key would give "BTF [Full Matrix
    // Factorization]", as in the table above.
    described->writeStringData("RepresentationDescription", L"");
    EXPECT_EQ(lumf::getRepresentationDescription(*described), L"");
    // A lookup resolving to nothing has no version and takes none.
    LumfRepresentationNode* lookup = f.add("com.orvane.Lookup<com.orvane.Representation>");
    // The call has no effect, so the two checks after it see the same node state as before.
    lookup->setVersion({ 1, 5, 0 }, false, false);
    EXPECT_EQ(lookup->getVersion(), noVersion);
    EXPECT_FALSE(lookup->hasVersion());
}

// Moves versions between an operand and the representation around it, then looks at the stored
// data itself. With the second argument `true`, a version set on the operand can raise the outer
// one but does not lower it.
TEST(Representation, VersionsAreStoredAsThreeIntsAndPropagateOutward)
{
    MaterialFile f;
    LumfRepresentationNode* layered = f.add("com.orvane.Layered");
    LumfRepresentationNode* model = addOperand(*layered, 0, "com.orvane.PhongSpecularModel");
    EXPECT_FALSE(model->hasVersion());
    EXPECT_EQ(model->getVersion(), noVersion);

    layered->setVersion({ 1, 5, 0 }, false, false);
    // 1.2.0 is older than the outer 1.5.0, so the outer version stays. The next call with 1.8.0 is
    // newer and lifts it to 1.8.0.
    model->setVersion({ 1, 2, 0 }, true, false);
    EXPECT_EQ(layered->getVersion(), (LumfVersion { 1, 5, 0 }));
    model->setVersion({ 1, 8, 0 }, true, false);
    EXPECT_EQ(layered->getVersion(), (LumfVersion { 1, 8, 0 }));
    EXPECT_EQ(model->getVersion(), (LumfVersion { 1, 8, 0 }));

    std::vector<std::uint64_t> shape;
    ASSERT_TRUE(model->getDataShape("Version", shape));
    // One dimension of extent 3, for major, minor and patch.
    EXPECT_EQ(shape, (std::vector<std::uint64_t> { 3 }));
    EXPECT_EQ(model->getDataKind("Version", false), 2);
    EXPECT_FALSE(model->getDataType("Version").isSet());

    // Half floats are truncated to ints.
    const std::uint16_t halves[] = { 0x3C00, 0x4140, 0x0000 }; // 1, 2.625, 0
    const std::uint64_t three = 3;
    // Replaces the stored version with half floats of the same shape. 0x4140 is 2 * (1 + 320/1024)
    // = 2.625 and is read as 2, so the version becomes 1.2.0.
    model->writeHalfData("Version", halves, 1, &three);
    EXPECT_EQ(model->getVersion(), (LumfVersion { 1, 2, 0 }));

    // Clears the operand's version. Although propagation is asked for, the outer representation
    // keeps 1.8.0, since a missing version is not newer.
    model->setVersion(noVersion, true, false);
    EXPECT_FALSE(model->hasVersion());
    EXPECT_EQ(layered->getVersion(), (LumfVersion { 1, 8, 0 }));
    // The version is new enough, but no spectral resource is present, and both are needed.
    EXPECT_FALSE(layered->supportsSpectralRendering());
}

// Sizes are read through a diffuse operand that has no info of its own, so the answers have to
// come from the info of the SVBRDF around it.
TEST(Representation, SizesComeFromTheNearestRepresentationInfo)
{
    MaterialFile f;
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    LumfRepresentationNode* diffuse = addOperand(*svbrdf, 0, "com.orvane.LambertDiffuseModel");
    EXPECT_EQ(lumf::getDiffuseModelOperand(*svbrdf), diffuse);
    // Without an info or resources, sizes are 0 rather than an error, and the representation does
    // not count as spatially varying.
    EXPECT_EQ(svbrdf->getWidthMM(), 0.0f);
    EXPECT_EQ(diffuse->getHeightPixel(), 0);
    EXPECT_FALSE(svbrdf->isSpatiallyVarying());
    EXPECT_EQ(lumf::getRepresentationInfo(*diffuse), nullptr);

    LumfBaseNode* info
        = svbrdf->createChild("com.orvane.MetaData", "com.orvane.RepresentationInfo", false);
    ASSERT_NE(info, nullptr);
    const float width = 12.5f, height = -3.0f;
    const std::int32_t widthPixel = 640;
    // Rank 0 with a null shape writes a single scalar value, with no extents to pass.
    info->writeData("WidthMM", &width, H5T_NATIVE_FLOAT, sizeof(float), 0, nullptr);
    info->writeData("HeightMM", &height, H5T_NATIVE_FLOAT, sizeof(float), 0, nullptr);
    info->writeData("WidthPixel", &widthPixel, H5T_NATIVE_INT32, sizeof(widthPixel), 0, nullptr);
    // The info belongs to the SVBRDF, yet the question is put to the operand: the search goes
    // outward until it meets one.
    EXPECT_EQ(lumf::getRepresentationInfo(*diffuse), info);
    EXPECT_EQ(diffuse->getWidthMM(), 12.5f);
    EXPECT_EQ(diffuse->getHeightMM(), 0.0f); // never below 0
    EXPECT_EQ(diffuse->getWidthPixel(), 640);
    // "HeightPixel" was not written, so it stays 0 even though the other three sizes exist.
    EXPECT_EQ(diffuse->getHeightPixel(), 0);
    // Sizes kept from an earlier question follow every later write.
    const std::int32_t narrower = 320;
    info->writeData("WidthPixel", &narrower, H5T_NATIVE_INT32, sizeof(narrower), 0, nullptr);
    EXPECT_EQ(diffuse->getWidthPixel(), 320);
    // Removing the value has to reach the kept sizes as well: the width goes from 640 to 320 and
    // then back to 0, not to an older answer.
    ASSERT_TRUE(info->removeData("WidthPixel"));
    EXPECT_EQ(diffuse->getWidthPixel(), 0);
}

// The collection is looked up under two names. An existing child with the older name is used as it
// is, and a new one is made under "com.orvane.Resources".
TEST(Representation, ResourceOperatorCollectionAcceptsTheOlderName)
{
    MaterialFile f;
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    EXPECT_EQ(svbrdf->getResourcesChild(), nullptr);
    EXPECT_EQ(lumf::getResourceCollection(*svbrdf, false), nullptr);
    using Operators = lumf::LumfCollectionNode<lumf::LumfResourceOperatorNode, LumfBaseNode>;
    LumfBaseNode* older
        = svbrdf->createChild("com.orvane.Sources", Operators::staticTypeKey(), false);
    ASSERT_NE(older, nullptr);
    // Creation is allowed here, but the older child is found first, so no second collection
    // appears beside it.
    EXPECT_EQ(lumf::getResourceCollection(*svbrdf, true), older);
    // The older child has to go first. While it exists, the query returns it and does not create
    // the newer name.
    ASSERT_TRUE(svbrdf->removeChild("com.orvane.Sources"));
    auto* made = lumf::getResourceCollection(*svbrdf, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->getName(), "com.orvane.Resources");
    EXPECT_EQ(svbrdf->getResourcesChild(), made);
}

// Looks for an operator named "Height" on the representation first and on its diffuse model
// second. The diffuse model is operand 1 here, so picking the first operand would not find it.
TEST(Representation, HeightOperatorOfTheRepresentationElseOfItsDiffuseModel)
{
    MaterialFile f;
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    addOperand(*svbrdf, 0, "com.orvane.GGXSpecularModel");
    LumfRepresentationNode* diffuse = addOperand(*svbrdf, 1, "com.orvane.LambertDiffuseModel");
    EXPECT_EQ(lumf::getHeightResourceOperator(*svbrdf), nullptr);
    const std::string lookup = "com.orvane.ResourceLookupOperator";
    LumfBaseNode* diffuseHeight
        = lumf::getResourceCollection(*diffuse, true)->createChild("Height", lookup, false);
    ASSERT_NE(diffuseHeight, nullptr);
    EXPECT_EQ(lumf::getHeightResourceOperator(*svbrdf), diffuseHeight);
    // A regular group of that name is no operator.
    auto* own = lumf::getResourceCollection(*svbrdf, true);
    own->createChild("Height", "com.orvane.Regular", false);
    EXPECT_EQ(lumf::getHeightResourceOperator(*svbrdf), diffuseHeight);
    // Passing `true` lets the lookup operator take the place of the regular group called "Height".
    // From then on the representation's own operator comes before that of the diffuse model.
    LumfBaseNode* ownHeight = own->createChild("Height", lookup, true);
    EXPECT_EQ(lumf::getHeightResourceOperator(*svbrdf), ownHeight);
}

// Two records, "fit" and "scan", let the test tell the two ways apart: a name in the
// representation info leads to one, a link on the operand to the other.
TEST(Representation, ProcessingInfoByLinkElseByNameInTheMaterial)
{
    MaterialFile f;
    LumfRepresentationNode* svbrdf = f.add("com.orvane.Svbrdf");
    LumfRepresentationNode* diffuse = addOperand(*svbrdf, 0, "com.orvane.LambertDiffuseModel");
    EXPECT_EQ(lumf::getProcessingInfo(*diffuse), nullptr);
    using Records = lumf::LumfCollectionNode<lumf::LumfProcessingInfoNode, LumfBaseNode>;
    LumfBaseNode* records
        = f.material->createChild("com.orvane.ProcessingInfos", Records::staticTypeKey(), false);
    LumfBaseNode* fit = records->createChild("fit", "com.orvane.ProcessingInfo", false);
    LumfBaseNode* scan = records->createChild("scan", "com.orvane.ProcessingInfo", false);
    ASSERT_NE(scan, nullptr);
    LumfBaseNode* info
        = svbrdf->createChild("com.orvane.MetaData", "com.orvane.RepresentationInfo", false);
    // The name is looked up among the material's processing infos. It is stored on the SVBRDF's
    // info, and the operand reaches it from below.
    info->writeNarrowStringData("RProcessingInfo", "fit");
    EXPECT_EQ(lumf::getProcessingInfo(*diffuse), fit);
    // A link on the operand itself wins over the name. It holds the path of the target node.
    diffuse->writeLink("ProcessingInfo", scan->getPath());
    EXPECT_EQ(lumf::getProcessingInfo(*diffuse), scan);
    // A link to something else falls back to the name.
    diffuse->writeLink("ProcessingInfo", svbrdf->getPath());
    EXPECT_EQ(lumf::getProcessingInfo(*diffuse), fit);
}

// The outermost representation is found from a plain group inside an operand. Unlike
// getTopRepresentationClass, this walk goes on past the operand enumeration and reaches `layered`,
// not `inner`.
TEST(Representation, TopRepresentationSeenFromInside)
{
    MaterialFile f;
    LumfRepresentationNode* layered = f.add("com.orvane.Layered");
    LumfRepresentationNode* inner = addOperand(*layered, 0, "com.orvane.Svbrdf");
    LumfBaseNode* group = inner->createChild("data", "com.orvane.Regular", false);
    EXPECT_EQ(lumf::resolveLinkedRepresentation(*group), layered);
    EXPECT_EQ(lumf::resolveLinkedRepresentation(*layered), layered);
    // Nothing above the material is a representation, so the result is null.
    EXPECT_EQ(lumf::resolveLinkedRepresentation(*f.material), nullptr);
}
