#pragma once

#include <miravel/multiflux/layersolver/MfMatrix.h>

#include <initializer_list>

namespace MIRAVEL::multiflux::layersolver {

/// A 1 x n row of the given values.
inline MfMatrix rowOf(std::initializer_list<double> values)
{
    MfMatrix result(1, values.size());
    std::size_t k = 0;
    for (const double value : values) {
        result(0, k++) = value;
    }
    return result;
}

} // namespace MIRAVEL::multiflux::layersolver
