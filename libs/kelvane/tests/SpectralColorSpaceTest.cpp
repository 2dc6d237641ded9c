/*
 * Checks how spectra become XYZ and how they move from one wavelength grid to another. Each test
 * fills a descriptor with grid, method and illuminant, builds a converter from a source and a
 * destination descriptor, and then passes buffers whose lengths must match the band counts. A
 * constant spectrum of 1 is the main probe, since it must return the white of the illuminant.
 * Other cases cover the choice of weighting mode, an empty wavelength range and the scaling of
 * emissive data.
 */
#include <kelvane/Core/Common/ColorTransform/ColorSpaceCodes.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/ColorTransform/DescriptorPresets.h>
#include <kelvane/Core/Common/ColorTransform/SpectralColorSpace.h>

#include <gtest/gtest.h>

#include <vector>

namespace kelvane {
namespace {

// Both ends of the range count as bands, so 380 to 730 at 10 nm gives 36 of them.
ColorSpaceStruct d50Spectral(double start, double end, double step, int method)
{
    ColorSpaceStruct d;
    d.setType(kSpaceSpectral);
    d.spectStart = start;
    d.spectEnd = end;
    d.spectStep = step;
    d.m_spectralMethod = method;
    d.m_illuminant.setIlluminant(1, 5003.0);
    d.m_useIlluminant = true;
    return d;
}

TEST(SpectralColorSpace, PerfectReflectorGivesTheWhiteInEveryMethod)
{
    for (int method : { 1, 2, 3, 4, 5, 0 }) {
        for (double step : { 10.0, 5.0 }) {
            const ColorSpaceStruct d = d50Spectral(380, 730, step, method);
            const cColorSpaceSpectral spectral(d, d);
            std::vector<double> ones(d.getNumberOfBands(), 1.0);
            // Starts at -1 so that a conversion that writes nothing cannot pass.
            double xyz[3] = { -1, -1, -1 };
            spectral.toXYZ(ones.data(), xyz);
            EXPECT_NEAR(xyz[0], 0.96422, 1e-5) << method << " " << step;
            EXPECT_NEAR(xyz[1], 1.0, 1e-5) << method << " " << step;
            EXPECT_NEAR(xyz[2], 0.82521, 1e-5) << method << " " << step;
        }
    }
}

TEST(SpectralColorSpace, ModesFollowTheMethodAndStep)
{
    // The mode depends on method and step together: method 4 gives mode 2 at 10 nm but mode 1 at
    // 20 nm, and method 2 likewise drops from 2 to 1.
    struct Case {
        int method;
        double step;
        int mode;
    };
    // Without the ASTM E308 tables, methods 2 and 3 distribute by Sprague.
    const Case cases[] = { { 4, 10, 2 }, { 5, 10, 3 }, { 4, 20, 1 }, { 0, 10, 0 }, { 1, 10, 1 },
        { 2, 5, 2 }, { 3, 10, 2 }, { 2, 20, 1 } };
    for (const Case& c : cases) {
        const ColorSpaceStruct d = d50Spectral(380, 730, c.step, c.method);
        EXPECT_EQ(cColorSpaceSpectral(d, d).mode(), c.mode) << c.method << " " << c.step;
    }
    // Start equals end here. toXYZ then leaves the output as it was, so a caller sees its old
    // value 7 rather than zeros.
    const ColorSpaceStruct empty = d50Spectral(500, 500, 10, 4);
    const cColorSpaceSpectral none(empty, empty);
    double xyz[3] = { 7, 7, 7 };
    const double in[1] = { 1.0 };
    none.toXYZ(in, xyz);
    EXPECT_EQ(xyz[0], 7.0);
}

TEST(SpectralColorSpace, EmissiveDataAreScaledBy683)
{
    ColorSpaceStruct d;
    initSpectralEmissiveDescriptor(d);
    const cColorSpaceSpectral spectral(d, d);
    std::vector<double> ones(36, 1.0);
    double xyz[3];
    spectral.toXYZ(ones.data(), xyz);
    // X and Z are expected as 68.3 times the white of this illuminant, which ties the emissive
    // scaling to the same tabulated white instead of to separate constants.
    SpectralDefinition e;
    e.setIlluminant(6, 0.0);
    EXPECT_NEAR(xyz[0], 68.3 * e.m_whitePoint[0], 1e-9);
    EXPECT_NEAR(xyz[1], 68.3, 1e-9);
    EXPECT_NEAR(xyz[2], 68.3 * e.m_whitePoint[2], 1e-9);
    EXPECT_NEAR(e.m_whitePoint[0], 1.0, 0.01);
}

TEST(SpectralColorSpace, ResamplesBetweenGrids)
{
    const ColorSpaceStruct narrow = d50Spectral(400, 700, 10, 4);
    const ColorSpaceStruct wide = d50Spectral(380, 730, 10, 4);
    const cColorSpaceSpectral step(narrow, wide);
    std::vector<double> in(31), out(36, -1.0), back(31, -1.0);
    // The narrow grid has 31 bands and the wide one 36, with 400 nm at index (400 - 380) / 10 = 2.
    // The ramp falls by 0.01 per band, so extending it two bands down to 380 nm gives 0.2 - 0.02 =
    // 0.18.
    for (int i = 0; i < 31; ++i)
        in[i] = 0.2 + 0.01 * i;
    step.toSpectrum(in.data(), out.data());
    EXPECT_NEAR(out[2], in[0], 1e-12); // 400 nm
    EXPECT_NEAR(out[32], in[30], 1e-12); // 700 nm
    EXPECT_NEAR(out[0], 0.18, 1e-9); // the end piece extended
    // The way back only picks up values at wavelengths both grids share, so it must return the
    // input almost exactly.
    step.fromSpectrum(out.data(), back.data());
    for (int i = 0; i < 31; ++i)
        EXPECT_NEAR(back[i], in[i], 1e-12);
}

TEST(SpectralColorSpace, IlluminantF12HasItsTabulatedWhite)
{
    ColorSpaceStruct d = d50Spectral(380, 780, 5, 4);
    d.m_illuminant.setIlluminant(18, 0.0);
    const cColorSpaceSpectral spectral(d, d);
    std::vector<double> ones(81, 1.0);
    double xyz[3];
    spectral.toXYZ(ones.data(), xyz);
    // The 1e-9 tolerance asks for the tabulated white itself; an integrated one would only come
    // close.
    EXPECT_NEAR(xyz[0], 1.081148, 1e-9);
    EXPECT_NEAR(xyz[2], 0.392875, 1e-9);
}

} // namespace
} // namespace kelvane
