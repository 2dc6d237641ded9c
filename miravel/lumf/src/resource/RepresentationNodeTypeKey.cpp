#include <lumf/LumfLogger.h>
#include <lumf/resource/LumfRepresentationItem.h>

#include <array>
#include <string_view>
#include <utility>

// The node type under which an item is written. Model items are written as
// the node class of their model; models without such a class have no key.

namespace lumf::resource {

namespace {

const std::string typeKeyPrefix = "com.orvane.";

using ModelTypeNames = std::pair<std::wstring_view, std::string_view>;

/// Type names of the items whose node class does not depend on a model.
constexpr std::array<std::string_view, 23> fixedTypeNames = { "Carpaint", "Svbrdf", "Layered", "",
    "", "", "TabulatedBrdf", "FlakesBtf", "ClearCoatFilter", "TransparencyFilter",
    "DisplacementFilter", "SummationOperator", "MultiplicationOperator", "LumfSubtractionOperator",
    "DivisionOperator", "LayeringOperator", "Volumetric", "", "", "DiffuseCompensationModel",
    "SpecularCompensationModel", "SheenCompensationModel", "" };

constexpr int diffuseModelType = 3;
constexpr int specularModelType = 4;
constexpr int transmissionModelType = 5;
constexpr int sheenModelType = 22;

constexpr std::array<ModelTypeNames, 1> diffuseModels
    = { { { L"Lambert", "LambertDiffuseModel" } } };
constexpr std::array<ModelTypeNames, 6> specularModels = { {
    { L"Ward", "WardSpecularModel" },
    { L"Phong", "PhongSpecularModel" },
    { L"BlinnPhong", "BlinnPhongSpecularModel" },
    { L"CookTorrance", "CookTorranceSpecularModel" },
    { L"GGX", "GGXSpecularModel" },
    { L"Gaussian", "GaussianSpecularModel" },
} };
constexpr std::array<ModelTypeNames, 3> transmissionModels = { {
    { L"RefractiveDirac", "RefractiveDiracTransmissionModel" },
    { L"NonRefractiveDirac", "NonRefractiveDiracTransmissionModel" },
    { L"GGX", "GGXTransmissionModel" },
} };
constexpr std::array<ModelTypeNames, 1> sheenModels = { { { L"Charlie", "CharlieSheenModel" } } };

/// The type name of the model named `model`; empty for a model of no node class.
template <std::size_t N>
std::string_view modelTypeName(
    const std::array<ModelTypeNames, N>& models, const std::wstring& model)
{
    for (const auto& [name, typeName] : models)
        if (name == model)
            return typeName;
    return {};
}

} // namespace

std::string LumfRepresentationItem::getNodeTypeKey() const
{
    std::string_view typeName;
    switch (itemType) {
    case diffuseModelType:
        typeName = modelTypeName(diffuseModels, getStringParameter("Model"));
        break;
    case specularModelType: {
        const std::wstring model = getStringParameter("Model");
        if (model == L"Gaussian2") {
            MIRAVEL_LOG(getLogger(), base::logging::Severity::error)
                << L"Gaussian2 model not intended for storage in Lumf file";
        }
        typeName = modelTypeName(specularModels, model);
        break;
    }
    case transmissionModelType:
        typeName = modelTypeName(transmissionModels, getStringParameter("TransmissionModel"));
        break;
    case sheenModelType:
        typeName = modelTypeName(sheenModels, getStringParameter("Model"));
        break;
    default:
        if (itemType >= 0 && itemType < static_cast<int>(fixedTypeNames.size()))
            typeName = fixedTypeNames[static_cast<std::size_t>(itemType)];
    }
    return typeName.empty() ? std::string() : typeKeyPrefix + std::string(typeName);
}

} // namespace lumf::resource
