#include "ErrorFamilyTestSupport.h"

#include <ov/color/ColorDataError.h>
#include <ov/color/ColorSpace.h>
#include <ov/color/IdentityColorTransform.h>
#include <ov/color/SpectralResampleColorTransform.h>
#include <ov/color/Spectrum.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace {

using ov::VectorXf;

using ov::testing::isA;

/// Bad colour data fails as a colour data error that is also the standard
/// exception the function documents; a transform built from parts that do
/// not fit together is a mistake of the calling code and stays outside the
/// family.
TEST(ColorDataErrorTest, BadDataIsOfTheFamilyAndBugsAreNot)
{
    const VectorXf every10nm = ov::getRegularWavelengths(400, 700, ov::WavelengthInterval(10));
    const VectorXf every5nm = ov::getRegularWavelengths(400, 700, ov::WavelengthInterval(5));
    ov::testing::expectFamilyMembership<ov::ColorDataError>({
        { "colour space name", [] { ov::ColorSpace::fromName("CMYK"); }, isA<std::runtime_error>,
            true, "Unknown color space \"CMYK\"" },
        { "white point name", [] { ov::ColorSpace::fromName("sRGB,D1"); }, isA<std::runtime_error>,
            true, "Unknown white point \"D1\"" },
        { "resampled values",
            [&] { ov::SpectrumResampler(every10nm, every5nm).resample(VectorXf::Zero(30)); },
            isA<std::invalid_argument>, true },
        { "spectrum values",
            [&] {
                ov::Spectrum spectrum = ov::makeSpectrum(every10nm, VectorXf::Zero(30));
                ov::resample(spectrum, every5nm);
            },
            isA<std::invalid_argument>, true },
        { "integrated values",
            [&] {
                const ov::Spectrum spectrum = ov::makeSpectrum(every10nm, VectorXf::Zero(4));
                ov::rectangularIntegrationVector(spectrum, false);
            },
            isA<std::invalid_argument>, true },
        { "post-transform",
            [&] {
                ov::SpectralResampleColorTransform(
                    every5nm, every10nm, std::make_shared<const ov::IdentityColorTransform>(3));
            },
            isA<std::runtime_error>, false, "invalid post-transform" },
    });
}

} // namespace
