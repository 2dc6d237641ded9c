#include <lumf/resource/LumfRepresentationItem.h>

#include "LumfLog.h"

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/EnumNameTables.h>
#include <lumf/resource/RepresentationConversions.h>
#include <lumf/resource/RepresentationItemType.h>

#include <boost/make_shared.hpp>

#include <exception>
#include <optional>

// Folding a Schlick Fresnel factor into the colour resource of specular and
// transmission models, for consumers that cannot apply it separately.

namespace lumf::resource {

namespace {

struct FresnelKeys {
    int colour;
    int fresnel;
};

std::optional<FresnelKeys> fresnelKeysOf(int itemType)
{
    if (itemType == RepresentationItemType::SpecularModel)
        return FresnelKeys { SpecularColor, SpecularFresnel };
    if (itemType == RepresentationItemType::TransmissionModel)
        return FresnelKeys { TransmissionColor, TransmissionFresnel };
    return std::nullopt;
}

bool boolParameter(const LumfRepresentationItem& item, const std::string& name)
{
    const auto found = item.getParameters().find(name);
    return found != item.getParameters().end() && boost::get<bool>(found->second);
}

/// The tree evaluated (into an object of its own with `copy`); a uniform
/// resource of the semantic's default value when it evaluates to nothing.
ResourcePtr valueOrDefault(const LumfResourceItem& tree, bool copy, int semantic,
    RepresentationParameterType::value_type type)
{
    if (ResourcePtr value = tree.computeResource(copy))
        return value;
    return boost::make_shared<Resource>(
        std::vector<float> { getResourceSemanticDefault(semantic, false) },
        RepresentationParameterType(type));
}

/// `product` multiplied in place by `factor`; false, with `product` as it
/// was, when the arithmetic refuses the pair.
bool multiplyInto(Resource& product, const Resource& factor)
{
    try {
        if (product.applyOperator(factor, ResourceOperatorType(ResourceOperatorType::Mul)))
            return true;
        LUMF_LOG(warning)
            << L"Fresnel factor cannot be folded into the colour: sizes, channels or levels "
               L"do not match";
    } catch (const std::exception& error) {
        LUMF_LOG(warning) << L"Fresnel factor cannot be folded into the colour: " << error.what();
    }
    return false;
}

/// Turns `item` into an enabled lookup of `product` in place, keeping its
/// parent, parameters and name. Its stored locations go: they name the data
/// before the product, which a later save must neither link to nor overwrite.
void makePlainLookup(LumfResourceItem& item, const ResourcePtr& product)
{
    LumfResourceItem lookup(product, false);
    lookup.getParameters() = item.getParameters();
    lookup.setName(item.getName());
    LumfItem* const parent = item.getParent();
    item.assign(lookup, false);
    item.setParent(parent);
}

} // namespace

bool LumfRepresentationItem::premultiplyFresnel(FresnelProductCache& cache)
{
    const std::optional<FresnelKeys> keys = fresnelKeysOf(itemType);
    if (!keys)
        return false;
    const FresnelVariant variant
        = EnumNameTable::valueOfFresnelVariant(getStringParameter("FresnelVariant"));
    const bool separateFactor
        = variant == FresnelVariant::Schlick1994 || variant == FresnelVariant::Schlick1994Colored;
    if (!boolParameter(*this, "Fresnel") || !separateFactor)
        return false;
    LumfResourceItem* const colour = findResource(keys->colour, false);
    LumfResourceItem* const fresnel = findResource(keys->fresnel, false);
    if (!colour || !fresnel)
        return false;

    const ResourcePtr factor
        = valueOrDefault(*fresnel, false, keys->fresnel, RepresentationParameterType::Fresnel);
    if (factor->differsFrom(1.0f, 0)) {
        ResourcePtr product = cache.find(*colour, *fresnel);
        if (!product) {
            product
                = valueOrDefault(*colour, true, keys->colour, RepresentationParameterType::Color);
            // Switching the variant without the product would lose the factor.
            if (!multiplyInto(*product, *factor))
                return false;
            cache.insert(*colour, *fresnel, product);
        }
        makePlainLookup(*colour, product);
    }

    setStringParameter("FresnelVariantExternal", variant.wstring());
    if (variant == FresnelVariant::Schlick1994) {
        setStringParameter(
            "FresnelVariant", FresnelVariant(FresnelVariant::Schlick1994Normalized).wstring());
    } else {
        setStringParameter("FresnelVariant",
            FresnelVariant(FresnelVariant::Schlick1994ColoredNoSeparateF0).wstring());
        removeResource(keys->fresnel);
    }
    return true;
}

bool premultiplyFresnelInTree(LumfItem* item)
{
    if (!item)
        return false;
    FresnelProductCache cache;
    bool changed = false;
    const LumfItem* const end = nextItemInTree(item, true);
    for (LumfItem* current = item; current && current != end;) {
        bool skipChildren = false;
        if (auto* representation = dynamic_cast<LumfRepresentationItem*>(current)) {
            skipChildren = representation->premultiplyFresnel(cache);
            changed = changed || skipChildren;
        } else {
            skipChildren = dynamic_cast<LumfResourceItem*>(current) != nullptr;
        }
        current = nextItemInTree(current, skipChildren);
    }
    return changed;
}

} // namespace lumf::resource
