/*
 * Turns numeric colour-space codes into two facts: how many values one item holds, and which range
 * each value has by default. elementCount answers the first from code ranges and two lookup
 * tables. For the second, rangeKind reduces a code to a family, which defaultMin and defaultMax
 * then combine with the element's index. The functions keep no state, so they can be called in any
 * order.
 */
#include "Core/Common/ColorTransform/ColorSpaceTypes.h"

namespace kelvane::colorspacetypes {

namespace {

// Element counts of the n-channel value spaces 57 to 73 and 74 to 92:
// the three-channel count appears twice in the first family, and the
// four- and six-channel counts also twice in the second.
constexpr int valueSpaceChannels57[] = { 1, 2, 3, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };
constexpr int valueSpaceChannels74[]
    = { 1, 2, 3, 3, 4, 4, 5, 6, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 };

// elementCount indexes these tables with the code minus the family's first code, so a missing
// entry would make the last code read past the end.
static_assert(sizeof(valueSpaceChannels57) / sizeof(int) == 73 - 57 + 1);
static_assert(sizeof(valueSpaceChannels74) / sizeof(int) == 92 - 74 + 1);

constexpr double maxChroma = 181.01933598376; // 128 times the square root of 2

} // namespace

int elementCount(int code, int bands)
{
    if (code == 1)
        return 4;
    if (code == 2 || code == 54)
        return bands;
    if ((code >= 3 && code <= 10) || (code >= 13 && code <= 31) || code == 33 || code == 34
        || code == 55 || code == 56 || (code >= 97 && code <= 101))
        return 3;
    if (code == 11)
        return 2;
    if (code == 32 || (code >= 94 && code <= 96))
        return 1;
    if (code >= 57 && code <= 73)
        return valueSpaceChannels57[code - 57];
    if (code >= 74 && code <= 92)
        return valueSpaceChannels74[code - 74];
    return 0; // 0, 12, the compound codes 35 to 53, 93, unknown codes
}

RangeKind rangeKind(int code)
{
    switch (code) {
    case 3:
    case 5:
    case 6:
    case 7:
    case 17:
    case 18:
    case 27:
    case 55:
    case 56:
        return RangeKind::Lab;
    case 4:
    case 13:
    case 14:
    case 15:
    case 26:
        return RangeKind::LCh;
    case 28:
    case 29:
    case 30:
        return RangeKind::Byte;
    case 33:
        return RangeKind::Lab99;
    case 34:
        return RangeKind::IPT;
    // Codes without a listed family, unknown ones included, get 0..1.
    default:
        return RangeKind::Unit;
    }
}

double defaultMin(RangeKind kind, int dim)
{
    switch (kind) {
    case RangeKind::Lab:
        return (dim == 1 || dim == 2) ? -128.0 : 0.0;
    case RangeKind::IPT:
        return (dim == 1 || dim == 2) ? -300.0 : 0.0;
    // Lab99 lands here too: unlike Lab, its second and third values start at 0.
    default:
        return 0.0;
    }
}

double defaultMax(RangeKind kind, int dim)
{
    // A negative index counts as beyond the triple as well: index -1 or 3 gives 255 for Lab and 1
    // for Lab99.
    const bool beyondTriple = dim < 0 || dim > 2;
    switch (kind) {
    case RangeKind::Unit:
        return 1.0;
    case RangeKind::Byte:
        return 255.0;
    case RangeKind::Lab99:
        return beyondTriple ? 1.0 : (dim == 0 ? 100.0 : 128.0);
    case RangeKind::Lab:
        return beyondTriple ? 255.0 : (dim == 0 ? 100.0 : 128.0);
    case RangeKind::LCh:
        return beyondTriple ? 255.0 : (dim == 0 ? 100.0 : (dim == 1 ? maxChroma : 360.0));
    case RangeKind::IPT:
        return beyondTriple ? 255.0 : (dim == 0 ? 100.0 : 300.0);
    }
    return 1.0;
}

} // namespace kelvane::colorspacetypes
