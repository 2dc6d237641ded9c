#pragma once

#include <miravel/utils/Texture.h>

#include <cmath>
#include <cstdint>

namespace MIRAVEL::mview::detail {

/// The two texels and the weight of the second along one wrapped axis,
/// texel centres at integer positions.
struct WrappedTap {
    std::uint64_t first;
    std::uint64_t second;
    float weight;
};

inline WrappedTap wrappedTap(float position, std::uint64_t size)
{
    const float floor = std::floor(position);
    const auto n = static_cast<std::int64_t>(size);
    std::int64_t first = static_cast<std::int64_t>(floor) % n;
    if (first < 0)
        first += n;
    return { std::uint64_t(first), std::uint64_t((first + 1) % n), position - floor };
}

/// The CPU evaluations' picture lookup: bilinear, wrapping around at every
/// edge, at `texCoord` times the picture's size (layer 0).
template <typename T> class WrappedBilinear {
public:
    WrappedBilinear(const utils::Texture<T>& picture, float u, float v)
        : m_picture(picture)
        , m_x(wrappedTap(u * float(picture.getWidth()), picture.getWidth()))
        , m_y(wrappedTap(v * float(picture.getHeight()), picture.getHeight()))
    {
    }

    float operator()(std::uint64_t channel) const
    {
        const auto at
            = [&](std::uint64_t x, std::uint64_t y) { return float(m_picture(x, y, 0, channel)); };
        const float top = at(m_x.first, m_y.first) * (1.0f - m_x.weight)
            + at(m_x.second, m_y.first) * m_x.weight;
        const float bottom = at(m_x.first, m_y.second) * (1.0f - m_x.weight)
            + at(m_x.second, m_y.second) * m_x.weight;
        return top * (1.0f - m_y.weight) + bottom * m_y.weight;
    }

private:
    const utils::Texture<T>& m_picture;
    WrappedTap m_x;
    WrappedTap m_y;
};

} // namespace MIRAVEL::mview::detail
