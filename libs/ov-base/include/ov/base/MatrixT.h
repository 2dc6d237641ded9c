#pragma once

#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <type_traits>

namespace ov {

/// A fixed-size R x C matrix held by value, stored column by column.
///
/// `MatrixT<float, 2, 1>` is an xy chromaticity (x first); `MatrixT<float, 3, 3>`
/// is a colour matrix applied to column vectors. A default-constructed matrix
/// is zero. Vectors (one column or one row) can be built from their values:
/// `MatrixT<double, 3, 1>{0.0, 0.0, 1.0}`; other shapes use `fromRows`.
template <typename T, std::size_t R, std::size_t C> class MatrixT {
    static_assert(R > 0 && C > 0, "a matrix has at least one row and one column");

public:
    using value_type = T;
    static constexpr std::size_t rows = R;
    static constexpr std::size_t cols = C;
    static constexpr std::size_t size = R * C;

    constexpr MatrixT() = default;

    /// Builds a vector from its R * C values.
    template <typename... Values,
        typename = std::enable_if_t<(R == 1 || C == 1) && sizeof...(Values) == R * C
            && (std::is_convertible_v<Values, T> && ...)>>
    constexpr MatrixT(Values... values)
        : m_data { static_cast<T>(values)... }
    {
    }

    /// Builds a matrix from its values listed row by row.
    static constexpr MatrixT fromRows(const std::array<T, R * C>& rowMajor)
    {
        MatrixT m;
        for (std::size_t r = 0; r < R; ++r)
            for (std::size_t c = 0; c < C; ++c)
                m(r, c) = rowMajor[r * C + c];
        return m;
    }

    /// Builds a matrix from its values listed column by column (storage order).
    static constexpr MatrixT fromColumns(const std::array<T, R * C>& columnMajor)
    {
        MatrixT m;
        m.m_data = columnMajor;
        return m;
    }

    static constexpr MatrixT zero() { return MatrixT {}; }

    static constexpr MatrixT identity()
    {
        static_assert(R == C, "identity needs a square matrix");
        MatrixT m;
        for (std::size_t i = 0; i < R; ++i)
            m(i, i) = T(1);
        return m;
    }

    constexpr T& operator()(std::size_t row, std::size_t col) { return m_data[col * R + row]; }
    constexpr const T& operator()(std::size_t row, std::size_t col) const
    {
        return m_data[col * R + row];
    }

    /// Element i in storage order (column by column); for vectors, component i.
    constexpr T& operator[](std::size_t i) { return m_data[i]; }
    constexpr const T& operator[](std::size_t i) const { return m_data[i]; }

    constexpr T* data() { return m_data.data(); }
    constexpr const T* data() const { return m_data.data(); }

    constexpr MatrixT<T, C, R> transposed() const
    {
        MatrixT<T, C, R> t;
        for (std::size_t r = 0; r < R; ++r)
            for (std::size_t c = 0; c < C; ++c)
                t(c, r) = (*this)(r, c);
        return t;
    }

    constexpr MatrixT& operator+=(const MatrixT& o)
    {
        for (std::size_t i = 0; i < size; ++i)
            m_data[i] += o.m_data[i];
        return *this;
    }
    constexpr MatrixT& operator-=(const MatrixT& o)
    {
        for (std::size_t i = 0; i < size; ++i)
            m_data[i] -= o.m_data[i];
        return *this;
    }
    constexpr MatrixT& operator*=(T s)
    {
        for (auto& v : m_data)
            v *= s;
        return *this;
    }

    /// Scales a vector to Euclidean length 1 by multiplying each component
    /// with 1 / length; a vector of length 0 stays as it is.
    void normalize() requires(R == 1 || C == 1)
    {
        T squares {};
        for (const T& v : m_data)
            squares += v * v;
        const T length = std::sqrt(squares);
        if (length != T(0))
            *this *= T(1) / length;
    }

    friend constexpr MatrixT operator+(MatrixT a, const MatrixT& b) { return a += b; }
    friend constexpr MatrixT operator-(MatrixT a, const MatrixT& b) { return a -= b; }
    friend constexpr MatrixT operator-(MatrixT a) { return a *= T(-1); }
    friend constexpr MatrixT operator*(MatrixT a, T s) { return a *= s; }
    friend constexpr MatrixT operator*(T s, MatrixT a) { return a *= s; }

    /// Exact comparison; a NaN element makes matrices unequal.
    friend constexpr bool operator==(const MatrixT& a, const MatrixT& b)
    {
        for (std::size_t i = 0; i < size; ++i)
            if (!(a.m_data[i] == b.m_data[i]))
                return false;
        return true;
    }

private:
    std::array<T, R * C> m_data {};
};

template <typename T, std::size_t R, std::size_t K, std::size_t C>
constexpr MatrixT<T, R, C> operator*(const MatrixT<T, R, K>& a, const MatrixT<T, K, C>& b)
{
    MatrixT<T, R, C> p;
    for (std::size_t c = 0; c < C; ++c)
        for (std::size_t k = 0; k < K; ++k)
            for (std::size_t r = 0; r < R; ++r)
                p(r, c) += a(r, k) * b(k, c);
    return p;
}

/// Dot product of two vectors of the same shape.
template <typename T, std::size_t R, std::size_t C>
constexpr T dot(const MatrixT<T, R, C>& a, const MatrixT<T, R, C>& b)
{
    T s {};
    for (std::size_t i = 0; i < R * C; ++i)
        s += a[i] * b[i];
    return s;
}

template <typename T>
constexpr MatrixT<T, 3, 1> cross(const MatrixT<T, 3, 1>& a, const MatrixT<T, 3, 1>& b)
{
    return { a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0] };
}

