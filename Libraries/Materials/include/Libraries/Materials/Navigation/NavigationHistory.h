#pragma once

#include <Libraries/Materials/Descriptor/MaterialDescriptor.h>

#include <vector>

namespace Libraries::Materials::Navigation {

/// The browser's backward and forward stacks of levels (an empty level is
/// the top level), newest last. Going back or forward skips levels that are
/// gone from the top-level list or that equal the current one.
class NavigationHistory {
public:
    explicit NavigationHistory(int maxSize);

    /// Stacks `level` for going back (keeping the newest `maxSize`) and
    /// forgets the forward stack.
    void push(const Descriptor::MaterialDescriptorPtr& level);
    /// The level to go back to from `current`; empty (the top level) when
    /// none is left. `current` goes onto the forward stack.
    Descriptor::MaterialDescriptorPtr goBackward(const Descriptor::MaterialDescriptorPtr& current,
        const Descriptor::MaterialDescriptorListPtr& topLevelEntries);
    /// The same towards the forward stack.
    Descriptor::MaterialDescriptorPtr goForward(const Descriptor::MaterialDescriptorPtr& current,
        const Descriptor::MaterialDescriptorListPtr& topLevelEntries);

    const std::vector<Descriptor::MaterialDescriptorPtr>& backwardStack() const noexcept
    {
        return m_backwardStack;
    }
    const std::vector<Descriptor::MaterialDescriptorPtr>& forwardStack() const noexcept
    {
        return m_forwardStack;
    }
    int maxSize() const noexcept { return m_maxSize; }

private:
    static Descriptor::MaterialDescriptorPtr go(
        std::vector<Descriptor::MaterialDescriptorPtr>& from,
        std::vector<Descriptor::MaterialDescriptorPtr>& to,
        const Descriptor::MaterialDescriptorPtr& current,
        const Descriptor::MaterialDescriptorListPtr& topLevelEntries);

    std::vector<Descriptor::MaterialDescriptorPtr> m_backwardStack;
    std::vector<Descriptor::MaterialDescriptorPtr> m_forwardStack;
    int m_maxSize;
};

} // namespace Libraries::Materials::Navigation
