/*
 * Decides which BRDF variant and lobe parameterization a specular model reports. The stored
 * "Variant" text is read in one place, and the model classes differ in when they replace it by
 * their default.
 */
#include <lumf/node/RepresentationNodes.h>

#include <lumf/node/ResourceOperatorEditing.h>

namespace lumf {

namespace {

using BrdfModelVariant = ov::SmartEnum<BrdfModelVariantBase>;

const std::string variantDatasetName = "Variant";

} // namespace

// `fallback` covers a missing dataset only, not one that is there but unreadable.
BrdfModelVariant LumfSpecularModelNode::readBrdfModelVariant(const BrdfModelVariant& fallback) const
{
    if (!hasData(variantDatasetName))
        return fallback;
    // An unreadable text counts as empty: the variant is unset.
    return BrdfModelVariant(readWStringData(variantDatasetName, {}));
}

// A text that is set but unknown is returned as it stands; the default replaces an unset variant
// only.
BrdfModelVariant LumfSpecularModelNode::getBrdfModelVariant() const
{
    const BrdfModelVariant stored = readBrdfModelVariant({});
    return stored.isSet() ? stored : getDefaultBrdfModelVariant();
}

BrdfModelVariant LumfSpecularModelNode::getDefaultBrdfModelVariant() const
{
    return {};
}

ov::SmartEnum<LobeParameterizationBase> LumfSpecularModelNode::getLobeParameterization() const
{
    return {};
}

// Stricter than the base class: an unknown text gives way to the default too.
BrdfModelVariant LumfCookTorranceSpecularModelNode::getBrdfModelVariant() const
{
    const BrdfModelVariant stored = readBrdfModelVariant({});
    return stored.isKnownValue() ? stored : getDefaultBrdfModelVariant();
}

BrdfModelVariant LumfGGXSpecularModelNode::getBrdfModelVariant() const
{
    const BrdfModelVariant stored = readBrdfModelVariant({});
    // Files name the model's own formulation, which has no entry in the table.
    static const BrdfModelVariant ownFormulation(std::wstring(L"Walter2007"));
    // Other unknown texts, and an unset variant, are returned as stored.
    if (!stored.isKnownValue() && stored == ownFormulation)
        return getDefaultBrdfModelVariant();
    return stored;
}

// Unset unless the lobe data has the covariance shape.
ov::SmartEnum<LobeParameterizationBase> LumfWardSpecularModelNode::getLobeParameterization() const
{
    if (getWardModelVariant(*this) == WardModelVariant::Covariance)
        return ov::SmartEnum<LobeParameterizationBase>(LobeParameterizationBase::Covariance);
    return {};
}

} // namespace lumf
