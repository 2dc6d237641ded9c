#pragma once

// How colour values of each output kind are held in integer table storage,
// shared by the tables, their interpolations and the flat table description.

namespace kelvane::tableencoding {

/// The stored number of colour value `value` in channel `channel`.
double encode(int outputKind, int ntype, int channel, double value);
/// The colour value of stored number `stored`.
double decode(int outputKind, int ntype, int channel, double stored);
/// Interpolated raw numbers into colour values: only the normalised kinds
/// and Lab are decoded, every other kind passes unchanged.
double decodeInterpolated(int outputKind, int ntype, int channel, double raw);

/// Reads element `position` of storage of type `ntype` as a double.
double readElement(const unsigned char* storage, int ntype, long long position);
/// Writes an already encoded number into element `position`.
void writeElement(unsigned char* storage, int ntype, long long position, double stored);

} // namespace kelvane::tableencoding
