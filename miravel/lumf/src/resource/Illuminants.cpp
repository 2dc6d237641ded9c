/*
 * Supplies white points and spectra for the known illuminants from a single table indexed by the
 * enumeration value. White point lookups come in a throwing form and in one that returns nothing
 * for unknown values. Spectra come from the CIE tables, except for illuminant E, which is constant
 * and generated here.
 */
#include <lumf/resource/Illuminants.h>

#include <lumf/MaterialFileError.h>

#include <ov/color/SpectrumMaps.h>
#include <ov/color/SpectrumResampler.h>

#include <array>
#include <stdexcept>

namespace lumf::resource {

namespace {

struct IlluminantRow {
    ov::Chromaticity whitePoint;
    // Empty for E, which has a white point but no CIE table.
    std::optional<ov::CIEIlluminant> table;
};

// In the order of the illuminant enumeration. FL2's y is the CIE 15 value.
const std::array<IlluminantRow, 13>& illuminantRows()
{
    using T = ov::CIEIlluminant;
    constexpr float third = 1.0f / 3.0f;
    static const std::array<IlluminantRow, 13> rows = { {
        { { 0.4476f, 0.4074f }, T::A },
        { { 0.3457f, 0.3585f }, T::D50 },
        { { 0.3324f, 0.3474f }, T::D55 },
        { { 0.3127f, 0.3290f }, T::D65 },
        { { 0.2990f, 0.3149f }, T::D75 },
        { { third, third }, std::nullopt },
        { { 0.3131f, 0.3373f }, T::FL1 },
        { { 0.3721f, 0.3753f }, T::FL2 },
        { { 0.4402f, 0.4033f }, T::FL4 },
        { { 0.3129f, 0.3293f }, T::FL7 },
        { { 0.3459f, 0.3588f }, T::FL8 },
        { { 0.3805f, 0.3771f }, T::FL11 },
        { { 0.4370f, 0.4044f }, T::FL12 },
    } };
    // The rows are built on first use and live until the program ends, so pointers into them stay
    // valid.
    return rows;
}

const IlluminantRow* findRow(const Illuminant& illuminant)
{
    // This guards the index below: an unknown value must not reach the array. A new enumeration
    // value needs a row at the matching position.
    if (!illuminant.isKnownValue())
        return nullptr;
    return &illuminantRows()[static_cast<std::size_t>(illuminant.value())];
}

[[noreturn]] void throwUnknown(const Illuminant& illuminant)
{
    throw lumf::MaterialFileErrorOf<std::runtime_error>(
        "Unknown illuminant " + illuminant.string());
}

} // namespace

std::optional<ov::Chromaticity> findWhitePointOfIlluminant(const Illuminant& illuminant)
{
    if (const IlluminantRow* row = findRow(illuminant))
        return row->whitePoint;
    return std::nullopt;
}

ov::Chromaticity whitePointOfIlluminant(const Illuminant& illuminant)
{
    if (const IlluminantRow* row = findRow(illuminant))
        return row->whitePoint;
    throwUnknown(illuminant);
}

ov::CIEIlluminant toCIEIlluminant(const Illuminant& illuminant)
{
    const IlluminantRow* row = findRow(illuminant);
    // E is refused here too, although its white point is known.
    if (!row || !row->table)
        throwUnknown(illuminant);
    return *row->table;
}

void getIlluminantSpectrum(
    const Illuminant& illuminant, const ov::VectorXf& wavelengths, ov::Spectrum& spectrum)
{
    // E must be handled before toCIEIlluminant, which would throw for it.
    if (illuminant == Illuminant::E) {
        // Two samples of 1 at 360 and 830 nm are enough to describe a constant spectrum.
        if (wavelengths.size() == 0)
            spectrum = ov::Spectrum { { 360.0f, 830.0f }, { 1.0f, 1.0f } };
        else
            spectrum = ov::Spectrum { ov::toFloatVector(wavelengths),
                std::vector<float>(static_cast<std::size_t>(wavelengths.size()), 1.0f) };
        return;
    }
    ov::Spectrum table = ov::getCIEIlluminantSpectrum(toCIEIlluminant(illuminant));
    // Without requested wavelengths the spectrum keeps the table's own sampling.
    if (wavelengths.size() > 0)
        ov::resample(table, wavelengths);
    spectrum = std::move(table);
}

} // namespace lumf::resource
