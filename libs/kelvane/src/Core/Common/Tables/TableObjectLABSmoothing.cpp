// The smoothing operations around the neutral axis of Lab tables.

#include <kelvane/Core/Common/Tables/TableObjectLAB.h>

#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>
#include <kelvane/Core/Common/Tables/TableObject1D.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane {

// Moves the eight items around each neutral point towards the midpoint between the neutral value
// and the item two steps out in the same direction. Only this inner ring changes, and only the
// centre and outer ring serve as sources, so the order of the visits does not matter.
int TableObjectLAB::smoothNearNeutral(double amount)
{
    // A table without a neutral axis counts as done, not as an error.
    if (!hasNeutralAxis())
        return QVL_SUCCESS;
    const int c1 = gridSize[1] / 2, c2 = gridSize[2] / 2;
    std::vector<double> neutral(numChannels), nearValue(numChannels), farValue(numChannels);
    for (int l = 0; l < gridSize[0]; ++l) {
        const int centre[3] = { l, c1, c2 };
        getItemAt(neutral.data(), centre);
        for (int g = -1; g <= 1; ++g)
            for (int h = -1; h <= 1; ++h) {
                const int nearAt[3] = { l, c1 + g, c2 + h };
                const int farAt[3] = { l, c1 + 2 * g, c2 + 2 * h };
                // Grids too small for the far ring have nothing to pull towards.
                if (indexOf(farAt) < 0)
                    continue;
                getItemAt(nearValue.data(), nearAt);
                getItemAt(farValue.data(), farAt);
                // With neutral 0, far 8, near 6 and amount 0.5 the result is 6 + 0.5 * (4 - 6) =
                // 5. Amount 0 keeps the value and 1 puts it on the midpoint. At g = h = 0 the
                // three values coincide, so the neutral item keeps its value.
                for (int c = 0; c < numChannels; ++c)
                    nearValue[c] += amount * ((farValue[c] + neutral[c]) / 2.0 - nearValue[c]);
                setItemAt(nearValue.data(), nearAt);
            }
    }
    return QVL_SUCCESS;
}

int TableObjectLAB::smoothAlongChroma(
    double width, double sigma, const double* chroma, const double* weight, int count)
{
    if (!chroma || !weight || count < 2)
        return kTableMissingArgument;
    constexpr int kRaySamples = 50;
    // The last entry is taken as the largest chroma, so the chroma list has to ascend.
    const double maxChroma = chroma[count - 1];
    TableObject1D ray(outputKind, 13, DoubleType, numChannels, 1, &kRaySamples);
    std::unique_ptr<TableObject> unchanged;
    // Rays are sampled from this double copy while results go into the table itself; otherwise
    // items finished earlier would leak into later rays.
    if (const int status = cloneAs(unchanged, DoubleType))
        return status;
    std::vector<double> sample(numChannels), smoothed(numChannels), current(numChannels);
    int indices[3];
    for (int item = 0; item < numItems; ++item) {
        itemIndices(item, indices);
        const double a = indices[1] * 256.0 / (gridSize[2] - 1) - 128.0;
        const double b = indices[2] * 256.0 / (gridSize[2] - 1) - 128.0;
        const double itemChroma = std::hypot(a, b);
        // Neutral items have no hue to follow, and items at or beyond the end of the ray keep
        // their values. What passes has 0 < itemChroma < maxChroma, so the division by maxChroma
        // below is sound.
        if (itemChroma == 0.0 || itemChroma >= maxChroma)
            continue;
        double hue = std::atan2(b, a) * 180.0 / M_PI;
        // atan2 answers -180 to 180 degrees; a = 0, b = -10 gives -90, which becomes 270.
        if (hue < 0.0)
            hue += 360.0;
        const double lightness = indices[0] * 100.0 / (gridSize[0] - 1);
        // Sample 0 lies on the neutral axis and sample 49 at maxChroma. All 50 are rewritten for
        // each item, which clears the smoothed values of the previous ray.
        for (int m = 0; m < kRaySamples; ++m) {
            const double lch[3] = { lightness, m * maxChroma / (kRaySamples - 1), hue };
            double lab[3];
            lchToLab(lch, lab);
            // The lookup takes inputs from 0 to 1, so L = 50 and a = b = 0 become 0.5 each.
            const double point[3]
                = { lab[0] / 100.0, (lab[1] + 128.0) / 256.0, (lab[2] + 128.0) / 256.0 };
            unchanged->interpolate(point, sample.data());
            ray.setItem(m, sample.data());
        }
        ray.smoothGaussian(width, sigma, nullptr, nullptr);
        // The samples are evenly spaced, so the fraction of maxChroma is also the position on the
        // ray: chroma 49 of 98 gives 0.5, midway between samples 24 and 25.
        const double position = itemChroma / maxChroma;
        ray.interpolate(&position, smoothed.data());
        double u = 0.0;
        linearInterpolate(chroma, weight, nullptr, count, itemChroma, &u);
        getItem(item, current.data());
        // The interpolated weight u decides the mix: 0 keeps the old value and 1 takes the
        // smoothed one.
        for (int c = 0; c < numChannels; ++c)
            current[c] = (1.0 - u) * current[c] + u * smoothed[c];
        setItem(item, current.data());
    }
    return QVL_SUCCESS;
}

// Gives each item the highest value found at greater L in its (a, b) column, channel by channel.
// The clone supplies the shape, and its items are all overwritten.
int TableObjectLAB::upperEnvelope(std::unique_ptr<TableObject>& out) const
{
    if (const int status = cloneAs(out, ntype))
        return status;
    std::vector<double> highest(numChannels), value(numChannels);
    for (int j = 0; j < gridSize[1]; ++j)
        for (int k = 0; k < gridSize[2]; ++k) {
            std::fill(highest.begin(), highest.end(), 0.0);
            for (int l = gridSize[0] - 1; l >= 0; --l) {
                const int at[3] = { l, j, k };
                // The write precedes the update, so an item's own value does not count. Values 5,
                // 9, 7, 2 from the top down produce 0, 5, 9, 9; because the maximum starts at 0,
                // negative values never show.
                out->setItemAt(highest.data(), at);
                getItemAt(value.data(), at);
                for (int c = 0; c < numChannels; ++c)
                    highest[c] = std::max(highest[c], value[c]);
            }
        }
    return QVL_SUCCESS;
}

} // namespace kelvane
