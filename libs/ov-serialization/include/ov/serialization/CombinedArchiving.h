#pragma once

#include <ov/serialization/ArchivingStrategy.h>
#include <ov/serialization/Export.h>

#include <concepts>
#include <cstddef>
#include <memory>
#include <shared_mutex>
#include <vector>

namespace ov::serialization {

/// Joins strategies into one numbering: each occupies its getTypeCount()
/// indices after those of the strategies added before it. A strategy that
/// gains a class therefore renumbers every strategy after it; stored indices
/// stay valid only while new classes go to strategies added last.
///
/// Thread safety: queries may run on any number of threads at once; adding
/// a strategy takes the list exclusively. Records archive their members
/// through the same strategy, so queries nest on one thread: each query
/// holds the lock only to copy the list, and calls the strategies outside
/// it, which keeps nested queries clear of a waiting addition.
class OV_SERIALIZATION_EXPORT CombinedArchiving final : public ArchivingStrategy {
public:
    /// Adds each strategy in the order given (see addStrategy).
    template <typename... Strategies>
    requires(std::convertible_to<Strategies,
        std::shared_ptr<
            const ArchivingStrategy>>&&...) explicit CombinedArchiving(Strategies&&... strategies)
    {
        (addStrategy(std::forward<Strategies>(strategies)), ...);
    }
    CombinedArchiving(const CombinedArchiving&) = delete;
    CombinedArchiving& operator=(const CombinedArchiving&) = delete;
    ~CombinedArchiving() = default;

    /// Appends `strategy`; ignores a null pointer and this strategy itself.
    void addStrategy(std::shared_ptr<const ArchivingStrategy> strategy);

    bool tryArchive(
        Archiver& out, const ArchivingRequest& request, std::size_t firstIndex) const override;
    bool tryUnarchive(
        Unarchiver& in, UnarchivingRequest& request, std::size_t firstIndex) const override;
    /// The sum of the strategies' counts.
    std::size_t getTypeCount() const override;

private:
    using StrategyList = std::vector<std::shared_ptr<const ArchivingStrategy>>;

    /// The strategies as they are now; the copies keep each alive while it
    /// is called.
    StrategyList snapshot() const;

    mutable std::shared_mutex m_lock;
    StrategyList m_strategies;
};

} // namespace ov::serialization
