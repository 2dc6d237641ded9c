/*
 * Builds small material files on disk so that tests can run the readers against them. The write
 * helpers put typed datasets on a node; CarPaint2File opens the file and grows the representation
 * under it operand by operand. Patch and lobe values live as named resources in the material's
 * collection, and a lookup on the model or flakes node lists those names, so a resource and its
 * location string must agree. addFlakes and addPaint combine these steps, and errorOf turns a
 * reader's failure into text that a test can compare.
 */
#pragma once

#include "TestTools.h"

#include <lumf/LumfFile.h>
#include <lumf/MaterialFileError.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/HalfConversion.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/RepresentationQueries.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/ColorSpec.h>

#include <gtest/gtest.h>
#include <hdf5.h>

#include <cstdint>
#include <string>
#include <vector>

// A scratch material file holding a car-paint-2 representation, built
// through the node layer: summation (class CarPaint2) of a multiplication
// (tabulated colour table, summation of a Lambert and a specular model) and
// optionally a flakes BTF.

namespace MIRAVEL::cpa2::test {

using Operands = lumf::LumfEnumerationNode<lumf::LumfRepresentationNode, lumf::LumfBaseNode>;

// Stores value as a one-dimensional dataset of one element. The fatal assertion needs a function
// returning void, and it ends just this helper: the calling test runs on.
inline void writeInt(lumf::LumfBaseNode& node, const std::string& name, std::int32_t value)
{
    const std::uint64_t one = 1;
    ASSERT_TRUE(node.writeData(name, &value, H5T_NATIVE_INT32, sizeof(value), 1, &one));
}

// The values go down as a bare pointer, so the extents in shape must multiply to values.size();
// eight entries go with { 2, 4 }, for instance.
inline void writeInts(lumf::LumfBaseNode& node, const std::string& name,
    const std::vector<std::int32_t>& values, const std::vector<std::uint64_t>& shape)
{
    ASSERT_TRUE(node.writeData(name, values.data(), H5T_NATIVE_INT32, sizeof(std::int32_t),
        int(shape.size()), shape.data()));
}

// Converts to 16-bit half patterns before writing, so a value comes back unchanged only if half
// precision holds it exactly, as it does 0.5 or 0.25; 0.2 would come back rounded.
inline void writeHalves(lumf::LumfBaseNode& node, const std::string& name,
    const std::vector<float>& values, const std::vector<std::uint64_t>& shape)
{
    std::vector<std::uint16_t> halves(values.size());
    lumf::convertFloatsToHalfBits(values.data(), values.size(), halves.data());
    ASSERT_TRUE(node.writeHalfData(name, halves.data(), int(shape.size()), shape.data()));
}

inline void writeFloats(lumf::LumfBaseNode& node, const std::string& name,
    const std::vector<float>& values, const std::vector<std::uint64_t>& shape)
{
    ASSERT_TRUE(node.writeData(
        name, values.data(), H5T_NATIVE_FLOAT, sizeof(float), int(shape.size()), shape.data()));
}

// Members are initialised in declaration order and each needs the one before: the folder holds the
// file, the file gives the material, the material gives its resource collection. Reordering them
// would use members not yet constructed. Destruction runs backwards, so file is destroyed before
// the folder it lies in.
struct CarPaint2File {
    utils::test::ScratchFolder scratch;
    lumf::LumfFile file { (scratch / "paint.lumf").string(), true, false, false };
    lumf::LumfMaterialNode* material = makeMaterial();
    lumf::LumfResourceCollectionNode* resources = material->getResourcesNodeCreating(true);

    lumf::LumfMaterialNode* makeMaterial()
    {
        auto* materials = file.getMaterialsNode(true);
        return dynamic_cast<lumf::LumfMaterialNode*>(
            materials->createChild("paint", lumf::LumfMaterialNode::staticTypeKey(), false));
    }

    /// Every resource of the material in "sRGB,E".
    void linkColorSpec()
    {
        lumf::LumfColorSpecNode* spec = lumf::resource::ColorSpec::sRGB_E()->writeToFile(
            &file, lumf::LumfVersion { 1, 1, 0 });
        ASSERT_TRUE(spec);
        // The link sits on the collection, not on single resources, which is how a patch without a
        // colour spec of its own can still report sRGB_E.
        resources->writeLink("ColorSpec", spec->getPath());
    }

