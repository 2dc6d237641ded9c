/*
 * Holds the description of a colour space: type, observer, white, spectral sampling, viewing
 * conditions and value ranges. The type and the spectral bounds together fix the number of data
 * elements, which sizes the two range arrays. A null range array stands for the defaults of the
 * type, so ranges take memory only once they are set or copied. Changing the type therefore drops
 * them, and copying rebuilds them for the receiving object. Comparison comes in two strengths,
 * with and without the ranges, over one shared helper.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>

#include "Core/Common/ColorTransform/ColorSpaceTypes.h"

#include <kelvane/Core/Common/Assorted/Check.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvane {

namespace {

// The presets below fill these fields by position, so the order here must match their columns.
struct ViewingConditions {
    double yb, la, c, nc, fll, f;
};

// The row number is the preset number, and the default constructor uses row 0, so new rows belong
// at the end.
constexpr ViewingConditions viewingPresets[] = {
    { 50.0, 300.0, 0.69, 1.0, 1.0, 1.0 },
    { 30.0, 30.0, 0.69, 1.0, 1.0, 1.0 },
    { 30.0, 100.0, 0.69, 1.0, 1.0, 1.0 },
    { 30.0, 18.0, 0.69, 1.0, 1.0, 1.0 },
    { 20.0, 18.0, 0.59, 0.95, 1.0, 0.9 },
    { 0.01, 1.0, 0.525, 0.8, 1.0, 0.9 },
    { 50.0, 8.0, 0.41, 0.8, 1.0, 0.9 },
};

/// A range array of `count` values for a descriptor: the source's values
/// as far as it has them, the type's defaults after that.
std::unique_ptr<double[]> copyRange(const double* source, int sourceCount, int count,
    const ColorSpaceStruct& owner, double (*defaultOf)(const ColorSpaceStruct&, int))
{
    // Null is passed on, so a copy of default ranges still follows the defaults.
    if (!source)
        return nullptr;
    auto copy = std::make_unique<double[]>(static_cast<std::size_t>(std::max(count, 0)));
    // With count 4 and a source of 3 values, entries 0 to 2 are copied and entry 3 gets the
    // default.
    for (int i = 0; i < count; ++i)
        copy[i] = i < sourceCount ? source[i] : defaultOf(owner, i);
    return copy;
}

bool sameValues(const double* a, const double* b, int count)
{
    // Two missing arrays are equal; a missing one differs from a present one, even if that holds
    // the default values.
    if (!a || !b)
        return !a && !b;
    // Compares bytes, so 0.0 and -0.0 differ while identical NaNs match. The count test comes
    // first to keep a negative count from turning into a huge size.
    return count <= 0 || std::memcmp(a, b, sizeof(double) * static_cast<std::size_t>(count)) == 0;
}

int usedBrightnessEntries(int count)
{
    return std::clamp(count, 0, ColorSpaceStruct::maxBrightnessEntries);
}

} // namespace

ColorSpaceStruct::ColorSpaceStruct()
{
    setViewingConditions(0);
}

ColorSpaceStruct::ColorSpaceStruct(const ColorSpaceStruct& other)
    : DescriptionStruct(other)
{
    copyFrom(other);
}

ColorSpaceStruct& ColorSpaceStruct::operator=(const ColorSpaceStruct& other)
{
    if (this != &other)
        copyFrom(other);
    return *this;
}

ColorSpaceStruct::~ColorSpaceStruct() = default;

void ColorSpaceStruct::copyFrom(const ColorSpaceStruct& other)
{
    if (this == &other)
        return;
    m_type = other.m_type;
    m_observer = other.m_observer;
    m_observerAge = other.m_observerAge;
    m_observerFieldSize = other.m_observerFieldSize;
    std::copy(std::begin(other.m_whitePoint), std::end(other.m_whitePoint), m_whitePoint);
    m_useIlluminant = other.m_useIlluminant;
    m_illuminant = other.m_illuminant;
    // The type and these three bounds must be in place before the element count is taken below,
    // which is computed from them.
    spectStart = other.spectStart;
    spectEnd = other.spectEnd;
    spectStep = other.spectStep;
    m_spectralMethod = other.m_spectralMethod;
    m_yb = other.m_yb;
    m_la = other.m_la;
    m_c = other.m_c;
    m_nc = other.m_nc;
    m_fll = other.m_fll;
    m_f = other.m_f;
    // The arrays hold 8 entries; a larger count would make every later
    // reader run past them.
    m_brightnessCount = std::min(other.m_brightnessCount, maxBrightnessEntries);
    const int entries = usedBrightnessEntries(m_brightnessCount);
    std::copy_n(other.m_brightnessLa, entries, m_brightnessLa);
    std::copy_n(other.m_brightnessFactor, entries, m_brightnessFactor);
    m_gamma = other.m_gamma;
    m_emissive = other.m_emissive;
    // Sized by this object's element count; the source (possibly of a
    // subclass) reports how many values its arrays hold.
    const int count = ColorSpaceStruct::getNumberOfDataElements();
    const int sourceCount = other.getNumberOfDataElements();
    m_min = copyRange(other.m_min.get(), sourceCount, count, *this, getDefaultMin);
    m_max = copyRange(other.m_max.get(), sourceCount, count, *this, getDefaultMax);
}

std::unique_ptr<DescriptionStruct> ColorSpaceStruct::clone() const
{
    return std::make_unique<ColorSpaceStruct>(*this);
}

int ColorSpaceStruct::getNumberOfDataElements() const
{
    return colorspacetypes::elementCount(m_type, getNumberOfBands());
}

int ColorSpaceStruct::getNumberOfBands() const
{
    // The half rounds to the nearest whole number of steps and the later + 1 counts both ends: 380
    // to 730 in steps of 10 gives 35.5, then 35 + 1 = 36 bands.
    const double bands = (spectEnd - spectStart) / spectStep + 0.5;
    // A zero step, an end before the start or a non-finite bound give no
    // bands rather than a count that cannot be represented.
    if (!(bands > -1.0 && bands < 2147483646.0))
        return 0;
    return static_cast<int>(bands) + 1;
}

bool ColorSpaceStruct::equalsExceptRanges(
    const ColorSpaceStruct& other, bool bothUseIlluminant) const
{
    if (m_type != other.m_type || m_observer != other.m_observer
        || m_observerAge != other.m_observerAge || m_observerFieldSize != other.m_observerFieldSize)
        return false;
    // This object's flag decides which white is compared. With bothUseIlluminant set, the other
    // must use its illuminant too; otherwise equal illuminants are enough.
    if (m_useIlluminant) {
        if ((bothUseIlluminant && !other.m_useIlluminant)
            || !m_illuminant.equals(other.m_illuminant))
            return false;
    } else if (!hasSameWhite(other)) {
        return false;
    }
    if (spectStart != other.spectStart || spectEnd != other.spectEnd || spectStep != other.spectStep
        || m_yb != other.m_yb || m_la != other.m_la || m_c != other.m_c || m_nc != other.m_nc
        || m_fll != other.m_fll || m_f != other.m_f || m_spectralMethod != other.m_spectralMethod
        || m_brightnessCount != other.m_brightnessCount || m_gamma != other.m_gamma)
        return false;
    // At most the 8 entries the arrays hold, whatever the count says.
    const int entries = usedBrightnessEntries(m_brightnessCount);
    return sameValues(m_brightnessLa, other.m_brightnessLa, entries)
        && sameValues(m_brightnessFactor, other.m_brightnessFactor, entries);
}

bool ColorSpaceStruct::isEqual(const DescriptionStruct* other) const
{
    // The cast gives null both for a null argument and for another kind of description, and either
    // counts as unequal.
    const auto* colorSpace = dynamic_cast<const ColorSpaceStruct*>(other);
    if (!colorSpace || !equalsExceptRanges(*colorSpace, false))
        return false;
    // Reached only after type and spectral bounds have matched, so the count fits the ranges of
    // both descriptions.
    const int count = getNumberOfDataElements();
    return sameValues(m_min.get(), colorSpace->m_min.get(), count)
        && sameValues(m_max.get(), colorSpace->m_max.get(), count);
}

bool ColorSpaceStruct::isSameDescription(const ColorSpaceStruct& other) const
{
    return equalsExceptRanges(other, true);
}

bool ColorSpaceStruct::hasSameWhite(const ColorSpaceStruct& other) const
{
    if (m_useIlluminant)
        return m_illuminant.equals(other.m_illuminant);
    return m_whitePoint[0] == other.m_whitePoint[0] && m_whitePoint[1] == other.m_whitePoint[1]
        && m_whitePoint[2] == other.m_whitePoint[2];
}

double ColorSpaceStruct::getMin(int dim) const
{
    // Without stored ranges the type's default answers, for any dim; with them, a dim outside the
    // elements gives 0.
    if (!m_min)
        return getDefaultMin(*this, dim);
    return (dim >= 0 && dim < getNumberOfDataElements()) ? m_min[dim] : 0.0;
}

double ColorSpaceStruct::getMax(int dim) const
{
    if (!m_max)
        return getDefaultMax(*this, dim);
    return (dim >= 0 && dim < getNumberOfDataElements()) ? m_max[dim] : 0.0;
}

void ColorSpaceStruct::setMax(int dimNum, double value)
{
    const int count = getNumberOfDataElements();
    // Both checks come before the array is created or written.
    KV_CHECK(dimNum < count, "dimNum<getNumberOfDataElements()");
    KV_CHECK(dimNum >= 0, "dimNum >= 0");
    // The first change fills the whole array with defaults, so the other elements keep reporting
    // the values they had while it was null.
    if (!m_max) {
        m_max = std::make_unique<double[]>(static_cast<std::size_t>(count));
        for (int i = 0; i < count; ++i)
            m_max[i] = getDefaultMax(*this, i);
    }
    m_max[dimNum] = value;
}

bool ColorSpaceStruct::hasDefaultRanges() const
{
    const int count = getNumberOfDataElements();
    if ((!m_min && !m_max) || count == 0)
        return true;
    for (int i = 0; i < count; ++i) {
        // Compares values rather than presence: stored arrays that equal the defaults still count
        // as default, unlike in isEqual.
        if (getMin(i) != getDefaultMin(*this, i) || getMax(i) != getDefaultMax(*this, i))
            return false;
    }
    return true;
}

bool ColorSpaceStruct::setType(int code)
{
    // A compound code is refused with nothing changed, so the old type and its ranges stay valid.
    if (colorspacetypes::isCompoundCode(code))
        return false;
    storeType(code);
    return true;
}

void ColorSpaceStruct::storeType(int code)
{
    m_type = code;
    // The ranges were sized and filled for the old type; kept, they could be shorter than the new
    // element count.
    m_min.reset();
    m_max.reset();
}

int ColorSpaceStruct::getType() const
{
    return m_type;
}

bool ColorSpaceStruct::sharesModelWith(const ColorSpaceStruct&) const
{
    return false;
}

int ColorSpaceStruct::getNumberOfIlluminants() const
{
    return 1;
}

ColorSpaceStruct& ColorSpaceStruct::getBaseSpace(ColorSpaceStruct& out, int) const
{
    // A plain space is its own base, so the index is ignored and the caller's object becomes a
    // copy.
    out.copyFrom(*this);
    return out;
}

ColorSpaceStruct& ColorSpaceStruct::getSpectralSpace(ColorSpaceStruct& out) const
{
    // Overwrites whatever out held with a default-constructed description, which has viewing
    // preset 0.
    out.copyFrom(ColorSpaceStruct());
    return out;
}

void ColorSpaceStruct::setViewingConditions(int preset)
{
    // An unknown preset leaves the current conditions as they are.
    if (preset < 0 || preset >= static_cast<int>(std::size(viewingPresets)))
        return;
    const ViewingConditions& conditions = viewingPresets[preset];
    m_yb = conditions.yb;
    m_la = conditions.la;
    m_c = conditions.c;
    m_nc = conditions.nc;
    m_fll = conditions.fll;
    m_f = conditions.f;
}

std::array<double, 3> ColorSpaceStruct::getWhitePoint() const
{
    // The single place where the illuminant takes precedence over the stored white; the values are
    // returned as a copy.
    const double* white = m_useIlluminant ? m_illuminant.m_whitePoint : m_whitePoint;
    return { white[0], white[1], white[2] };
}

double getDefaultMin(const ColorSpaceStruct& descriptor, int dim)
{
    return colorspacetypes::defaultMin(colorspacetypes::rangeKind(descriptor.m_type), dim);
}

double getDefaultMax(const ColorSpaceStruct& descriptor, int dim)
{
    return colorspacetypes::defaultMax(colorspacetypes::rangeKind(descriptor.m_type), dim);
}

// Gives the plain type underlying a compound code, or 0 if there is none listed. Codes 35 to 43
// and their counterparts from 44 on share bases: 36 and 45 both give 4.
int getBaseType(int code)
{
    switch (code) {
    case 35:
    case 44:
        return 3;
    case 36:
    case 45:
        return 4;
    case 37:
    case 46:
        return 5;
    case 38:
    case 47:
        return 8;
    case 39:
    case 48:
        return 10;
    case 40:
    case 49:
        return 14;
    case 41:
    case 50:
        return 26;
    case 42:
    case 51:
        return 27;
    case 43:
    case 53:
        return 29;
    default:
        return 0;
    }
}

int getSecondBaseType(int code)
{
    // Code 45 thus has base 4 and second base 3, while 36 has base 4 and no second one, shown by
    // 0.
    if ((code >= 44 && code <= 51) || code == 53)
        return 3;
    if (code == 52)
        return 27;
    return 0;
}

} // namespace kelvane
