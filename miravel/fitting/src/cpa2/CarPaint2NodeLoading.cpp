/*
 * Reads the car-paint-2 model straight from the node tree of a material file. readCoat deals with
 * the clear coat and hands back the top summation, from which the product, the tabulated BRDF, the
 * inner summation and the flakes are reached. The order matters: the colour spec comes from the
 * table's data node or else from the diffuse colour's resource, so the transform waits for both,
 * and the lobe readers rely on a lobe count that is already set and checked. A failed check throws
 * and can leave `data` partly filled.
 */
#include "CarPaint2Loading.h"
#include "Cpa2Support.h"

#include <miravel/cpa2/CarPaint2.h>

#include <lumf/node/ArrayDataset.h>
#include <lumf/node/CarPaintOperands.h>
#include <lumf/node/ColorSpecNodes.h>
#include <lumf/node/DescendantNodes.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceLocations.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ResourceOperatorNodes.h>
#include <lumf/node/ResourceOperatorQueries.h>
#include <lumf/node/ResourceSemantics.h>
#include <lumf/node/ScalarDatasets.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/ModelAttributeReaders.h>
#include <miravel/utils/ProgressStepper.h>

#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::cpa2 {

using detail::fail;

namespace {

/// Fills the table from the three-dimensional "Data" of `node`; the first
/// two extents become (width, height) or, with `swapAxes`, (height, width).
void readNodeColorTable(
    const lumf::LumfBaseNode& node, bool swapAxes, CarPaintBRDF::ColorTable& table)
{
    std::uint64_t extents[3] = { 0, 0, 0 };
    std::uint64_t count = 0;
    // checkedProduct lets zero extents through with a product of 0, hence the separate test. The
    // count is bounded before the resize because the file merely declares these extents: 90 x 90 x
    // 3 gives 24300 values, well below the limit of 2^28.
    if (!node.getDataDimensions("Data", 3, extents)
        || !detail::checkedProduct(
            { extents[0], extents[1], extents[2] }, detail::maxTableValues, count)
        || count == 0)
        fail(detail::corruptTabulatedNode);
    // Swapping only relabels the extents and moves no values: 2 x 5 x 3 becomes width 5 and height
    // 2 with swapAxes, width 2 and height 5 without, and 3 channels either way.
    const std::uint64_t width = swapAxes ? extents[1] : extents[0];
    const std::uint64_t height = swapAxes ? extents[0] : extents[1];
    table.resize(ov::ImageDimensions { width, height, 1, extents[2] });
    if (!node.readFloatData("Data", table.getData(), count))
        fail(detail::corruptTabulatedNode);
}

// Accepts a null lookup but then throws, so a normal return tells the caller that `colorLookup` is
// not null.
float readNodeDiffuse(lumf::LumfResourceLookupOperatorNode* colorLookup)
{
    const lumf::LumfUniformNode* uniform
        = colorLookup ? lumf::findUniformResourceAt(*colorLookup, 0) : nullptr;
    float value = 0.0f;
    if (!uniform || uniform->getDataSize("Data") != 1 || !uniform->readFloatData("Data", &value, 1))
        fail("Diffuse color could not be read.");
    return value;
}

// brdf.lobeCount must already be set and within maxLobes. Resource l of the lookup is lobe l, so a
// count higher than the resources present fails at the first one not found.
void readNodeCookTorranceLobes(lumf::LumfSpecularModelNode& specular, CarPaintBRDF& brdf)
{
    lumf::LumfResourceLookupOperatorNode* lobes = lumf::getLobesLookupNode(specular, false);
    if (!lobes)
        fail("Expected specular lobe lookup node");
    for (int l = 0; l < brdf.lobeCount; ++l) {
        const lumf::LumfUniformNode* uniform = lumf::findUniformResourceAt(*lobes, std::size_t(l));
        if (!uniform || uniform->getDataSize("Data") != 3)
            fail("Expected uniform lobe resource with 3 channels");
        std::vector<float> values;
        if (!lumf::readArrayDataset(*uniform, "Data", values) || values.size() != 3)
            fail("Corrupt SVBRDF Node");
        brdf.lobes[l] = { values[0], values[1], values[2] };
    }
}

// Lobe l is gathered from resource l of three lookups, whose order in the array fixes the order in
// brdf.lobes: colour, lobe, Fresnel, as in the item loader.
void readNodeGgxLobes(lumf::LumfSpecularModelNode& specular, CarPaintBRDF& brdf)
{
    lumf::LumfResourceLookupOperatorNode* lookups[3] = {
        lumf::getSemanticLookupNode(specular, lumf::SpecularColor, false),
        lumf::getLobesLookupNode(specular, false),
        lumf::getSemanticLookupNode(specular, lumf::SpecularFresnel, false),
    };
    for (const auto* lookup : lookups)
        if (!lookup)
            fail("Expected specular lobe, color and Fresnel lookup node");
    for (int l = 0; l < brdf.lobeCount; ++l) {
        float values[3] = { 0.0f, 0.0f, 0.0f };
        for (int k = 0; k < 3; ++k) {
            const lumf::LumfUniformNode* uniform
                = lumf::findUniformResourceAt(*lookups[k], std::size_t(l));
            if (!uniform || uniform->getDataSize("Data") != 1)
                fail("Expected uniform lobe, color and Fresnel resources with single channel");
            values[k] = lumf::readUniformValue(*uniform, 0.0f);
        }
        brdf.lobes[l] = { values[0], values[1], values[2] };
    }
}

/// Step 2 of the load: the coat, and the summation below it.
lumf::LumfSummationOperatorNode* readCoat(lumf::LumfRepresentationNode& node, CarPaint2Data& data,
    const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
    const lumf::ImageOrigin& textureOrigin)
{
    // Without a filter the node itself has to be the summation. A failed cast on either path
    // returns null, which the caller reports.
    auto* filter = dynamic_cast<lumf::LumfClearCoatFilterNode*>(&node);
    if (!filter) {
        data.coatingLayer.reset();
        return dynamic_cast<lumf::LumfSummationOperatorNode*>(&node);
    }
    if (lumf::readBoolDataset(*filter, "UseSolidAngleCompression", false))
        fail("Solid angle compression not supported");
    auto coat = std::make_shared<lumf::resource::LumfRepresentationItem>(filter, nullptr);
    detail::initCoatingLayer(data.coatingLayer, coat, targetSpec, textureFlags, textureOrigin);
    return dynamic_cast<lumf::LumfSummationOperatorNode*>(filter->getChild("com.orvane.Input"));
}

} // namespace