    template <class Node> Node* addOperand(lumf::LumfBaseNode& owner, const std::string& typeKey)
    {
        // The operand list is created on first use. Children are named by the current count, "0",
        // "1" and so on, so the order of calls is the order of the operands.
        lumf::LumfBaseNode* operands = owner.getChild("com.orvane.Operands");
        if (!operands)
            operands = owner.createChild("com.orvane.Operands", Operands::staticTypeKey(), false);
        return dynamic_cast<Node*>(
            operands->createChild(std::to_string(operands->getNumChildren()), typeKey, false));
    }

    /// A uniform resource `name` of `values`.
    void addUniform(const std::string& name, const std::vector<float>& values)
    {
        auto* uniform = dynamic_cast<lumf::LumfUniformNode*>(
            resources->createChild(name, lumf::LumfUniformNode::staticTypeKey(), false));
        ASSERT_TRUE(uniform && uniform->writeUniform(values));
    }

    /// A data resource `name` whose "Data" holds `values` of `shape` as halves.
    lumf::LumfDataNode* addData(
        const std::string& name, const std::vector<float>& values, std::vector<std::uint64_t> shape)
    {
        auto* data = dynamic_cast<lumf::LumfDataNode*>(
            resources->createChild(name, lumf::LumfDataNode::staticTypeKey(), false));
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the pointer checked before use.
        EXPECT_TRUE(data);
        if (data)
            writeHalves(*data, "Data", values, shape);
        return data;
    }

    static lumf::LumfResourceLookupOperatorNode* addLookup(
        lumf::LumfBaseNode& representation, int semantic, const std::vector<std::string>& locations)
    {
        auto* lookup = lumf::getSemanticLookupNode(representation, semantic, true);
        EXPECT_TRUE(lookup);
        // An empty list leaves the lookup without a "ResourceLocations" dataset.
        if (lookup && !locations.empty())
            lookup->writeStringListData("ResourceLocations", locations);
        return lookup;
    }

    /// A flakes BTF node under `owner`: patch k is a `height` x `width` x
    /// `channels` resource "patch<k>" whose every value is `patchValue(k)`.
    lumf::LumfFlakesBtfNode* addFlakes(lumf::LumfBaseNode& owner, std::size_t patchCount,
        std::uint64_t height, std::uint64_t width, std::uint64_t channels,
        const std::vector<std::int32_t>& table, std::uint64_t rows)
    {
        // rows must not be 0 and must divide table.size(), as the column count is their quotient:
        // 8 entries in 2 rows give 4 columns. Table entries are not checked against patchCount,
        // which lets tests point past the locations. NumThetaF, NumThetaI and Type are left for
        // the caller to write.
        auto* flakes
            = addOperand<lumf::LumfFlakesBtfNode>(owner, lumf::LumfFlakesBtfNode::staticTypeKey());
        EXPECT_TRUE(flakes);
        std::vector<std::string> locations;
        for (std::size_t k = 0; k < patchCount; ++k) {
            const std::string name = "patch" + std::to_string(k);
            addData(name, std::vector<float>(height * width * channels, patchValue(k)),
                { height, width, channels });
            locations.push_back(name);
        }
        addLookup(*flakes, lumf::FlakesBtfData, locations);
        writeInts(*flakes, "PatchesLookupTable", table, { rows, table.size() / rows });
        return flakes;
    }
    // Differs for each k, is not 0 and is exact in half precision for the small k used, so a texel
    // tells which patch it came from: 3.5 means patch 3.
    static float patchValue(std::size_t k) { return 0.5f + float(k); }

    // Handles to the nodes that addPaint made. coat stays null without a coating, and specular has
    // the common base type of both lobe models.
    struct Paint {
        /// The representation: the coat filter when there is one, else `top`.
        lumf::LumfRepresentationNode* root = nullptr;
        lumf::LumfClearCoatFilterNode* coat = nullptr;
        lumf::LumfSummationOperatorNode* top = nullptr;
        lumf::LumfMultiplicationOperatorNode* product = nullptr;
        lumf::LumfTabulatedBrdfNode* tabulated = nullptr;
        lumf::LumfSummationOperatorNode* summation = nullptr;
        lumf::LumfSpecularModelNode* specular = nullptr;
    };

