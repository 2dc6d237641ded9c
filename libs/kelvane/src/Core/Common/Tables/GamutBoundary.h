#pragma once

// Which grid points of a Lab table lie near or beyond a gamut boundary.

#include <vector>

namespace kelvane {
class TableObject;
}

namespace kelvane::gamutboundary {

/// Where an entry of the gamut table holds the boundary chroma.
enum class BoundaryChroma {
    FourthValue, ///< its fourth double
    SecondAndThird, ///< the length of its second and third doubles
};

/// One byte per item of `labTable` (L*, a*, b* in channels 0 to 2): 1 when
/// the item's chroma + 2 exceeds the boundary chroma of `gamutTable` (360 x
/// 256 entries of four doubles, by hue degree and lightness step L x 2.55)
/// at its hue and lightness.
std::vector<char> itemsNearBoundary(
    const TableObject& labTable, const double* gamutTable, BoundaryChroma boundary);

} // namespace kelvane::gamutboundary
