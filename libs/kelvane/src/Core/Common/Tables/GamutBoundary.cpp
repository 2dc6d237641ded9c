/*
 * Marks the items of a Lab table whose chroma comes within 2 of a gamut boundary or passes it, by
 * looking up the boundary entry for each item's hue and lightness.
 */
#include "GamutBoundary.h"

#include <kelvane/Core/Common/Tables/TableObject.h>

#include <algorithm>
#include <cmath>

namespace kelvane::gamutboundary {

std::vector<char> itemsNearBoundary(
    const TableObject& labTable, const double* gamutTable, BoundaryChroma boundary)
{
    std::vector<char> selected(labTable.getNumItems(), 0);
    std::vector<double> lab(labTable.getNumChannels());
    for (int item = 0; item < labTable.getNumItems(); ++item) {
        labTable.getItem(item, lab.data());
        const double chroma = std::hypot(lab[1], lab[2]);
        const int step = std::clamp(static_cast<int>(lab[0] * 2.55), 0, 255);
        double angle = std::atan2(lab[2], lab[1]);
        if (angle < 0.0)
            angle += 2.0 * M_PI;
        int hue = static_cast<int>(angle * 57.29577951308232);
        if (hue < 0)
            hue += 360;
        // A tiny negative angle plus a full turn can round up to 360 degrees, which is hue 0.
        if (hue >= 360)
            hue -= 360;
        // Hue 90 and lightness 50 (step 127) select entry 90 * 256 + 127 = 23167, which starts at
        // double 92668.
        const double* entry = gamutTable + (static_cast<long long>(hue) * 256 + step) * 4;
        const double boundaryChroma
            = boundary == BoundaryChroma::FourthValue ? entry[3] : std::hypot(entry[1], entry[2]);
        selected[item] = chroma + 2.0 > boundaryChroma ? 1 : 0;
    }
    return selected;
}

} // namespace kelvane::gamutboundary
