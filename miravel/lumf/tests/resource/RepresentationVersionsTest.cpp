/*
 * Checks which format version a piece of content needs, on three levels: single rules on option
 * values, trees of representation items, and representation nodes in a file. Contributions combine
 * by taking the highest, so a container needs at least what the parts it counts need, and content
 * outside the known formats is reported as 1.100.0. The class of the enclosing representation can
 * lower or forbid a result, which is why many cases repeat the same model under several classes.
 * The last test separates stored, computed and chosen versions.
 */
#include "../MaterialTestSupport.h"
#include "TestTools.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationVersions.h>

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace lumf::resource {
namespace {

// Result for content that no supported format can hold. It compares higher than the real versions
// used here, so it survives when the highest of several versions is taken.
const LumfVersion unsupportedVersion { 1, 100, 0 };

TEST(EnumNameTables, KnownNamesCountFromZeroAndOthersTakeTheUnknownValue)
{
    // Last known name of each table with its value, and the table's unknown
    // value (the number of known names).
    struct Case {
        const char* table;
        // A plain function pointer lets enums of unrelated types share one table; the lambdas
        // capture nothing, so they convert to it.
        int (*valueOf)(const std::wstring&);
        std::wstring lastName;
        int lastValue;
        int unknownValue;
    };
    // With names counted from zero, the last value and the unknown value differ by one. The
    // specular models run from 0 to 6, so an unknown name gives 7. Adding a name to an enum table
    // shifts its unknown value, and the row here has to follow.
    const Case cases[] = {
        { "diffuse model", [](const std::wstring& n) { return int(DiffuseModel(n)); }, L"Lambert",
            0, 1 },
        { "specular model",
            [](const std::wstring& n) { return int(EnumNameTable::valueOfSpecularModel(n)); },
            L"GGX", 6, 7 },
        { "BRDF variant", [](const std::wstring& n) { return int(BrdfVariant(n)); }, L"CpaBramm",
            10, 11 },
        { "Fresnel variant",
            [](const std::wstring& n) { return int(EnumNameTable::valueOfFresnelVariant(n)); },
            L"Schlick1994ColoredNoSeparateF0", 4, 5 },
        { "transmission model", [](const std::wstring& n) { return int(TransmissionModel(n)); },
            L"GGX", 2, 3 },
        { "transmission variant", [](const std::wstring& n) { return int(TransmissionVariant(n)); },
            L"DSPBR2020x", 1, 2 },
        { "sheen model", [](const std::wstring& n) { return int(SheenModel(n)); }, L"Charlie", 0,
            1 },
        { "sheen variant", [](const std::wstring& n) { return int(SheenVariant(n)); },
            L"Estevez2017", 0, 1 },
        { "phase function", [](const std::wstring& n) { return int(PhaseFunction(n)); },
            L"HenyeyGreenstein", 0, 1 },
        { "tabulated type", [](const std::wstring& n) { return int(TabulatedBrdfType(n)); },
            L"ThetaFI", 1, 2 },
        { "representation class", [](const std::wstring& n) { return int(RepresentationClass(n)); },
            L"TransmissiveLayered", 8, 9 },
        { "anisotropy variant", [](const std::wstring& n) { return int(AnisotropyVariant(n)); },
            L"Covariance", 0, 1 },
        { "energy preservation",
            [](const std::wstring& n) { return int(EnergyPreservationVariant(n)); },
            L"TabulatedAlbedos", 2, 3 },
    };
    for (const Case& c : cases) {
        // Adds the table's name to a failure message, since the compared numbers do not tell which
        // table failed.
        SCOPED_TRACE(c.table);
        EXPECT_EQ(c.valueOf(c.lastName), c.lastValue);
        EXPECT_EQ(c.valueOf(L"NoSuchName"), c.unknownValue);
    }
}

// --- rules on option entries ------------------------------------------------------------

TEST(RepresentationVersionRules, SpecularLobes)
{
    struct Case {
        const char* what;
        RepresentationClass cls;
        const wchar_t* model;
        const wchar_t* variant;
        bool fresnel;
        const wchar_t* fresnelVariant;
        unsigned lobes;
        LumfVersion expected;
    };
    // Left without a class, so no car paint rule applies.
    const RepresentationClass none;
    const RepresentationClass carPaint(RepresentationClass::CarPaint);
    const RepresentationClass carPaint2(RepresentationClass::CarPaint2);
    // Each row changes one or two options, so the version shows which option asked for it. GGX
    // needs 1.5.0, Schlick1994 needs 1.1.0 but just 1.0.0 in either car paint class. Two lobes are
    // unsupported unless the class is CarPaint2, where two GGX lobes fall back to the 1.5.0 of the
    // model. A Fresnel variant counts only while Fresnel is on: Schlick1994Normalized is
    // unsupported with it and has no effect without it.
    const Case cases[] = {
        { "plain Phong", none, L"Phong", L"", false, L"", 1, { 1, 0, 0 } },
        { "GGX", none, L"GGX", L"", false, L"", 1, { 1, 5, 0 } },
        { "unknown model", none, L"Fancy", L"", false, L"", 1, unsupportedVersion },
        { "Ross2005", none, L"Ward", L"Ross2005", false, L"", 1, { 1, 7, 0 } },
        { "unknown variant", none, L"Ward", L"Fancy2020", false, L"", 1, unsupportedVersion },
        { "Fresnel without variant", none, L"Phong", L"", true, L"", 1, { 1, 8, 0 } },
        { "Schlick", none, L"Phong", L"", true, L"Schlick1994", 1, { 1, 1, 0 } },
        { "Schlick in a car paint", carPaint, L"Phong", L"", true, L"Schlick1994", 1, { 1, 0, 0 } },
        { "Schlick in CarPaint2", carPaint2, L"Phong", L"", true, L"Schlick1994", 1, { 1, 0, 0 } },
        { "coloured Schlick", none, L"Phong", L"", true, L"Schlick1994Colored", 1, { 1, 7, 0 } },
        { "SimpleFresnel", none, L"Phong", L"", true, L"SimpleFresnel", 1, { 1, 8, 0 } },
        { "normalized Schlick", none, L"Phong", L"", true, L"Schlick1994Normalized", 1,
            unsupportedVersion },
        { "no separate F0", none, L"Phong", L"", true, L"Schlick1994ColoredNoSeparateF0", 1,
            unsupportedVersion },
        { "variant without Fresnel", none, L"Phong", L"", false, L"Schlick1994Normalized", 1,
            { 1, 0, 0 } },
        { "two GGX lobes", none, L"GGX", L"", false, L"", 2, unsupportedVersion },
        { "two GGX lobes in CarPaint2", carPaint2, L"GGX", L"", false, L"", 2, { 1, 5, 0 } },
        { "two Ward lobes", none, L"Ward", L"", false, L"", 2, unsupportedVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The enums are built from names, so a name such as "Fancy" arrives as the unknown value,
        // just as it would from a file written with a newer model.
        EXPECT_EQ(getMinimumVersionForSpecular(c.cls, SpecularModel(std::wstring(c.model)),
                      BrdfVariant(std::wstring(c.variant)), c.fresnel,
                      FresnelVariant(std::wstring(c.fresnelVariant)), c.lobes),
            c.expected);
    }
}

TEST(RepresentationVersionRules, TransmissionModels)
{
    struct Case {
        const wchar_t* model;
        const wchar_t* variant;
        const wchar_t* fresnelVariant;
        const wchar_t* geometryTerm;
        LumfVersion expected;
    };
    // The outcome is 1.8.0 or unsupported, and it depends on the combination: DSPBR2020x goes with
    // NonRefractiveDirac but not with GGX or RefractiveDirac. GGX accepts the Ross2005 geometry
    // term together with SimpleFresnel, while Ward1992 or Schlick1994 alone is enough to make it
    // unsupported.
    const Case cases[] = {
        { L"", L"", L"", L"", unsupportedVersion },
        { L"Fancy", L"", L"", L"", unsupportedVersion },
        { L"NonRefractiveDirac", L"", L"", L"", { 1, 8, 0 } },
        { L"NonRefractiveDirac", L"DSPBR2020x", L"Schlick1994", L"", { 1, 8, 0 } },
        { L"NonRefractiveDirac", L"NoSolidAngleCompression", L"", L"", unsupportedVersion },
        { L"NonRefractiveDirac", L"", L"Schlick1994Normalized", L"", unsupportedVersion },
        { L"GGX", L"", L"", L"", { 1, 8, 0 } },
        { L"GGX", L"", L"SimpleFresnel", L"Ross2005", { 1, 8, 0 } },
        { L"GGX", L"", L"", L"Ward1992", unsupportedVersion },
        { L"GGX", L"", L"Schlick1994", L"", unsupportedVersion },
        { L"GGX", L"DSPBR2020x", L"", L"", unsupportedVersion },
        { L"RefractiveDirac", L"", L"SimpleFresnel", L"", { 1, 8, 0 } },
        { L"RefractiveDirac", L"DSPBR2020x", L"", L"", unsupportedVersion },
    };
    for (const Case& c : cases) {
        // The rows have no label, so the trace joins the option names to identify the failing one.
        SCOPED_TRACE(std::wstring(c.model) + L" " + c.variant + L" " + c.fresnelVariant + L" "
            + c.geometryTerm);
        // The geometry term has no enum of its own here; it is passed as a BrdfVariant.
        EXPECT_EQ(getMinimumVersionForTransmission(TransmissionModel(std::wstring(c.model)),
                      TransmissionVariant(std::wstring(c.variant)),
                      FresnelVariant(std::wstring(c.fresnelVariant)),
                      BrdfVariant(std::wstring(c.geometryTerm))),
            c.expected);
    }
}

TEST(RepresentationVersionRules, CoatTransmission)
{
    struct Case {
        const wchar_t* model;
        const wchar_t* variant;
        const wchar_t* cls;
        LumfVersion expected;
    };
    // The class matters in opposite ways for the two models. A refractive coat needs 1.0.0 in a
    // CarPaint and 1.1.0 in a Volumetric, but is unsupported under SVBRDF. A coat without
    // refraction is fine under SVBRDF with 1.3.0 and unsupported in the other two. With DSPBR2020x
    // it needs 1.7.1.
    const Case cases[] = {
        { L"RefractiveDirac", L"", L"CarPaint", { 1, 0, 0 } },
        { L"RefractiveDirac", L"NoSolidAngleCompression", L"CarPaint", { 1, 0, 0 } },
        { L"RefractiveDirac", L"", L"Volumetric", { 1, 1, 0 } },
        { L"RefractiveDirac", L"NoSolidAngleCompression", L"", { 1, 1, 0 } },
        { L"RefractiveDirac", L"", L"SVBRDF", unsupportedVersion },
        { L"NonRefractiveDirac", L"", L"SVBRDF", { 1, 3, 0 } },
        { L"NonRefractiveDirac", L"DSPBR2020x", L"", { 1, 7, 1 } },
        { L"NonRefractiveDirac", L"NoSolidAngleCompression", L"", unsupportedVersion },
        { L"NonRefractiveDirac", L"", L"CarPaint", unsupportedVersion },
        { L"NonRefractiveDirac", L"", L"Volumetric", unsupportedVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::wstring(c.model) + L" " + c.variant + L" under " + c.cls);
        EXPECT_EQ(getMinimumVersionForCoatTransmission(TransmissionModel(std::wstring(c.model)),
                      TransmissionVariant(std::wstring(c.variant)),
                      RepresentationClass(std::wstring(c.cls))),
            c.expected);
    }
}

// --- representation items ---------------------------------------------------------------

std::unique_ptr<LumfRepresentationItem> makeItemWithParameters(
    int itemType, const ParameterMap& parameters = {})
{
    // The map is assigned as a whole instead of going through the typed setters, so a case can
    // also store a value of the wrong type. No version is given to the item; the tests look at
    // what its content needs.
    auto item = std::make_unique<LumfRepresentationItem>(itemType);
    item->getParameters() = parameters;
    return item;
}

TEST(RepresentationItemVersions, ModelItemsByTheirParameters)
{
    struct Case {
        const char* what;
        int itemType;
        ParameterMap parameters;
        LumfVersion expected;
    };
    // The values are wrapped in `std::wstring` and `std::int32_t` because the reader asks the
    // variant for one exact type and throws on another. In the row with both Fresnel variants,
    // Schlick1994Normalized would make the item unsupported; the result 1.1.0 belongs to
    // Schlick1994, which proves that "FresnelVariantExternal" takes precedence. A sheen item needs
    // its variant spelled out, whereas a tabulated item without "Type" gets by with 1.0.0.
    const Case cases[] = {
        { "Charlie sheen without Model or Variant", 22, {}, unsupportedVersion },
        { "Charlie sheen without Variant", 22, { { "Model", std::wstring(L"Charlie") } },
            unsupportedVersion },
        { "Charlie sheen Estevez2017", 22,
            { { "Model", std::wstring(L"Charlie") }, { "Variant", std::wstring(L"Estevez2017") } },
            { 1, 9, 0 } },
        { "tabulated BRDF without Type", 6, {}, { 1, 0, 0 } },
        { "tabulated BRDF ThetaFI", 6, { { "Type", std::wstring(L"ThetaFI") } }, { 1, 2, 0 } },
        { "GGX with two lobes", 4,
            { { "Model", std::wstring(L"GGX") }, { "NumLobes", std::int32_t(2) } },
            unsupportedVersion },
        { "Fresnel without variant", 4,
            { { "Model", std::wstring(L"Phong") }, { "Fresnel", true } }, { 1, 8, 0 } },
        { "FresnelVariantExternal wins", 4,
            { { "Model", std::wstring(L"Phong") }, { "Fresnel", true },
                { "FresnelVariant", std::wstring(L"Schlick1994Normalized") },
                { "FresnelVariantExternal", std::wstring(L"Schlick1994") } },
            { 1, 1, 0 } },
        { "clear coat NonRefractiveDirac DSPBR2020x", 8,
            { { "TransmissionModel", std::wstring(L"NonRefractiveDirac") },
                { "TransmissionVariant", std::wstring(L"DSPBR2020x") } },
            { 1, 7, 1 } },
        { "clear coat NonRefractiveDirac", 8,
            { { "TransmissionModel", std::wstring(L"NonRefractiveDirac") } }, { 1, 3, 0 } },
        { "Lambert", 3, { { "Model", std::wstring(L"Lambert") } }, { 1, 0, 0 } },
        { "another diffuse model", 3, { { "Model", std::wstring(L"OrenNayar") } },
            unsupportedVersion },
        { "volumetric", 16, {}, { 1, 6, 0 } },
        { "volumetric, another phase function", 16,
            { { "PhaseFunction", std::wstring(L"Rayleigh") } }, unsupportedVersion },
        { "subtraction", 13, {}, { 1, 1, 0 } },
        { "sheen compensation", 21, {}, { 1, 9, 0 } },
        { "item type none", 23, {}, unsupportedVersion },
        { "item type past the last", 24, {}, unsupportedVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The temporary item lives until the end of the call, so passing its raw pointer is
        // enough.
        EXPECT_EQ(getMinimumVersionForItem(makeItemWithParameters(c.itemType, c.parameters).get()),
            c.expected);
    }
    // No item means nothing that could be stored, so null is reported as unsupported rather than
    // as needing no version.
    EXPECT_EQ(getMinimumVersionForItem(nullptr), unsupportedVersion);
}

TEST(RepresentationItemVersions, ClassesAreInheritedFromTheEnclosingRepresentation)
{
    LumfRepresentationItem paint(0);
    paint.setRepresentationClass(RepresentationClass(RepresentationClass::CarPaint2));
    // Two GGX lobes are unsupported on their own. The class that permits them is set on the parent
    // only, so the item has to be added to `paint` before its version is asked for.
    LumfRepresentationItem* ggx = paint.addSubItem(makeItemWithParameters(
        4, { { "Model", std::wstring(L"GGX") }, { "NumLobes", std::int32_t(2) } }));
    ASSERT_TRUE(ggx);
    EXPECT_EQ(getMinimumVersionForItem(ggx), (LumfVersion { 1, 5, 0 }));
    // The car paint itself takes the version of its sub-item.
    EXPECT_EQ(getMinimumVersionForItem(&paint), (LumfVersion { 1, 5, 0 }));

    // A summation is plain only inside a car paint.
    LumfRepresentationItem sum(11);
    sum.setRepresentationClass(RepresentationClass(RepresentationClass::CarPaint));
    // The item stays the same and only its class changes: 1.0.0 as a CarPaint, 1.1.0 as an SVBRDF.
    EXPECT_EQ(getMinimumVersionForItem(&sum), (LumfVersion { 1, 0, 0 }));
    sum.setRepresentationClass(RepresentationClass(RepresentationClass::SVBRDF));
    EXPECT_EQ(getMinimumVersionForItem(&sum), (LumfVersion { 1, 1, 0 }));
}

TEST(RepresentationItemVersions, SubItemsRaiseTheirContainers)
{
    // A layered item takes the stored versions of layers without content of
    // their own; -1.-1.-1 leaves 1.0.0.
    LumfRepresentationItem layered(2);
    layered.addSubItem(std::make_unique<LumfRepresentationItem>(1, LumfVersion { 1, 4, 0 }));
    layered.addSubItem(std::make_unique<LumfRepresentationItem>(1, LumfVersion { -1, -1, -1 }));
    // The highest of the base 1.0.0 and the stored 1.4.0; the unset version of the second layer
    // does not pull the result down.
    EXPECT_EQ(getMinimumVersionForItem(&layered), (LumfVersion { 1, 4, 0 }));

    // A layer with sub-items is computed instead.
    LumfRepresentationItem* svbrdf
        = layered.addSubItem(std::make_unique<LumfRepresentationItem>(1, LumfVersion { 1, 0, 0 }));
    // The layer stores 1.0.0, but its GGX model needs 1.5.0. With a sub-item present the stored
    // version is no longer trusted, and the layered item rises from 1.4.0 to 1.5.0.
    svbrdf->addSubItem(makeItemWithParameters(4, { { "Model", std::wstring(L"GGX") } }));
    EXPECT_EQ(getMinimumVersionForItem(&layered), (LumfVersion { 1, 5, 0 }));

    // A transparency filter needs 1.4.0 and what its input needs.
    LumfRepresentationItem filter(9);
    EXPECT_EQ(getMinimumVersionForItem(&filter), (LumfVersion { 1, 4, 0 }));
    // The first sub-item is the filter's input. Sheen compensation needs 1.9.0, which exceeds the
    // filter's own 1.4.0.
    filter.addSubItem(makeItemWithParameters(21));
    EXPECT_EQ(getMinimumVersionForItem(&filter), (LumfVersion { 1, 9, 0 }));
    // Type 23 is unsupported by itself. As a second sub-item it is not the filter's input, so the
    // result stays at 1.9.0.
    filter.addSubItem(makeItemWithParameters(23));
    EXPECT_EQ(getMinimumVersionForItem(&filter), (LumfVersion { 1, 9, 0 }));

    // A layering operator needs 1.8.0 and every layer.
    LumfRepresentationItem layering(15);
    // A diffuse layer needs no more than the operator does, so 1.8.0 stands.
    layering.addSubItem(makeItemWithParameters(3));
    EXPECT_EQ(getMinimumVersionForItem(&layering), (LumfVersion { 1, 8, 0 }));
    // Unlike the filter above, the layering operator looks past its first sub-item: one
    // unsupported layer makes the whole operator unsupported.
    layering.addSubItem(makeItemWithParameters(23));
    EXPECT_EQ(getMinimumVersionForItem(&layering), unsupportedVersion);
}

TEST(RepresentationItemVersions, ResourceItemsCountUnlessTheItemIsUnsupported)
{
    // Key 30 is the index of refraction of a volume.
    LumfRepresentationItem volume(16);
    // A volume alone needs 1.6.0, as the table of model items shows. The index of refraction is
    // what raises it to 1.8.0.
    volume.setResourceItem(30,
        std::make_unique<LumfResourceItem>(std::vector<float> { 1.5f },
            RepresentationParameterType(RepresentationParameterType::IOR)));
    EXPECT_EQ(getMinimumVersionForItem(&volume), (LumfVersion { 1, 8, 0 }));

    LumfRepresentationItem diffuse(3);
    // A plain colour asks for nothing beyond 1.0.0, so the diffuse item keeps its base version.
    diffuse.setResourceItem(0,
        std::make_unique<LumfResourceItem>(std::vector<float> { 0.5f, 0.5f, 0.5f },
            RepresentationParameterType(RepresentationParameterType::Color)));
    EXPECT_EQ(getMinimumVersionForItem(&diffuse), (LumfVersion { 1, 0, 0 }));
    // The resource stays in place while the type becomes an unsupported one. The type then
    // decides, whatever the resource would need.
    diffuse.setItemType(23);
    EXPECT_EQ(getMinimumVersionForItem(&diffuse), unsupportedVersion);
}

TEST(RepresentationItemVersions, AParameterOfAnotherTypeThrows)
{
    struct Case {
        int itemType;
        const char* name;
    };
    const Case cases[]
        = { { 4, "Model" }, { 4, "Fresnel" }, { 22, "Variant" }, { 8, "TransmissionModel" } };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A readable "Model" is put in first, so that the cases for other parameters fail at the
        // named one. For the case "Model" the next line overwrites it. A vector of floats is a
        // type that none of the named parameters is read as.
        ParameterMap parameters { { "Model", std::wstring(L"Charlie") } };
        parameters[c.name] = std::vector<float> { 1.0f };
        const auto item = makeItemWithParameters(c.itemType, parameters);
        EXPECT_THROW(getMinimumVersionForItem(item.get()), boost::bad_get);
    }
    // "NumLobes" is an int, so a float is of another type too.
    EXPECT_THROW(
        getMinimumVersionForItem(makeItemWithParameters(4, { { "NumLobes", 2.0f } }).get()),
        boost::bad_get);
}

// --- representation nodes ---------------------------------------------------------------

/// A material file whose representations the node tests add.
class RepresentationNodeVersions : public ::testing::Test {
protected:
    // Opens a new file in the scratch folder for each test. If the material cannot be added, the
    // test body does not run.
    void SetUp() override
    {
        file = std::make_unique<LumfFile>((scratch / "m.lumf").string(), true, false, false);
        material = test::addMaterial(*file, "m");
        ASSERT_TRUE(material);
    }

    // Null means either that the node was not added or that it is not a `Node`; the callers assert
    // on the pointer, so both cases stop the test.
    template <class Node = LumfRepresentationNode> Node* add(const std::string& typeKey)
    {
        return dynamic_cast<Node*>(test::addRepresentation(*material, typeKey, {}));
    }

    // The index becomes the operand's place in `owner`. As with `add`, a node of another class
    // comes back as null.
    template <class Node = LumfRepresentationNode>
    Node* addOperand(LumfBaseNode& owner, std::size_t index, const std::string& typeKey)
    {
        return dynamic_cast<Node*>(test::addOperand(owner, index, typeKey));
    }

    static void setFlag(LumfBaseNode& node, const std::string& name)
    {
        // A flag is stored as a one-element array, hence the extent of 1. The assertion leaves
        // this helper only; the calling test continues, but is marked as failed.
        const std::uint8_t value = 1;
        const std::uint64_t extent = 1;
        ASSERT_TRUE(node.writeBooleanData(name, &value, 1, &extent));
    }

    /// A lookup operand of `owner` standing for `target`.
    void addLookup(LumfBaseNode& owner, std::size_t index, const LumfBaseNode& target)
    {
        auto* lookup = addOperand(owner, index, LumfRepresentationLookupNode::staticTypeKey());
        ASSERT_TRUE(lookup);
        // The target is stored by path and not by pointer, so it must already be in the file, and
        // it may be the owner itself.
        ASSERT_TRUE(lookup->writeNarrowStringData("Source", target.getPath()));
    }

    // Declared before `file` on purpose: members are destroyed in reverse order, so the file
    // object goes before the folder it lies in.
    MIRAVEL::utils::test::ScratchFolder scratch;
    std::unique_ptr<LumfFile> file;
    // Raw pointer to a node of `file`, set anew by SetUp for each test.
    LumfMaterialNode* material = nullptr;
};

TEST_F(RepresentationNodeVersions, ModelNodesByTheirAttributes)
{
    auto* sheen = add(LumfCharlieSheenModelNode::staticTypeKey());
    auto* unknownSheen = add(LumfCharlieSheenModelNode::staticTypeKey());
    auto* tabulated = add(LumfTabulatedBrdfNode::staticTypeKey());
    auto* halfDiff = add(LumfTabulatedBrdfNode::staticTypeKey());
    auto* volume = add(LumfVolumetricRepresentationNode::staticTypeKey());
    auto* volumeWithIor = add(LumfVolumetricRepresentationNode::staticTypeKey());
    auto* otherPhase = add(LumfVolumetricRepresentationNode::staticTypeKey());
    auto* ggx = add(LumfGGXTransmissionModelNode::staticTypeKey());
    auto* ggxWard = add(LumfGGXTransmissionModelNode::staticTypeKey());
    ASSERT_TRUE(sheen && unknownSheen && tabulated && halfDiff && volume && volumeWithIor
        && otherPhase && ggx && ggxWard);
    // The attributes are written after the null checks above. Nodes that are not touched here keep
    // their defaults, which the table covers as well.
    unknownSheen->writeStringData("Variant", L"Other2024");
    halfDiff->writeStringData("Type", L"HalfDiffIsotropicNonreciprocal");
    // The child named "IOR" among the resources is what sets this volume apart from the plain one:
    // 1.8.0 instead of 1.6.0.
    auto* resources = getResourceCollection(*volumeWithIor, true);
    ASSERT_TRUE(resources);
    ASSERT_TRUE(
        resources->createChild("IOR", LumfResourceLookupOperatorNode::staticTypeKey(), false));
    otherPhase->writeStringData("PhaseFunction", L"Rayleigh");
    ggxWard->writeStringData("GeometryTerm", L"Ward1992");

    struct Case {
        const char* what;
        const LumfRepresentationNode* node;
        LumfVersion expected;
    };
    // Missing attributes mean something else on nodes than on items. A sheen node without
    // attributes needs 1.9.0 where the item without "Variant" is unsupported, and a tabulated node
    // without "Type" needs 1.2.0 where the item needs 1.0.0. Keep the two sets of defaults apart
    // when changing either.
    const Case cases[] = {
        { "Charlie sheen without attributes", sheen, { 1, 9, 0 } },
        { "Charlie sheen of an unknown variant", unknownSheen, unsupportedVersion },
        { "tabulated BRDF without Type", tabulated, { 1, 2, 0 } },
        { "tabulated BRDF HalfDiff", halfDiff, { 1, 0, 0 } },
        { "volume", volume, { 1, 6, 0 } },
        { "volume with an IOR operator", volumeWithIor, { 1, 8, 0 } },
        { "volume of another phase function", otherPhase, unsupportedVersion },
        { "GGX transmission", ggx, { 1, 8, 0 } },
        { "GGX transmission, Ward geometry term", ggxWard, unsupportedVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(getMinimumVersionForRepresentation(c.node), c.expected);
    }
    EXPECT_EQ(getMinimumVersionForRepresentation(nullptr), unsupportedVersion);
    // A null operator reports an unset version, which is lower than the real ones and so does not
    // raise a maximum. A null representation, by contrast, is unsupported.
    EXPECT_EQ(getMinimumVersionForResourceOperator(nullptr), (LumfVersion { -1, -1, -1 }));
}

TEST_F(RepresentationNodeVersions, ClearCoatsByFlagsAndGoverningClass)
{
    // Flags of the coat, and its version alone and inside a car paint.
    struct Case {
        const char* what;
        std::vector<std::string> flags;
        // Null leaves the attribute "TransmissionVariant" unwritten.
        const wchar_t* variant;
        LumfVersion alone;
        LumfVersion inCarPaint;
    };
    // The same settings are judged twice. Without attributes the coat is refractive and needs
    // 1.1.0 alone, 1.0.0 in a car paint. NoRefraction reverses the preference: 1.3.0 alone,
    // unsupported in a car paint.
    const Case cases[] = {
        { "no attributes", {}, nullptr, { 1, 1, 0 }, { 1, 0, 0 } },
        { "NoRefraction", { "NoRefraction" }, nullptr, { 1, 3, 0 }, unsupportedVersion },
        { "UseSolidAngleCompression", { "UseSolidAngleCompression" }, nullptr, unsupportedVersion,
            { 1, 0, 0 } },
        { "NoRefraction, DSPBR2020x", { "NoRefraction" }, L"DSPBR2020x", { 1, 7, 1 },
            unsupportedVersion },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // New nodes are added in each round, so flags written for one case cannot leak into the
        // next.
        auto* coat = add(LumfClearCoatFilterNode::staticTypeKey());
        auto* paint = add(LumfCarpaintNode::staticTypeKey());
        ASSERT_TRUE(coat && paint);
        // This coat gets no class of its own; the car paint node around it is what governs its
        // version.
        auto* paintCoat = addOperand(*paint, 0, LumfClearCoatFilterNode::staticTypeKey());
        ASSERT_TRUE(paintCoat);
        for (LumfBaseNode* node :
            { static_cast<LumfBaseNode*>(coat), static_cast<LumfBaseNode*>(paintCoat) }) {
            for (const std::string& flag : c.flags)
                setFlag(*node, flag);
            if (c.variant)
                node->writeStringData("TransmissionVariant", c.variant);
        }
        EXPECT_EQ(getMinimumVersionForRepresentation(coat), c.alone);
        EXPECT_EQ(getMinimumVersionForRepresentation(paintCoat), c.inCarPaint);
        // The car paint takes over the result of its coat, including the unsupported one.
        EXPECT_EQ(getMinimumVersionForRepresentation(paint), c.inCarPaint);
    }
}

TEST_F(RepresentationNodeVersions, OperatorsAndLayersTakeTheirOperands)
{
    auto* svbrdf = add(LumfSvbrdfNode::staticTypeKey());
    auto* sum = add(LumfSummationOperatorNode::staticTypeKey());
    auto* layered = add(LumfLayeredNode::staticTypeKey());
    ASSERT_TRUE(svbrdf && sum && layered);
    ASSERT_TRUE(addOperand(*svbrdf, 0, LumfLambertDiffuseModelNode::staticTypeKey()));
    EXPECT_EQ(getMinimumVersionForRepresentation(svbrdf), (LumfVersion { 1, 0, 0 }));
    // The Lambert operand leaves the node at 1.0.0; adding GGX beside it raises the same node to
    // 1.5.0.
    ASSERT_TRUE(addOperand(*svbrdf, 1, LumfGGXSpecularModelNode::staticTypeKey()));
    EXPECT_EQ(getMinimumVersionForRepresentation(svbrdf), (LumfVersion { 1, 5, 0 }));
    // An operator without operands still needs 1.1.0 for itself, since no car paint encloses it.
    EXPECT_EQ(getMinimumVersionForRepresentation(sum), (LumfVersion { 1, 1, 0 }));

    // Layers count through lookups only; a plain operand is skipped.
    ASSERT_TRUE(addOperand(*layered, 0, LumfSheenCompensationModelNode::staticTypeKey()));
    EXPECT_EQ(getMinimumVersionForRepresentation(layered), (LumfVersion { 1, 0, 0 }));
    // The lookup leads to the Svbrdf node, whose GGX operand passes 1.5.0 on through the path to
    // the layered node.
    addLookup(*layered, 1, *svbrdf);
    EXPECT_EQ(getMinimumVersionForRepresentation(layered), (LumfVersion { 1, 5, 0 }));

    // A lookup that leads back to the layered node ends as unsupported.
    addLookup(*layered, 2, *layered);
    EXPECT_EQ(getMinimumVersionForRepresentation(layered), unsupportedVersion);
    // The support test follows from the version: a node that cannot be stored is not supported
    // either.
    EXPECT_FALSE(isRepresentationVersionSupported(layered));
}

TEST_F(RepresentationNodeVersions, SpectralResourceOperatorsDependOnTheGoverningClass)
{
    // A lookup whose locations resolve to nothing counts as spectral.
    auto* svbrdf = add(LumfSvbrdfNode::staticTypeKey());
    auto* paint2 = add(LumfSvbrdfNode::staticTypeKey());
    ASSERT_TRUE(svbrdf && paint2);
    // Both nodes have the same type. The stored class alone makes this one follow the CarPaint2
    // rules.
    ASSERT_TRUE(paint2->writeStringData("RepresentationClass", L"CarPaint2"));
    for (LumfRepresentationNode* node : { svbrdf, paint2 }) {
        auto* resources = getResourceCollection(*node, true);
        ASSERT_TRUE(resources);
        auto* lookup = resources->createChild(
            "Color", LumfResourceLookupOperatorNode::staticTypeKey(), false);
        ASSERT_TRUE(lookup);
        ASSERT_TRUE(lookup->writeStringListData("ResourceLocations", { "/nowhere" }));
        // An arithmetic operator next to the lookup, to show below that it needs just 1.0.0 and
        // that the higher versions come from the lookup.
        ASSERT_TRUE(resources->createChild(
            "Plain", LumfArithmeticResourceOperatorNode::staticTypeKey(), false));
    }
    // The same spectral lookup needs 1.6.1 in a node without a stored class and 1.8.0 under
    // CarPaint2.
    EXPECT_EQ(getMinimumVersionForRepresentation(svbrdf), (LumfVersion { 1, 6, 1 }));
    EXPECT_EQ(getMinimumVersionForRepresentation(paint2), (LumfVersion { 1, 8, 0 }));
    const auto* plain = dynamic_cast<const LumfResourceOperatorNode*>(
        getResourceCollection(*svbrdf, false)->getChild("Plain"));
    EXPECT_EQ(getMinimumVersionForResourceOperator(plain), (LumfVersion { 1, 0, 0 }));
}

TEST_F(RepresentationNodeVersions, StoredVersionsAndTheSupportTest)
{
    // Three tabulated nodes of equal content, each needing 1.2.0 by computation; they differ only
    // in the version stored below.
    auto* stored2 = add(LumfTabulatedBrdfNode::staticTypeKey());
    auto* stored14 = add(LumfTabulatedBrdfNode::staticTypeKey());
    auto* unstored = add(LumfTabulatedBrdfNode::staticTypeKey());
    auto* unknownClass = add(LumfCharlieSheenModelNode::staticTypeKey());
    ASSERT_TRUE(stored2 && stored14 && unstored && unknownClass);
    stored2->setVersion({ 2, 0, 0 }, false, false);
    stored14->setVersion({ 1, 4, 0 }, false, false);
    unknownClass->writeStringData("Variant", L"Other2024");

    struct Case {
        const char* what;
        const LumfRepresentationNode* node;
        LumfVersion stored;
        LumfVersion chosen;
        bool supported;
    };
    // Storing 2.0.0 makes a node unsupported although its content needs just 1.2.0, because the
    // stored version is chosen over the computed one. A stored 1.4.0 is higher than needed but
    // still within the supported range. Where nothing is stored, the computed version decides.
    const Case cases[] = {
        { "stores 2.0.0", stored2, { 2, 0, 0 }, { 2, 0, 0 }, false },
        { "stores 1.4.0", stored14, { 1, 4, 0 }, { 1, 4, 0 }, true },
        { "stores nothing", unstored, { -1, -1, -1 }, { 1, 2, 0 }, true },
        { "needs an unreleased format", unknownClass, { -1, -1, -1 }, unsupportedVersion, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The second argument selects the source: 0 gives the stored version, or -1.-1.-1 if there
        // is none, 1 computes it from the content, and 2 takes the stored one and computes it only
        // when it is missing. Another number, here 7, behaves like 1.
        EXPECT_EQ(getRepresentationVersion(c.node, 0), c.stored);
        EXPECT_EQ(getRepresentationVersion(c.node, 1), getMinimumVersionForRepresentation(c.node));
        EXPECT_EQ(getRepresentationVersion(c.node, 2), c.chosen);
        EXPECT_EQ(getRepresentationVersion(c.node, 7), getRepresentationVersion(c.node, 1));
        EXPECT_EQ(isRepresentationVersionSupported(c.node), c.supported);
    }
}

} // namespace
} // namespace lumf::resource
