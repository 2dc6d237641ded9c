#pragma once

#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace MIRAVEL::mview {

class Material;

/// The process-wide list of material classes that scene files name by a
/// short key. Filled at start-up (registerMaterialClasses) before other
/// threads use it, read-only afterwards; no lock.
class MaterialClassRegistry {
public:
    struct Entry {
        std::string key;
        std::wstring displayName;
        std::type_index type;
        std::function<Material*()> factory;
    };

    static MaterialClassRegistry& instance();

    /// Puts a new entry in front; keys are not checked for duplicates.
    void registerClass(std::string key, std::wstring displayName, std::type_index type,
        std::function<Material*()> factory);
    /// A new material of the newest entry whose key matches without regard
    /// to case; null for an unknown key. An empty factory throws
    /// std::bad_function_call.
    std::shared_ptr<Material> create(const std::string& key) const;
    /// The key of the first entry of the material's dynamic type; empty
    /// when there is none.
    std::string nameOf(const Material& material) const;
    /// Newest first.
    const std::vector<Entry>& getEntries() const { return m_entries; }
    void clear() { m_entries.clear(); }

private:
    std::vector<Entry> m_entries;
};

/// Registers the material classes that exist, once, while the application
/// builds its main window.
void registerMaterialClasses();

} // namespace MIRAVEL::mview
