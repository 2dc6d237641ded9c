#pragma once

#include <ov/base/Demangle.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/ArchivingStrategy.h>
#include <ov/serialization/Exceptions.h>
#include <ov/serialization/Unarchiver.h>
#include <ov/serialization/WireFormat.h>

#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <typeinfo>
#include <utility>

/// The object step of pointers: how an object behind a pointer, or a
/// polymorphic member held by value, is written and read through the
/// stream's strategy.
namespace ov::serialization {

/// The size word that follows the declared-type marker for objects of
/// exactly their declared type S. Specialise it with
/// `static constexpr std::uint64_t value` for every declared type that may
/// appear in that form; the numbers are part of the stream format, fixed
/// once, never a sizeof. Types without one cannot be written or read in the
/// declared-type form. A specialisation must be visible wherever pointers to
/// S are archived.
template <typename S> struct DeclaredTypeSize {
};

template <typename S>
concept HasDeclaredTypeSize = requires
{
    {
        DeclaredTypeSize<S>::value
        } -> std::convertible_to<std::uint64_t>;
};

/// Declared types whose own record the declared-type form carries: they
/// have a declared size and can be created.
template <typename S>
concept DeclaredTypeArchivable = HasDeclaredTypeSize<S> && !std::is_abstract_v<S>;

template <typename S> void Archiver::writePolymorphic(const S& object)
{
    using Declared = std::remove_cv_t<S>;
    const std::type_info& dynamicType = typeid(object);
    const ArchivingRequest request { typeid(Declared), dynamicType,
        static_cast<const void*>(&object) };
    if (strategyOrNone().tryArchive(*this, request, typeIndex::first))
        return;
    if constexpr (DeclaredTypeArchivable<Declared>) {
        if (dynamicType == typeid(Declared)) {
            *this << typeIndex::declaredType << std::uint64_t { DeclaredTypeSize<Declared>::value };
            *this << object;
            return;
        }
    }
    throw unknown_type("'" + ov::demangle(dynamicType) + "' cannot be serialized.");
}

template <typename S> void Archiver::writeHeldByValue(const S& member)
{
    if (typeid(member) != typeid(S))
        throw wrong_type("'" + ov::demangle(typeid(member)) + "' cannot be serialized as a '"
            + ov::typeName<S>() + "'.");
    writePolymorphic(member);
}

template <typename S> void Unarchiver::readPolymorphic(std::shared_ptr<S>& target)
{
    readPointerForm(target);
}

template <typename S, typename Deleter>
void Unarchiver::readPolymorphic(std::unique_ptr<S, Deleter>& target)
{
    static_assert(std::is_same_v<Deleter, std::default_delete<S>>,
        "objects are read into unique pointers with the default deleter");
    readPointerForm(target);
}

template <typename Pointer> void Unarchiver::readPointerForm(Pointer& target)
{
    using Outcome = ArchivingStrategy::UnarchivingOutcome;
    using Declared = std::remove_cv_t<typename Pointer::element_type>;
    switch (strategyOrNone().unarchivePointer(*this, target)) {
    case Outcome::done:
        return;
    case Outcome::declaredTypeFollows: {
        wire::Count size = 0;
        *this >> size;
        if constexpr (DeclaredTypeArchivable<Declared>) {
            if (size == DeclaredTypeSize<Declared>::value) {
                std::unique_ptr<Declared> object;
                if constexpr (std::is_constructible_v<Declared, const UnarchivingKey&>)
                    object.reset(new Declared(UnarchivingKey {}));
                else
                    object.reset(new Declared());
                *this >> *object;
                target = Pointer(std::move(object));
                return;
            }
        }
        target = nullptr;
        break;
    }
    case Outcome::notFound:
        break;
    }
    throw unknown_type("'" + ov::typeName<Declared>() + "' cannot be deserialized.");
}

template <typename S> void Unarchiver::readHeldByValue(S& member)
{
    std::unique_ptr<S> read;
    readPolymorphic(read);
    if (!read)
        throw ArchiveErrorOf<std::invalid_argument>(
            "Stream contained nullptr for not_null pointer type");
    if (typeid(*read) != typeid(S))
        throw wrong_type("Attempt to deserialize '" + ov::demangle(typeid(*read)) + "' into '"
            + ov::typeName<S>() + "'.");
    member = std::move(*read);
}

} // namespace ov::serialization
