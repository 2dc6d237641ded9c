/*
 * Checks how a BrdfModelInfo is filled from two sources, a tree of representation items in memory
 * and the nodes of a material file, and how two of them compare. The item tests hang sub-items
 * under an SVBRDF item, store typed parameters and call readBrdfModelInfo, which returns a success
 * flag and may leave the info partly filled. The node tests write data sets into a scratch file
 * and hand the nodes to the constructor, which has no such flag. The sources also differ in their
 * defaults, so an expectation for one does not carry over to the other.
 */
#include <miravel/brdf/BrdfModelInfo.h>

#include "../../lumf/tests/LogCapture.h"

#include <lumf/LumfFile.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include "TestTools.h"

#include <boost/variant/get.hpp>
#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The model description read from representation items and from the nodes of
// a material file.

namespace MIRAVEL::brdf {
namespace {

using lumf::resource::LumfRepresentationItem;
using ItemType = lumf::resource::RepresentationItemType;
using Severity = base::logging::Severity;

/// An SVBRDF item holding a specular model item; the compensation and sheen
/// items are added by the tests.
struct ItemTree {
    // Has to stay declared before `specular`, whose initializer calls add() and so already uses
    // this item.
    LumfRepresentationItem svbrdf { ItemType::Svbrdf };
    // Points into the tree without owning the item. Each ItemTree therefore starts with a specular
    // model item that has no parameters yet.
    LumfRepresentationItem* specular = add(ItemType::SpecularModel);

