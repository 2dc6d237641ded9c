#pragma once

#include <miravel/utils/ScatteredDataInterpolator.h>

#include <ov/image/Half.h>

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace ov {
class ProgressListener;
}

namespace MIRAVEL::legacy::btfdecode {

/// Leaves new elements default-initialised: factor matrices are read over
/// at once, so zero-filling hundreds of megabytes first would be wasted.
template <typename T> struct DefaultInitAllocator : std::allocator<T> {
    template <typename U> struct rebind {
        using other = DefaultInitAllocator<U>;
    };
    using std::allocator<T>::allocator;
    template <typename U>
    void construct(U* place) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(place)) U;
    }
    template <typename U, typename... Args> void construct(U* place, Args&&... args)
    {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

using HalfVector = std::vector<Imath::half, DefaultInitAllocator<Imath::half>>;

/// Two matrices sharing `components` columns: a value is the dot product of
/// a row of `a` with a row of `b`. Stored as half floats whatever the file
/// holds. A value.
struct FactorBlock {
    std::uint64_t rowsA = 0;
    std::uint64_t rowsB = 0;
    std::uint64_t components = 0;
    HalfVector a; ///< rowsA x components, row-major
    HalfVector b; ///< rowsB x components, row-major

    /// Reads one stored block keeping max(min(requested, K), 1) of its K
    /// components per row. Throws std::runtime_error "Scalarsize doesnt't
    /// match (FIXME)" for a scalar size other than 2, 4 or 8, "Factor block
    /// without components" for K = 0, and the end-of-file errors of
    /// BinaryInput.h (sizes are checked against the file before allocating).
    void read(std::istream& stream, std::uint64_t requested);

    /// The dot product of row `rowA` of a with row `rowB` of b over the first
    /// `count` components (count <= components; rows are not checked).
    float dot(std::uint64_t rowA, std::uint64_t rowB, std::uint64_t count) const;
};

/// Sum over c < count of x[c] * y[c], with the halves widened to float.
float dotHalf(const Imath::half* x, const Imath::half* y, std::uint64_t count);

using DirectionTable = utils::ScatteredDataInterpolator;
using PolarDirection = std::pair<float, float>;

/// Builds the table over (theta, phi) directions with its current
/// resolution and outside-hull flag; the list index is the direction index.
void buildDirectionLut(DirectionTable& table, const std::vector<PolarDirection>& directions,
    ov::ProgressListener* progress);

/// The three direction indices and weights for a pair: parabolic (u, v)
/// when `kind` is 1, polar (theta, phi) otherwise. A table without cells
/// gives index 0 with weight 1.
void lookupDirection(const DirectionTable& table, float first, float second, int indices[3],
    float weights[3], int kind);

} // namespace MIRAVEL::legacy::btfdecode