    /// The representation with a 2 x 1 x 3 colour table of ones held by the
    /// tabulated node itself, kd 0.2 and `lobes` Cook-Torrance lobes
    /// (weight 1, roughness 0.3, F0 0.04) or, with `ggx`, GGX lobes whose
    /// colour, lobe and Fresnel resources hold 1, 0.3 + l and 0.04. With
    /// `coated` the summation is the input of a clear-coat filter.
    Paint addPaint(int lobes, bool ggx = false, bool coated = false)
    {
        linkColorSpec();
        Paint paint;
        auto* representations = material->getRepresentationsNode(true);
        if (coated) {
            paint.coat = dynamic_cast<lumf::LumfClearCoatFilterNode*>(representations->createChild(
                "0", lumf::LumfClearCoatFilterNode::staticTypeKey(), false));
            EXPECT_TRUE(paint.coat);
            paint.top = dynamic_cast<lumf::LumfSummationOperatorNode*>(paint.coat->createChild(
                "com.orvane.Input", lumf::LumfSummationOperatorNode::staticTypeKey(), false));
            paint.root = paint.coat;
        } else {
            paint.top = dynamic_cast<lumf::LumfSummationOperatorNode*>(representations->createChild(
                "0", lumf::LumfSummationOperatorNode::staticTypeKey(), false));
            paint.root = paint.top;
        }
        EXPECT_TRUE(paint.top);
        paint.root->writeStringData("RepresentationClass", L"CarPaint2");
        paint.root->setVersion({ 1, 1, 0 }, false, false);
        // Operands are numbered by call order: the product is operand "0" of top, and inside it
        // the table is "0" and the summation "1". Flakes added to top later become its operand
        // "1".
        paint.product = addOperand<lumf::LumfMultiplicationOperatorNode>(
            *paint.top, lumf::LumfMultiplicationOperatorNode::staticTypeKey());
        paint.tabulated = addOperand<lumf::LumfTabulatedBrdfNode>(
            *paint.product, lumf::LumfTabulatedBrdfNode::staticTypeKey());
        paint.tabulated->setVersion({ 1, 1, 0 }, false, false);
        writeFloats(*paint.tabulated, "Data", std::vector<float>(6, 1.0f), { 2, 1, 3 });
        paint.summation = addOperand<lumf::LumfSummationOperatorNode>(
            *paint.product, lumf::LumfSummationOperatorNode::staticTypeKey());
        auto* diffuse = addOperand<lumf::LumfLambertDiffuseModelNode>(
            *paint.summation, lumf::LumfLambertDiffuseModelNode::staticTypeKey());
        addUniform("kd", { 0.2f });
        addLookup(*diffuse, lumf::DiffuseColor, { "kd" });
        const std::string specularKey = ggx
            ? lumf::LumfGGXSpecularModelNode::staticTypeKey()
            : lumf::LumfCookTorranceSpecularModelNode::staticTypeKey();
        paint.specular = addOperand<lumf::LumfSpecularModelNode>(*paint.summation, specularKey);
        const std::uint8_t yes = 1;
        const std::uint64_t one = 1;
        paint.specular->writeBooleanData("Fresnel", &yes, 1, &one);
        paint.specular->writeStringData("FresnelVariant", L"Schlick1994");
        std::vector<std::string> lobeNames;
        std::vector<std::string> colorNames;
        std::vector<std::string> fresnelNames;
        for (int l = 0; l < lobes; ++l) {
            const std::string index = std::to_string(l);
            lobeNames.push_back("lobe" + index);
            // A Cook-Torrance lobe packs weight, roughness and F0 into one uniform. The GGX form
            // spreads them over three resources, where entry l of each name list belongs to lobe
            // l. Its lobe value grows by 1 per lobe, 0.3, 1.3, 2.3, which keeps the lobes
            // distinguishable.
            if (!ggx) {
                addUniform(lobeNames.back(), { 1.0f, 0.3f, 0.04f });
                continue;
            }
            addUniform(lobeNames.back(), { 0.3f + float(l) });
            colorNames.push_back("color" + index);
            addUniform(colorNames.back(), { 1.0f });
            fresnelNames.push_back("fresnel" + index);
            addUniform(fresnelNames.back(), { 0.04f });
        }
        addLookup(*paint.specular, lumf::SpecularLobes, lobeNames);
        if (ggx) {
            addLookup(*paint.specular, lumf::SpecularColor, colorNames);
            addLookup(*paint.specular, lumf::SpecularFresnel, fresnelNames);
        }
        return paint;
    }
};

/// The reader's error text, or "" when it did not throw the material-file
/// error.
template <class Read> std::string errorOf(Read read)
{
    // Just MaterialFileError is caught; another exception type escapes and fails the test instead
    // of passing for a reader's message.
    try {
        read();
    } catch (const lumf::MaterialFileError& error) {
        return error.what();
    }
    return "";
}

/// The surface normal of the tests, and the frontal light and view.
inline const float up[3] = { 0.0f, 0.0f, 1.0f };

} // namespace MIRAVEL::cpa2::test