    // Ownership of the new item passes to `svbrdf`; the returned pointer is for setting parameters
    // and is valid no longer than the tree.
    LumfRepresentationItem* add(int type)
    {
        return svbrdf.addSubItem(std::make_unique<LumfRepresentationItem>(type));
    }
    LumfRepresentationItem* addWithVariant(int type, const std::wstring& variant)
    {
        LumfRepresentationItem* item = add(type);
        item->setStringParameter("Variant", variant);
        return item;
    }
};

TEST(BrdfModelInfoReading, ReadsTheSpecularItemOfTheLayer)
{
    ItemTree tree;
    tree.specular->setStringParameter("Model", std::wstring(L"GGX"));
    tree.specular->setStringParameter("Variant", std::wstring(L"Ross2005"));
    tree.specular->getParameters()["Anisotropic"] = true;
    tree.specular->setStringParameter("AnisotropyVariant", std::wstring(L"Covariance"));
    tree.specular->getParameters()["Fresnel"] = true;
    tree.specular->setStringParameter("FresnelVariant", std::wstring(L"Schlick1994Normalized"));
    // The stored C++ type matters as much as the value: parameters are fetched by exact type, so
    // the literal is made an int32_t explicitly.
    tree.specular->getParameters()["NumLobes"] = std::int32_t(3);

    BrdfModelInfo info;
    // From the specular item itself and from the representation around it.
    for (const LumfRepresentationItem* start : { tree.specular, &tree.svbrdf }) {
        // Starts the second pass from defaults; otherwise values left by the first pass could hide
        // a field that is not found from the representation.
        info = BrdfModelInfo();
        ASSERT_TRUE(readBrdfModelInfo(info, start));
        EXPECT_EQ(info.modelKind.value(), SpecularVariantBase::GGX);
        EXPECT_EQ(info.variant.value(), BrdfModelVariantBase::Ross2005);
        EXPECT_FALSE(info.normalized) << "a missing \"Normalized\" of an item reads false";
        EXPECT_TRUE(info.anisotropic);
        EXPECT_EQ(info.anisotropyVariant.value(), LobeParameterizationBase::Covariance);
        EXPECT_TRUE(info.fresnel);
        // The number behind the name "Schlick1994Normalized" set above.
        EXPECT_EQ(info.fresnelVariant.value(), 3);
        EXPECT_EQ(info.numLobes, 3);
        EXPECT_FALSE(info.originalModelKind.isSet());
        EXPECT_FALSE(info.energyPreserving);
        EXPECT_FALSE(info.hasSheenModel);
    }

    // `info` is deliberately not reset here. It still holds GGX and Fresnel variant 3 from the
    // loop, so the checks below also show that a new read replaces the model and clears a variant
    // whose parameter is gone.
    tree.specular->setStringParameter("Model", std::wstring(L"Lambert"));
    tree.specular->getParameters().erase("FresnelVariant");
    ASSERT_TRUE(readBrdfModelInfo(info, tree.specular));
    // An unknown model name does not fail the read: the value becomes 7, while the text is kept as
    // it was written.
    EXPECT_EQ(int(info.modelKind.value()), 7) << "a name outside the table";
    EXPECT_EQ(info.modelKind.wstring(), L"Lambert");
    EXPECT_TRUE(info.fresnel);
    EXPECT_FALSE(info.fresnelVariant.isSet());
}

TEST(BrdfModelInfoReading, GaussianLobesNeedExactlyOnePhiAngle)
{
    struct Case {
        std::vector<float> phiAngles;
        // The expected return value, which also selects the expectations on the log and on the
        // lobe count.
        bool read;
    };
    for (const Case& c : { Case { { 0.0f }, true }, Case { { 0.0f, 1.5f }, false } }) {
        SCOPED_TRACE(c.phiAngles.size());
        ItemTree tree;
        tree.specular->setStringParameter("Model", std::wstring(L"Gaussian"));
        tree.specular->setStringParameter("OriginalModel", std::wstring(L"GGX"));
        tree.specular->getParameters()["NumGaussLobes"] = std::int32_t(3);
        tree.specular->getParameters()["NumGaussParams"] = std::int32_t(4);
        tree.specular->getParameters()["GaussThetaAngles"] = std::vector<float> { 0.1f, 0.7f };
        tree.specular->getParameters()["IntegralThetaAngles"] = std::vector<float> { 0.2f };
        tree.specular->getParameters()["GaussPhiAngles"] = c.phiAngles;
        // Differs from the default of 1, so the final count tells whether the reader got as far as
        // this parameter.
        tree.specular->getParameters()["NumLobes"] = std::int32_t(2);

        // Has to exist before the read, as it is the read that logs the warning.
        lumf::test::LogCapture log;
        BrdfModelInfo info;
        // A plain EXPECT, because the fields checked next are filled even when the read returns
        // false: with two phi angles the lobe counts and both theta lists are still there.
        EXPECT_EQ(readBrdfModelInfo(info, tree.specular), c.read);
        EXPECT_EQ(info.originalModelKind.value(), SpecularVariantBase::GGX);
        EXPECT_EQ(info.numGaussLobes, 3);
        EXPECT_EQ(info.numGaussParams, 4);
        EXPECT_EQ(info.gaussThetaAngles, (std::vector<float> { 0.1f, 0.7f }));
        EXPECT_EQ(info.integralThetaAngles, (std::vector<float> { 0.2f }));
        const std::vector<std::wstring> warnings = log.texts(Severity::warning);
        if (c.read) {
            EXPECT_TRUE(warnings.empty());
            EXPECT_EQ(info.numLobes, 2);
        } else {
            // Compares the whole list, so a second warning would fail the test as well as a
            // missing one.
            EXPECT_EQ(warnings,
                std::vector<std::wstring> {
                    L"Unsupported Gaussian model with 2 phi angles encountered." });
            EXPECT_EQ(info.numLobes, 1) << "nothing is read after the phi angles";
        }
    }
}

TEST(BrdfModelInfoReading, CompensationAndSheenItemsOfTheLayer)
{
    ItemTree tree;
    tree.specular->setStringParameter("Model", std::wstring(L"GGX"));
    // The two compensation items name different variants on purpose; the mismatch is what makes
    // the getter warn further down.
    tree.addWithVariant(ItemType::SpecularCompensationModel, L"KullaConty2017");
    tree.addWithVariant(ItemType::DiffuseCompensationModel, L"TabulatedAlbedos");
    LumfRepresentationItem* sheen = tree.add(ItemType::CharlieSheenModel);
    sheen->setStringParameter("Model", std::wstring(L"Charlie"));
    sheen->setStringParameter("Variant", std::wstring(L"Estevez2017"));

    BrdfModelInfo info;
    // Reading starts at the specular item, yet the compensation and sheen items are its siblings,
    // so the reader has to look through the surrounding representation too.
    ASSERT_TRUE(readBrdfModelInfo(info, tree.specular));
    EXPECT_TRUE(info.energyPreserving);
    EXPECT_TRUE(info.hasSheenModel);
    EXPECT_EQ(info.sheenModel.wstring(), L"Charlie");
    EXPECT_EQ(info.sheenVariant.wstring(), L"Estevez2017");

    // Opened after the read, so that the list compared below holds only what
    // getEnergyPreservationVariant() logs.
    lumf::test::LogCapture log;
    const auto variant = info.getEnergyPreservationVariant();
    // With two known but different variants the specular one wins.
    EXPECT_EQ(variant.wstring(), L"KullaConty2017");
    EXPECT_NE(variant.value(), 1) << "neither item's variant is the one of value 1";
    EXPECT_EQ(log.texts(Severity::warning),
        std::vector<std::wstring> { L"BRDF model: mismatching specular and diffuse energy "
                                    L"compensation variants (ignoring the latter)" });

    // With neither variant set the getter falls back to this name instead of returning an unset
    // value.
    EXPECT_EQ(BrdfModelInfo().getEnergyPreservationVariant().wstring(), L"Dassault2019");
    BrdfModelInfo diffuseOnly;
    diffuseOnly.diffuseEnergyPreservationVariant
        = decode::EnergyPreservationVariant(std::wstring(L"TabulatedAlbedos"));
    // A name that is set but not known. It must not win over the known diffuse variant merely
    // because specular normally comes first.
    diffuseOnly.specularEnergyPreservationVariant
        = decode::EnergyPreservationVariant(std::wstring(L"Unheard"));
    EXPECT_EQ(diffuseOnly.getEnergyPreservationVariant().wstring(), L"TabulatedAlbedos")
        << "an unknown specular variant counts as absent";
}

TEST(BrdfModelInfoReading, WithoutSpecularItemKeepsCompensationAndSheen)
{
    // Built by hand, since ItemTree would add the specular item whose absence is tested here.
    LumfRepresentationItem svbrdf(ItemType::Svbrdf);
    auto* compensation = svbrdf.addSubItem(
        std::make_unique<LumfRepresentationItem>(ItemType::SpecularCompensationModel));
    compensation->setStringParameter("Variant", std::wstring(L"Dassault2019"));

    lumf::test::LogCapture log;
    BrdfModelInfo info;
    EXPECT_FALSE(readBrdfModelInfo(info, &svbrdf));
    EXPECT_EQ(
        log.texts(Severity::error), std::vector<std::wstring> { L"Missing specular model item" });
    // The false result does not mean an untouched info: compensation data is kept although the
    // model kind stays unset.
    EXPECT_TRUE(info.energyPreserving);
    EXPECT_EQ(info.specularEnergyPreservationVariant.wstring(), L"Dassault2019");
    EXPECT_FALSE(info.modelKind.isSet());

    BrdfModelInfo none;
    // A null start item is reported through the return value and needs no check by the caller.
    EXPECT_FALSE(readBrdfModelInfo(none, nullptr));
}

TEST(BrdfModelInfoReading, ParametersOfAnotherTypeThrowBadGet)
{
    struct Case {
        const char* name;
        lumf::resource::ParameterValue value;
    };
    // Each value has a type other than the one the reader asks for. Nothing is converted: the
    // integer 1 does not pass for true, nor 2.0f for a count of 2.
    const Case cases[] = {
        { "Normalized", std::int32_t(1) },
        { "NumGaussLobes", 2.0f },
        { "GaussThetaAngles", std::vector<std::int32_t> { 1 } },
        { "OriginalModel", true },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh tree for each case, so that a wrong parameter from an earlier case cannot cause
        // the exception. No "Model" is set, so the Gaussian parameters are fetched even without a
        // model name.
        ItemTree tree;
        tree.specular->getParameters()[c.name] = c.value;
        BrdfModelInfo info;
        EXPECT_THROW(readBrdfModelInfo(info, tree.specular), boost::bad_get);
    }
}

TEST(BrdfModelInfoEquality, GaussianFieldsCountOnlyForGaussianModels)
{
    // The switch for the Gaussian fields is originalModelKind, not modelKind, which stays unset in
    // both infos throughout.
    BrdfModelInfo a;
    BrdfModelInfo b;
    a.gaussThetaAngles = { 0.1f };
    b.gaussThetaAngles = { 0.2f };
    EXPECT_EQ(a, b) << "originalModelKind unset";
    a.originalModelKind = decode::SpecularVariant(SpecularVariantBase::Ward);
    // Both sides get the same kind, so the differing theta angles are the only possible cause of
    // the inequality.
    b.originalModelKind = a.originalModelKind;
    EXPECT_NE(a, b);
    b.gaussThetaAngles = a.gaussThetaAngles;
    EXPECT_EQ(a, b);

    // Variants count only where their switch is set.
    BrdfModelInfo c;
    BrdfModelInfo d;
    // Three variants are set on `d` alone while the switches for them stay off on both sides, so
    // the two still compare equal.
    d.fresnelVariant = decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    d.anisotropyVariant = decode::LobeParameterization(LobeParameterizationBase::Covariance);
    d.diffuseEnergyPreservationVariant
        = decode::EnergyPreservationVariant(EnergyPreservationVariantBase::KullaConty2017);
    EXPECT_EQ(c, d);
    // Turns on one switch for both: an unset Fresnel variant now differs from Schlick1994.
    c.fresnel = d.fresnel = true;
    EXPECT_NE(c, d);
    d.numLobes = 2;
    // Evens out the Fresnel variants, so the inequality below rests on the lobe count, 2 against
    // the default 1. The other two variants still differ but remain switched off.
    c.fresnelVariant = d.fresnelVariant;
    EXPECT_NE(c, d);
}

TEST(BrdfModelInfo, FresnelParameterIsReadUnlessTheColourStandsForF0)
{
    struct Case {
        bool fresnel;
        int variant; // -1: unset
        bool expected;
    };
    // Without the Fresnel flag the answer is false whatever the variant. With it the answer is
    // true, even for an unset variant, except for the one where the colour takes the place of F0.
    const Case cases[] = {
        { false, -1, false },
        { false, FresnelVariantBase::Schlick1994, false },
        { true, -1, true },
        { true, FresnelVariantBase::Schlick1994, true },
        { true, FresnelVariantBase::Schlick1994Colored, true },
        { true, FresnelVariantBase::Schlick1994Normalized, true },
        { true, FresnelVariantBase::Schlick1994ColoredNoSeparateF0, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.fresnel << ", variant " << c.variant);
        BrdfModelInfo info;
        info.fresnel = c.fresnel;
        // The marker -1 must not reach the cast; skipping it leaves the variant unset, which is a
        // case of its own.
        if (c.variant >= 0)
            info.fresnelVariant
                = decode::FresnelVariant(static_cast<FresnelVariantBase::value_type>(c.variant));
        EXPECT_EQ(info.hasFresnelParameter(), c.expected);
    }
}

/// A writable material file with one material, for node reading.
class ModelNodeFile {
public:
    // Names the child after the current number of children, so each further node gets a new name
    // as long as none is removed. The result is null if the created node is not a Node, hence the
    // assertions in the tests.
    template <class Node> Node* add()
    {
        auto* representations = m_material->getRepresentationsNode(true);
        return dynamic_cast<Node*>(representations->createChild(
            std::to_string(representations->getNumChildren()), Node::staticTypeKey(), false));
    }

private:
    // The order of these members matters: the file path needs the folder and the material needs
    // the open file. Destruction runs in reverse, so the file goes before the folder it lies in.
    MIRAVEL::utils::test::ScratchFolder m_scratch;
    lumf::LumfFile m_file { (m_scratch / "models.lumf").string(), true, false, false };
    lumf::LumfMaterialNode* m_material
        = dynamic_cast<lumf::LumfMaterialNode*>(m_file.getMaterialsNode(true)->createChild(
            "m", lumf::LumfMaterialNode::staticTypeKey(), false));
};

// Stores the flag as a one-dimensional array with a single element. A failed ASSERT_TRUE leaves
// only this helper; the calling test records the failure and carries on.
void writeFlag(lumf::LumfBaseNode& node, const std::string& name, bool value)
{
    const std::uint8_t byte = value ? 1 : 0;
    const std::uint64_t one = 1;
    ASSERT_TRUE(node.writeBooleanData(name, &byte, 1, &one));
}

// Writes a one-dimensional list whose length is the size of `values`, the shape the node reader
// accepts for angles.
void writeFloats(
    lumf::LumfBaseNode& node, const std::string& name, const std::vector<float>& values)
{
    const std::uint64_t count = values.size();
    ASSERT_TRUE(node.writeData(name, values.data(), H5T_NATIVE_FLOAT, 4, 1, &count));
}

TEST(BrdfModelInfoNodes, ReadsSpecularAndSheenNodes)
{
    ModelNodeFile file;
    auto* ggx = file.add<lumf::LumfGGXSpecularModelNode>();
    ASSERT_TRUE(ggx);
    writeFlag(*ggx, "Fresnel", true);
    ASSERT_TRUE(ggx->writeStringData("FresnelVariant", L"Foo"));
    writeFlag(*ggx, "Anisotropic", true);
    auto* sheen = file.add<lumf::LumfCharlieSheenModelNode>();

    // The middle argument is left empty, which goes with energyPreserving being false below.
    const BrdfModelInfo info(ggx, {}, sheen);
    EXPECT_EQ(info.modelKind.value(), SpecularVariantBase::GGX);
    EXPECT_TRUE(info.normalized) << "a node without \"Normalized\" reads true";
    EXPECT_TRUE(info.fresnel);
    // The value for an unknown Fresnel name is 5, unlike the 7 for an unknown model name; each
    // table has its own. The text survives here too.
    EXPECT_EQ(int(info.fresnelVariant.value()), 5);
    EXPECT_EQ(info.fresnelVariant.wstring(), L"Foo");
    EXPECT_TRUE(info.anisotropic);
    EXPECT_FALSE(info.anisotropyVariant.isSet()) << "GGX has no default anisotropy variant";
    EXPECT_EQ(info.numLobes, 1);
    EXPECT_TRUE(info.hasSheenModel);
    // Nothing was written to the sheen node, so its model and variant names come from defaults of
    // that node type.
    EXPECT_EQ(info.sheenModel.wstring(), L"Charlie");
    EXPECT_EQ(info.sheenVariant.wstring(), L"Estevez2017");
    EXPECT_FALSE(info.energyPreserving);

    // Overwrites the flags on the same node. "FresnelVariant" still holds "Foo" in the file, so an
    // unset variant afterwards shows that the flag decides whether it is read.
    writeFlag(*ggx, "Normalized", false);
    writeFlag(*ggx, "Fresnel", false);
    const BrdfModelInfo second(ggx);
    EXPECT_FALSE(second.normalized);
    EXPECT_FALSE(second.fresnel);
    EXPECT_FALSE(second.fresnelVariant.isSet()) << "read only with the Fresnel flag";
    EXPECT_FALSE(second.hasSheenModel);
}

TEST(BrdfModelInfoNodes, GaussianNodeWarnsAboutPhiAnglesAndReadsOn)
{
    ModelNodeFile file;
    auto* gaussian = file.add<lumf::LumfGaussianSpecularModelNode>();
    ASSERT_TRUE(gaussian);
    writeFloats(*gaussian, "Angles", { 0.25f, 0.5f });
    // Two phi angles make readBrdfModelInfo return false for an item. The constructor only warns
    // and keeps the model kind and the theta angles.
    writeFloats(*gaussian, "PhiAngles", { 0.0f, 1.0f });

    lumf::test::LogCapture log;
    const BrdfModelInfo info(gaussian);
    // Compared before the second read further down, so messages from that one do not count here.
    EXPECT_EQ(log.texts(Severity::warning),
        std::vector<std::wstring> { L"Unsupported Gaussian model with 2 phi angles encountered." });
    EXPECT_EQ(info.originalModelKind.wstring(), L"Ward") << "without \"OriginalSpecularModel\"";
    EXPECT_EQ(info.numGaussParams, 4) << "without \"NumParams\"";
    EXPECT_EQ(info.gaussThetaAngles, (std::vector<float> { 0.25f, 0.5f }));
    EXPECT_EQ(info.modelKind.value(), SpecularVariantBase::Gaussian);

    // A two-dimensional angle list is no list: it stays empty.
    const std::uint64_t shape[] = { 1, 2 };
    const float values[] = { 0.1f, 0.2f };
    // Replaces the earlier list by the same number of values in a 1 by 2 shape, so only the number
    // of dimensions can be why the angles are not taken.
    ASSERT_TRUE(gaussian->writeData("Angles", values, H5T_NATIVE_FLOAT, 4, 2, shape));
    ASSERT_TRUE(gaussian->writeStringData("OriginalSpecularModel", L""));
    const BrdfModelInfo flat(gaussian);
    EXPECT_TRUE(flat.gaussThetaAngles.empty());
    EXPECT_FALSE(flat.originalModelKind.isSet()) << "an empty name";
}

} // namespace
} // namespace MIRAVEL::brdf
