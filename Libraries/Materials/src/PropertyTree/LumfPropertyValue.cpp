/*
 * Decides whether two optional property values differ in content. The check settles presence and
 * the stored alternative first, then visits the left value and hands it, with the same alternative
 * of the right one, to a functor that picks the comparison by type at compile time. Float content
 * is compared with ==, so a NaN differs even from itself, while 0.0 and -0.0 count as equal.
 */
#include <Libraries/Materials/PropertyTree/LumfPropertyValue.h>

#include <algorithm>
#include <cstring>
#include <type_traits>
#include <vector>

namespace Libraries::Materials::PropertyTree {

namespace {

// Reads count floats from both pointers, so the caller has to compare sizes first or pass the
// fixed size of a matrix.
bool sameFloats(const float* a, const float* b, std::size_t count)
{
    return std::equal(a, a + count, b);
}

bool sameArrays(const lumf::FloatArray2D& a, const lumf::FloatArray2D& b)
{
    // The shapes have to agree before the loops, which take their bounds from a alone and index b
    // with them.
    if (a.shape()[0] != b.shape()[0] || a.shape()[1] != b.shape()[1])
        return false;
    // Index order, whatever storage order either array has.
    for (std::size_t i = 0; i < a.shape()[0]; ++i) {
        for (std::size_t j = 0; j < a.shape()[1]; ++j) {
            if (!(a[i][j] == b[i][j]))
                return false;
        }
    }
    return true;
}

bool sameArrays(const lumf::FloatArray3D& a, const lumf::FloatArray3D& b)
{
    if (a.shape()[0] != b.shape()[0] || a.shape()[1] != b.shape()[1]
        || a.shape()[2] != b.shape()[2])
        return false;
    for (std::size_t i = 0; i < a.shape()[0]; ++i) {
        for (std::size_t j = 0; j < a.shape()[1]; ++j) {
            for (std::size_t k = 0; k < a.shape()[2]; ++k) {
                if (!(a[i][j][k] == b[i][j][k]))
                    return false;
            }
        }
    }
    return true;
}

struct SameContent {
    template <typename T> bool operator()(const T& a, const T& b) const
    {
        if constexpr (std::is_same_v<T, std::vector<std::int32_t>>) {
            return a.size() == b.size()
                && std::memcmp(a.data(), b.data(), a.size() * sizeof(std::int32_t)) == 0;
        } else if constexpr (std::is_same_v<T, lumf::ShapedFloatArray>) {
            return a.size() == b.size() && sameFloats(a.data(), b.data(), a.size());
        } else if constexpr (std::is_same_v<T,
                                 lumf::FloatArray2D> || std::is_same_v<T, lumf::FloatArray3D>) {
            return sameArrays(a, b);
        } else if constexpr (std::is_same_v<T,
                                 ov::MatrixT<float, 3,
                                     3>> || std::is_same_v<T, ov::MatrixT<float, 3, 1>>) {
            // The count is the number of matrix elements: 3 for a 3 by 1 matrix, 9 for a 3 by 3
            // one.
            return sameFloats(
                a.data(), b.data(), std::is_same_v<T, ov::MatrixT<float, 3, 1>> ? 3 : 9);
        } else if constexpr (std::is_same_v<T, ov::MatrixT<std::int32_t, 2, 1>>) {
            return a[0] == b[0] && a[1] == b[1];
        } else {
            // bool, int, float (NaN unequal), texts and their lists, float lists.
            return a == b;
        }
    }
};

} // namespace

bool LumfPropertyValue::differs(const LumfPropertyValue& a, const LumfPropertyValue& b)
{
    // Two unset values are equal; a set value against an unset one is a difference.
    if (!a.has_value() || !b.has_value())
        return a.has_value() != b.has_value();
    // Without this test std::get<T> below would throw std::bad_variant_access when b holds another
    // alternative than a.
    if (a->index() != b->index())
        return true;
    return !std::visit(
        [&b](const auto& left) {
            using T = std::decay_t<decltype(left)>;
            return SameContent {}(left, std::get<T>(*b));
        },
        *a);
}

} // namespace Libraries::Materials::PropertyTree
