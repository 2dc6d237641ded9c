#include <lumf/node/ChildReordering.h>

#include <lumf/NodeNames.h>
#include <lumf/node/LumfBaseNode.h>

#include <algorithm>
#include <cstddef>
#include <set>
#include <string>

namespace lumf {

bool reorderChildren(LumfBaseNode& group, const std::vector<long long>& order)
{
    // Index names beyond int range are no children the renumbering can
    // handle; refusing them beats an exception from the number parsing.
    constexpr std::size_t longestIndexName = 9;
    const std::vector<std::string> names = group.getChildNames();
    if (!std::all_of(names.begin(), names.end(), [](const std::string& name) {
            return isIndexName(name) && name.size() <= longestIndexName;
        }))
        return false;
    std::set<std::size_t> present;
    for (const std::string& name : names)
        present.insert(std::size_t(std::stoull(name)));

    std::vector<std::size_t> fullOrder;
    for (const long long entry : order) {
        if (entry < 0 || present.count(std::size_t(entry)) == 0)
            return false;
        fullOrder.push_back(std::size_t(entry));
    }
    // Children left out keep their place after the listed ones: the lower
    // layer would drop them.
    const std::set<std::size_t> listed(fullOrder.begin(), fullOrder.end());
    if (listed.size() != fullOrder.size())
        return false;
    for (const std::size_t index : present)
        if (listed.count(index) == 0)
            fullOrder.push_back(index);
    return group.reorderIndexedChildren(fullOrder);
}

} // namespace lumf
