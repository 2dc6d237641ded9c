/*
 * Turns packed sRGB constants into named Lab centroids and finds the one closest to a given Lab
 * colour. The table is built on first demand, the octant index is derived from it, and a search
 * reads both. Public numbers are 1-based while vector positions and octant entries are 0-based, so
 * crossing between them adds or subtracts one. The index and the search must agree on axis order
 * and thresholds, or a colour would be looked up among the wrong candidates.
 */
#include "CInterface/CentroidTable.h"

#include <kelvane/Core/Common/ColorTransform/CIEColorSpaces.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/RGBColorSpaces.h>

#include <array>
#include <cmath>
#include <set>

namespace kelvane::centroids {

namespace {

// Position i names centroid i + 1 and is paired with `kCentroidSRGB[i]`. The order cannot change
// on its own, because the category starts and the boundary lists refer to the same numbers: the
// 25th name, Vivid Yellowish Pink, is number 25, where category 2 starts.
const char* const kNames[kCentroidCount] = {
    "Vivid Pink",
    "Strong Pink",
    "Deep Pink",
    "Light Pink",
    "Moderate Pink",
    "Dark Pink",
    "Pale Pink",
    "Grayish Pink",
    "Pinkish White",
    "Pinkish Gray",
    "Vivid Red",
    "Strong Red",
    "Deep Red",
    "Very Deep Red",
    "Moderate Red",
    "Dark Red",
    "Very Dark Red",
    "Light Grayish Red",
    "Grayish Red",
    "Dark Grayish Red",
    "Blackish Red",
    "Reddish Gray",
    "Dark Reddish Gray",
    "Reddish Black",
    "Vivid Yellowish Pink",
    "Strong Yellowish Pink",
    "Deep Yellowish Pink",
    "Light Yellowish Pink",
    "Moderate Yellowish Pink",
    "Dark Yellowish Pink",
    "Pale Yellowish Pink",
    "Grayish Yellowish Pink",
    "Brownish Pink",
    "Vivid Reddish Orange",
    "Strong Reddish Orange",
    "Deep Reddish Orange",
    "Moderate Reddish Orange",
    "Dark Reddish Orange",
    "Grayish Reddish Orange",
    "Strong Reddish Brown",
    "Deep Reddish Brown",
    "Light Reddish Brown",
    "Moderate Reddish Brown",
    "Dark Reddish Brown",
    "Light Grayish Reddish Brown",
    "Grayish Reddish Brown",
    "Dark Grayish Reddish Brown",
    "Vivid Orange",
    "Brilliant Orange",
    "Strong Orange",
    "Deep Orange",
    "Light Orange",
    "Moderate Orange",
    "Brownish Orange",
    "Strong Brown",
    "Deep Brown",
    "Light Brown",
    "Moderate Brown",
    "Dark Brown",
    "Light Grayish Brown",
    "Grayish Brown",
    "Dark Grayish Brown",
    "Light Brownish Gray",
    "Brownish Gray",
    "Brownish Black",
    "Vivid Orange Yellow",
    "Brilliant Orange Yellow",
    "Strong Orange Yellow",
    "Deep Orange Yellow",
    "Light Orange Yellow",
    "Moderate Orange Yellow",
    "Dark Orange Yellow",
    "Pale Orange Yellow",
    "Strong Yellowish Brown",
    "Deep Yellowish Brown",
    "Light Yellowish Brown",
    "Moderate Yellowish Brown",
    "Dark Yellowish Brown",
    "Light Grayish Yellowish Brown",
    "Grayish Yellowish Brown",
    "Dark Grayish Yellowish Brown",
    "Vivid Yellow",
    "Brilliant Yellow",
    "Strong Yellow",
    "Deep Yellow",
    "Light Yellow",
    "Moderate Yellow",
    "Dark Yellow",
    "Pale Yellow",
    "Grayish Yellow",
    "Dark Grayish Yellow",
    "Yellowish White",
    "Yellowish Gray",
    "Light Olive Brown",
    "Moderate Olive Brown",
    "Dark Olive Brown",
    "Vivid Greenish Yellow",
    "Brilliant Greenish Yellow",
    "Strong Greenish Yellow",
    "Deep Greenish Yellow",
    "Light Greenish Yellow",
    "Moderate Greenish Yellow",
    "Dark Greenish Yellow",
    "Pale Greenish Yellow",
    "Grayish Greenish Yellow",
    "Light Olive",
    "Moderate Olive",
    "Dark Olive",
    "Light Grayish Olive",
    "Grayish Olive",
    "Dark Grayish Olive",
    "Light Olive Gray",
    "Olive Gray",
    "Olive Black",
    "Vivid Yellowish Green",
    "Vivid Yellow Green",
    "Brilliant Yellow Green",
    "Strong Yellow Green",
    "Deep Yellow Green",
    "Light Yellow Green",
    "Moderate Yellow Green",
    "Pale Yellowish Green",
    "Grayish Yellowish Green",
    "Strong Olive Green",
    "Deep Olive Green",
    "Moderate Olive Green",
    "Dark Olive Green",
    "Grayish Olive Green",
    "Dark Grayish Olive Green",
    "Brilliant Yellowish Green",
    "Strong Yellowish Green",
    "Deep Yellowish Green",
    "Very Deep Yellowish Green",
    "Very Light Yellowish Green",
    "Light Yellowish Green",
    "Moderate Yellowish Green",
    "Dark Yellowish Green",
    "Very Dark Yellowish Green",
    "Vivid Green",
    "Brilliant Green",
    "Strong Green",
    "Deep Green",
    "Very Light Green",
    "Light Green",
    "Moderate Green",
    "Dark Green",
    "Very Dark Green",
    "Very Pale Green",
    "Pale Green",
    "Grayish Green",
    "Dark Grayish Green",
    "Blackish Green",
    "Greenish White",
    "Light Greenish Gray",
    "Greenish Gray",
    "Dark Greenish Gray",
    "Greenish Black",
    "Vivid Bluish Green",
    "Brilliant Bluish Green",
    "Strong Bluish Green",
    "Deep Bluish Green",
    "Very Light Bluish Green",
    "Light Bluish Green",
    "Moderate Bluish Green",
    "Dark Bluish Green",
    "Very Dark Bluish Green",
    "Vivid Greenish Blue",
    "Brilliant Greenish Blue",
    "Strong Greenish Blue",
    "Deep Greenish Blue",
    "Very Light Greenish Blue",
    "Light Greenish Blue",
    "Moderate Greenish Blue",
    "Dark Greenish Blue",
    "Very Dark Greenish Blue",
    "Vivid Blue",
    "Brilliant Blue",
    "Strong Blue",
    "Deep Blue",
    "Very Light Blue",
    "Light Blue",
    "Moderate Blue",
    "Dark Blue",
    "Very Pale Blue",
    "Pale Blue",
    "Grayish Blue",
    "Dark Grayish Blue",
    "Blackish Blue",
    "Bluish White",
    "Light Bluish Gray",
    "Bluish Gray",
    "Dark Bluish Gray",
    "Bluish Black",
    "Very Purplish Blue",
    "Brilliant Purplish Blue",
    "Strong Purplish Blue",
    "Deep Purplish Blue",
    "Very Light Purplish Blue",
    "Light Purplish Blue",
    "Moderate Purplish Blue",
    "Dark Purplish Blue",
    "Very Pale Purplish Blue",
    "Pale Purplish Blue",
    "Grayish Purplish Blue",
    "Vivid Violet",
    "Brilliant Violet",
    "Strong Violet",
    "Deep Violet",
    "Very Light Violet",
    "Light Violet",
    "Moderate Violet",
    "Dark Violet",
    "Very Pale Violet",
    "Pale Violet",
    "Grayish Violet",
    "Vivid Purple",
    "Brilliant Purple",
    "Strong Purple",
    "Deep Purple",
    "Very Deep Purple",
    "Very Light Purple",
    "Light Purple",
    "Moderate Purple",
    "Dark Purple",
    "Very Dark Purple",
    "Very Pale Purple",
    "Pale Purple",
    "Grayish Purple",
    "Dark Grayish Purple",
    "Blackish Purple",
    "Purplish White",
    "Light Purplish Gray",
    "Purplish Gray",
    "Dark Purplish Gray",
    "Purplish Black",
    "Vivid Reddish Purple",
    "Strong Reddish Purple",
    "Deep Reddish Purple",
    "Very Deep Reddish Purple",
    "Light Reddish Purple",
    "Moderate Reddish Purple",
    "Dark Reddish Purple",
    "Very Dark Reddish Purple",
    "Pale Reddish Purple",
    "Grayish Reddish Purple",
    "Brilliant Purplish Pink",
    "Strong Purplish Pink",
    "Deep Purplish Pink",
    "Light Purplish Pink",
    "Moderate Purplish Pink",
    "Dark Purplish Pink",
    "Pale Purplish Pink",
    "Grayish Purplish Pink",
    "Vivid Purplish Red",
    "Strong Purplish Red",
    "Deep Purplish Red",
    "Very Deep Purplish Red",
    "Moderate Purplish Red",
    "Dark Purplish Red",
    "Very Dark Purplish Red",
    "Light Grayish Purplish Red",
    "Grayish Purplish Red",
    "White",
    "Light Gray",
    "Medium Gray",
    "Dark Gray",
    "Black",
};

// Entry c names the run that begins at `kCategoryStarts[c]`, so the two arrays must stay in step.
// The last entry covers 263 to 267, White to Black.
const char* const kCategoryNames[kCategoryCount] = {
    "Red/Pink",
    "Yellowish Pink",
    "Reddish Orange/Reddish Brown",
    "Orange Brown",
    "Orange Yellow/Yellowish Brown",
    "Yellow/Olive Brown",
    "Greenish Yellow/Olive",
    "Yellow Green/Olive Green",
    "Yellowish Green",
    "Green",
    "Bluish Green",
    "Greenish Blue",
    "Blue",
    "Purplish Blue",
    "Violet",
    "Purple",
    "Reddish Purple",
    "Purplish Pink/Purplish Red",
    "White/Gray/Black",
};

/// The first centroid number of each category; each category is one run.
constexpr int kCategoryStarts[kCategoryCount]
    = { 1, 25, 33, 48, 66, 82, 97, 115, 130, 139, 158, 168, 176, 194, 205, 216, 236, 246, 263 };

// Centroids near a boundary of an axis are searched from both sides of it.
constexpr int kBoundaryB[] = { 1, 7, 8, 10, 11, 14, 17, 20, 21, 22, 23, 24, 29, 44, 46, 47, 62, 64,
    129, 132, 133, 139, 140, 141, 142, 143, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156,
    157, 158, 159, 160, 161, 162, 163, 164, 166, 189, 190, 191, 227, 228, 231, 232, 233, 234, 235,
    236, 245, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255, 256, 257, 258, 259, 261, 262, 263,
    264, 265, 266, 267 };
// An entry here adds the centroid to the side of a* = 0 that its own value does not put it on.
// Each list a centroid stands in doubles its octants: 267 is in the a* and b* lists but not in the
// L* list, so it belongs to four.
constexpr int kBoundaryA[] = { 7, 9, 31, 33, 62, 63, 65, 70, 73, 75, 77, 79, 80, 81, 82, 83, 84, 85,
    86, 87, 88, 89, 90, 91, 92, 93, 94, 95, 96, 100, 106, 107, 108, 109, 110, 111, 112, 113, 114,
    122, 124, 125, 149, 150, 151, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189,
    190, 191, 192, 193, 194, 197, 198, 199, 201, 202, 203, 204, 209, 230, 231, 232, 233, 235, 263,
    264, 265, 266, 267 };
// The same for L* = 50. Number 265 stands in this list and in both others, which makes it a
// candidate in all eight octants, so none of them is empty.
constexpr int kBoundaryL[] = { 11, 12, 15, 19, 22, 27, 34, 35, 37, 39, 42, 45, 48, 51, 54, 57, 63,
    66, 69, 74, 77, 80, 82, 85, 91, 94, 95, 97, 100, 103, 106, 109, 112, 115, 116, 118, 119, 121,
    123, 131, 136, 139, 141, 145, 150, 155, 158, 159, 160, 164, 167, 169, 170, 173, 176, 177, 178,
    182, 186, 191, 195, 196, 199, 203, 205, 206, 210, 214, 216, 218, 223, 228, 233, 236, 237, 241,
    245, 248, 254, 255, 258, 262, 265 };

// The starts ascend, so the last one not above the number decides. 50 passes 1, 25, 33 and 48 but
// not 66, giving category 4; 263 passes all of them, giving 19.
int categoryOf(int number)
{
    int category = 1;
    for (int c = 0; c < kCategoryCount; ++c)
        if (number >= kCategoryStarts[c])
            category = c + 1;
    return category;
}

/// The sRGB colour through the sRGB step and CIELAB under the white
/// (0.95047, 1, 1.08883), kept with six decimals.
std::array<double, 3> labOf(unsigned int rgb)
{
    // Red is the high byte, and the channels stay on the 0 to 255 scale: 0xFF8000 becomes 255,
    // 128, 0.
    const double components[3] = { static_cast<double>((rgb >> 16) & 0xFF),
        static_cast<double>((rgb >> 8) & 0xFF), static_cast<double>(rgb & 0xFF) };
    double xyz[3];
    cColorSpaceSRGB().toXYZ(components, xyz);
    ColorSpaceStruct white;
    white.setType(kSpaceLab);
    // Written after `setType`, so that these values stand whatever the type selection put there.
    white.m_whitePoint[0] = 0.95047;
    white.m_whitePoint[1] = 1.0;
    white.m_whitePoint[2] = 1.08883;
    std::array<double, 3> lab {};
    cColorSpaceLab(white).fromXYZ(xyz, lab.data());
    // Rounding also settles the side of a near-neutral colour: an a* of 0.0000004 becomes 0, which
    // is not above the threshold, so conversion noise that small cannot move a grey to the upper
    // side.
    for (double& v : lab)
        v = std::round(v * 1e6) / 1e6;
    return lab;
}

// Runs inside the initialisation of the static in `table()`, so nothing called from here may call
// `table()` again.
std::vector<Centroid> buildTable()
{
    std::vector<Centroid> centroids(kCentroidCount);
    for (int i = 0; i < kCentroidCount; ++i) {
        const std::array<double, 3> lab = labOf(kCentroidSRGB[i]);
        centroids[static_cast<size_t>(i)]
            = { kNames[i], { lab[0], lab[1], lab[2] }, categoryOf(i + 1) };
    }
    return centroids;
}

/// One axis: the numbers on its upper side ("> 50" or "> 0") and on its lower.
struct AxisSides {
    std::set<int> upper;
    std::set<int> lower;
};

// Places each centroid by its own value and the boundary ones on both sides; the sets absorb the
// repeated insertion. `element` selects L*, a* or b* (0 to 2), and `boundary` must be the list of
// that same axis.
template <size_t N> AxisSides sidesOf(int element, double threshold, const int (&boundary)[N])
{
    AxisSides sides;
    sides.upper.insert(std::begin(boundary), std::end(boundary));
    sides.lower.insert(std::begin(boundary), std::end(boundary));
    const std::vector<Centroid>& centroids = table();
    for (int n = 1; n <= kCentroidCount; ++n) {
        // Strictly greater, as in `octantOf`: a value exactly on the threshold belongs to the
        // lower side in both places.
        if (centroids[static_cast<size_t>(n - 1)].lab[element] > threshold)
            sides.upper.insert(n);
        else
            sides.lower.insert(n);
    }
    return sides;
}

// Lists, for each octant, the centroids found on the required side of all three axes. Since
// `sidesOf` reads `table()`, the first call also builds the table.
std::array<std::vector<int>, 8> buildOctants()
{
    const AxisSides sides[3] = { sidesOf(0, 50.0, kBoundaryL), sidesOf(1, 0.0, kBoundaryA),
        sidesOf(2, 0.0, kBoundaryB) };
    std::array<std::vector<int>, 8> octants;
    for (int n = 1; n <= kCentroidCount; ++n)
        for (int number = 0; number < 8; ++number) {
            bool member = true;
            for (int axis = 0; axis < 3; ++axis) {
                // Axis 0 (L*) is the highest bit, matching the weights 4, 2 and 1 in `octantOf`.
                // Octant 5 is binary 101: upper L*, lower a*, upper b*.
                const bool upper = (number >> (2 - axis)) & 1;
                const std::set<int>& side = upper ? sides[axis].upper : sides[axis].lower;
                member = member && side.count(n) > 0;
            }
            // Stored as a 0-based position, although the sets hold 1-based numbers. The outer loop
            // runs over n, so every octant list is in ascending order, which decides ties in
            // `nearest`.
            if (member)
                octants[static_cast<size_t>(number)].push_back(n - 1);
        }
    return octants;
}

} // namespace

const std::vector<Centroid>& table()
{
    // If building throws, the static stays uninitialised and the next call tries again. Once
    // built, the vector is not modified, so pointers into it remain usable.
    static const std::vector<Centroid> centroids = buildTable();
    return centroids;
}

// `category` must already be 1 to 19, as there is no range check here; the exported getter clamps
// it first.
const char* categoryName(int category)
{
    return kCategoryNames[category - 1];
}

// `number` must be 0 to 7, the range `octantOf` produces; it is used as an index unchecked.
const std::vector<int>& octant(int number)
{
    static const std::array<std::vector<int>, 8> octants = buildOctants();
    return octants[static_cast<size_t>(number)];
}

// For L* 60, a* -10, b* 20 the sum is 4 + 0 + 1 = 5. A NaN component fails its comparison and
// counts as the lower side.
int octantOf(const double* lab)
{
    return (lab[0] > 50.0 ? 4 : 0) + (lab[1] > 0.0 ? 2 : 0) + (lab[2] > 0.0 ? 1 : 0);
}

// Scans a single octant, so a centroid across an axis is considered only if that axis's boundary
// list holds it. The answer is therefore the closest candidate of the octant, not necessarily of
// the whole table.
int nearest(const double* lab)
{
    const std::vector<Centroid>& centroids = table();
    // Compared with squared distances, so a colour more than about 31,600 Lab units from every
    // candidate leaves the result at -1.
    double best = 999999999.9;
    int result = -1;
    for (const int index : octant(octantOf(lab))) {
        const double* c = centroids[static_cast<size_t>(index)].lab;
        // The square root is left out because it would not change which candidate is smallest.
        // Differences of 3, 4 and 0 give 25, not 5.
        const double d = (lab[0] - c[0]) * (lab[0] - c[0]) + (lab[1] - c[1]) * (lab[1] - c[1])
            + (lab[2] - c[2]) * (lab[2] - c[2]);
        // Strict, so the lower number wins when two centroids are equally far. A NaN in the input
        // makes every distance NaN, the test then fails each time, and -1 is returned.
        if (d < best) {
            best = d;
            result = index + 1;
        }
    }
    return result;
}

} // namespace kelvane::centroids
