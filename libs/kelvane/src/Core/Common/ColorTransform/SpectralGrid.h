#pragma once

// The wavelengths of an evenly spaced spectral grid, as the spectral
// descriptors state them: first wavelength, step and band count.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace kelvane::spectralgrid {

/// start, start + step, ... for `count` bands; empty for a count below one.
inline std::vector<double> gridOf(double start, double step, int count)
{
    std::vector<double> grid(static_cast<std::size_t>(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        grid[i] = start + i * step;
    return grid;
}

} // namespace kelvane::spectralgrid
