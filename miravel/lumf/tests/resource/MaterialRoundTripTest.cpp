#include "../MaterialTestSupport.h"
#include "../RepresentationItemTestSupport.h"
#include "../ResourceTestFile.h"
#include "ResourceTestSupport.h"

#include <miravel/utils/Texture.h>

#include <lumf/LumfFile.h>
#include <lumf/LumfVersion.h>
#include <lumf/RepresentationClass.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/MaterialStructure.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/UniformResources.h>

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A material saved, read back, saved into another file and read again: what
// the second read gives must be what the first gave, values of every
// resource included, and the resources must be what was saved first.

namespace lumf::resource {
namespace {

using Type = RepresentationItemType;

constexpr int colorIndex = RepresentationParameterTypeBase::Color;
constexpr int iorType = RepresentationParameterTypeBase::IOR;
constexpr int amountType = RepresentationParameterTypeBase::SpecularAmount;
/// Write modes of the resource writer.
constexpr int keepLocations = 0;
constexpr int freshLocations = 1;

using test::makeItem;

std::unique_ptr<LumfResourceItem> uniformLeaf(float value, int type)
{
    return LumfResourceItem::create(makeUniformResource(value, type));
}

/// A 4 x 2 colour texture of distinct values with one coarser level.
ResourcePtr colorTexture()
{
    std::vector<FloatTexture> levels;
    levels.push_back(test::makeTexture(4, 2, 3, [](auto x, auto y, auto, auto c) {
        return 0.1f * float(x) + 0.01f * float(y) + 0.001f * float(c);
    }));
    levels.push_back(test::makeFilled(2, 1, 3, 0.25f));
    return boost::make_shared<Resource>(test::makeTextureResource(
        { test::makeLevels(std::move(levels)) }, parameterTypeFromIndex(colorIndex), 40.0, 20.0));
}

/// The texture times a uniform factor, as an editor builds a tinted colour.
std::unique_ptr<LumfResourceItem> tinted(const ResourcePtr& texture, float factor)
{
    auto product
        = std::make_unique<LumfResourceItem>(ResourceOperatorType(ResourceOperatorType::Mul));
    product->addChild(LumfResourceItem::create(texture));
    product->addChild(uniformLeaf(factor, colorIndex));
    return product;
}

std::unique_ptr<LumfRepresentationItem> charlieSheen()
{
    auto sheen = test::charlie();
    sheen->setStringParameter("Variant", std::wstring(L"Estevez2017"));
    sheen->setResourceItem(SheenColor, uniformLeaf(0.75f, colorIndex));
    return sheen;
}

/// An energy-preserving SVBRDF whose diffuse colour is `texture` and whose
/// specular colour is the same texture tinted (the texture is stored once
/// for both), with compensation lobes linked to their specular and sheen
/// siblings.
std::unique_ptr<LumfRepresentationItem> svbrdf(const ResourcePtr& texture)
{
    auto item = makeItem(Type::Svbrdf);
    item->setRepresentationClass(RepresentationClass(RepresentationClass::EnergyPreservingSVBRDF));
    auto diffuse = test::lambert();
    diffuse->setResourceItem(DiffuseColor, LumfResourceItem::create(texture));
    item->addSubItem(std::move(diffuse));
    auto specular = test::ggx();
    specular->setResourceItem(SpecularAmount, uniformLeaf(0.25f, amountType));
    specular->setResourceItem(SpecularColor, tinted(texture, 0.5f));
    item->addSubItem(std::move(specular));
    item->addSubItem(makeItem(Type::SpecularCompensationModel));
    item->addSubItem(charlieSheen());
    item->addSubItem(makeItem(Type::SheenCompensationModel));
    return item;
}

/// One item of every representation kind, with resources where the kind
/// takes them.
std::vector<std::unique_ptr<LumfRepresentationItem>> everyKind()
{
    std::vector<std::unique_ptr<LumfRepresentationItem>> items;
    items.push_back(svbrdf(colorTexture()));

    // A coat put over an SVBRDF of its own class: the SVBRDF's lobes are
    // read by that class, so it must survive being nested.
    auto coat = makeItem(Type::ClearCoatFilter);
    coat->setStringParameter("TransmissionModel", std::wstring(L"RefractiveDirac"));
    coat->setStringParameter("TransmissionVariant", std::wstring(L"DSPBR2020x"));
    coat->setResourceItem(ClearCoatIOR, uniformLeaf(1.5f, iorType));
    coat->addSubItem(svbrdf(colorTexture()));
    items.push_back(std::move(coat));

    for (int type :
        { int(Type::CarPaint), int(Type::MultiplicationOperator), int(Type::SubtractionOperator),
            int(Type::DivisionOperator), int(Type::LayeringOperator), int(Type::Layered) })
        items.push_back(makeItem(type));

    auto tabulated = makeItem(Type::TabulatedBrdf);
    tabulated->setStringParameter("Type", std::wstring(L"HalfDiffIsotropicNonreciprocal"));
    tabulated->setResourceItem(TabulatedBrdfData,
        LumfResourceItem::create(boost::make_shared<Resource>(test::makeTextureResource(
            { test::makeLevels({ test::makeTexture(3, 2, 3, [](auto x, auto y, auto, auto c) {
                return float(x + 3 * y) + 0.5f * float(c);
            }) }) }))));
    items.push_back(std::move(tabulated));

    items.push_back(makeItem(Type::FlakesBtf));
    auto volumetric = makeItem(Type::Volumetric);
    volumetric->setResourceItem(VolumetricSigmaA, uniformLeaf(0.125f, colorIndex));
    items.push_back(std::move(volumetric));
    auto transmission = makeItem(Type::TransmissionModel);
    transmission->setStringParameter("TransmissionModel", std::wstring(L"GGX"));
    transmission->setResourceItem(TransmissionIOR, uniformLeaf(1.33f, iorType));
    items.push_back(std::move(transmission));
    items.push_back(charlieSheen());
    return items;
}

/// What a comparison of two resources looks at: a resource built in memory
/// leaves its description to the writer, which stores defaults for it.
enum class Compared { Values, ValuesAndDescription };

/// Values and size of two resources agree, and with ValuesAndDescription
/// also type, channel names, origin and colour specification.
void expectSameResource(const Resource& a, const Resource& b, Compared compared)
{
    EXPECT_EQ(a.isTexture, b.isTexture);
    EXPECT_EQ(a.widthMM, b.widthMM);
    EXPECT_EQ(a.heightMM, b.heightMM);
    if (compared == Compared::ValuesAndDescription) {
        EXPECT_EQ(a.parameterType, b.parameterType);
        EXPECT_EQ(a.channelNames, b.channelNames);
        EXPECT_EQ(a.textureOrigin, b.textureOrigin);
        EXPECT_EQ(bool(a.getColorSpec()), bool(b.getColorSpec()));
        if (a.getColorSpec() && b.getColorSpec()) {
            EXPECT_TRUE(a.getColorSpec()->isEquivalent(*b.getColorSpec()));
        }
    }
    ASSERT_EQ(a.components.size(), b.components.size());
    for (std::size_t c = 0; c < a.components.size(); ++c) {
        const LevelList& levelsA = *a.components[c];
        const LevelList& levelsB = *b.components[c];
        ASSERT_EQ(levelsA.size(), levelsB.size()) << "component " << c;
        for (std::size_t level = 0; level < levelsA.size(); ++level) {
            const FloatTexture& imageA = levelsA[level];
            const FloatTexture& imageB = levelsB[level];
            ASSERT_EQ(imageA.getDimensions(), imageB.getDimensions()) << "level " << level;
            EXPECT_TRUE(std::equal(
                imageA.getData(), imageA.getData() + imageA.getElementCount(), imageB.getData()))
                << "component " << c << " level " << level;
        }
    }
}

/// Two resource trees have the same shape, operators and resource values.
void expectSameResourceTree(const LumfResourceItem& a, const LumfResourceItem& b, Compared compared)
{
    EXPECT_EQ(a.getKind(), b.getKind());
    EXPECT_EQ(a.getEnabledFlag(), b.getEnabledFlag());
    ASSERT_EQ(bool(a.getResource()), bool(b.getResource()));
    if (a.getResource())
        expectSameResource(*a.getResource(), *b.getResource(), compared);
    ASSERT_EQ(a.getNumChildren(), b.getNumChildren());
    for (std::size_t i = 0; i < a.getNumChildren(); ++i)
        expectSameResourceTree(*dynamic_cast<const LumfResourceItem*>(a.getChild(i)),
            *dynamic_cast<const LumfResourceItem*>(b.getChild(i)), compared);
}

/// Two representation trees agree in kind, parameters, version and
/// resources; with `sameVersion` false the versions may differ.
void expectSameTree(
    const LumfRepresentationItem& a, const LumfRepresentationItem& b, bool sameVersion = true)
{
    SCOPED_TRACE(a.getNodeTypeKey());
    EXPECT_EQ(a.getItemType(), b.getItemType());
    EXPECT_EQ(a.getNodeTypeKey(), b.getNodeTypeKey());
    if (sameVersion) {
        EXPECT_EQ(a.getVersion(), b.getVersion());
    }
    EXPECT_TRUE(a.getParameters() == b.getParameters());
    ASSERT_EQ(a.getNumResources(), b.getNumResources());
    for (const auto& [key, tree] : a.getResources()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(b.hasResource(key));
        expectSameResourceTree(*tree, *b.getResources().at(key), Compared::ValuesAndDescription);
    }
    ASSERT_EQ(a.getNumSubItems(), b.getNumSubItems());
    for (std::size_t i = 0; i < a.getNumSubItems(); ++i)
        expectSameTree(*a.getSubItem(i), *b.getSubItem(i), sameVersion);
}

/// The items of `saved` come back in `read` with their kinds, and their
/// resource trees value for value.
void expectSavedTreeCameBack(
    const LumfRepresentationItem& saved, const LumfRepresentationItem& read)
{
    SCOPED_TRACE(saved.getNodeTypeKey());
    EXPECT_EQ(saved.getItemType(), read.getItemType());
    for (const auto& [key, tree] : saved.getResources()) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(read.hasResource(key));
        expectSameResourceTree(*tree, *read.getResources().at(key), Compared::Values);
    }
    ASSERT_EQ(saved.getNumSubItems(), read.getNumSubItems());
    for (std::size_t i = 0; i < saved.getNumSubItems(); ++i)
        expectSavedTreeCameBack(*saved.getSubItem(i), *read.getSubItem(i));
}

/// Saves `item` as the material "Paint" of `file` in `writeMode` and reads
/// it back.
std::unique_ptr<LumfMaterialItem> saveAndRead(
    test::ResourceTestFile& file, LumfMaterialItem& item, int writeMode)
{
    EXPECT_TRUE(item.writeToFile(&file.file(), "Paint", writeMode, false, {}, nullptr));
    auto* materials = file.file().getMaterialsNode(false);
    auto* material
        = materials ? dynamic_cast<LumfMaterialNode*>(materials->getChild("Paint")) : nullptr;
    const LumfRepresentationNode* node = material ? getRepresentation(*material, 0) : nullptr;
    EXPECT_TRUE(node);
    if (!node)
        return nullptr;
    return std::make_unique<LumfMaterialItem>(node);
}

TEST(MaterialRoundTrip, EveryKindComesBackFromAFreshFile)
{
    for (const int writeMode : { keepLocations, freshLocations }) {
        for (auto& representation : everyKind()) {
            SCOPED_TRACE(representation->getNodeTypeKey() + " mode " + std::to_string(writeMode));
            LumfMaterialItem original("Paint");
            LumfRepresentationItem* saved = original.addRepresentation(std::move(representation));

            test::ResourceTestFile firstFile;
            const auto first = saveAndRead(firstFile, original, freshLocations);
            ASSERT_TRUE(first);
            ASSERT_EQ(first->getNumChildren(), 1u);
            expectSavedTreeCameBack(*saved, *first->getRepresentation(0));
            // The save stamped the version the representation needs.
            EXPECT_FALSE((first->getRepresentation(0)->getVersion() < LumfVersion { 0, 1, 0 }));

            test::ResourceTestFile secondFile;
            const auto second = saveAndRead(secondFile, *first, writeMode);
            ASSERT_TRUE(second);
            ASSERT_EQ(second->getNumChildren(), 1u);
            expectSameTree(*first->getRepresentation(0), *second->getRepresentation(0));
        }
    }
}

/// The members of a group as the dump script lists them: path, then what
/// it says of the member ("" for a group).
std::map<std::string, std::string> parseDump(const std::string& dump)
{
    std::map<std::string, std::string> members;
    std::istringstream lines(dump);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t space = line.find(' ');
        members[line.substr(0, space)] = space == std::string::npos ? "" : line.substr(space + 1);
    }
    return members;
}

