/*
 * Keeps two stacks of visited levels, where a null entry stands for the top level. Pushing records
 * the level being left and empties the forward stack. Going either way pops from one stack and
 * puts the current level on the other, so the opposite step can return to it.
 */
#include <Libraries/Materials/Navigation/NavigationHistory.h>

#include <algorithm>

namespace Libraries::Materials::Navigation {

using Descriptor::MaterialDescriptorPtr;

NavigationHistory::NavigationHistory(int maxSize)
    : m_maxSize(std::max(1, maxSize))
{
}

void NavigationHistory::push(const MaterialDescriptorPtr& level)
{
    m_backwardStack.push_back(level);
    // The signed cast keeps a short stack from wrapping: one entry with a limit of 3 gives -2.
    // Four entries give 1, and the oldest is dropped.
    const auto excess = static_cast<std::ptrdiff_t>(m_backwardStack.size()) - m_maxSize;
    if (excess > 0)
        m_backwardStack.erase(m_backwardStack.begin(), m_backwardStack.begin() + excess);
    m_forwardStack.clear();
}

MaterialDescriptorPtr NavigationHistory::goBackward(const MaterialDescriptorPtr& current,
    const Descriptor::MaterialDescriptorListPtr& topLevelEntries)
{
    return go(m_backwardStack, m_forwardStack, current, topLevelEntries);
}

MaterialDescriptorPtr NavigationHistory::goForward(const MaterialDescriptorPtr& current,
    const Descriptor::MaterialDescriptorListPtr& topLevelEntries)
{
    return go(m_forwardStack, m_backwardStack, current, topLevelEntries);
}

MaterialDescriptorPtr NavigationHistory::go(std::vector<MaterialDescriptorPtr>& from,
    std::vector<MaterialDescriptorPtr>& to, const MaterialDescriptorPtr& current,
    const Descriptor::MaterialDescriptorListPtr& topLevelEntries)
{
    const auto listed = [&](const MaterialDescriptorPtr& level) {
        return topLevelEntries
            && std::any_of(topLevelEntries->begin(), topLevelEntries->end(),
                [&](const MaterialDescriptorPtr& entry) { return level->equals(entry.get()); });
    };
    // Skipped entries are gone for good. With A no longer listed, [null, A, B] and current B, both
    // B and A are skipped, B goes onto the other stack and null is returned. A stack that runs out
    // also returns null, but then current is not pushed.
    while (!from.empty()) {
        const MaterialDescriptorPtr level = from.back();
        from.pop_back();
        if (level && !listed(level))
            continue;
        if (!level && !current)
            continue;
        if (level && current && level->equals(current.get()))
            continue;
        to.push_back(current);
        return level;
    }
    return nullptr;
}

} // namespace Libraries::Materials::Navigation
