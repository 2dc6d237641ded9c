/*
 * Collects the settings of a specular and a sheen model into one BrdfModelInfo and answers
 * questions derived from them. The constructor walks the model nodes: a Gaussian node goes through
 * the Gaussian reader, other specular nodes give a plain lobe count, and the shared flags follow
 * for both. A variant belonging to a flag is read only when the flag is on, and equality follows
 * the same rule by ignoring variants whose flag is off. The energy-preservation fields are not
 * touched by this constructor.
 */
#include <miravel/brdf/BrdfModelInfo.h>

#include <lumf/node/ArrayDataset.h>
#include <lumf/node/RepresentationNodes.h>
#include <lumf/node/ResourceOperatorEditing.h>
#include <lumf/node/ScalarDatasets.h>
#include <lumf/resource/ModelAttributeReaders.h>

#include <miravel/utils/Logger.h>

namespace MIRAVEL::brdf {

namespace {

// Fills the Gaussian fields only; integralThetaAngles is not read from the node and numLobes keeps
// its initial value.
void readGaussianLobes(const lumf::LumfGaussianSpecularModelNode& node, BrdfModelInfo& info)
{
    info.originalModelKind = lumf::resource::readOriginalSpecularModel(node);
    info.numGaussLobes = lumf::getNumLobes(node);
    // A node without the dataset counts as having 4 parameters.
    info.numGaussParams = lumf::readIntDataset(node, "NumParams", 4);
    lumf::readArrayDataset(node, "Angles", info.gaussThetaAngles);
    std::vector<float> phiAngles;
    // A node without phi angles passes silently. A list of any length but 1, an empty one
    // included, is logged and reading goes on.
    if (lumf::readArrayDataset(node, "PhiAngles", phiAngles) && phiAngles.size() != 1) {
        MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
            << L"Unsupported Gaussian model with " << phiAngles.size()
            << L" phi angles encountered.";
    }
}

void readSpecularModel(const lumf::LumfSpecularModelNode& node,
    const decode::LobeParameterization& defaultAnisotropyVariant, BrdfModelInfo& info)
{
    if (const auto* gaussian = dynamic_cast<const lumf::LumfGaussianSpecularModelNode*>(&node))
        readGaussianLobes(*gaussian, info);
    else
        info.numLobes = lumf::getNumLobes(node);
    info.modelKind = node.getSpecularVariant();
    info.variant = node.getBrdfModelVariant();
    info.normalized = lumf::readBoolDataset(node, "Normalized", true);
    info.anisotropic = lumf::readBoolDataset(node, "Anisotropic", false);
    // The default variant is handed to the reader only for anisotropic models; otherwise
    // anisotropyVariant stays untouched.
    if (info.anisotropic)
        info.anisotropyVariant
            = lumf::resource::readAnisotropyVariant(node, defaultAnisotropyVariant);
    info.fresnel = lumf::readBoolDataset(node, "Fresnel", false);
    if (info.fresnel)
        info.fresnelVariant = lumf::resource::readFresnelVariantDataset(node);
}

} // namespace

BrdfModelInfo::BrdfModelInfo(const lumf::LumfSpecularModelNode* specularModelNode,
    const decode::LobeParameterization& defaultAnisotropyVariant,
    const lumf::LumfSheenModelNode* sheenModelNode)
{
    // Either node may be null; its fields then keep their initial values.
    if (specularModelNode)
        readSpecularModel(*specularModelNode, defaultAnisotropyVariant, *this);
    if (sheenModelNode) {
        hasSheenModel = true;
        sheenModel = sheenModelNode->getSheenVariant();
        sheenVariant = readModelVariant(*sheenModelNode);
    }
}

// Picks one variant for both compensations: a known specular one wins, then a known diffuse one,
// then Dassault2019.
decode::EnergyPreservationVariant BrdfModelInfo::getEnergyPreservationVariant() const
{
    if (specularEnergyPreservationVariant.isKnownValue()) {
        // This tests isSet rather than isKnownValue, so a diffuse variant that is set but not
        // recognised also triggers the warning.
        if (diffuseEnergyPreservationVariant.isSet()
            && diffuseEnergyPreservationVariant != specularEnergyPreservationVariant) {
            MIRAVEL_LOG(utils::getGlobalLogger(), base::logging::Severity::warning)
                << L"BRDF model: mismatching specular and diffuse energy compensation variants "
                   L"(ignoring the latter)";
        }
        return specularEnergyPreservationVariant;
    }
    if (diffuseEnergyPreservationVariant.isKnownValue())
        return diffuseEnergyPreservationVariant;
    return decode::EnergyPreservationVariant(EnergyPreservationVariantBase::Dassault2019);
}

// An unset variant still counts as having the parameter; only the named colored variant removes
// it.
bool BrdfModelInfo::hasFresnelParameter() const
{
    return fresnel
        && !(fresnelVariant.isSet()
            && fresnelVariant == FresnelVariantBase::Schlick1994ColoredNoSeparateF0);
}

bool BrdfModelInfo::operator==(const BrdfModelInfo& other) const
{
    if (modelKind != other.modelKind || variant != other.variant || normalized != other.normalized)
        return false;
    if (anisotropic != other.anisotropic
        || (anisotropic && anisotropyVariant != other.anisotropyVariant))
        return false;
    if (fresnel != other.fresnel || (fresnel && fresnelVariant != other.fresnelVariant))
        return false;
    if (numLobes != other.numLobes)
        return false;
    if (energyPreserving != other.energyPreserving
        || (energyPreserving
            && (specularEnergyPreservationVariant != other.specularEnergyPreservationVariant
                || diffuseEnergyPreservationVariant != other.diffuseEnergyPreservationVariant)))
        return false;
    // The Gaussian fields count only if an original model kind is set, so leftovers in them cannot
    // make two other models differ.
    if (originalModelKind != other.originalModelKind
        || (originalModelKind.isSet()
            && (numGaussLobes != other.numGaussLobes || numGaussParams != other.numGaussParams
                || gaussThetaAngles != other.gaussThetaAngles
                || integralThetaAngles != other.integralThetaAngles)))
        return false;
    // Unlike the variants above, the sheen fields are compared even when neither side has a sheen
    // model.
    return hasSheenModel == other.hasSheenModel && sheenModel == other.sheenModel
        && sheenVariant == other.sheenVariant;
}

} // namespace MIRAVEL::brdf
