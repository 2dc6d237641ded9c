#pragma once

#include <compare>
#include <cstddef>
#include <iterator>
#include <memory>
#include <type_traits>

namespace ov::measurement {

/// A random-access iterator over a sequence of pointers that yields the
/// objects pointed to: `*it` is `**base`. It needs only a declaration of
/// Value, so a header can offer iteration over objects it does not define.
/// A plain value; valid as long as the underlying iterator is.
template <typename BaseIterator, typename Value> class IndirectIterator {
public:
    using iterator_category = std::random_access_iterator_tag;
    using iterator_concept = std::random_access_iterator_tag;
    using value_type = std::remove_cv_t<Value>;
    using difference_type = std::ptrdiff_t;
    using pointer = Value*;
    using reference = Value&;

    IndirectIterator() = default;
    explicit IndirectIterator(BaseIterator base)
        : m_base(base)
    {
    }

    const BaseIterator& base() const { return m_base; }

    reference operator*() const { return **m_base; }
    pointer operator->() const { return std::addressof(**m_base); }
    reference operator[](difference_type offset) const { return *m_base[offset]; }

    IndirectIterator& operator++()
    {
        ++m_base;
        return *this;
    }
    IndirectIterator operator++(int) { return IndirectIterator(m_base++); }
    IndirectIterator& operator--()
    {
        --m_base;
        return *this;
    }
    IndirectIterator operator--(int) { return IndirectIterator(m_base--); }
    IndirectIterator& operator+=(difference_type offset)
    {
        m_base += offset;
        return *this;
    }
    IndirectIterator& operator-=(difference_type offset)
    {
        m_base -= offset;
        return *this;
    }
    friend IndirectIterator operator+(IndirectIterator it, difference_type offset)
    {
        return it += offset;
    }
    friend IndirectIterator operator+(difference_type offset, IndirectIterator it)
    {
        return it += offset;
    }
    friend IndirectIterator operator-(IndirectIterator it, difference_type offset)
    {
        return it -= offset;
    }
    friend difference_type operator-(const IndirectIterator& a, const IndirectIterator& b)
    {
        return a.m_base - b.m_base;
    }

    friend bool operator==(const IndirectIterator& a, const IndirectIterator& b)
    {
        return a.m_base == b.m_base;
    }
    friend auto operator<=>(const IndirectIterator& a, const IndirectIterator& b)
    {
        return a.m_base <=> b.m_base;
    }

private:
    BaseIterator m_base {};
};

} // namespace ov::measurement
