/*
 * Gives access to the parameter slots of the model and its coat, and answers questions that span
 * several slots. Slots hold shared pointers and a null one means that the parameter is absent, so
 * lookups walk candidates in a fixed priority and fall back to a default or to nothing.
 * storeParameter uses the same first-present rule when it writes a parameter, with its optional
 * factor, into a representation item.
 */
#include <miravel/decode/SvbrdfModel.h>

#include <lumf/node/ResourceSemantics.h>
#include <lumf/resource/LumfRepresentationItem.h>
#include <lumf/resource/LumfResourceItem.h>

#include <boost/make_shared.hpp>

#include <algorithm>
#include <stdexcept>

namespace MIRAVEL::brdf {

namespace {

struct NamedParameter {
    int key;
    const wchar_t* name;
};

constexpr NamedParameter namedParameters[] = {
    { 0, L"DiffuseColor" },
    { 1, L"Normal" },
    { 2, L"SpecularColor" },
    { 3, L"SpecularAmount" },
    { 5, L"SpecularLobe" },
    { 6, L"Fresnel" },
    { 7, L"AnisoRotation" },
    { 10, L"SheenColor" },
    { 11, L"SheenLobe" },
    { 13, L"TransmissionColor" },
    { 23, L"ClearcoatNormal" },
    { 24, L"ClearcoatIOR" },
    { 25, L"Alpha" },
    { 26, L"Height" },
    // The Gaussian lobes stand in for the analytic lobe under its name.
    { 32, L"SpecularLobe" },
};

// Takes pointers to the slots so that building the list copies no shared pointer; only the slot
// that wins is copied.
svbrdf::ResourcePtr firstPresent(std::initializer_list<const svbrdf::ResourcePtr*> slots)
{
    for (const auto* slot : slots)
        if (*slot)
            return *slot;
    return nullptr;
}

std::vector<svbrdf::ResourcePtr> tablesOf(const svbrdf& model, bool includeClearcoat)
{
    std::vector<svbrdf::ResourcePtr> resources = model.parameters;
    if (includeClearcoat)
        resources.insert(resources.end(), model.coatParameters.begin(), model.coatParameters.end());
    return resources;
}

// The standard library's own text for a bad index differs between
// implementations; callers and their logs see this one.
template <typename Table> auto& slotAt(Table& table, std::size_t key)
{
    // A negative int key cast to std::size_t becomes a huge value, so this one test rejects
    // negative keys too.
    if (key >= table.size())
        throw std::out_of_range("invalid vector subscript");
    return table[key];
}

} // namespace

svbrdf::ResourcePtr& svbrdf::parameter(std::size_t key)
{
    return slotAt(parameters, key);
}

const svbrdf::ResourcePtr& svbrdf::parameter(std::size_t key) const
{
    return slotAt(parameters, key);
}

svbrdf::ResourcePtr& svbrdf::coatParameter(std::size_t key)
{
    return slotAt(coatParameters, key);
}

const svbrdf::ResourcePtr& svbrdf::coatParameter(std::size_t key) const
{
    return slotAt(coatParameters, key);
}

std::wstring svbrdf::getParameterName(int key)
{
    // The search goes by key, so two keys may share a name, as 5 and 32 do. A key without an
    // entry, such as 4, ends in the exception.
    for (const auto& entry : namedParameters)
        if (entry.key == key)
            return entry.name;
    throw std::runtime_error("Unsupported SVBRDF parameter");
}

// Resources are compared by pointer, not by content. One resource held by the base slot and a coat
// slot counts as a single definition and is returned, while two separate resources with equal
// values throw. The result is null if no slot is filled.
svbrdf::ResourcePtr svbrdf::getUniqueParameter(int baseKey, const std::set<int>& coatKeys) const
{
    ResourcePtr found = parameter(static_cast<std::size_t>(baseKey));
    for (const int key : coatKeys) {
        const ResourcePtr& candidate = coatParameter(static_cast<std::size_t>(key));
        if (!candidate || candidate == found)
            continue;
        if (found)
            throw std::runtime_error("Representation parameter defined multiple times.");
        found = candidate;
    }
    return found;
}

svbrdf::ResourcePtr svbrdf::getClearcoatIORResource() const
{
    // The model's own clear-coat slot wins over the coat's transmission slot, and that one over
    // its specular slot. The fallback resource is created anew on each call and is not stored, so
    // asking for it does not make hasClearcoat true.
    if (auto found = firstPresent({ &parameters[lumf::ClearCoatIOR],
            &coatParameters[lumf::TransmissionIOR], &coatParameters[lumf::SpecularIOR] }))
        return found;
    return boost::make_shared<lumf::resource::Resource>(lumf::resource::Resource::fromUniformValue(
        lumf::getResourceSemanticDefault(lumf::TransmissionIOR, false),
        lumf::RepresentationParameterType(RepresentationParameterTypeBase::IOR)));
}

svbrdf::ResourcePtr svbrdf::getClearcoatNormalResource() const
{
    if (auto found = firstPresent({ &parameters[lumf::ClearCoatNormal],
            &coatParameters[lumf::TransmissionNormal], &coatParameters[lumf::SpecularNormal] }))
        return found;
    return boost::make_shared<lumf::resource::Resource>(std::vector<float> { 0.0f, 0.0f, 1.0f },
        lumf::RepresentationParameterType(RepresentationParameterTypeBase::Normal));
}

double svbrdf::getWidthMM(bool includeClearcoat) const
{
    return lumf::resource::maxResourceWidthMM(tablesOf(*this, includeClearcoat));
}

double svbrdf::getHeightMM(bool includeClearcoat) const
{
    return lumf::resource::maxResourceHeightMM(tablesOf(*this, includeClearcoat));
}

std::pair<double, double> svbrdf::getSizeMM(bool includeClearcoat) const
{
    // Width and height are worked out in separate passes over the tables, so the pair need not be
    // the size of a single resource.
    return { getWidthMM(includeClearcoat), getHeightMM(includeClearcoat) };
}

void svbrdf::storeParameter(lumf::resource::LumfRepresentationItem& item, int key,
    const ResourcePtr& primary, const ResourcePtr& fallback, const ResourcePtr& factor)
{
    // With no primary, a fallback F and a factor K, main is F and the product F * K is stored.
    // With K alone, main is K itself, and the test below stores it once instead of multiplying it
    // by itself. With nothing present the item is left untouched.
    const ResourcePtr main = firstPresent({ &primary, &fallback, &factor });
    if (!main)
        return;
    if (factor && factor != main) {
        auto product = std::make_unique<lumf::resource::LumfResourceItem>(
            lumf::ResourceOperatorType(ResourceOperatorTypeBase::Mul));
        product->addChild(lumf::resource::LumfResourceItem::create(main));
        product->addChild(lumf::resource::LumfResourceItem::create(factor));
        item.setResourceItem(key, std::move(product));
        return;
    }
    item.setResourceItem(key, lumf::resource::LumfResourceItem::create(main));
}

} // namespace MIRAVEL::brdf
