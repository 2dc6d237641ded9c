#include <lumf/resource/ModelAttributeReaders.h>

#include <lumf/node/RepresentationNodes.h>

namespace lumf::resource {

std::optional<std::wstring> readEnumeratedText(const LumfBaseNode& node, const std::string& name)
{
    std::wstring text;
    if (!node.tryReadWStringData(name, text))
        return std::nullopt;
    return text;
}

MIRAVEL::decode::FresnelVariant readFresnelVariantDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::FresnelVariant& defaultValue)
{
    return readEnumeratedDataset(node, "FresnelVariant", defaultValue);
}

MIRAVEL::decode::SpecularVariant readOriginalSpecularModel(
    const LumfBaseNode& node, const MIRAVEL::decode::SpecularVariant& defaultValue)
{
    const MIRAVEL::decode::SpecularVariant fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::SpecularVariant(SpecularVariantBase::Ward);
    return readEnumeratedDataset(node, "OriginalSpecularModel", fallback);
}

MIRAVEL::decode::LobeParameterization readAnisotropyVariant(
    const LumfSpecularModelNode& node, const MIRAVEL::decode::LobeParameterization& defaultValue)
{
    if (const auto text = readEnumeratedText(node, "AnisotropyVariant"))
        return MIRAVEL::decode::LobeParameterization(*text);
    return defaultValue.isSet() ? defaultValue : node.getLobeParameterization();
}

MIRAVEL::decode::TabulatedBrdfType readTabulationTypeDataset(
    const LumfBaseNode& node, const MIRAVEL::decode::TabulatedBrdfType& defaultValue)
{
    const MIRAVEL::decode::TabulatedBrdfType fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::TabulatedBrdfType(TabulatedBrdfTypeBase::ThetaFI);
    return readEnumeratedDataset(node, "Type", fallback);
}

MIRAVEL::decode::EnergyPreservationVariant readEnergyPreservationVariant(
    const LumfBaseNode& node, const MIRAVEL::decode::EnergyPreservationVariant& defaultValue)
{
    const MIRAVEL::decode::EnergyPreservationVariant fallback = defaultValue.isSet()
        ? defaultValue
        : MIRAVEL::decode::EnergyPreservationVariant(EnergyPreservationVariantBase::Dassault2019);
    return readEnumeratedDataset(node, "Variant", fallback);
}

} // namespace lumf::resource

namespace MIRAVEL::brdf {

decode::SheenBrdfModelVariant readModelVariant(
    const lumf::LumfSheenModelNode& node, const decode::SheenBrdfModelVariant& defaultValue)
{
    if (const auto text = lumf::resource::readEnumeratedText(node, "Variant"))
        return decode::SheenBrdfModelVariant(*text);
    return defaultValue.isSet() ? defaultValue : node.getSheenBrdfModelVariant();
}

} // namespace MIRAVEL::brdf
