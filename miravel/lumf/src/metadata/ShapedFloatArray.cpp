/*
 * Implements a float array that owns its elements and carries a shape of variable rank.
 * Construction, copying and assignment go through setData, which checks the size, reuses or
 * replaces the buffer and then stores the shape.
 */
#include <lumf/metadata/ShapedFloatArray.h>

#include "CheckedProduct.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>

namespace lumf {

std::size_t ShapedFloatArray::elementCount(const std::vector<std::size_t>& shape) noexcept
{
    // An empty shape means no elements, although an empty product would be 1; {2, 3, 4} gives 24.
    // The product is not checked here, so setData takes its size from checkedElementCount.
    if (shape.empty())
        return 0;
    std::size_t count = 1;
    for (const std::size_t extent : shape)
        count *= extent;
    return count;
}

std::size_t ShapedFloatArray::checkedElementCount(const std::vector<std::size_t>& shape)
{
    if (shape.empty())
        return 0;
    const std::optional<std::uint64_t> count = detail::checkedProduct(shape);
    // Dividing the limit by sizeof(float) keeps the byte count in setData from wrapping.
    if (!count || *count > std::numeric_limits<std::size_t>::max() / sizeof(float))
        throw std::bad_array_new_length();
    return std::size_t(*count);
}

ShapedFloatArray::ShapedFloatArray(const std::vector<std::size_t>& shape, const float* data)
{
    setData(shape, data);
}

ShapedFloatArray::ShapedFloatArray(const ShapedFloatArray& other)
{
    setData(other.m_shape, other.m_data.get());
}

ShapedFloatArray& ShapedFloatArray::operator=(const ShapedFloatArray& other)
{
    if (this != &other)
        setData(other.m_shape, other.m_data.get());
    return *this;
}

void ShapedFloatArray::setData(const std::vector<std::size_t>& shape, const float* data)
{
    const std::size_t count = checkedElementCount(shape);
    if (count != size()) {
        // Copied before the old elements go, so `data` may point into them.
        std::unique_ptr<float[]> fresh
            = count ? std::make_unique_for_overwrite<float[]>(count) : nullptr;
        // With null `data` a new buffer stays uninitialised, while a buffer of unchanged size
        // keeps its old values.
        if (data && count)
            std::memcpy(fresh.get(), data, count * sizeof(float));
        m_data = std::move(fresh);
    } else if (data && count) {
        // memmove, because `data` may overlap this array's own elements.
        std::memmove(m_data.get(), data, count * sizeof(float));
    }
    if (&shape != &m_shape)
        m_shape = shape;
}

bool operator==(const ShapedFloatArray& a, const ShapedFloatArray& b) noexcept
{
    if (a.m_shape != b.m_shape)
        return false;
    const std::size_t count = a.size();
    // Floats compare by value: a NaN makes an array differ from its own copy, and 0.0 equals -0.0.
    return count == 0 || std::equal(a.m_data.get(), a.m_data.get() + count, b.m_data.get());
}

} // namespace lumf
