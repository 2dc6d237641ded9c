/*
 * Adapts the shared Lab and LCh triple conversions to the converter interface; the LH variants run
 * the same arithmetic as the plain ones, one triple per call.
 */
#include <kelvane/Core/Common/ColorTransform/LabLchConverters.h>

#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>

namespace kelvane {

void cColorSpaceLabtoLch::convert(const double* in, double* out) const
{
    labToLch(in, out);
}

void cColorSpaceLchtoLab::convert(const double* in, double* out) const
{
    lchToLab(in, out);
}

void cColorSpaceLHLabtoLHLch::convert(const double* in, double* out) const
{
    labToLch(in, out);
}

void cColorSpaceLHLchtoLHLab::convert(const double* in, double* out) const
{
    lchToLab(in, out);
}

} // namespace kelvane
