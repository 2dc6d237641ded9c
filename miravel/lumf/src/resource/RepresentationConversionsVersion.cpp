#include <lumf/resource/LumfRepresentationItem.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/RepresentationItemType.h>
#include <lumf/resource/RepresentationVersions.h>

#include <vector>

// Copies of representation items for files of an older format version. The
// only real conversion is into the plain SVBRDF of format 1.0: one operator
// over a diffuse and a specular model, with alpha and height as resources of
// the operator instead of filters around it.

namespace lumf::resource {

namespace {

using Type = RepresentationItemType;

constexpr LumfVersion plainSvbrdfVersion { 1, 0, 0 };

bool isPlainSvbrdfTarget(const LumfVersion& target)
{
    return target.major == plainSvbrdfVersion.major && target.minor == plainSvbrdfVersion.minor;
}

/// The diffuse-plus-specular sum the plain SVBRDF is made of: the only
/// summation at or below `root`, else its only SVBRDF operator; null for
/// none, several, or one that is not exactly a diffuse and a specular model
/// whose specular needs neither a Fresnel nor an IOR resource.
LumfRepresentationItem* findConvertibleLobeSum(LumfRepresentationItem& root)
{
    std::vector<LumfRepresentationItem*> sums = root.findItemsOfType(Type::SummationOperator);
    if (sums.empty())
        sums = root.findItemsOfType(Type::Svbrdf);
    if (sums.size() != 1)
        return nullptr;
    LumfRepresentationItem* const sum = sums.front();
    if (sum->getNumSubItems() != 2)
        return nullptr;
    const LumfRepresentationItem* const specular = sum->findChild(Type::SpecularModel);
    if (!sum->findChild(Type::LambertDiffuseModel) || !specular)
        return nullptr;
    if (specular->hasResource(SpecularFresnel) || specular->hasResource(SpecularIOR))
        return nullptr;
    return sum;
}

/// The only filter of `type` at or below `root` through `filter` (null for
/// none); false for several.
bool findAtMostOneFilter(LumfRepresentationItem& root, int type, LumfRepresentationItem*& filter)
{
    const std::vector<LumfRepresentationItem*> filters = root.findItemsOfType(type);
    filter = filters.empty() ? nullptr : filters.front();
    return filters.size() <= 1;
}

/// Copies the one resource item of `filter`, when it has exactly one and
/// holds it under `filterKey`, into `target` under `targetKey`.
void copyFilterResource(const LumfRepresentationItem* filter, int filterKey,
    LumfRepresentationItem& target, int targetKey)
{
    if (!filter || filter->getNumResources() != 1)
        return;
    if (const LumfResourceItem* item = filter->findResource(filterKey, false))
        target.setResourceItem(targetKey, std::make_unique<LumfResourceItem>(*item, false));
}

} // namespace

std::unique_ptr<LumfRepresentationItem> LumfRepresentationItem::convertForVersion(
    const LumfVersion& target)
{
    if (!(target < version))
        return clone(0);
    if (!isPlainSvbrdfTarget(target)
        || getRepresentationClass(false) != RepresentationClass::SVBRDF)
        return nullptr;
    LumfRepresentationItem* const sum = findConvertibleLobeSum(*this);
    LumfRepresentationItem* transparency = nullptr;
    LumfRepresentationItem* displacement = nullptr;
    if (!sum || !findAtMostOneFilter(*this, Type::TransparencyFilter, transparency)
        || !findAtMostOneFilter(*this, Type::DisplacementFilter, displacement))
        return nullptr;

    auto converted = std::make_unique<LumfRepresentationItem>(*sum, 0);
    converted->setRepresentationClass(RepresentationClass(RepresentationClass::SVBRDF));
    if (!description.empty())
        converted->setDescription(description);
    converted->setVersion(plainSvbrdfVersion);
    converted->setItemType(Type::Svbrdf);
    copyFilterResource(transparency, TransparencyAlpha, *converted, SvbrdfAlpha);
    copyFilterResource(displacement, DisplacementHeight, *converted, SvbrdfHeight);
    converted->findChild(Type::LambertDiffuseModel)->setVersion(plainSvbrdfVersion);
    converted->findChild(Type::SpecularModel)->setVersion(plainSvbrdfVersion);
    // Whatever in the lobes or resources needs a later format rules the copy
    // out. The stored versions alone do not tell: those of the lobes were
    // just overwritten, so their parameters (a GGX lobe, a Fresnel variant)
    // are judged by the version rules as well.
    if (converted->getRequiredVersion() != plainSvbrdfVersion
        || plainSvbrdfVersion < getMinimumVersionForItem(converted.get()))
        return nullptr;
    return converted;
}

} // namespace lumf::resource
