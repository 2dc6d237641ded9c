/*
 * Holds shared materials in the order they were added, keeps their names distinct at insertion and
 * tells its listeners about additions, removals and clearing.
 */
#include "CaseFolding.h"

#include <miravel/mview/Material.h>
#include <miravel/mview/MaterialCollection.h>

#include <algorithm>

namespace MIRAVEL::mview {

MaterialCollection::~MaterialCollection() = default;

void MaterialCollection::add(const std::shared_ptr<Material>& material)
{
    if (std::find(m_materials.begin(), m_materials.end(), material) != m_materials.end())
        return;
    // The name is settled before the material joins the list; afterwards it would find its own
    // name taken. Listeners thus see the final name.
    material->setName(makeUniqueName(*material));
    m_materials.push_back(material);
    for (MaterialCollectionListener* listener : m_listeners)
        listener->itemAdded(*this, material.get());
}

void MaterialCollection::remove(const std::shared_ptr<Material>& material)
{
    m_materials.erase(
        std::remove(m_materials.begin(), m_materials.end(), material), m_materials.end());
    // Sent even when the material was not in the collection.
    for (MaterialCollectionListener* listener : m_listeners)
        listener->itemRemoved(*this, material.get());
}

void MaterialCollection::clear()
{
    m_materials.clear();
    for (MaterialCollectionListener* listener : m_listeners)
        listener->cleared(*this);
}

std::shared_ptr<Material> MaterialCollection::findByName(
    const std::wstring& name, bool prefix) const
{
    const std::wstring wanted = detail::foldCase(name);
    for (const std::shared_ptr<Material>& material : m_materials) {
        const std::wstring candidate = detail::foldCase(material->getName());
        // In prefix mode a candidate shorter than the wanted text cannot match, while an empty
        // text matches the first material.
        if (prefix ? candidate.compare(0, wanted.size(), wanted) == 0 : candidate == wanted)
            return material;
    }
    return nullptr;
}

std::shared_ptr<Material> MaterialCollection::findDefault() const
{
    for (const std::shared_ptr<Material>& material : m_materials)
        if (material->isDefault)
            return material;
    return nullptr;
}

// Appends the first free number to the original name: with "Oak" and "Oak (1)" held, another "Oak"
// becomes "Oak (2)". The comparison respects case, unlike findByName, so "oak" would stay as it
// is.
std::wstring MaterialCollection::makeUniqueName(const Material& material) const
{
    const std::wstring base = material.getName();
    std::wstring candidate = base;
    const auto taken = [this](const std::wstring& name) {
        return std::any_of(m_materials.begin(), m_materials.end(),
            [&name](const std::shared_ptr<Material>& held) { return held->getName() == name; });
    };
    for (int k = 1; taken(candidate); ++k)
        candidate = base + L" (" + std::to_wstring(k) + L")";
    return candidate;
}

} // namespace MIRAVEL::mview
