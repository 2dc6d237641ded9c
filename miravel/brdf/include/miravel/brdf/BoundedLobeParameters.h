#pragma once

// The optimiser variables of the lobe parameters and the specular
// regularisation: widths and roughnesses become 0.1 / x, clamped into their
// row's range on the way back; weights stay in [0, 1]. Single precision, no
// state.

namespace MIRAVEL::brdf::bounded {

/// 0.1 / x for a GGX or Ward width of bound row `row`.
float widthToVariable(float width, int row);
/// 0.1 / (variable clamped to [0.1 / upper[row], 0.1 / lower[row]]).
float widthFromVariable(float variable, int row);
/// 0.1 / m for a Cook-Torrance roughness, whatever the row.
float roughnessToVariable(float roughness);
/// 0.1 / (variable clamped to [0.1 / 0.7, 0.1 / 0.001]).
float roughnessFromVariable(float variable);
/// A multi-lobe weight: itself, and clamped to [0, 1] on the way back.
float weightToVariable(float weight);
float weightFromVariable(float variable);

/// The bound-violation penalty of a width variable; a given `minimum` above
/// the row's lower width raises the smallest admissible width.
float widthPenalty(float variable, int row, const float* minimum);
/// The bound-violation penalty of a weight variable against [0, 1].
float weightPenalty(float variable);

/// R1 of one width: a small pull towards wide lobes plus the square of the
/// excess over `threshold` (0.4 GGX, 0.5 Ward).
float singleWidthWeight(float width, int row, float threshold);
/// R2 of a width pair: R1's terms for the pair plus terms against strong
/// anisotropy.
float widthPairWeight(float first, float second, int row, float threshold);

} // namespace MIRAVEL::brdf::bounded
