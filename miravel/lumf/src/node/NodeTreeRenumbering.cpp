#include <lumf/NodeNames.h>
#include <lumf/node/LumfBaseNode.h>
#include <lumf/node/NodeTreeEditing.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace lumf {

namespace {

/// Numeric order of index names without parsing them: with no leading
/// zeros, the shorter text is the smaller number.
bool indexNameLess(const std::string& a, const std::string& b)
{
    return a.size() != b.size() ? a.size() < b.size() : a < b;
}

bool hasRepeatedEntries(const std::vector<std::size_t>& order)
{
    return std::set<std::size_t>(order.begin(), order.end()).size() != order.size();
}

} // namespace

bool LumfBaseNode::renumberChildren()
{
    if (!isEnumeration() && !isIndexedCollection())
        return false;
    std::vector<std::string> names = getChildNames();
    // A name that is no index has no place in the numbering; moving onto the
    // numbers regardless could overwrite another child.
    if (!std::all_of(names.begin(), names.end(), isIndexName))
        return false;
    std::sort(names.begin(), names.end(), indexNameLess);
    // With distinct index names in ascending order, each value is at least
    // its position, so no rename lands on a child still to be renamed.
    for (std::size_t i = 0; i < names.size(); ++i) {
        const std::string index = std::to_string(i);
        if (names[i] != index && !moveChild(names[i], this, index, true, false))
            return false;
    }
    return true;
}

bool LumfBaseNode::reorderIndexedChildren(const std::vector<std::size_t>& order)
{
    const bool enumeration = isEnumeration();
    if (!enumeration && !isIndexedCollection())
        return false;
    if (hasRepeatedEntries(order))
        return false;
    if (enumeration && !std::all_of(order.begin(), order.end(), [this](std::size_t entry) {
            return hasChildNamed(std::to_string(entry));
        }))
        return false;
    std::size_t firstChanged = 0;
    while (firstChanged < order.size() && order[firstChanged] == firstChanged)
        ++firstChanged;

    int largestIndex = -1;
    bool someChildUnlisted = false;
    for (const std::string& name : getChildNames()) {
        const int index = std::stoi(name);
        largestIndex = std::max(largestIndex, index);
        if (index < 0
            || std::find(order.begin(), order.end(), static_cast<std::size_t>(index))
                == order.end())
            someChildUnlisted = true;
    }
    if (firstChanged == order.size() && !someChildUnlisted)
        return true;
    if (isFileReadOnly())
        return false;

    // Park the reordered children above the largest index first, so that no
    // rename lands on a child still to be placed.
    std::map<std::string, std::string> finalNameByParkedName;
    int nextParked = largestIndex + 1;
    for (std::size_t k = firstChanged; k < order.size(); ++k) {
        const std::string current = std::to_string(order[k]);
        if (!hasChildNamed(current))
            continue;
        const std::string parked = std::to_string(nextParked++);
        if (!moveChild(current, this, parked, false, true)) {
            renumberChildren();
            return false;
        }
        finalNameByParkedName.emplace(parked, std::to_string(k));
    }
    bool failed = false;
    for (int index = static_cast<int>(firstChanged); index <= largestIndex; ++index) {
        const std::string name = std::to_string(index);
        if (hasChildNamed(name) && !removeChild(name))
            failed = true;
    }
    for (const auto& [parked, finalName] : finalNameByParkedName) {
        if (!moveChild(parked, this, finalName, true, true))
            failed = true;
    }
    if (failed) {
        renumberChildren();
        return false;
    }
    return true;
}

} // namespace lumf
