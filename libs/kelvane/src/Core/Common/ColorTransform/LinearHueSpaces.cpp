/*
 * Converts colours between XYZ, Lab and a hue-linear version of Lab in rectangular or polar form.
 * On the way from XYZ the colour is divided by the descriptor's white point, turned into Lab, bent
 * by the shared hue model and, for the polar class, expressed as Lch; the way back runs the same
 * steps in reverse. The converter class skips XYZ and needs no white point.
 */
#include <kelvane/Core/Common/ColorTransform/LinearHueSpaces.h>

#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/ColorTriple.h>
#include <kelvane/Core/Common/ColorTransform/LinearHueModel.h>

#include <algorithm>
#include <array>

namespace kelvane {

namespace {

void copyWhite(const ColorSpaceStruct& descriptor, double* white)
{
    const std::array<double, 3> w = descriptor.getWhitePoint();
    std::copy(w.begin(), w.end(), white);
}

void xyzToLab(const double* in, const double* white, double* lab)
{
    const double relative[3] = { in[0] / white[0], in[1] / white[1], in[2] / white[2] };
    xyzRelativeToLab(relative, lab);
}

void labToXyz(const double* lab, const double* white, double* out)
{
    double relative[3];
    labToXyzRelative(lab, relative);
    for (int i = 0; i < 3; ++i)
        out[i] = relative[i] * white[i];
}

} // namespace

cColorSpaceLinearHue::cColorSpaceLinearHue()
{
    // A nonzero result means the model could not be obtained. The null pointer then makes the
    // public conversions return early and leave the caller's output untouched.
    if (getLinearHueModel(m_model) != 0)
        m_model = nullptr;
}

void cColorSpaceLinearHue::linearToLab(double* lab) const
{
    // The same array is source and target, so the model has to cope with overlapping arguments.
    // There is no null test here: callers check m_model first.
    m_model->toLab(lab, lab);
}

void cColorSpaceLinearHue::labToLinear(double* lab) const
{
    m_model->fromLab(lab, lab);
}

cColorSpaceLinearHueLab::cColorSpaceLinearHueLab(const ColorSpaceStruct& descriptor)
{
    copyWhite(descriptor, m_white);
}

void cColorSpaceLinearHueLab::toXYZ(const double* in, double* out) const
{
    if (!m_model)
        return;
    double lab[3] = { in[0], in[1], in[2] };
    linearToLab(lab);
    labToXyz(lab, m_white, out);
}

void cColorSpaceLinearHueLab::fromXYZ(const double* in, double* out) const
{
    if (!m_model)
        return;
    double lab[3];
    xyzToLab(in, m_white, lab);
    labToLinear(lab);
    std::copy(lab, lab + 3, out);
}

cColorSpaceLinearHueLch::cColorSpaceLinearHueLch(const ColorSpaceStruct& descriptor)
{
    copyWhite(descriptor, m_white);
}

void cColorSpaceLinearHueLch::toXYZ(const double* in, double* out) const
{
    if (!m_model)
        return;
    double lab[3];
    lchToLab(in, lab);
    linearToLab(lab);
    labToXyz(lab, m_white, out);
}

void cColorSpaceLinearHueLch::fromXYZ(const double* in, double* out) const
{
    if (!m_model)
        return;
    double lab[3];
    xyzToLab(in, m_white, lab);
    labToLinear(lab);
    labToLch(lab, out);
}

cColorSpaceLinearHueConverter::cColorSpaceLinearHueConverter(
    bool fromPolar, bool toLinear, bool toPolar)
    : m_fromPolar(fromPolar)
    , m_toLinear(toLinear)
    , m_toPolar(toPolar)
{
}

void cColorSpaceLinearHueConverter::convert(const double* in, double* out) const
{
    if (!m_model)
        return;
    // The working copy keeps the in-place model step away from the caller's input. For polar input
    // it is overwritten by the Lch conversion.
    double lab[3] = { in[0], in[1], in[2] };
    if (m_fromPolar)
        lchToLab(in, lab);
    if (m_toLinear)
        labToLinear(lab);
    else
        linearToLab(lab);
    if (m_toPolar)
        labToLch(lab, out);
    else
        std::copy(lab, lab + 3, out);
}

} // namespace kelvane
