#pragma once

#include <utility>
#include <variant>

namespace lumf::resource {

/// A read-only value that either refers to an object living elsewhere (a
/// member of a record that outlives the holder) or owns a computed one, so
/// getters copy nothing when nothing had to be computed. Moving keeps a
/// borrowed reference and moves an owned value.
template <typename T> class BorrowedOrOwned {
public:
    static BorrowedOrOwned borrow(const T& value) { return BorrowedOrOwned(&value); }
    static BorrowedOrOwned own(T value) { return BorrowedOrOwned(std::move(value)); }

    const T& get() const
    {
        if (const auto* const* borrowed = std::get_if<const T*>(&m_value))
            return **borrowed;
        return std::get<T>(m_value);
    }
    const T& operator*() const { return get(); }
    const T* operator->() const { return &get(); }
    bool isOwned() const { return std::holds_alternative<T>(m_value); }

    /// The value as an object of its own: moved out when owned, copied when
    /// borrowed.
    T take() &&
    {
        if (T* owned = std::get_if<T>(&m_value))
            return std::move(*owned);
        return *std::get<const T*>(m_value);
    }

private:
    explicit BorrowedOrOwned(const T* borrowed)
        : m_value(borrowed)
    {
    }
    explicit BorrowedOrOwned(T&& owned)
        : m_value(std::move(owned))
    {
    }

    std::variant<const T*, T> m_value;
};

} // namespace lumf::resource
