#pragma once

#include <gsl/pointers>

#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

namespace ov {

/// A shared pointer (or exception pointer) that is never empty.
///
/// Built explicitly from a pointer; building it from an empty one throws
/// std::invalid_argument rather than ending the process. It has no moving
/// operations of its own, so moving one copies it and the source stays valid.
/// A not_null of a derived class converts implicitly to one of its base.
template <typename P> class not_null : public gsl::strict_not_null<P> {
    using Base = gsl::strict_not_null<P>;

public:
    explicit not_null(P pointer)
        : Base(requireNotEmpty(std::move(pointer)))
    {
    }

    template <typename Q, typename = std::enable_if_t<std::is_convertible_v<Q, P>>>
    not_null(const not_null<Q>& other)
        : Base(P(other.get()))
    {
    }

    not_null(const not_null&) = default;
    not_null& operator=(const not_null&) = default;

private:
    static P requireNotEmpty(P pointer)
    {
        if (pointer == nullptr)
            throw std::invalid_argument("not_null constructed from an empty pointer");
        return pointer;
    }
};

/// A new T held by a not-null shared pointer.
template <typename T, typename... Args>
not_null<std::shared_ptr<T>> make_not_null_shared(Args&&... args)
{
    return not_null<std::shared_ptr<T>>(std::make_shared<T>(std::forward<Args>(args)...));
}

} // namespace ov
