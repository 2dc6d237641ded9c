/*
 * Copies the CIE observer, illuminant and colour target tables compiled into the library into
 * spectrum objects that callers own. Wavelengths are not stored with the values: each getter
 * rebuilds its regular grid from the first wavelength, step and count in the table header, so
 * those constants must agree with the table data. Illuminants are first mapped from enumerator to
 * table name, and that one name serves both the spectrum lookup and the white point lookup. An
 * illuminant that cannot be resolved ends in a std::runtime_error instead of an empty result.
 */
#include <ov/color/CIEData.h>

#include <ov/color/NamedColorimetry.h>
#include <ov/color/SpectrumMaps.h>
#include <ov/color/Wavelengths.h>

#include "CIETables.h"

#include <stdexcept>
#include <string>

namespace ov {

namespace {

constexpr const char* unsupportedIlluminant = "Unsupported CIE Illuminant value";

// N comes from the table's type, so grid and values cannot differ in length. For the 1931
// observer, 95 samples from 360 by 5 end at 360 + 94 * 5 = 830 nm.
template <std::size_t N> SpectrumArray toSpectrumArray(const cie_tables::ObserverTable<N>& table)
{
    SpectrumArray observer;
    observer.wavelengths = getRegularWavelengths(
        table.firstWavelength, WavelengthInterval(table.step), WavelengthCount(N));
    observer.values.resize(3, static_cast<Eigen::Index>(N));
    for (Eigen::Index row = 0; row < 3; ++row)
        for (std::size_t i = 0; i < N; ++i)
            observer.values(row, static_cast<Eigen::Index>(i)) = table.values[row][i];
    return observer;
}

// Table name of an illuminant; the fluorescent lamps are F1 to F12 there.
std::string tableName(CIEIlluminant illuminant)
{
    // There is no default case: a value outside the enumerators, such as one cast from an integer,
    // leaves the switch and reaches the throw below.
    switch (illuminant) {
    case CIEIlluminant::A:
        return "A";
    case CIEIlluminant::C:
        return "C";
    case CIEIlluminant::D50:
        return "D50";
    case CIEIlluminant::D55:
        return "D55";
    case CIEIlluminant::D65:
        return "D65";
    case CIEIlluminant::D75:
        return "D75";
    case CIEIlluminant::E:
        return "E";
    case CIEIlluminant::FL1:
        return "F1";
    case CIEIlluminant::FL2:
        return "F2";
    case CIEIlluminant::FL3:
        return "F3";
    case CIEIlluminant::FL4:
        return "F4";
    case CIEIlluminant::FL5:
        return "F5";
    case CIEIlluminant::FL6:
        return "F6";
    case CIEIlluminant::FL7:
        return "F7";
    case CIEIlluminant::FL8:
        return "F8";
    case CIEIlluminant::FL9:
        return "F9";
    case CIEIlluminant::FL10:
        return "F10";
    case CIEIlluminant::FL11:
        return "F11";
    case CIEIlluminant::FL12:
        return "F12";
    case CIEIlluminant::HP1:
        return "HP1";
    case CIEIlluminant::HP2:
        return "HP2";
    case CIEIlluminant::HP3:
        return "HP3";
    case CIEIlluminant::HP4:
        return "HP4";
    case CIEIlluminant::HP5:
        return "HP5";
    }
    throw std::runtime_error(unsupportedIlluminant);
}

} // namespace

SpectrumArray getCIEXYZ_1931()
{
    return toSpectrumArray(cie_tables::observer1931);
}
SpectrumArray getCIEXYZ_1960()
{
    return toSpectrumArray(cie_tables::observer1964);
}
SpectrumArray getCIEXYZ_2006()
{
    return toSpectrumArray(cie_tables::observer2006);
}

Spectrum getCIEIlluminantSpectrum(CIEIlluminant illuminant)
{
    const std::string name = tableName(illuminant);
    const std::size_t index = cie_tables::illuminantIndex(name);
    // HP1 to HP5 have a name but no entry in illuminantNames, so they end here. The check must
    // come before the row is taken, since this index is one past the last row.
    if (index == cie_tables::illuminantNames.size())
        throw std::runtime_error("The spectral power table of CIE illuminant " + name
            + " is not available in this build");
    const float* values = cie_tables::illuminantSpectra[index];
    Spectrum spectrum;
    spectrum.wavelengths = toFloatVector(getRegularWavelengths(
        cie_tables::illuminantFirstWavelength, WavelengthInterval(cie_tables::illuminantStep),
        WavelengthCount(cie_tables::illuminantCount)));
    // The range covers one row of 81 floats and is copied, so the spectrum holds no pointer into
    // the table.
    spectrum.values.assign(values, values + cie_tables::illuminantCount);
    return spectrum;
}

// Does not consult the spectral tables, so an illuminant without a spectrum here can still have a
// chromaticity.
Chromaticity getCIEIlluminantChromaticity(CIEIlluminant illuminant)
{
    // The named white points accept the tables' lamp names ("F1") too; an
    // illuminant without a named white point has no chromaticity here.
    const auto white = whitepoint::from_name(tableName(illuminant));
    if (!white)
        throw std::runtime_error(unsupportedIlluminant);
    return *white;
}

SpectrumArray getTintboardClassic()
{
    using namespace cie_tables;
    SpectrumArray target;
    target.wavelengths = getRegularWavelengths(tintboardFirstWavelength,
        WavelengthInterval(tintboardStep), WavelengthCount(tintboardWavelengthCount));
    // The map reads the table in place as 24 rows of 36 consecutive floats, which is the row-major
    // layout of a C array; the assignment then copies it into the result.
    target.values = Eigen::Map<const RowMajorMatrixXf>(
        &tintboardReflectances[0][0], tintboardPatchCount, tintboardWavelengthCount);
    return target;
}

} // namespace ov
