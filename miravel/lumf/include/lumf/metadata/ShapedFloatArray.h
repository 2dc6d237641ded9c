#pragma once

#include <cstddef>
#include <memory>
#include <vector>

namespace lumf {

/// Float data of any shape, stored in C order: a metadata value for float
/// datasets of four or more extents.
///
/// Owns its elements; copies are deep. The element count is the product of
/// the shape (0 for an empty shape). A plain value: one thread at a time.
/// Only allocation fails: a shape whose product does not fit in memory
/// throws std::bad_array_new_length (a std::bad_alloc).
class ShapedFloatArray final {
public:
    ShapedFloatArray() = default;
    ShapedFloatArray(const std::vector<std::size_t>& shape, const float* data);
    ShapedFloatArray(const ShapedFloatArray& other);
    ShapedFloatArray(ShapedFloatArray&& other) noexcept = default;
    ShapedFloatArray& operator=(const ShapedFloatArray& other);
    ShapedFloatArray& operator=(ShapedFloatArray&& other) noexcept = default;
    ~ShapedFloatArray() = default;

    /// Takes the new shape; the elements are reallocated (uninitialised) only
    /// when the element count changes, and copied from `data` unless it is
    /// null, in which case they keep what they held.
    void setData(const std::vector<std::size_t>& shape, const float* data);

    const std::vector<std::size_t>& shape() const noexcept { return m_shape; }
    std::size_t size() const noexcept { return elementCount(m_shape); }
    float* data() noexcept { return m_data.get(); }
    const float* data() const noexcept { return m_data.get(); }

    /// Same shape and the same elements (NaN never equals).
    friend bool operator==(const ShapedFloatArray& a, const ShapedFloatArray& b) noexcept;

    /// The product of the extents, 0 for an empty shape. Throws
    /// std::bad_array_new_length when it overflows.
    static std::size_t checkedElementCount(const std::vector<std::size_t>& shape);

private:
    static std::size_t elementCount(const std::vector<std::size_t>& shape) noexcept;

    std::unique_ptr<float[]> m_data;
    std::vector<std::size_t> m_shape;
};

} // namespace lumf