TEST(MaterialRoundTrip, FreshFileHoldsEachDatumOnceAndNoStaleDatasets)
{
    LumfMaterialItem original("Paint");
    original.addRepresentation(svbrdf(colorTexture()));
    test::ResourceTestFile firstFile;
    const auto first = saveAndRead(firstFile, original, freshLocations);
    ASSERT_TRUE(first);
    test::ResourceTestFile secondFile;
    ASSERT_TRUE(saveAndRead(secondFile, *first, keepLocations));

    const auto members
        = parseDump(secondFile.runScript("dump_h5_group.py", "/com.orvane.Materials/Paint"));
    ASSERT_FALSE(members.empty());
    const std::string lobes = "com.orvane.Representations/0/com.orvane.Operands/";
    auto has = [&](const std::string& path) { return members.count(path) == 1; };
    /// What the dump says of `path`; "absent" when it has no such member.
    auto described = [&](const std::string& path) {
        const auto member = members.find(path);
        return member == members.end() ? std::string("absent") : member->second;
    };
    auto startsWith = [&](const std::string& path, const std::string& text) {
        return described(path).rfind(text, 0) == 0;
    };

    // The texture reached from the diffuse colour and from the tinted
    // specular colour is stored once, both lookups naming it.
    const auto textures = std::count_if(members.begin(), members.end(),
        [](const auto& member) { return member.second.rfind("float32 2x4x3 ", 0) == 0; });
    EXPECT_EQ(textures, 1);
    const std::string diffuseLocation = lobes + "0/com.orvane.Resources/Color/ResourceLocations";
    const std::string tintLocation
        = lobes + "1/com.orvane.Resources/Color/Operands/0/ResourceLocations";
    EXPECT_TRUE(has(diffuseLocation));
    EXPECT_EQ(described(diffuseLocation), described(tintLocation));

    // The specular compensation compensates its sibling's amount, which it
    // names instead of storing a copy.
    const std::string amount = "com.orvane.Resources/SpecularAmount/ResourceLocations";
    EXPECT_TRUE(has(lobes + "1/" + amount));
    EXPECT_EQ(described(lobes + "2/" + amount), described(lobes + "1/" + amount));

    // Compensation lobes link to their siblings by operand index.
    EXPECT_TRUE(startsWith(lobes + "2/SpecularModel", "string scalar "));
    EXPECT_NE(
        described(lobes + "2/SpecularModel").find("com.orvane.Operands/1 "), std::string::npos);
    EXPECT_NE(described(lobes + "4/SheenModel").find("com.orvane.Operands/3 "), std::string::npos);

    // Datasets nothing in the item asks for are absent: a specular lobe
    // without Fresnel stores no Fresnel variant or resource, and a
    // representation within the released format says so.
    for (const std::string& absent :
        { lobes + "1/FresnelVariant", lobes + "1/com.orvane.Resources/Fresnel",
            lobes + "0/com.orvane.Operands", std::string("com.orvane.Representations/1") })
        EXPECT_FALSE(has(absent)) << absent;
    EXPECT_TRUE(startsWith("com.orvane.Representations/0/Version", "int32 3 1 9 0"));
    EXPECT_TRUE(startsWith("IndexOfPreferredRepresentation", "int32 scalar 0"));
}

} // namespace
} // namespace lumf::resource
