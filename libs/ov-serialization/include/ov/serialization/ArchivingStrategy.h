#pragma once

#include <ov/serialization/ArchivingRequest.h>
#include <ov/serialization/Export.h>
#include <ov/serialization/UnarchivingKey.h>

#include <cstddef>
#include <cstdint>
#include <typeinfo>

namespace ov::serialization {

class Archiver;
class Unarchiver;
struct ArchivingStrategyTestAccess;

/// Maps polymorphic classes to the type indices of the stream and back.
/// Every Archiver and Unarchiver holds one and consults it for each object
/// held through a pointer. Strategies are always owned by shared pointers
/// that destroy them as their concrete class.
///
/// A strategy occupies getTypeCount() consecutive indices from the
/// `firstIndex` its caller gives it. It is built completely before use and
/// then only read, so one strategy may serve any number of streams on any
/// threads.
class OV_SERIALIZATION_EXPORT ArchivingStrategy {
public:
    /// Writes the index and the record of the object when one of the
    /// strategy's classes fits the request; reports whether it did.
    virtual bool tryArchive(
        Archiver& out, const ArchivingRequest& request, std::size_t firstIndex) const = 0;
    /// Creates and reads the object when the request's index is one of the
    /// strategy's, and stores it in the request; reports whether it did.
    virtual bool tryUnarchive(
        Unarchiver& in, UnarchivingRequest& request, std::size_t firstIndex) const = 0;
    /// The number of type indices the strategy occupies.
    virtual std::size_t getTypeCount() const = 0;

    /// What reading an object in pointer form came to.
    enum class UnarchivingOutcome {
        done, ///< the target holds the object, or null for index 0
        declaredTypeFollows, ///< the declared-type marker was read; the size follows
        notFound, ///< no class of the strategy has the stored index
    };

    /// The reading step after the isNull flag: reads the type index and, for
    /// a registered class, the object into `target` (a shared pointer or a
    /// unique pointer with the default deleter). Throws wrong_type when the
    /// strategy does not hand the object over as the target's element type.
    /// The target changes only when the outcome is done.
    template <typename Pointer>
    UnarchivingOutcome unarchivePointer(Unarchiver& in, Pointer& target) const
    {
        using Declared = typename Pointer::element_type;
        const std::uint64_t index = readTypeIndex(in);
        if (index == typeIndex::null) {
            target = nullptr;
            return UnarchivingOutcome::done;
        }
        if (index == typeIndex::declaredType)
            return UnarchivingOutcome::declaredTypeFollows;
        UnarchivingRequest request(
            index, typeid(Declared), UnarchivingRequest::resultKindOf<Pointer>());
        if (!tryUnarchive(in, request, typeIndex::first))
            return UnarchivingOutcome::notFound;
        request.takeResult(target);
        return UnarchivingOutcome::done;
    }

protected:
    ArchivingStrategy() = default;
    ArchivingStrategy(const ArchivingStrategy&) = default;
    ArchivingStrategy& operator=(const ArchivingStrategy&) = default;
    // Virtual although strategies die as their concrete class: the test
    // access friend makes the destructor reachable from outside.
    virtual ~ArchivingStrategy() = default;

    /// For strategies that build blank objects of their classes.
    static UnarchivingKey unarchivingKey() noexcept { return {}; }

private:
    /// The u64 type index that starts an object in pointer form. Reads
    /// through the reader's bounded read, so the byte limit applies.
    std::uint64_t readTypeIndex(Unarchiver& in) const;

    friend struct ArchivingStrategyTestAccess;
};

} // namespace ov::serialization
