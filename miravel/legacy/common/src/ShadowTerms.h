#pragma once

#include <ov/image/Half.h>

namespace ov {
template <typename T> class Image;
} // namespace ov

// The shadow-term bodies shared by the legacy SVBRDF decoder's models and the
// BRDF family's SVBRDF shadow models: both only differ in where the
// per-channel weights come from.
namespace MIRAVEL::legacy::common::shadow {

/// The four table cells (column + res · row) around a light direction and
/// their bilinear weights, clamped to the table's border.
struct TableLookup {
    int cell[4];
    float weight[4];
};
TableLookup tableLookup(int res, const float* light);

/// out[k] += max(z · weights[k], floor) · min(0, polynomial of x and y).
void addPolynomialShadow(
    float* out, int n, const float* light, const float* coefficients, const float* weights);

/// out[k] += max((1 − z) · weights[k], floor) · the interpolated table value;
/// a one-channel table serves every output channel, and output channels
/// beyond the table's read its last one.
void addTableShadow(float* out, int n, const float* light, const float* table, int res,
    int channels, const float* weights);

/// Lays the per-texel tables side by side in a half-float image of
/// (width · res) × (height · res) pixels.
void packTables(int width, int height, ov::Image<Imath::half>& image, const float* first,
    int stride, int res, int channels);

} // namespace MIRAVEL::legacy::common::shadow
