#include "CaseFolding.h"

#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>

namespace MIRAVEL::mview {

MaterialClassRegistry& MaterialClassRegistry::instance()
{
    static MaterialClassRegistry registry;
    return registry;
}

void MaterialClassRegistry::registerClass(std::string key, std::wstring displayName,
    std::type_index type, std::function<Material*()> factory)
{
    m_entries.insert(m_entries.begin(),
        Entry { std::move(key), std::move(displayName), type, std::move(factory) });
}

std::shared_ptr<Material> MaterialClassRegistry::create(const std::string& key) const
{
    const std::wstring folded = detail::foldCase(key);
    for (const Entry& entry : m_entries)
        if (detail::foldCase(entry.key) == folded)
            return std::shared_ptr<Material>(entry.factory());
    return nullptr;
}

std::string MaterialClassRegistry::nameOf(const Material& material) const
{
    const std::type_index type(typeid(material));
    for (const Entry& entry : m_entries)
        if (entry.type == type)
            return entry.key;
    return {};
}

void registerMaterialClasses()
{
    // The other built-in classes add their keys here as they land, in the
    // order BTF, LUMF, Carpaint, Dielectric, DiffuseEmitter, Diffuse,
    // TranspBTF, QuadDropShadow, BoothWall.
    MaterialClassRegistry::instance().registerClass(
        "LUMF", L"LUMF", typeid(LumfMaterial), &LumfMaterial::create);
    MaterialClassRegistry::instance().registerClass(
        "Diffuse", L"Diffuse", typeid(DiffuseMaterial), [] { return new DiffuseMaterial(); });
}

} // namespace MIRAVEL::mview
