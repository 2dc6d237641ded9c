/*
 * Fills a CarPaint2Data from a tree of LumfRepresentationItem objects. The loader walks down from
 * the top summation: its product child holds the tabulated BRDF and an inner summation with the
 * diffuse and specular models, while the flakes hang directly below the top. The file-local
 * readers check the shape of a resource before touching its values and write into the shared
 * CarPaintBRDF. The colour table comes first because its colour spec feeds the transform that the
 * flakes start from. What does not fit goes to fail(), which throws and can leave `data` partly
 * overwritten.
 */
#include "CarPaint2Loading.h"
#include "Cpa2Support.h"

#include <miravel/cpa2/CarPaint2.h>

#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/utils/ProgressStepper.h>

#include <memory>
#include <optional>

namespace MIRAVEL::cpa2 {

using detail::fail;
using lumf::resource::LumfRepresentationItem;
using lumf::resource::ResourcePtr;

namespace {

/// Item kinds and resource keys of a car-paint-2 item tree.
enum ItemKind : int {
    diffuseModel = 3,
    specularModel = 4,
    tabulatedBrdf = 6,
    flakesBtf = 7,
    clearCoatFilter = 8,
    summationOperator = 11,
    multiplicationOperator = 12,
};
enum ResourceKey : int {
    diffuseColor = 0,
    specularColor = 2,
    specularLobes = 5,
    specularFresnel = 6,
    colorTableData = 21,
};

/// The itself-selector of the typed parameter getters.
constexpr int theItemItself = 2;

// Gives null when the item has no resource under `key`; the readers below test for that, directly
// or through isUniform.
ResourcePtr findResource(const LumfRepresentationItem& item, int key)
{
    const lumf::resource::LumfResourceItem* resourceItem = item.findResource(key, false);
    return resourceItem ? resourceItem->computeResource() : nullptr;
}

bool isUniform(const ResourcePtr& resource)
{
    return resource && !resource->isTexture;
}

/// Channel count of component `index`; 0 when it holds no level.
std::uint64_t componentChannels(const lumf::resource::Resource& resource, std::size_t index)
{
    const auto& levels = resource.components[index];
    return levels && !levels->empty() && !levels->front().isEmpty() ? levels->front().getChannels()
                                                                    : 0;
}

/// The first value of channel `channel` of component `index`; only called
/// once the channel count is checked.
float componentValue(const lumf::resource::Resource& resource, std::size_t index, int channel)
{
    return resource.components[index]->front().getData()[channel];
}

// Refuses a coat only when it is RefractiveDirac and compressing. A missing TransmissionVariant
// counts as compressing, so a refracting coat has to name NoSolidAngleCompression, whereas a coat
// with no model set passes whatever its variant says.
void checkCoatModels(const LumfRepresentationItem& filter)
{
    const decode::TransmissionVariant model(filter.getStringParameter("TransmissionModel"));
    const decode::ClearcoatRefractionVariant variant(
        filter.getStringParameter("TransmissionVariant"));
    const bool refracting = model.isSet() && model == TransmissionVariantBase::RefractiveDirac;
    const bool compressing
        = !variant.isSet() || variant != ClearcoatRefractionVariantBase::NoSolidAngleCompression;
    if (refracting && compressing)
        fail("Solid angle compression not supported");
}

void readColorTable(const LumfRepresentationItem& tabulated, CarPaintBRDF& brdf)
{
    const ResourcePtr resource = findResource(tabulated, colorTableData);
    // Only a flat, non-empty table passes, and it must bring its own colour spec: this loader has
    // no other source for the one the transform needs.
    if (!resource || resource->components.empty() || resource->getWidth(0) == 0
        || resource->getHeight(0) == 0 || resource->getDepth() != 1 || !resource->getColorSpec())
        fail(detail::corruptTabulatedNode);
    const lumf::resource::FloatTexture* level = resource->toTexture(&brdf.colorTable,
        resource->textureOrigin, 0, true, std::nullopt, std::nullopt, nullptr, false);
    if (!level)
        fail(detail::corruptTabulatedNode);
    brdf.colorSpec = resource->getColorSpec();
}

float readDiffuse(const LumfRepresentationItem& summation)
{
    const LumfRepresentationItem* diffuse = summation.findChild(diffuseModel);
    if (!diffuse)
        fail("Expected a DiffuseModelNode");
    const ResourcePtr color = findResource(*diffuse, diffuseColor);
    // The component's own count is 0 when it holds no usable level, so this test also keeps
    // componentValue from reading a value that is not there.
    if (!isUniform(color) || color->components.empty() || color->getNumChannels() != 1
        || componentChannels(*color, 0) != 1)
        fail("Diffuse color could not be read.");
    return componentValue(*color, 0, 0);
}

// Compares while the count is still a std::size_t, so a huge component count cannot wrap to a
// small or negative int. Zero lobes are refused too.
int checkedLobeCount(std::size_t components)
{
    if (components < 1 || components > std::size_t(CarPaintBRDF::maxLobes))
        fail(detail::unsupportedLobeCount);
    return int(components);
}

void readCookTorranceLobes(const LumfRepresentationItem& specular, CarPaintBRDF& brdf)
{
    const ResourcePtr lobes = findResource(specular, specularLobes);
    if (!isUniform(lobes))
        fail("Expected uniform lobe resource");
    brdf.lobeCount = checkedLobeCount(lobes->components.size());
    for (int l = 0; l < brdf.lobeCount; ++l) {
        if (componentChannels(*lobes, std::size_t(l)) != 3)
            fail("Expected lobe resource with 3 channels");
        brdf.lobes[l] = { componentValue(*lobes, std::size_t(l), 0),
            componentValue(*lobes, std::size_t(l), 1), componentValue(*lobes, std::size_t(l), 2) };
    }
}

// Unlike the Cook-Torrance layout, each lobe is gathered from three single-channel resources, in
// the order colour, lobe, Fresnel. The lobe resource alone sets the count: with 1 lobe, 2 colours
// and 2 Fresnel values load and the second pair is ignored, but 2 colours with 1 Fresnel value
// fail.
void readGgxLobes(const LumfRepresentationItem& specular, CarPaintBRDF& brdf)
{
    const ResourcePtr color = findResource(specular, specularColor);
    const ResourcePtr lobes = findResource(specular, specularLobes);
    const ResourcePtr fresnel = findResource(specular, specularFresnel);
    if (!isUniform(color) || !isUniform(lobes) || !isUniform(fresnel))
        fail("Expected uniform specular color, lobe and Fresnel resources");
    brdf.lobeCount = checkedLobeCount(lobes->components.size());
    // Colours and Fresnel values are read per lobe, so they must cover them.
    if (color->components.size() != fresnel->components.size()
        || color->components.size() < std::size_t(brdf.lobeCount))
        fail("Corrupted SVBRDF model");
    for (int l = 0; l < brdf.lobeCount; ++l) {
        const auto index = std::size_t(l);
        if (componentChannels(*color, index) != 1 || componentChannels(*lobes, index) != 1
            || componentChannels(*fresnel, index) != 1)
            fail("Expected 1 channel");
        brdf.lobes[l] = { componentValue(*color, index, 0), componentValue(*lobes, index, 0),
            componentValue(*fresnel, index, 0) };
    }
}

} // namespace

void CarPaintBase::loadRepresentationItem(const std::shared_ptr<LumfRepresentationItem>& item, int,
    CarPaint2Data& data, const lumf::resource::ColorSpecPtr& targetSpec, int textureFlags,
    const lumf::ImageOrigin& textureOrigin, utils::ProgressListener* progress)
{
    utils::ProgressStepper stepper(progress, detail::loadSteps);
    // A null item yields an unset class, so the test below rejects it before `item` is
    // dereferenced.
    const lumf::RepresentationClass representationClass
        = item ? item->getRepresentationClass(true) : lumf::RepresentationClass();
    if (!representationClass.isSet()
        || representationClass.value() != RepresentationClassBase::CarPaint2)
        fail("Invalid representation class. Should be 'CarPaint2'");
    if (item->getVersion() < detail::minimumVersion)
        fail("Invalid representation version. Should be at least 1.1.0");
    detail::logGettingBrdf();

    const LumfRepresentationItem* top = nullptr;
    // The root is either a clear coat over the summation or the summation itself; for another kind
    // `top` stays null and fails below.
    if (item->getItemType() == clearCoatFilter) {
        checkCoatModels(*item);
        const std::shared_ptr<LumfRepresentationItem> coat = item->clone(0);
        detail::initCoatingLayer(data.coatingLayer, coat, targetSpec, textureFlags, textureOrigin);
        top = item->findChild(summationOperator);
    } else if (item->getItemType() == summationOperator) {
        // Drops a coat left from an earlier load into the same data.
        data.coatingLayer.reset();
        top = item.get();
    }
    if (!top)
        fail("Expected a SummationOperatorNode (for now)");
    const LumfRepresentationItem* product = top->findChild(multiplicationOperator);
    if (!product)
        fail("Expected a MultiplicationOperatorNode (for now)");
    const LumfRepresentationItem* tabulated = product->findChild(tabulatedBrdf);
    if (!tabulated || tabulated->getStringParameter("Type") != L"ThetaFI"
        || tabulated->getVersion() < detail::minimumVersion)
        fail("Expected a TabulatedBrdfNode with at least Lumf Version 1.1.0");

    CarPaintBRDF& brdf = data.brdf;
    readColorTable(*tabulated, brdf);
    setColorTableTransform(brdf.colorSpec, targetSpec);
    // `progress` may be null; 0.2 is the one step of five that loadSteps gives the colour table.
    if (progress)
        progress->setProgress(0.2);
    stepper.advanceBy(1);

    const LumfRepresentationItem* summation = product->findChild(summationOperator);
    if (!summation)
        fail("Expected a SummationOperatorNode");
    brdf.diffuse = readDiffuse(*summation);
    const LumfRepresentationItem* specular = summation->findChild(specularModel);
    brdf.fresnelVariant = LumfRepresentationItem::readFresnelVariant(specular, theItemItself);
    const lumf::resource::SpecularModel kind
        = LumfRepresentationItem::readBrdfModelKind(specular, theItemItself);
    // An unset kind, or one other than these two, ends in the failure below. The number in
    // brdf.model records which of the two layouts filled brdf.lobes.
    if (specular && kind.isSet() && kind == SpecularVariantBase::CookTorrance) {
        brdf.model = 0;
        readCookTorranceLobes(*specular, brdf);
    } else if (specular && kind.isSet() && kind == SpecularVariantBase::GGX) {
        brdf.model = 1;
        readGgxLobes(*specular, brdf);
    } else {
        fail("Expected a CookTorranceSpecularModelNode or GGXSpecularModelNode");
    }
    stepper.advanceBy(1);

    // The flakes start from the colour table's transform, so the copy has to follow
    // setColorTableTransform and precede finishFlakes.
    flakeTransform = colorTableTransform;
    const LumfRepresentationItem* flakes = top->findChild(flakesBtf);
    // Flakes are optional and sit beside the product, not inside it. Without them data.flakes is
    // not read here, and finishFlakes learns of it from its second argument.
    if (flakes)
        data.flakes.readFromItem(flakes);
    finishFlakes(data.flakes, flakes != nullptr, targetSpec);
    stepper.advanceBy(detail::loadSteps);
}

} // namespace MIRAVEL::cpa2
