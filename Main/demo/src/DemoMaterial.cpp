/*
 * Writes the demo material file: a checkered SVBRDF with a GGX lobe, its preview picture and its
 * metadata. One model in memory feeds both the stored representation and the rendered preview, so
 * the two agree. The material must be in the file first, because the preview and metadata steps
 * look it up there by name. A failure in any step ends in one exception from writeMaterial.
 */
#include "Demo/DemoData.h"
#include "DemoMaterialPreview.h"
#include "DemoMetaData.h"

#include <lumf/LumfFile.h>
#include <lumf/RepresentationParameterType.h>
#include <lumf/node/CollectionNodes.h>
#include <lumf/node/MaterialNodes.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceNodes.h>
#include <lumf/preview/RepresentationPreviews.h>
#include <lumf/resource/LumfMaterialItem.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/Resource.h>
#include <miravel/decode/SvbrdfModel.h>

#include <ov/image/Image.h>

#include <boost/make_shared.hpp>

#include <array>
#include <memory>
#include <stdexcept>
#include <vector>

namespace Vistrel::Demo {

namespace {

using lumf::resource::FloatTexture;
using lumf::resource::Resource;
using lumf::resource::ResourcePtr;
using Type = RepresentationParameterTypeBase;

constexpr std::uint64_t textureSize = 64;
// In texels: 64 / 8 gives 8 cells a side, each 40 / 8 = 5 mm wide. The cell count must stay even,
// or two cells of one colour would meet where the texture repeats.
constexpr std::uint64_t cellSize = 8;
// The metadata table states the same 40 mm in its own width and height items, so a change here
// must be made there too.
constexpr double widthMM = 40.0;
// The largest size the material lists take from a stored preview.
constexpr std::uint64_t previewSize = 256;

/// Parameter keys of the SVBRDF model.
enum Key : std::size_t {
    // The enum is unscoped, so the keys convert to integers without a cast. The numbers belong to
    // the model and must not be renumbered.
    DiffuseColor = 0,
    SpecularColor = 2,
    Lobe = 5,
    Fresnel = 6,
    Transmission = 13
};

// The number of values has to fit the type: the callers here pass three for a Color and one for a
// Lobe or Fresnel.
ResourcePtr uniform(std::vector<float> values, Type::value_type type)
{
    return boost::make_shared<Resource>(values, lumf::RepresentationParameterType(type));
}

/// Two colours a viewer tells apart at a glance under any light: a brick
/// red and a warm off-white.
ResourcePtr checkerColour()
{
    constexpr std::array<float, 3> dark { 0.55f, 0.10f, 0.06f };
    constexpr std::array<float, 3> light { 0.78f, 0.76f, 0.70f };
    FloatTexture texture(textureSize, textureSize, 1, 3);
    for (std::uint64_t y = 0; y < textureSize; ++y)
        for (std::uint64_t x = 0; x < textureSize; ++x) {
            // Integer division gives the cell, and an odd sum of cell indices is dark. Texel (0,
            // 0) has sum 0 and is light, (8, 0) has sum 1 and is dark, (8, 8) has sum 2 and is
            // light again.
            const auto& colour = ((x / cellSize + y / cellSize) % 2) ? dark : light;
            for (std::uint64_t c = 0; c < 3; ++c)
                texture(x, y, 0, c) = colour[c];
        }
    auto resource = boost::make_shared<Resource>();
    resource->isTexture = true;
    resource->parameterType = lumf::RepresentationParameterType(Type::Color);
    resource->widthMM = widthMM;
    resource->heightMM = widthMM;
    // The list holds a single level, the full 64 x 64 image.
    resource->addComponent(boost::make_shared<lumf::resource::LevelList>(
                               std::vector<FloatTexture> { std::move(texture) }),
        {}, {});
    return resource;
}

MIRAVEL::brdf::BrdfModelInfo ggxWithSchlickFresnel()
{
    MIRAVEL::brdf::BrdfModelInfo info;
    info.modelKind = MIRAVEL::decode::SpecularVariant(SpecularVariantBase::GGX);
    info.fresnel = true;
    info.fresnelVariant = MIRAVEL::decode::FresnelVariant(FresnelVariantBase::Schlick1994);
    return info;
}

/// Stores the sphere as the representation's "default" preview, so that the
/// material lists show the material instead of a placeholder.
bool writeDefaultPreview(lumf::LumfFile& file, const MIRAVEL::brdf::svbrdf& model)
{
    // Index 0 is the one representation that writeMaterial adds.
    lumf::LumfRepresentationNode* representation = file.getRepresentation(materialName, 0);
    if (!representation)
        return false;
    // A dynamic_cast of null is null, so a refused node and a node of another type both end up as
    // false in the return below.
    auto* previews = dynamic_cast<lumf::PreviewImageCollection*>(representation->createChild(
        "com.orvane.PreviewImages", lumf::PreviewImageCollection::staticTypeKey(), true));
    auto* preview = previews ? dynamic_cast<lumf::LumfMipMapNode*>(previews->createChild(
                        "default", lumf::LumfMipMapNode::staticTypeKey(), true))
                             : nullptr;
    // Typed with alpha, so that the lists show the sphere without the black
    // around it.
    return preview && preview->writeImage(renderSpherePreview(model, previewSize), true, true)
        && preview->setParameterType(lumf::RepresentationParameterType(Type::ColorAlpha), false);
}

bool writeMetaData(lumf::LumfFile& file)
{
    lumf::LumfMaterialNode* material = file.getMaterial(materialName);
    return material && writeDemoMetaData(*material);
}

} // namespace

// Throws std::runtime_error when any part of the file cannot be written.
void writeMaterial(const std::filesystem::path& path)
{
    MIRAVEL::brdf::svbrdf model;
    model.setModelInfo(ggxWithSchlickFresnel(), 0);
    model.parameter(DiffuseColor) = checkerColour();
    model.parameter(SpecularColor) = uniform({ 1.0f, 1.0f, 1.0f }, Type::Color);
    model.parameter(Lobe) = uniform({ 0.25f }, Type::Lobe);
    // The head-on reflectance of a dielectric with a refractive index of 1.5: (0.5 / 2.5) squared
    // is 0.04.
    model.parameter(Fresnel) = uniform({ 0.04f }, Type::Fresnel);
    model.parameter(Transmission) = uniform({ 0.0f, 0.0f, 0.0f }, Type::Color);

    lumf::resource::LumfMaterialItem material(materialName);
    material.addRepresentation(model.buildRepresentationItem());
    material.setWidthMM(widthMM);
    material.setHeightMM(widthMM);

    lumf::LumfFile file(path, true, false, false);
    // The operands run left to right and stop at the first failure. Closing is part of the test,
    // so an error that shows only on closing is reported as well.
    if (!material.writeToFile(&file, materialName, 1, false, {}, nullptr)
        || !writeDefaultPreview(file, model) || !writeMetaData(file) || !file.close())
        throw std::runtime_error("Cannot write the demo material " + path.string());
}

} // namespace Vistrel::Demo
