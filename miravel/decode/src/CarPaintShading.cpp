/*
 * Colour and reflectance formulas for the car paint, as plain functions that share no state.
 */
#include <miravel/decode/CarPaintShading.h>

#include <algorithm>
#include <cmath>

namespace MIRAVEL::decode {

float boostFlakeValue(float v, float boost, float scale)
{
    // Negative values skip the quadratic term, which would lift them. With boost 5, a value of 0.5
    // becomes 0.5 + 5 * 0.25 = 1.75 before scaling.
    if (boost > 0.0f && v >= 0.0f)
        v += boost * v * v;
    return v * scale;
}

// Converts to hue, saturation and value and back. Red (1, 0, 0) turned by 120 degrees falls in
// sector 2 with f = 0 and becomes (0, 1, 0).
void rotateHue(float* rgb, float degrees)
{
    const float r = rgb[0];
    const float g = rgb[1];
    const float b = rgb[2];
    const float maximum = std::max({ r, g, b });
    const float minimum = std::min({ r, g, b });
    const float delta = maximum - minimum;
    float hue = 0.0f;
    if (maximum != minimum) {
        if (r == maximum)
            hue = (g - b) * 60.0f / delta;
        else if (g == maximum)
            hue = ((b - r) / delta + 2.0f) * 60.0f;
        else
            hue = ((r - g) / delta + 4.0f) * 60.0f;
    }
    const float s = maximum == 0.0f ? 0.0f : delta / maximum;
    const float v = maximum;
    if (hue < 0.0f)
        hue += 360.0f;
    hue = std::fmod(hue + degrees, 360.0f);
    if (hue < 0.0f)
        hue += 360.0f;
    hue /= 60.0f;
    // Adding 360 to a tiny negative hue can round to exactly 360, which would index a seventh row
    // without the limit.
    const int sector = std::min(int(hue), 5);
    const float f = hue - float(sector);
    const float p = (1.0f - s) * v;
    const float q = (1.0f - s * f) * v;
    const float t = (1.0f - s * (1.0f - f)) * v;
    const float sectors[6][3]
        = { { v, t, p }, { q, v, p }, { p, v, t }, { p, q, v }, { t, p, v }, { v, p, q } };
    std::copy_n(sectors[sector], 3, rgb);
}

float coatReflectance(float cosine, float ior)
{
    if (ior == 1.0f)
        return 0.0f;
    if (cosine < 0.008f)
        return 1.0f;
    // Squared cosine inside the coat by Snell's law; a negative value means total reflection.
    const float g = 1.0f - (1.0f - cosine * cosine) / (ior * ior);
    if (g < 0.0f)
        return 1.0f;
    const float ct = std::sqrt(g);
    const float s = (ct - ior * cosine) / (ct + ior * cosine);
    const float p = (cosine - ior * ct) / (cosine + ior * ct);
    // Unpolarised light takes the mean of both squared terms: cosine 1 and index 1.5 give -0.2
    // twice, so 0.04.
    return std::clamp(0.5f * (s * s + p * p), 0.0f, 1.0f);
}

} // namespace MIRAVEL::decode
