/*
 * Reads enumeration names from model nodes, handing the dataset name and a fallback value to
 * readNameAttribute. Where a reader has a fallback of its own, a default set by the caller takes
 * precedence over it. That fallback is either a fixed enumeration value or a value the node itself
 * supplies. The Fresnel and BRDF model readers pass the caller's default on as it is, even when it
 * is unset.
 */
#include <lumf/resource/ModelAttributeReaders.h>

#include <lumf/node/RepresentationNodes.h>
#include <lumf/resource/RepresentationAttributes.h>

namespace lumf::resource {

MIRAVEL::decode::FresnelVariant readFresnelVariantDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::FresnelVariant& defaultValue)
{
    return readNameAttribute(node, "FresnelVariant", defaultValue);
}

MIRAVEL::decode::BrdfModelVariant readBrdfModelDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::BrdfModelVariant& defaultValue)
{
    return readNameAttribute(node, "BrdfModel", defaultValue);
}

MIRAVEL::decode::SpecularVariant readOriginalSpecularModel(
    const LumfBaseNode& node, const MIRAVEL::decode::SpecularVariant& defaultValue)
{
    // With an unset default the fallback is Ward, so a Gaussian node that names no original model
    // is described as fitted from Ward.
    const MIRAVEL::decode::SpecularVariant fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::SpecularVariant(SpecularVariantBase::Ward);
    return readNameAttribute(node, "OriginalSpecularModel", fallback);
}

MIRAVEL::decode::LobeParameterization readAnisotropyVariant(
    const LumfSpecularModelNode& node, const MIRAVEL::decode::LobeParameterization& defaultValue)
{
    // The node's own parameterization stands in for an unset default, so the fallback can differ
    // from one kind of specular node to another.
    const MIRAVEL::decode::LobeParameterization fallback
        = defaultValue.isSet() ? defaultValue : node.getLobeParameterization();
    return readNameAttribute(node, "AnisotropyVariant", fallback);
}

MIRAVEL::decode::TabulatedBrdfType readTabulationTypeDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::TabulatedBrdfType& defaultValue)
{
    // An unset default becomes ThetaFI here.
    const MIRAVEL::decode::TabulatedBrdfType fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::TabulatedBrdfType(TabulatedBrdfTypeBase::ThetaFI);
    return readNameAttribute(node, "Type", fallback);
}

MIRAVEL::decode::EnergyPreservationVariant readEnergyPreservationVariant(
    const LumfBaseNode& node, const MIRAVEL::decode::EnergyPreservationVariant& defaultValue)
{
    // The compensation reader in ModelNodeReading.cpp gives no default of its own.
    const MIRAVEL::decode::EnergyPreservationVariant fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::EnergyPreservationVariant(EnergyPreservationVariantBase::Dassault2019);
    return readNameAttribute(node, "Variant", fallback);
}

} // namespace lumf::resource

namespace MIRAVEL::brdf {

// Lives in MIRAVEL::brdf, so callers in lumf::resource have to qualify it. It serves sheen nodes
// and also the sheen node that a sheen compensation links to.
decode::SheenBrdfModelVariant readModelVariant(
    const lumf::LumfSheenModelNode& node, const decode::SheenBrdfModelVariant& defaultValue)
{
    const decode::SheenBrdfModelVariant fallback
        = defaultValue.isSet() ? defaultValue : node.getSheenBrdfModelVariant();
    return lumf::resource::readNameAttribute(node, "Variant", fallback);
}

} // namespace MIRAVEL::brdf
