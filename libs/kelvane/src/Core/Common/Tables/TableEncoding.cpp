/*
 * Converts between colour values and the numbers held in table storage, and reads or writes single
 * storage elements. The output kind and channel select a family, and family, element type and
 * channel select a linear rule, which `encode` and `decode` apply. Float and Double elements hold
 * the colour itself and bypass the rules. Reading and writing elements is separate and does no
 * scaling, so a colour must go through `encode` before `writeElement` and a stored number through
 * `decode` after `readElement`.
 */
#include "TableEncoding.h"

#include <kelvane/Core/Common/Tables/TableObject.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvane::tableencoding {

namespace {

enum class Family { Normalised, Lab, LCh, XYZ, Unscaled };

// Normalised kinds scale every channel alike. In the Lab, LCh and XYZ kinds the rule covers
// channels 0 to 2, and further channels are stored as plain numbers.
Family familyOf(int outputKind, int channel)
{
    switch (outputKind) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 9:
        return Family::Normalised;
    case 4:
        return channel < 3 ? Family::Lab : Family::Unscaled;
    case 5:
        return channel < 3 ? Family::LCh : Family::Unscaled;
    case 10:
        return channel < 3 ? Family::XYZ : Family::Unscaled;
    default:
        return Family::Unscaled;
    }
}

/// stored = (value + offset) x scale / divisor (+ 0.5 when rounded), then
/// truncated.
struct EncodeRule {
    double offset;
    double scale;
    bool rounded;
    double divisor = 1.0;
};

/// Lightness 0-100 onto the full integer range. Scaled by the range and then
/// divided by 100, so that L 50 lands exactly on the half step (50 x 2.55
/// falls just short of it in binary).
EncodeRule lightnessRule(int ntype)
{
    // Indexed by element type, like the other scale arrays here: the four integer types must keep
    // the values 0 to 3 in this order, and other types must be turned away before a rule is asked
    // for.
    constexpr double ranges[] = { 255.0, 65535.0, 32767.0, 2147483647.0 };
    // For UChar, L 50 becomes 50 x 255 / 100 = 127.5, and with the half step added it is stored as
    // 128.
    return { 0.0, ranges[ntype], true, 100.0 };
}

/// colour = stored x scale + offset.
struct DecodeRule {
    double scale;
    double offset;
};

constexpr double kTwo30 = 1073741824.0;
constexpr double kLongMax = 2147483647.0;

EncodeRule encodeRule(Family family, int ntype, int channel)
{
    const bool lightness = channel == 0;
    switch (family) {
    case Family::Normalised: {
        constexpr double scales[] = { 255.0, 65535.0, 32767.0, kLongMax };
        return { 0.0, scales[ntype], true };
    }
    case Family::Lab:
        if (lightness)
            return lightnessRule(ntype);
        // Unsigned storage shifts a and b by 128 so that negative values fit: -20 is stored as 108
        // in UChar and as 108 x 256 = 27648 in UShort. The signed types need no shift.
        switch (ntype) {
        case UCharType:
            return { 128.0, 1.0, true };
        case UShortType:
            return { 128.0, 256.0, true };
        case SShortType:
            return { 0.0, 256.0, true };
        default:
            return { 0.0, kTwo30, channel == 1 };
        }
    case Family::LCh:
        if (lightness)
            return lightnessRule(ntype);
        if (channel == 1) {
            constexpr double scales[] = { 1.0, 256.0, 256.0, kTwo30 };
            return { 0.0, scales[ntype], ntype != UCharType };
        } else {
            // Hue in degrees: 90 in UChar gives 63.75, stored as 64, which `decodeRule` turns back
            // into 64 x 1.40625 = 90.
            constexpr double scales[] = { 0.708333333333, 182.04166666666, 91.0194, kTwo30 };
            return { 0.0, scales[ntype], ntype == UCharType || ntype == UShortType };
        }
    case Family::XYZ: {
        // The unsigned scales place 1.0 near the middle of the range, so values up to almost 2 can
        // be stored: 0.5 in UShort becomes 16384 and 1.0 becomes 32768.
        constexpr double scales[] = { 128.0, 32768.0, 32768.0, kLongMax };
        const bool lastUnrounded = ntype == SShortType || ntype == LongType;
        return { 0.0, scales[ntype], !(lastUnrounded && channel == 2) };
    }
    case Family::Unscaled:
    default:
        return { 0.0, 1.0, true };
    }
}

