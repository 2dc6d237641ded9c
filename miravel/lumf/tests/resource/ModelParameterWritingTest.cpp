#include "../ResourceOperatorTestSupport.h"

#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/RepresentationItemType.h>

#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// Model parameters written back into representation nodes: what a reader
// takes from a node comes back from the node the writer fills.

namespace lumf::resource {
namespace {

using test::OperatorFile;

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
        const std::string name = "uniform" + std::to_string(uniformCount++);
        auto* uniform = dynamic_cast<LumfUniformNode*>(
            file.resources->createChild(name, LumfUniformNode::staticTypeKey(), false));
        ASSERT_TRUE(uniform && uniform->writeUniform(values));
        OperatorFile::addLookup(OperatorFile::operatorsOf(representation), key, { name });
    }

    static void writeBool(LumfBaseNode& node, const std::string& name, bool value)
    {
        const std::uint8_t flag = value ? 1 : 0;
        const std::uint64_t one = 1;
        ASSERT_TRUE(node.writeBooleanData(name, &flag, 1, &one));
    }
    static void writeInt(LumfBaseNode& node, const std::string& name, std::int32_t value)
    {
        const std::uint64_t one = 1;
        ASSERT_TRUE(node.writeData(name, &value, H5T_NATIVE_INT32, sizeof(value), 1, &one));
    }
    static void writeFloats(
        LumfBaseNode& node, const std::string& name, const std::vector<float>& values)
    {
        const std::uint64_t count = values.size();
        ASSERT_TRUE(
            node.writeData(name, values.data(), H5T_NATIVE_FLOAT, sizeof(float), 1, &count));
    }

private:
    int uniformCount = 0;
};

TEST_F(ModelParameterWriting, EveryParameterAReaderTakesComesBack)
{
    struct Case {
        const char* name;
        std::string typeKey;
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
                node.writeLink("SpecularModel", "/elsewhere/0");
            } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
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
        const wchar_t* storedVariant; // null: no dataset
    };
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
        node->writeStringData("TransmissionVariant", L"stale");
        LumfRepresentationItem item(RepresentationItemType::ClearCoatFilter);
        item.setStringParameter("TransmissionModel", std::wstring(c.model));
        item.setStringParameter("TransmissionVariant", std::wstring(c.variant));
        ASSERT_TRUE(item.storeModelParameters(node, true));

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
        EXPECT_EQ(again.getStringParameter("TransmissionModel"), c.model);
        EXPECT_EQ(again.getStringParameter("TransmissionVariant"), c.variant);
    }
}

TEST_F(ModelParameterWriting, FlakesTableOfTheWrongLengthIsNotWritten)
{
    for (const std::size_t length : { std::size_t(5), std::size_t(7) }) {
        SCOPED_TRACE(length);
        LumfRepresentationNode* node = add(LumfFlakesBtfNode::staticTypeKey());
        ASSERT_TRUE(node);
        LumfRepresentationItem item(RepresentationItemType::FlakesBtf);
        item.getParameters()["MaxThetaI"] = std::int32_t(2);
        item.getParameters()["MaxThetaF"] = std::int32_t(3);
        item.setIntVectorParameter("PatchesLookupTable", std::vector<std::int32_t>(length, 0));
        EXPECT_FALSE(item.storeModelParameters(node, true));
        EXPECT_FALSE(node->hasDataset("PatchesLookupTable"));
    }
}

TEST_F(ModelParameterWriting, SpecularModelEdgeCases)
{
    // A Ward model keeps "Fresnel" in an ordinary save only with an enabled
    // Fresnel resource; a GGX model keeps it regardless.
    LumfRepresentationNode* ward = add(LumfWardSpecularModelNode::staticTypeKey());
    LumfRepresentationNode* ggx = add(LumfGGXSpecularModelNode::staticTypeKey());
    ASSERT_TRUE(ward && ggx);
    ward->writeStringData("FresnelVariant", L"Schlick1994");
    LumfRepresentationItem item(RepresentationItemType::SpecularModel);
    item.getParameters()["Fresnel"] = true;
    item.setStringParameter("FresnelVariant", std::wstring(L"Schlick1994"));
    item.getParameters()["NormalTilt"] = 0.25f;
    ASSERT_TRUE(item.storeModelParameters(ward, true));
    ASSERT_TRUE(item.storeModelParameters(ggx, true));
    std::uint8_t flag = 2;
    ASSERT_TRUE(ward->readData("Fresnel", &flag, 1, H5T_NATIVE_UINT8));
    EXPECT_EQ(flag, 0);
    EXPECT_FALSE(ward->hasDataset("FresnelVariant"));
    ASSERT_TRUE(ggx->readData("Fresnel", &flag, 1, H5T_NATIVE_UINT8));
    EXPECT_EQ(flag, 1);
    EXPECT_EQ(ggx->readWStringData("FresnelVariant", L""), L"Schlick1994");
    float tilt = 0.0f;
    ASSERT_TRUE(ggx->readData("NormalTilt", &tilt, 1, H5T_NATIVE_FLOAT));
    EXPECT_EQ(tilt, 0.25f);
    EXPECT_FALSE(ggx->hasDataset("Attenuation"));
}

} // namespace
} // namespace lumf::resource
