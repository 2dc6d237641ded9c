/*
 * Converts single colours between fixed pairs of colour spaces for the C API. Each export names a
 * source and a target descriptor initialiser as template arguments of cachedChain and passes that
 * function, uncalled, to convertOne. There the chain is fetched, the input checked, the colour
 * converted into a scratch vector and the result copied out. An export answers 1 on success and 0
 * on failure, with the reason kept as the last error.
 */
#include "CInterface/ConversionCache.h"
#include "CInterface/ExportGuard.h"

#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/KelvaneC.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvane::cinterface {

namespace {

/// CIELAB under D50 daylight (5003 K), the white taken from the illuminant.
ColorSpaceStruct& initLabD50Descriptor(ColorSpaceStruct& descriptor)
{
    typedDescriptor<kSpaceLab>(descriptor);
    descriptor.m_illuminant.setIlluminant(1, 5003.0);
    descriptor.m_useIlluminant = true;
    return descriptor;
}

} // namespace

// Each initialiser fills the blank struct it is handed and returns a descriptor, which goes
// straight into the chain.
std::unique_ptr<ColorTranslationChain> makeChain(DescriptorInit source, DescriptorInit target)
{
    auto chain = std::make_unique<ColorTranslationChain>();
    ColorSpaceStruct from;
    ColorSpaceStruct to;
    chain->setSource(source(from));
    chain->setDestination(target(to));
    return chain;
}

namespace {

// One NaN or infinity makes this false; a count of 0 gives true, as all_of does on an empty range.
bool allFinite(const double* values, int count)
{
    return std::all_of(values, values + count, [](double v) { return std::isfinite(v); });
}

} // namespace

// The chain comes in as a function so that whatever produces it runs inside the guard: a throw
// there becomes a 0 answer instead of ending the program at this noexcept boundary.
int convertOne(ColorTranslationChain& (*chain)(), const double* in, double* out) noexcept
{
    return guarded(0, [&] {
        ColorTranslationChain& cached = chain();
        if (!in || !out)
            return refuse(0, "a colour pointer is null");
        // Both descriptors are dereferenced below for their element counts, so a chain that lacks
        // either has to stop here.
        if (!cached.source() || !cached.destination())
            return refuse(0, "the conversion could not be built");
        // The source descriptor decides how many doubles are read, so the caller's array must hold
        // at least that many.
        if (!allFinite(in, cached.source()->getNumberOfDataElements()))
            return refuse(0, "the input colour is not finite");
        // Converted aside, so a refused result leaves the caller's colour as it was.
        std::vector<double> result(
            static_cast<std::size_t>(cached.destination()->getNumberOfDataElements()));
        // apply answers 0 for success, the reverse of the exports.
        if (cached.apply(in, result.data()) != 0)
            return refuse(0, "the colour could not be converted");
        if (!allFinite(result.data(), static_cast<int>(result.size())))
            return refuse(0, "the converted colour is not finite");
        // The input is no longer needed at this point, so in and out may be the same array. out
        // needs room for every element of the target descriptor.
        std::copy(result.begin(), result.end(), out);
        return 1;
    });
}

} // namespace kelvane::cinterface

using namespace kelvane;
using kelvane::cinterface::cachedChain;
using kelvane::cinterface::convertOne;
using kelvane::cinterface::initLabD50Descriptor;
using kelvane::cinterface::typedDescriptor;

extern "C" {

int KVConvert36BandSpectral2LabD502(const double* in, double* out)
{
    return convertOne(cachedChain<initSpectralD50Descriptor380, initLabD50Descriptor>, in, out);
}

int KVConvert36BandSpectral2AdobeRGB(const double* in, double* out)
{
    return convertOne(cachedChain<initSpectralD50Descriptor380, initAdobeRGBDescriptor>, in, out);
}

int KVConvert43Band0To1RangeSpectral2sRGB(const double* in, double* out)
{
    return convertOne(cachedChain<initSpectralD50Descriptor360, initSRGBDescriptor>, in, out);
}

int KVConvert36BandEmissiveSpectral2LabD502(const double* in, double* out)
{
    return convertOne(cachedChain<initSpectralEmissiveDescriptor, initLabDescriptor>, in, out);
}

int KVConvert36BandEmissiveSpectral2XYZ(const double* in, double* out)
{
    return convertOne(cachedChain<initSpectralEmissiveDescriptor, initXYZDescriptor>, in, out);
}

int KVConvertsXYZ2Lab(const double* in, double* out)
{
    return convertOne(cachedChain<initXYZRangedDescriptor, initLabDescriptor>, in, out);
}

int KVConvertsXYZ2Yxy(const double* in, double* out)
{
    return convertOne(cachedChain<initXYZRangedDescriptor, initYxyDescriptor>, in, out);
}

int KVConvertsYxy2XYZ(const double* in, double* out)
{
    return convertOne(cachedChain<initYxyDescriptor, initXYZRangedDescriptor>, in, out);
}

int KVConvertsXYZ2RGB(const double* in, double* out)
{
    return convertOne(cachedChain<initXYZRangedDescriptor, initSRGBDescriptor>, in, out);
}

// The sRGB side is the typed descriptor, which the image extraction feeds with byte values of 0 to
// 255. The export above uses initSRGBDescriptor instead, so do not swap one for the other without
// checking the scale.
int KVConvertsRGB2Lab(const double* in, double* out)
{
    return convertOne(
        cachedChain<typedDescriptor<kSpaceSRGB>, typedDescriptor<kSpaceLab>>, in, out);
}

int KVConvertsRGB2LCh(const double* in, double* out)
{
    return convertOne(
        cachedChain<typedDescriptor<kSpaceSRGB>, typedDescriptor<kSpaceLCh>>, in, out);
}

int KVConvertLab2sRGB(const double* in, double* out)
{
    return convertOne(
        cachedChain<typedDescriptor<kSpaceLab>, typedDescriptor<kSpaceSRGB>>, in, out);
}

// The harmony exports call this from inside their own guard, and a refusal here leaves its reason
// in place for them to pass on.
int KVConvertLab2LCh(const double* in, double* out)
{
    return convertOne(cachedChain<typedDescriptor<kSpaceLab>, typedDescriptor<kSpaceLCh>>, in, out);
}

int KVConvertLCh2Lab(const double* in, double* out)
{
    return convertOne(cachedChain<typedDescriptor<kSpaceLCh>, typedDescriptor<kSpaceLab>>, in, out);
}

} // extern "C"
