#pragma once

#include "RememberedLinks.h"

#include <cstdint>
#include <map>
#include <string>

namespace lumf {

class LumfBaseNode;

/// The children of a node, unique by name, kept in name order (byte-wise,
/// a proper prefix first) and in insertion order at once. Holds borrowed
/// pointers; the owning node releases them. Not thread-safe.
class NodeChildren final {
public:
    /// Appends `node` under `name`; false (and nothing changed) when the name
    /// is taken.
    bool insert(const std::string& name, LumfBaseNode* node)
    {
        const auto [entry, inserted] = m_byName.try_emplace(name, Entry { node, m_nextSequence });
        if (inserted)
            m_byInsertion.emplace(m_nextSequence++, entry);
        return inserted;
    }
    /// Removes the entry of `name` from both orders; false when absent.
    bool erase(const std::string& name)
    {
        const auto found = m_byName.find(name);
        if (found == m_byName.end())
            return false;
        m_byInsertion.erase(found->second.sequence);
        m_byName.erase(found);
        return true;
    }
    LumfBaseNode* find(const std::string& name) const
    {
        const auto found = m_byName.find(name);
        return found == m_byName.end() ? nullptr : found->second.node;
    }
    /// The first child in insertion order or in name order; null when empty.
    LumfBaseNode* first(bool insertionOrder) const
    {
        if (m_byName.empty())
            return nullptr;
        return insertionOrder ? m_byInsertion.begin()->second->second.node
                              : m_byName.begin()->second.node;
    }
    std::size_t size() const noexcept { return m_byName.size(); }
    /// What the node's group links to, kept for read-only files.
    RememberedLinks& rememberedLinks() const noexcept { return m_rememberedLinks; }
    bool empty() const noexcept { return m_byName.empty(); }

    /// Calls `visit(name, node)` for each child, in insertion order or in
    /// name order; `visit` must not change the container.
    template <typename Visit> void forEach(bool insertionOrder, Visit&& visit) const
    {
        if (insertionOrder) {
            for (const auto& [sequence, entry] : m_byInsertion)
                visit(entry->first, entry->second.node);
        } else {
            for (const auto& [name, entry] : m_byName)
                visit(name, entry.node);
        }
    }

private:
    struct Entry {
        LumfBaseNode* node;
        std::uint64_t sequence;
    };
    using ByName = std::map<std::string, Entry>;

    ByName m_byName;
    std::map<std::uint64_t, ByName::const_iterator> m_byInsertion;
    std::uint64_t m_nextSequence = 0;
    mutable RememberedLinks m_rememberedLinks;
};

} // namespace lumf
