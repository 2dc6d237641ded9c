#pragma once

#include <map>
#include <string>

namespace lumf {

class LumfBaseNode;

/// The children of a node, unique by name. Holds borrowed pointers; the
/// owning node releases them.
class NodeChildren {
public:
    bool insert(const std::string& name, LumfBaseNode* node)
    {
        return m_byName.emplace(name, node).second;
    }
    LumfBaseNode* find(const std::string& name) const
    {
        const auto found = m_byName.find(name);
        return found == m_byName.end() ? nullptr : found->second;
    }
    std::size_t size() const noexcept { return m_byName.size(); }
    const std::map<std::string, LumfBaseNode*>& byName() const noexcept { return m_byName; }

private:
    std::map<std::string, LumfBaseNode*> m_byName;
};

} // namespace lumf
