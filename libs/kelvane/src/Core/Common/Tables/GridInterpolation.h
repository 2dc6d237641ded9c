#pragma once

// Multilinear interpolation on the raw storage of a table of a fixed number
// of axes, shared by the three- and four-axis tables. Results are raw: the
// caller decodes them.

#include <algorithm>
#include <cmath>

namespace kelvane::gridinterpolation {

/// How a coordinate is placed in a cell.
enum class CellRule {
    /// Cell limited to the grid, fraction against it: extrapolates outside.
    Limited,
    /// As `Limited` on a single-precision coordinate, fraction and weights.
    SingleLimited,
    /// Single-precision coordinate, cell limited, fraction of the own cell.
    SingleOwnCell,
    /// Fraction of the own cell; the cell is limited only to stay inside the
    /// storage (coordinates outside [0, 1] are outside the contract).
    OwnCell,
};

template <int Dims, CellRule Rule, class Element>
void interpolate(const Element* values, const int* sizes, const double* axisScale, int channels,
    const double* in, double* out)
{
    constexpr bool single = Rule == CellRule::SingleLimited || Rule == CellRule::SingleOwnCell;
    long long stride[Dims];
    stride[Dims - 1] = channels;
    for (int k = Dims - 2; k >= 0; --k)
        stride[k] = stride[k + 1] * sizes[k + 1];
    double fraction[Dims];
    long long base = 0;
    for (int k = 0; k < Dims; ++k) {
        const double x = single ? static_cast<float>(in[k]) : in[k];
        const double position = x * axisScale[k];
        const int cell = std::clamp(static_cast<int>(position), 0, sizes[k] - 2);
        double f = (Rule == CellRule::Limited || Rule == CellRule::SingleLimited)
            ? position - cell
            : position - std::floor(position);
        if constexpr (single)
            f = static_cast<float>(f);
        fraction[k] = f;
        base += cell * stride[k];
    }
    // The corners' offsets and weights first, then one short sum per channel.
    constexpr int corners = 1 << Dims;
    long long offset[corners];
    double weight[corners];
    for (int bits = 0; bits < corners; ++bits) {
        double w = 1.0;
        float wSingle = 1.0f;
        long long position = base;
        for (int k = 0; k < Dims; ++k) {
            const bool high = (bits >> k) & 1;
            position += high ? stride[k] : 0;
            const double factor = high ? fraction[k] : 1.0 - fraction[k];
            w *= factor;
            wSingle *= static_cast<float>(factor);
        }
        offset[bits] = position;
        weight[bits] = single ? wSingle : w;
    }
    for (int c = 0; c < channels; ++c) {
        double sum = 0.0;
        for (int bits = 0; bits < corners; ++bits)
            sum += weight[bits] * static_cast<double>(values[offset[bits] + c]);
        out[c] = sum;
    }
}

} // namespace kelvane::gridinterpolation
