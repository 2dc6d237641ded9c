#pragma once

#include <boost/multi_array.hpp>

#include <array>
#include <cstddef>

namespace lumf {

/// A boost::multi_array of floats in C order that behaves as a value: copy
/// assignment takes the other array's extents first. (A plain multi_array
/// only copies into an array of the same extents, so assigning one metadata
/// value of one size to another of a different size would write past the
/// end.) One thread at a time.
template <std::size_t Dimensions>
class FloatMultiArray final : public boost::multi_array<float, Dimensions> {
public:
    using Base = boost::multi_array<float, Dimensions>;
    using Base::Base;

    FloatMultiArray() = default;
    FloatMultiArray(const FloatMultiArray& other) = default;
    FloatMultiArray(FloatMultiArray&& other) = default;
    ~FloatMultiArray() = default;

    FloatMultiArray& operator=(const FloatMultiArray& other)
    {
        if (this != &other) {
            std::array<std::size_t, Dimensions> extents;
            for (std::size_t i = 0; i < Dimensions; ++i)
                extents[i] = other.shape()[i];
            this->resize(extents);
            Base::operator=(other);
        }
        return *this;
    }
    FloatMultiArray& operator=(FloatMultiArray&& other)
    {
        return *this = static_cast<const FloatMultiArray&>(other);
    }
};

using FloatArray2D = FloatMultiArray<2>;
using FloatArray3D = FloatMultiArray<3>;

} // namespace lumf
