#pragma once

// The per-type facts of the colour-space type codes: how many values one
// item holds and which default ranges apply.

namespace kelvane::colorspacetypes {

/// The families of default ranges.
enum class RangeKind {
    Unit, ///< 0..1 for every element
    Lab, ///< 0..100, -128..128, -128..128 (and 0..255 beyond)
    LCh, ///< 0..100, 0..128 sqrt 2, 0..360 (and 0..255 beyond)
    Lab99, ///< 0..100, 0..128, 0..128
    IPT, ///< 0..100, -300..300, -300..300 (and 0..255 beyond)
    Byte, ///< 0..255 for every element
};

/// Values per item of a plain descriptor of type `code`; `bands` is the
/// spectral band count of the descriptor.
int elementCount(int code, int bands);

RangeKind rangeKind(int code);

double defaultMin(RangeKind kind, int dim);
double defaultMax(RangeKind kind, int dim);

/// The compound codes (Lab-PQR 35 to 43, Lab-Lab 44 to 53, UV on/off 54)
/// whose fields only the matching subclass carries.
constexpr bool isCompoundCode(int code)
{
    return code >= 35 && code <= 54;
}

} // namespace kelvane::colorspacetypes
