/*
 * Gives the base step empty conversions that leave the output array untouched, so a derived class
 * overrides just the directions it supports and callers must not expect a result from the others.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpace.h>

namespace kelvane {

cColorSpace::~cColorSpace() = default;

// The one empty operation every unimplemented conversion is.
void cColorSpace::toXYZ(const double*, double*) const
{
}
void cColorSpace::fromXYZ(const double*, double*) const
{
}
void cColorSpace::toSpectrum(const double*, double*) const
{
}
void cColorSpace::fromSpectrum(const double*, double*) const
{
}
void cColorSpace::toComponents(const double*, double*) const
{
}
void cColorSpace::fromComponents(const double*, double*) const
{
}
void cColorSpace::convert(const double*, double*) const
{
}

} // namespace kelvane
