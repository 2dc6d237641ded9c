#pragma once

#include <ov/base/NotNull.h>
#include <ov/serialization/Archiver.h>
#include <ov/serialization/Unarchiver.h>

#include <utility>

/// Pointers that are never null: the bytes of a nullable pointer with the
/// isNull flag always 0; a stored null is refused on reading.
namespace ov::serialization {

template <typename P> Archiver& operator<<(Archiver& out, const ov::not_null<P>& pointer)
{
    out.writePointer(pointer.get().get());
    return out;
}

/// Vectors, optionals and variants of not-null pointers build each element
/// from the pointer read, as there is no blank not-null pointer.
template <typename P> struct ValueReader<ov::not_null<P>> {
    static ov::not_null<P> read(Unarchiver& in)
    {
        P pointer;
        in.readNotNullPointer(pointer);
        return ov::not_null<P>(std::move(pointer));
    }
};

/// Throws ArchiveErrorOf<std::invalid_argument> for a stored null; the
/// target then keeps its object.
template <typename P> Unarchiver& operator>>(Unarchiver& in, ov::not_null<P>& pointer)
{
    pointer = ValueReader<ov::not_null<P>>::read(in);
    return in;
}

} // namespace ov::serialization
