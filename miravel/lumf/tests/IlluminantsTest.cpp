/*
 * Checks illuminant white points, spectra and error texts against fixed numbers and against the
 * colour library. White points are tested twice, as literal values and by integrating each
 * tabulated spectrum with the observer curves, so an error in either table shows up. Names outside
 * the table still make an object, and the lookups then report it by throwing or by an empty
 * result.
 */
#include <lumf/resource/Illuminants.h>

#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>
#include <ov/color/Wavelengths.h>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace lumf::resource;

namespace {

Illuminant named(const wchar_t* name)
{
    return Illuminant(std::wstring(name));
}

// The CIE 1931 chromaticity of a spectral power distribution, from the
// colour library's observer table: independent of the white-point table.
ov::Chromaticity chromaticityOf(const ov::Spectrum& spd)
{
    // The observer curves are brought to the spectrum's own wavelengths so that the matrix product
    // pairs matching samples. The product is a plain sum without a step width, which cancels in
    // the ratios below as long as the wavelengths are evenly spaced.
    const ov::SpectrumArray cmf
        = ov::resampled(ov::getCIEXYZ_1931(), ov::VectorXf(ov::asEigen(spd.wavelengths)));
    const Eigen::Vector3d xyz = cmf.values.cast<double>() * ov::asEigen(spd.values).cast<double>();
    return { static_cast<float>(xyz[0] / xyz.sum()), static_cast<float>(xyz[1] / xyz.sum()) };
}

} // namespace

TEST(Illuminants, WhitePointsAreTheCIEChromaticities)
{
    // CIE 15 (CIE 1931 2°).
    EXPECT_EQ(whitePointOfIlluminant(named(L"D50")), (ov::Chromaticity { 0.3457f, 0.3585f }));
    EXPECT_EQ(whitePointOfIlluminant(named(L"D65")), (ov::Chromaticity { 0.3127f, 0.3290f }));
    EXPECT_EQ(whitePointOfIlluminant(named(L"FL2")), (ov::Chromaticity { 0.3721f, 0.3753f }));
    EXPECT_EQ(whitePointOfIlluminant(named(L"E")), (ov::Chromaticity { 1.0f / 3.0f, 1.0f / 3.0f }));

    // Every tabulated illuminant's spectrum integrates to its white point.
    for (const auto value : Illuminant::allKnownValues()) {
        const Illuminant illuminant(value);
        // E's own spectrum has just two points, 360 and 830, too few to integrate the observer
        // curves.
        if (illuminant == Illuminant::E)
            continue;
        ov::Spectrum spd;
        getIlluminantSpectrum(illuminant, {}, spd);
        const ov::Chromaticity computed = chromaticityOf(spd);
        const ov::Chromaticity table = whitePointOfIlluminant(illuminant);
        EXPECT_NEAR(computed[0], table[0], 6e-4f) << illuminant.string();
        EXPECT_NEAR(computed[1], table[1], 6e-4f) << illuminant.string();
    }
}

TEST(Illuminants, UnknownIlluminantsAreNamedInTheError)
{
    const Illuminant unknown = named(L"Moonlight");
    // The unlisted name is kept beside the value, which is how the messages below can quote it.
    EXPECT_EQ(unknown.value(), 13);
    EXPECT_FALSE(findWhitePointOfIlluminant(unknown));
    EXPECT_FALSE(findWhitePointOfIlluminant(Illuminant()));
    // Returns the error text, or "no error" when the call succeeds; exceptions of other types pass
    // through and fail the test.
    auto message = [](auto call) {
        try {
            call();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("no error");
    };
    EXPECT_EQ(message([&] { whitePointOfIlluminant(unknown); }), "Unknown illuminant Moonlight");
    EXPECT_EQ(message([&] { whitePointOfIlluminant(Illuminant()); }), "Unknown illuminant ");
    // E has a white point and a spectrum here but no counterpart in the library's enumeration, so
    // this conversion throws.
    EXPECT_EQ(message([&] { toCIEIlluminant(named(L"E")); }), "Unknown illuminant E");
    EXPECT_EQ(message([&] {
        ov::Spectrum spd;
        getIlluminantSpectrum(unknown, {}, spd);
    }),
        "Unknown illuminant Moonlight");
    EXPECT_EQ(toCIEIlluminant(named(L"FL11")), ov::CIEIlluminant::FL11);
}

TEST(Illuminants, SpectraAtGivenOrOwnWavelengths)
{
    ov::Spectrum spd { { 1.0f }, { 7.0f } }; // replaced, not appended to
    getIlluminantSpectrum(named(L"E"), {}, spd);
    EXPECT_EQ(spd, (ov::Spectrum { { 360.0f, 830.0f }, { 1.0f, 1.0f } }));

    // From 400 to 700 in steps of 20 makes 300 / 20 + 1 = 16 wavelengths, the count expected
    // below.
    const ov::VectorXf wavelengths
        = ov::getRegularWavelengths(400.0f, 700.0f, ov::WavelengthInterval(20.0f));
    getIlluminantSpectrum(named(L"E"), wavelengths, spd);
    EXPECT_EQ(spd.wavelengths, ov::toFloatVector(wavelengths));
    EXPECT_EQ(spd.values, std::vector<float>(16, 1.0f));

    getIlluminantSpectrum(named(L"D65"), wavelengths, spd);
    EXPECT_EQ(
        spd, ov::resampled(ov::getCIEIlluminantSpectrum(ov::CIEIlluminant::D65), wavelengths));
    // Empty wavelengths ask for the library's table as it stands, without resampling.
    getIlluminantSpectrum(named(L"A"), {}, spd);
    EXPECT_EQ(spd, ov::getCIEIlluminantSpectrum(ov::CIEIlluminant::A));
}