/// Euclidean norm of a vector.
template <typename T, std::size_t R, std::size_t C> T norm(const MatrixT<T, R, C>& v)
{
    return std::sqrt(dot(v, v));
}

template <typename T> constexpr T determinant(const MatrixT<T, 3, 3>& m)
{
    return m(0, 0) * (m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1))
        - m(0, 1) * (m(1, 0) * m(2, 2) - m(1, 2) * m(2, 0))
        + m(0, 2) * (m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0));
}

/// Inverse of a 3 x 3 matrix by adjugate over determinant. A matrix whose
/// determinant is at most the element type's epsilon in magnitude counts as
/// singular and gives the zero matrix (a NaN determinant does not: its NaNs
/// carry through).
template <typename T> constexpr MatrixT<T, 3, 3> inverse(const MatrixT<T, 3, 3>& m)
{
    MatrixT<T, 3, 3> adj;
    adj(0, 0) = m(1, 1) * m(2, 2) - m(1, 2) * m(2, 1);
    adj(0, 1) = m(0, 2) * m(2, 1) - m(0, 1) * m(2, 2);
    adj(0, 2) = m(0, 1) * m(1, 2) - m(0, 2) * m(1, 1);
    adj(1, 0) = m(1, 2) * m(2, 0) - m(1, 0) * m(2, 2);
    adj(1, 1) = m(0, 0) * m(2, 2) - m(0, 2) * m(2, 0);
    adj(1, 2) = m(0, 2) * m(1, 0) - m(0, 0) * m(1, 2);
    adj(2, 0) = m(1, 0) * m(2, 1) - m(1, 1) * m(2, 0);
    adj(2, 1) = m(0, 1) * m(2, 0) - m(0, 0) * m(2, 1);
    adj(2, 2) = m(0, 0) * m(1, 1) - m(0, 1) * m(1, 0);
    const T det = m(0, 0) * adj(0, 0) + m(0, 1) * adj(1, 0) + m(0, 2) * adj(2, 0);
    if (std::abs(det) <= std::numeric_limits<T>::epsilon())
        return MatrixT<T, 3, 3> {};
    return adj * (T(1) / det);
}

} // namespace ov
