#pragma once

#include <memory>
#include <string>
#include <vector>

namespace MIRAVEL::mview {

class Material;
class MaterialCollection;

/// Observer of a material collection; the item is the material concerned.
class MaterialCollectionListener {
public:
    virtual ~MaterialCollectionListener() = default;
    virtual void itemAdded(MaterialCollection& collection, Material* item) = 0;
    virtual void itemRemoved(MaterialCollection& collection, Material* item) = 0;
    virtual void cleared(MaterialCollection& collection) = 0;
};

/// The scene's materials in insertion order, each at most once, with
/// unique names. No lock: the scene calls it under its mutex.
class MaterialCollection {
public:
    virtual ~MaterialCollection();

    /// Renames the material to a unique name and appends it; a material
    /// already held is left alone (and not announced again).
    void add(const std::shared_ptr<Material>& material);
    /// Removes every entry of the material; the listeners hear of it even
    /// when there was none.
    void remove(const std::shared_ptr<Material>& material);
    void clear();
    /// The first material whose name equals `name` (or begins with it),
    /// without regard to case; null when none does.
    std::shared_ptr<Material> findByName(const std::wstring& name, bool prefix) const;
    /// The first material marked as the default; null when none is.
    std::shared_ptr<Material> findDefault() const;
    /// The material's name, or with " (k)" appended for the smallest k >= 1
    /// that no held material is named.
    std::wstring makeUniqueName(const Material& material) const;

    const std::vector<std::shared_ptr<Material>>& getMaterials() const { return m_materials; }
    void addListener(MaterialCollectionListener* listener) { m_listeners.push_back(listener); }

private:
    std::vector<std::shared_ptr<Material>> m_materials;
    std::vector<MaterialCollectionListener*> m_listeners;
};

} // namespace MIRAVEL::mview
