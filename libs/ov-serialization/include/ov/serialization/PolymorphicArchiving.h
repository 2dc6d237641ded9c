#pragma once

#include <ov/base/Demangle.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/ArchivingStrategy.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/PolymorphicPointers.h>
#include <ov/serialization/Unarchiver.h>

#include <cstddef>
#include <memory>
#include <tuple>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace ov::serialization {

template <typename Base, typename Classes> class PolymorphicArchiving;

/// The strategy of the classes registered under one polymorphic `Base`,
/// numbered in tuple order from the first index the caller gives. Stateless.
///
/// Each class T needs `operator<<(Archiver&, const T&)` and
/// `operator>>(Unarchiver&, T&)` for its record, and a constructor from
/// `const UnarchivingKey&` for the blank object the reader fills.
///
/// A class fits a write request when the declared type is Base and the
/// object is exactly a T, or when the declared type is T itself (then only
/// T's record is written, whatever the object's class). A read object is
/// handed over as a pointer to Base or to T, as the reader asks.
template <typename Base, typename... Classes>
class PolymorphicArchiving<Base, std::tuple<Classes...>> final : public ArchivingStrategy {
    static_assert(std::is_polymorphic_v<Base>);
    static_assert((std::is_base_of_v<Base, Classes> && ...));

public:
    bool tryArchive(
        Archiver& out, const ArchivingRequest& request, std::size_t firstIndex) const override
    {
        return tryArchiveEach(out, request, firstIndex, std::index_sequence_for<Classes...> {});
    }

    bool tryUnarchive(
        Unarchiver& in, UnarchivingRequest& request, std::size_t firstIndex) const override
    {
        return tryUnarchiveEach(in, request, firstIndex, std::index_sequence_for<Classes...> {});
    }

    std::size_t getTypeCount() const override { return sizeof...(Classes); }

private:
    template <std::size_t... Is>
    static bool tryArchiveEach(Archiver& out, const ArchivingRequest& request,
        std::size_t firstIndex, std::index_sequence<Is...>)
    {
        return (tryArchiveAs<Classes>(out, request, firstIndex + Is) || ...);
    }

    template <std::size_t... Is>
    static bool tryUnarchiveEach(Unarchiver& in, UnarchivingRequest& request,
        std::size_t firstIndex, std::index_sequence<Is...>)
    {
        return (tryUnarchiveAs<Classes>(in, request, firstIndex + Is) || ...);
    }

    template <typename T>
    static bool tryArchiveAs(Archiver& out, const ArchivingRequest& request, std::size_t index)
    {
        const T* object = nullptr;
        if (request.staticType == typeid(Base) && request.dynamicType == typeid(T))
            object = dynamic_cast<const T*>(static_cast<const Base*>(request.object));
        else if (request.staticType == typeid(T))
            object = static_cast<const T*>(request.object);
        if (!object)
            return false;
        out << static_cast<std::uint64_t>(index);
        out << *object;
        return true;
    }

    template <typename T>
    static bool tryUnarchiveAs(Unarchiver& in, UnarchivingRequest& request, std::size_t index)
    {
        if (request.getTypeIndex() != index)
            return false;
        std::unique_ptr<T> object(new T(unarchivingKey()));
        in >> *object;
        if (request.getRequestedType() == typeid(Base))
            request.setResult<Base>(std::move(object));
        else if (request.getRequestedType() == typeid(T))
            request.setResult<T>(std::move(object));
        else
            throw wrong_type("Type mismatch: expected '" + ov::demangle(request.getRequestedType())
                + "', got '" + ov::typeName<T>() + "'.");
        return true;
    }
};

} // namespace ov::serialization
