/*
 * Joins several strategies into one by giving each a consecutive block of type indices in the
 * order added. Writer and reader need the same order and type counts, or an index lands in another
 * strategy's block.
 */
#include <ov/serialization/CombinedArchiving.h>

#include <mutex>
#include <utility>

namespace ov::serialization {

void CombinedArchiving::addStrategy(std::shared_ptr<const ArchivingStrategy> strategy)
{
    // Containing itself would make getTypeCount recurse without end.
    if (!strategy || strategy.get() == this)
        return;
    const std::unique_lock lock(m_lock);
    m_strategies.push_back(std::move(strategy));
}

CombinedArchiving::StrategyList CombinedArchiving::snapshot() const
{
    // The lock covers only the copy, so strategies run unlocked while the copied pointers keep
    // them alive.
    const std::shared_lock lock(m_lock);
    return m_strategies;
}

bool CombinedArchiving::tryArchive(
    Archiver& out, const ArchivingRequest& request, std::size_t firstIndex) const
{
    std::size_t offset = firstIndex;
    for (const auto& strategy : snapshot()) {
        if (strategy->tryArchive(out, request, offset))
            return true;
        // With firstIndex 10 and type counts 3 and 2, the strategies get offsets 10 and 13.
        offset += strategy->getTypeCount();
    }
    return false;
}

bool CombinedArchiving::tryUnarchive(
    Unarchiver& in, UnarchivingRequest& request, std::size_t firstIndex) const
{
    std::size_t offset = firstIndex;
    for (const auto& strategy : snapshot()) {
        if (strategy->tryUnarchive(in, request, offset))
            return true;
        offset += strategy->getTypeCount();
    }
    return false;
}

std::size_t CombinedArchiving::getTypeCount() const
{
    std::size_t count = 0;
    for (const auto& strategy : snapshot())
        count += strategy->getTypeCount();
    return count;
}

} // namespace ov::serialization
