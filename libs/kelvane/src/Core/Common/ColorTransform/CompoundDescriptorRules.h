#pragma once
// What the compound descriptors (Lab-Lab, Lab-PQR, UV on/off) share: the
// copy of their plain part with range arrays of their own element count, the
// comparison of the plain fields they compare, and the plain copy of another
// type that their base and spectral spaces are.

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace kelvane::compound {

inline std::unique_ptr<double[]> copyRange(const double* source, int count)
{
    if (!source)
        return nullptr;
    auto copy = std::make_unique<double[]>(static_cast<std::size_t>(std::max(count, 0)));
    std::copy_n(source, std::max(count, 0), copy.get());
    return copy;
}

/// The `ColorSpaceStruct` fields of `source`, with range arrays of
/// `target`'s element count (both are of one class).
inline void copyPlainPart(ColorSpaceStruct& target, const ColorSpaceStruct& source)
{
    target.ColorSpaceStruct::copyFrom(source);
    const int count = target.getNumberOfDataElements();
    target.m_min = copyRange(source.m_min.get(), count);
    target.m_max = copyRange(source.m_max.get(), count);
}

inline bool sameRange(const double* a, const double* b, int count)
{
    if (!a || !b)
        return !a && !b;
    return count <= 0 || std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

/// Type, observer, white, start and end, the viewing values and the ranges:
/// what the compound descriptors compare of their plain part.
inline bool sameBaseFields(const ColorSpaceStruct& a, const ColorSpaceStruct& b)
{
    if (a.m_type != b.m_type || a.m_observer != b.m_observer || a.m_observerAge != b.m_observerAge
        || a.m_observerFieldSize != b.m_observerFieldSize || !a.hasSameWhite(b)
        || a.spectStart != b.spectStart || a.spectEnd != b.spectEnd || a.m_yb != b.m_yb
        || a.m_la != b.m_la || a.m_c != b.m_c || a.m_nc != b.m_nc || a.m_fll != b.m_fll
        || a.m_f != b.m_f)
        return false;
    const int count = a.getNumberOfDataElements();
    return sameRange(a.m_min.get(), b.m_min.get(), count)
        && sameRange(a.m_max.get(), b.m_max.get(), count);
}

/// A plain copy of `source` with type `type` and no range arrays.
inline ColorSpaceStruct& plainCopyOfType(
    const ColorSpaceStruct& source, int type, ColorSpaceStruct& out)
{
    out.copyFrom(source);
    out.m_type = type;
    out.m_min.reset();
    out.m_max.reset();
    return out;
}

} // namespace kelvane::compound
