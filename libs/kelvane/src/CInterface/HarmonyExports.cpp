#include "CInterface/ExportGuard.h"

#include <kelvane/Core/Common/ColorTransform/LinearHueModel.h>
#include <kelvane/KelvaneC.h>

#include <cmath>
#include <cstdlib>

using kelvane::cinterface::guarded;
using kelvane::cinterface::refuse;

namespace {

constexpr const char* kNullColour = "a colour pointer is null";

/// h' + d brought into [0, 360) the way the harmonies always did it.
double turned(double hue, double angle)
{
    const double t = hue + angle;
    const double f = std::floor(t);
    double result = std::fmod(f, 360.0) + (t - f);
    if (result < 0.0)
        result += 360.0;
    return result;
}

/// `lch` turned by `angle` in the hue-linear space, as CIE LCh.
void turnHue(const double* lch, double angle, double* out)
{
    double L = 0.0;
    double C = 0.0;
    double h = 0.0;
    kelvane::hueToLinearHue(lch[0], lch[1], lch[2], &L, &C, &h);
    kelvane::linearHueToHue(L, C, turned(h, angle), &out[0], &out[1], &out[2]);
}

/// Writes the harmony of `lab` as LCh: without `second`, the hue turned by
/// +angle into `first`; with it, by -angle into `first` and +angle into
/// `second`. False, writing nothing, for a null input or output or an input
/// that does not convert.
bool harmonyLCh(const double* lab, double angle, double* first, double* second)
{
    if (!lab || !first)
        return refuse(false, kNullColour);
    double lch[3];
    // A refusal keeps the conversion's reason.
    if (!KVConvertLab2LCh(lab, lch))
        return false;
    if (second) {
        turnHue(lch, -angle, first);
        turnHue(lch, angle, second);
    } else {
        turnHue(lch, angle, first);
    }
    return true;
}

/// The same, each output converted to Lab; the result of the last conversion.
int harmonyLab(const double* lab, double angle, double* first, double* second)
{
    double lchFirst[3];
    double lchSecond[3];
    if (!harmonyLCh(lab, angle, lchFirst, second ? lchSecond : nullptr))
        return 0;
    const int converted = KVConvertLCh2Lab(lchFirst, first);
    return second ? KVConvertLCh2Lab(lchSecond, second) : converted;
}

/// The two other lightness levels of the monochromatic harmony, on a ladder of 33.
bool monochromaticLCh(const double* lab, double* first, double* second)
{
    if (!lab || !first || !second)
        return refuse(false, kNullColour);
    double lch[3];
    if (!KVConvertLab2LCh(lab, lch))
        return false;
    const double L = lch[0];
    double lower = L < 33.0 ? L + 33.0 : (L < 67.0 ? L - 33.0 : L - 66.0);
    double upper = L < 33.0 ? L + 66.0 : (L < 67.0 ? L + 33.0 : L - 33.0);
    if (lower < 10.0)
        lower = 10.0;
    if (upper > 90.0)
        upper = 90.0;
    first[0] = lower;
    second[0] = upper;
    first[1] = second[1] = lch[1];
    first[2] = second[2] = lch[2];
    return true;
}

constexpr double kNear = 30.0;
constexpr double kFar = 150.0;
constexpr double kTriad = 120.0;
constexpr double kComplement = 180.0;

} // namespace

extern "C" {

int KVHarmonyGetMonochromatic(const double* lab, double* first, double* second)
{
    return guarded(0, [&] {
        double lchFirst[3];
        double lchSecond[3];
        if (!first || !second)
            return refuse(0, kNullColour);
        if (!monochromaticLCh(lab, lchFirst, lchSecond))
            return 0;
        KVConvertLCh2Lab(lchFirst, first);
        return KVConvertLCh2Lab(lchSecond, second);
    });
}

void KVHarmonyGetMonochromaticLCh(const double* lab, double* first, double* second)
{
    guarded(false, [&] { return monochromaticLCh(lab, first, second); });
}

int KVHarmonyGetNearNeighbor(const double* lab, double* first, double* second)
{
    return guarded(
        0, [&] { return second ? harmonyLab(lab, kNear, first, second) : refuse(0, kNullColour); });
}

void KVHarmonyGetNearNeighborLCh(const double* lab, double* first, double* second)
{
    guarded(false, [&] {
        return second ? harmonyLCh(lab, kNear, first, second) : refuse(false, kNullColour);
    });
}

int KVHarmonyGetFarNeighbor(const double* lab, double* first, double* second)
{
    return guarded(
        0, [&] { return second ? harmonyLab(lab, kFar, first, second) : refuse(0, kNullColour); });
}

void KVHarmonyGetFarNeighborLCh(const double* lab, double* first, double* second)
{
    guarded(false,
        [&] { return second ? harmonyLCh(lab, kFar, first, second) : refuse(false, kNullColour); });
}

int KVHarmonyGetTriadic(const double* lab, double* first, double* second)
{
    return guarded(0,
        [&] { return second ? harmonyLab(lab, kTriad, first, second) : refuse(0, kNullColour); });
}

void KVHarmonyGetTriadicLCh(const double* lab, double* first, double* second)
{
    guarded(false, [&] {
        return second ? harmonyLCh(lab, kTriad, first, second) : refuse(false, kNullColour);
    });
}

int KVHarmonyGetComplement(const double* lab, double* out)
{
    return guarded(0, [&] { return harmonyLab(lab, kComplement, out, nullptr); });
}

void KVHarmonyGetComplementLCh(const double* lab, double* out)
{
    guarded(false, [&] { return harmonyLCh(lab, kComplement, out, nullptr); });
}

} // extern "C"
