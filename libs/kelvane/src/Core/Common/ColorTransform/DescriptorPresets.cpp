/*
 * Fills a caller's descriptor with one of several ready-made settings and returns that same
 * descriptor. Each preset starts from reset(), directly or through spectral(), so the result does
 * not depend on what the descriptor held before. The settings of the preset have to follow that
 * call, which would wipe them otherwise.
 */
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>

#include <kelvane/Core/Common/ColorTransform/RGBColorSpaces.h>

namespace kelvane {

namespace {

ColorSpaceStruct& reset(ColorSpaceStruct& descriptor, int type)
{
    descriptor.copyFrom(ColorSpaceStruct());
    descriptor.setType(type);
    return descriptor;
}

void setMaxima(ColorSpaceStruct& descriptor, int count, double value)
{
    for (int i = 0; i < count; ++i)
        descriptor.setMax(i, value);
}

ColorSpaceStruct& spectral(ColorSpaceStruct& descriptor, double start, double end)
{
    reset(descriptor, 2);
    descriptor.spectStart = start;
    descriptor.spectEnd = end;
    descriptor.spectStep = 10.0;
    return descriptor;
}

// The range is inclusive at 10 nm steps: 380 to 730 spans 36 samples, 360 to 780 spans 43.
ColorSpaceStruct& spectralD50(ColorSpaceStruct& descriptor, double start, double end)
{
    spectral(descriptor, start, end);
    descriptor.m_illuminant.setIlluminant(1, 5003.0);
    descriptor.m_useIlluminant = true;
    return descriptor;
}

} // namespace

ColorSpaceStruct& initLabDescriptor(ColorSpaceStruct& descriptor)
{
    return reset(descriptor, 3);
}

ColorSpaceStruct& initXYZDescriptor(ColorSpaceStruct& descriptor)
{
    return reset(descriptor, 8);
}

ColorSpaceStruct& initXYZRangedDescriptor(ColorSpaceStruct& descriptor)
{
    reset(descriptor, 8);
    setMaxima(descriptor, 3, 100.0);
    return descriptor;
}

// Only the first channel, Y, gets a maximum of 100; the two chromaticities keep what setType()
// left.
ColorSpaceStruct& initYxyDescriptor(ColorSpaceStruct& descriptor)
{
    reset(descriptor, 10);
    descriptor.setMax(0, 100.0);
    return descriptor;
}

// The white point is computed by sending white through the conversion itself, so the two cannot
// disagree. Dividing by xyz[1] scales it to Y = 1.
ColorSpaceStruct& initSRGBDescriptor(ColorSpaceStruct& descriptor)
{
    reset(descriptor, 29);
    setMaxima(descriptor, 3, 255.0);
    const double white[3] = { 255.0, 255.0, 255.0 };
    double xyz[3];
    cColorSpaceSRGB().toXYZ(white, xyz);
    for (int i = 0; i < 3; ++i)
        descriptor.m_whitePoint[i] = xyz[i] / xyz[1];
    return descriptor;
}

ColorSpaceStruct& initAdobeRGBDescriptor(ColorSpaceStruct& descriptor)
{
    reset(descriptor, 28);
    setMaxima(descriptor, 3, 255.0);
    // The linear values of white are (1, 1, 1): the matrix's row sums.
    const double white[3] = { 255.0, 255.0, 255.0 };
    double xyz[3];
    cColorSpaceAdobeRGB().toXYZ(white, xyz);
    for (int i = 0; i < 3; ++i)
        descriptor.m_whitePoint[i] = xyz[i] / xyz[1];
    return descriptor;
}

ColorSpaceStruct& initSpectralD50Descriptor380(ColorSpaceStruct& descriptor)
{
    return spectralD50(descriptor, 380.0, 730.0);
}

ColorSpaceStruct& initSpectralD50Descriptor360(ColorSpaceStruct& descriptor)
{
    return spectralD50(descriptor, 360.0, 780.0);
}

// Unlike the D50 presets, this one also marks the descriptor as emissive.
ColorSpaceStruct& initSpectralEmissiveDescriptor(ColorSpaceStruct& descriptor)
{
    spectral(descriptor, 380.0, 730.0);
    descriptor.m_illuminant.setIlluminant(6, 0.0);
    descriptor.m_useIlluminant = true;
    descriptor.m_emissive = true;
    return descriptor;
}

} // namespace kelvane