DecodeRule decodeRule(Family family, int ntype, int channel)
{
    const bool lightness = channel == 0;
    switch (family) {
    case Family::Normalised: {
        constexpr double scales[] = { 1.0 / 255.0, 1.0 / 65535.0, 1.0 / 32767.0, 1.0 / kLongMax };
        return { scales[ntype], 0.0 };
    }
    case Family::LCh:
        // Lightness, and every channel in Long storage, is left to the Lab rules below. Their 1 /
        // 2^30 matches the factor used to encode chroma and hue in that type.
        if (!lightness && ntype != LongType) {
            if (channel == 1)
                return { ntype == UCharType ? 1.0 : 1.0 / 256.0, 0.0 };
            constexpr double scales[] = { 1.40625, 0.00549324788281, 0.0109867 };
            return { scales[ntype], 0.0 };
        }
        [[fallthrough]];
    case Family::Lab:
        if (lightness) {
            constexpr double scales[]
                = { 100.0 / 255.0, 100.0 / 65535.0, 100.0 / 32767.0, 100.0 / kLongMax };
            return { scales[ntype], 0.0 };
        }
        switch (ntype) {
        case UCharType:
            return { 1.0, -128.0 };
        case UShortType:
            // Undoes the shift after scaling, the reverse order of encoding: 27648 / 256 - 128 =
            // -20.
            return { 1.0 / 256.0, -128.0 };
        case SShortType:
            return { 1.0 / 256.0, 0.0 };
        default:
            return { 1.0 / kTwo30, 0.0 };
        }
    case Family::XYZ: {
        constexpr double scales[] = { 1.0 / 128.0, 3.051758e-5, 3.051758e-5, 2.32831e-10 };
        return { scales[ntype], 0.0 };
    }
    case Family::Unscaled:
    default:
        return { 1.0, 0.0 };
    }
}

bool isIntegerType(int ntype)
{
    // A range test, so the integer types must have consecutive values from UCharType to LongType.
    return ntype >= UCharType && ntype <= LongType;
}

} // namespace

double encode(int outputKind, int ntype, int channel, double value)
{
    if (!isIntegerType(ntype))
        return value;
    const EncodeRule rule = encodeRule(familyOf(outputKind, channel), ntype, channel);
    // The offset is in colour units and is therefore added before the scaling, while the half step
    // is in storage units and comes last.
    double product = (value + rule.offset) * rule.scale / rule.divisor + (rule.rounded ? 0.5 : 0.0);
    // A NaN would pass through the comparisons of the clamps and reach the integer conversion in
    // `writeElement`, which is undefined for it. It is stored from a product of 0, which need not
    // mean colour 0: in UShort Lab a stored 0 in channel 1 decodes to -128.
    if (std::isnan(product))
        product = 0.0;
    // Clamped before the conversion so that a value far outside the range
    // cannot overflow the integer.
    const double truncated = std::trunc(std::clamp(product, -2147483648.0, kLongMax));
    // Values beyond the type are held at its ends instead of wrapping: 300 in UChar is stored as
    // 255.
    switch (ntype) {
    case UCharType:
        return std::clamp(truncated, 0.0, 255.0);
    case UShortType:
        return std::clamp(truncated, 0.0, 65535.0);
    case SShortType:
        return std::clamp(truncated, -32768.0, 32767.0);
    default: {
        const double t = truncated == -2147483648.0 ? -kLongMax : truncated;
        return std::trunc(t + 0.5);
    }
    }
}

double decode(int outputKind, int ntype, int channel, double stored)
{
    if (!isIntegerType(ntype))
        return stored;
    // The stored number may have a fraction, as an interpolated one does, because the rule is
    // applied in double precision.
    const DecodeRule rule = decodeRule(familyOf(outputKind, channel), ntype, channel);
    return stored * rule.scale + rule.offset;
}

double decodeInterpolated(int outputKind, int ntype, int channel, double raw)
{
    // A weighted mean of stored numbers can be decoded after the sum because the rules are linear
    // and the weights add up to 1. This is done for the Normalised and Lab families alone: a raw
    // 32767.5 in Normalised UShort becomes 0.5, whereas 16384 in XYZ UShort comes back as 16384,
    // still in storage units.
    const Family family = familyOf(outputKind, channel);
    if (!isIntegerType(ntype) || (family != Family::Normalised && family != Family::Lab))
        return raw;
    return decode(outputKind, ntype, channel, raw);
}

double readElement(const unsigned char* storage, int ntype, long long position)
{
    // `position` counts elements, not bytes, and the storage must be aligned for the type it is
    // read as. An unknown type reads as 0.
    switch (ntype) {
    case UCharType:
        return storage[position];
    case UShortType:
        return reinterpret_cast<const unsigned short*>(storage)[position];
    case SShortType:
        return reinterpret_cast<const short*>(storage)[position];
    case LongType:
        return reinterpret_cast<const int*>(storage)[position];
    case FloatType:
        return reinterpret_cast<const float*>(storage)[position];
    case DoubleType:
        return reinterpret_cast<const double*>(storage)[position];
    default:
        return 0.0;
    }
}

void writeElement(unsigned char* storage, int ntype, long long position, double stored)
{
    // The casts drop any fraction and do not clamp. Converting a number outside the integer type's
    // range is undefined, so the caller must pass one that fits, as `encode` returns. An unknown
    // type writes nothing.
    switch (ntype) {
    case UCharType:
        storage[position] = static_cast<unsigned char>(stored);
        break;
    case UShortType:
        reinterpret_cast<unsigned short*>(storage)[position] = static_cast<unsigned short>(stored);
        break;
    case SShortType:
        reinterpret_cast<short*>(storage)[position] = static_cast<short>(stored);
        break;
    case LongType:
        reinterpret_cast<int*>(storage)[position] = static_cast<int>(stored);
        break;
    case FloatType:
        reinterpret_cast<float*>(storage)[position] = static_cast<float>(stored);
        break;
    case DoubleType:
        reinterpret_cast<double*>(storage)[position] = stored;
        break;
    default:
        break;
    }
}

} // namespace kelvane::tableencoding