void CarPaintBase::loadRepresentation(lumf::LumfRepresentationNode* node, int, CarPaint2Data& data,
    const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
    const lumf::ImageOrigin& textureOrigin, utils::ProgressListener* progress)
{
    utils::ProgressStepper stepper(progress, detail::loadSteps);
    // Has to run before `node` is dereferenced for readCoat.
    detail::checkClassAndVersion(node);
    detail::logGettingBrdf();

    lumf::LumfSummationOperatorNode* top
        = readCoat(*node, data, targetSpec, textureFlags, textureOrigin);
    if (!top)
        fail("Expected a SummationOperatorNode (for now)");
    auto* product = lumf::findFirstOperand<lumf::LumfMultiplicationOperatorNode>(*top);
    if (!product)
        fail("Expected a MultiplicationOperatorNode (for now)");
    auto* tabulated = lumf::findFirstOperand<lumf::LumfTabulatedBrdfNode>(*product);
    // The type must match in its exact spelling here, while the flake item reader ignores case.
    // The && order keeps a missing node from being dereferenced.
    const bool tabulatedOk = tabulated
        && lumf::resource::readTabulationTypeDataset(*tabulated).wstring() == L"ThetaFI"
        && !(tabulated->getVersion() < detail::minimumVersion);
    if (!tabulatedOk)
        fail("Expected a TabulatedBrdfNode with at least Lumf Version 1.1.0");

    CarPaintBRDF& brdf = data.brdf;
    // Clears the spec of an earlier load: the null test further down uses it to decide whether the
    // diffuse colour has to supply one.
    brdf.colorSpec.reset();
    // The table lives either in a data node found through a lookup, whose first two extents are
    // swapped and which may carry a colour spec, or directly in the tabulated node, which leaves
    // the spec null.
    if (auto* lookup = lumf::getSemanticLookupNode(*tabulated, lumf::TabulatedBrdfData, false)) {
        lumf::LumfDataNode* tableNode = lumf::findDataResourceAt(*lookup, 0);
        if (!tableNode)
            throw lumf::MaterialFileErrorOf<std::runtime_error>(
                "Cannot look-up the resource data for node " + lookup->getPath());
        readNodeColorTable(*tableNode, true, brdf.colorTable);
        brdf.colorSpec
            = lumf::resource::ColorSpec::fromNode(lumf::getColorSpecNode(*tableNode, false), false);
    } else {
        readNodeColorTable(*tabulated, false, brdf.colorTable);
    }
    if (progress)
        progress->setProgress(0.2);
    stepper.advanceBy(1);

    auto* summation = lumf::findFirstOperand<lumf::LumfSummationOperatorNode>(*product);
    if (!summation)
        fail("Expected a SummationOperatorNode");
    lumf::LumfDiffuseModelNode* diffuse = lumf::findDiffuseModelNode(*summation);
    if (!diffuse)
        fail("Expected a DiffuseModelNode");
    lumf::LumfResourceLookupOperatorNode* colorLookup = lumf::getColorLookupNode(*diffuse, false);
    brdf.diffuse = readNodeDiffuse(colorLookup);
    // The fallback takes the spec from the diffuse colour's first resource; `colorLookup` is not
    // null here because readNodeDiffuse would have thrown.
    if (!brdf.colorSpec) {
        brdf.colorSpec = lumf::resource::ColorSpec::fromNode(
            lumf::resolveFirstResourceLocation(*colorLookup), false);
        if (!brdf.colorSpec)
            fail("Expected a non-null ColorSpecNode");
    }
    setColorTableTransform(brdf.colorSpec, targetSpec);

    // Without a specular model there are no lobes, which the count test
    // reports.
    lumf::LumfSpecularModelNode* specular = lumf::findSpecularModelNode(*summation);
    brdf.lobeCount = specular ? lumf::getNumLobes(*specular) : 0;
    if (brdf.lobeCount < 1 || brdf.lobeCount > CarPaintBRDF::maxLobes)
        fail(detail::unsupportedLobeCount);
    // `specular` can be dereferenced from here on, since a missing one gave a count of 0 and threw
    // above.
    brdf.fresnelVariant = lumf::resource::readFresnelVariantDataset(*specular);
    const decode::SpecularVariant kind = specular->getSpecularVariant();
    if (kind == SpecularVariantBase::CookTorrance) {
        brdf.model = 0;
        readNodeCookTorranceLobes(*specular, brdf);
    } else if (kind == SpecularVariantBase::GGX) {
        brdf.model = 1;
        readNodeGgxLobes(*specular, brdf);
    } else {
        fail("Expected a CookTorrance- or GGXSpecularModelNode");
    }
    // Applies to both models: the Fresnel dataset must exist and the variant must be Schlick1994.
    // The item loader stores the variant without such a test.
    if (!specular->hasDataset("Fresnel") || !brdf.fresnelVariant.isSet()
        || brdf.fresnelVariant.value() != FresnelVariantBase::Schlick1994)
        fail("Fresnel Parameters not compliant with specification");
    stepper.advanceBy(1);

    flakeTransform = colorTableTransform;
    auto* flakesNode = lumf::findFirstOperand<lumf::LumfFlakesBtfNode>(*top);
    if (flakesNode) {
        // Two of the five steps are done, which leaves three for the flakes; the local keeps the
        // progress object alive during the read.
        const auto flakeProgress = stepper.subProgress(3);
        data.flakes.readFromNode(flakesNode, flakeProgress.get());
    }
    finishFlakes(data.flakes, flakesNode != nullptr, targetSpec);
    stepper.advanceBy(detail::loadSteps);
}

} // namespace MIRAVEL::cpa2
