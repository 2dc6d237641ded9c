/*
 * Maps class names to factories, so that materials can be created from a key and the key found
 * again from an object. registerMaterialClasses fills the one shared registry and has to run
 * before lookups can succeed. Both lookups walk the entries from the front, where the latest
 * registration stands.
 */
#include "CaseFolding.h"

#include <miravel/mview/BTFMaterial.h>
#include <miravel/mview/CarpaintMaterial.h>
#include <miravel/mview/DielectricMaterial.h>
#include <miravel/mview/DiffuseEmitterMaterial.h>
#include <miravel/mview/DiffuseMaterial.h>
#include <miravel/mview/LumfMaterial.h>
#include <miravel/mview/MaterialClassRegistry.h>
#include <miravel/mview/QuadDropShadowMaterial.h>
#include <miravel/mview/SimpleTransparentBTFMaterial.h>

namespace MIRAVEL::mview {

// The local static is constructed on the first call, so it is ready even when used during the
// start-up of other statics.
MaterialClassRegistry& MaterialClassRegistry::instance()
{
    static MaterialClassRegistry registry;
    return registry;
}

void MaterialClassRegistry::registerClass(std::string key, std::wstring displayName,
    std::type_index type, std::function<Material*()> factory)
{
    // Inserting at the front lets a later registration win over an earlier one with the same key
    // or type.
    m_entries.insert(m_entries.begin(),
        Entry { std::move(key), std::move(displayName), type, std::move(factory) });
}

// Ignores case in the key. The factory returns a new object by plain pointer, which the shared
// pointer takes over; an unknown key gives null.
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
    // typeid on the reference yields the dynamic type, and the match is exact: an object of an
    // unregistered derived class gets an empty name, not that of its base.
    const std::type_index type(typeid(material));
    for (const Entry& entry : m_entries)
        if (entry.type == type)
            return entry.key;
    return {};
}

// Meant to run once, as a second call would add all entries again.
void registerMaterialClasses()
{
    // In the order BTF, LUMF, Carpaint, Dielectric, DiffuseEmitter, Diffuse,
    // TranspBTF, QuadDropShadow, BoothWall.
    MaterialClassRegistry& registry = MaterialClassRegistry::instance();
    registry.registerClass("BTF", L"BTF", typeid(BTFMaterial), [] { return new BTFMaterial(); });
    registry.registerClass("LUMF", L"LUMF", typeid(LumfMaterial), &LumfMaterial::create);
    registry.registerClass(
        "Carpaint", L"Carpaint", typeid(CarpaintMaterial), [] { return new CarpaintMaterial(); });
    registry.registerClass("Dielectric", L"Dielectric", typeid(DielectricMaterial),
        [] { return new DielectricMaterial(); });
    registry.registerClass("DiffuseEmitter", L"Diffuse Emitter", typeid(DiffuseEmitterMaterial),
        [] { return new DiffuseEmitterMaterial(); });
    registry.registerClass(
        "Diffuse", L"Diffuse", typeid(DiffuseMaterial), [] { return new DiffuseMaterial(); });
    registry.registerClass("TranspBTF", L"Transparent BTF", typeid(SimpleTransparentBTFMaterial),
        [] { return new SimpleTransparentBTFMaterial(); });
    registry.registerClass("QuadDropShadow", L"Quad Drop-Shadow", typeid(QuadDropShadowMaterial),
        [] { return new QuadDropShadowMaterial(); });
    registry.registerClass("BoothWall", L"Booth Wall", typeid(BoothWallMaterial),
        [] { return new BoothWallMaterial(); });
}

} // namespace MIRAVEL::mview
