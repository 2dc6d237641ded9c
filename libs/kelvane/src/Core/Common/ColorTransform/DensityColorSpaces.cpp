/*
 * Turns spectra into densities: four weighted sums of logarithms, using the red, green, blue and
 * visual tables held here. The constructor of cColorSpaceDensity does the preparation once,
 * bringing the weights and the illuminant onto the bands of the spectral descriptor. convert()
 * then combines them with one spectrum at a time, reading m_count values and writing four. The
 * constructor of cColorspaceDensityISO throws when a spectral source of type 2 meets a destination
 * type from 94 to 101.
 */
#include <kelvane/Core/Common/ColorTransform/DensityColorSpaces.h>

#include <kelvane/Core/Common/Assorted/Error.h>
#include <kelvane/Core/Common/ColorTransform/ColorSpaceStruct.h>
#include <kelvane/Core/Common/Interpolate/LinearInterpolate.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <string>

namespace kelvane {

namespace {

// (780 - 380) / 10 + 1, with both ends counted.
constexpr int weightCount = 41; // 380 to 780 nm at 10 nm

struct WeightEntry {
    int wavelength;
    double value;
};

// The non-zero entries of the four weighting functions at 10 nm; each sums
// to 1 on that spacing.
constexpr WeightEntry red[]
    = { { 570, 0.00019 }, { 580, 0.00144 }, { 590, 0.09585 }, { 600, 0.3196 }, { 610, 0.2714 },
          { 620, 0.17564 }, { 630, 0.07991 }, { 640, 0.03196 }, { 650, 0.01598 }, { 660, 0.00479 },
          { 670, 0.0016 }, { 680, 0.00096 }, { 690, 0.00048 }, { 700, 0.00016 }, { 710, 0.00003 } };
constexpr WeightEntry green[]
    = { { 480, 0.0019 }, { 490, 0.0095 }, { 500, 0.05698 }, { 510, 0.12934 }, { 520, 0.17488 },
          { 530, 0.18999 }, { 540, 0.16701 }, { 550, 0.12553 }, { 560, 0.07975 }, { 570, 0.04176 },
          { 580, 0.01709 }, { 590, 0.00475 }, { 600, 0.00133 }, { 610, 0.00017 } };
constexpr WeightEntry blue[] = { { 380, 0.00042 }, { 390, 0.00211 }, { 400, 0.00844 },
    { 410, 0.02389 }, { 420, 0.05625 }, { 430, 0.08436 }, { 440, 0.11539 }, { 450, 0.13218 },
    { 460, 0.14065 }, { 470, 0.13651 }, { 480, 0.11944 }, { 490, 0.09144 }, { 500, 0.05625 },
    { 510, 0.0253 }, { 520, 0.00703 }, { 530, 0.00028 }, { 540, 0.00006 } };
constexpr WeightEntry visual[] = { { 410, 0.00002 }, { 420, 0.00008 }, { 430, 0.00026 },
    { 440, 0.00061 }, { 450, 0.00116 }, { 460, 0.0021 }, { 470, 0.00361 }, { 480, 0.00622 },
    { 490, 0.01039 }, { 500, 0.01786 }, { 510, 0.03082 }, { 520, 0.04762 }, { 530, 0.06321 },
    { 540, 0.076 }, { 550, 0.08566 }, { 560, 0.09211 }, { 570, 0.09458 }, { 580, 0.09221 },
    { 590, 0.08547 }, { 600, 0.07547 }, { 610, 0.0635 }, { 620, 0.05091 }, { 630, 0.03705 },
    { 640, 0.02563 }, { 650, 0.01636 }, { 660, 0.00975 }, { 670, 0.00531 }, { 680, 0.00292 },
    { 690, 0.00146 }, { 700, 0.00075 }, { 710, 0.0004 }, { 720, 0.0002 }, { 730, 0.0001 },
    { 740, 0.00005 }, { 750, 0.00003 }, { 760, 0.00001 } };

// Spreads the sparse entries over the full 10 nm table, where wavelengths without an entry stay 0,
// and interpolates at each requested wavelength. Entries must lie on the 10 nm grid between 380
// and 780, since the index is computed from them: 570 goes to slot (570 - 380) / 10 = 19.
template <std::size_t N>
std::vector<double> resampledWeights(
    const WeightEntry (&entries)[N], const std::vector<double>& wavelengths, double scale)
{
    double table[weightCount] = {};
    double tableWavelengths[weightCount];
    for (int i = 0; i < weightCount; ++i)
        tableWavelengths[i] = 380.0 + 10.0 * i;
    for (const WeightEntry& e : entries)
        table[(e.wavelength - 380) / 10] = e.value;
    std::vector<double> weights(wavelengths.size());
    for (std::size_t i = 0; i < wavelengths.size(); ++i) {
        // Wavelengths outside the table take the weight of its nearest end.
        const double w = std::clamp(wavelengths[i], 380.0, 780.0);
        double v = 0.0;
        linearInterpolate(tableWavelengths, table, nullptr, weightCount, w, &v);
        weights[i] = scale * std::clamp(v, 0.0, 1e20);
    }
    return weights;
}

// Null means that the type is not one of these densities; the constructor below relies on it to
// decide whether to throw.
const char* isoKindName(int type)
{
    switch (type) {
    case 94:
        return "visual";
    case 95:
        return "type 1 printing";
    case 96:
        return "type 2 printing";
    case 97:
        return "Status A";
    case 98:
        return "Status M";
    case 99:
        return "Status T";
    case 100:
        return "Status E";
    case 101:
        return "Status I";
    default:
        return nullptr;
    }
}

} // namespace

cColorSpaceDensity::cColorSpaceDensity(
    const ColorSpaceStruct& destination, const ColorSpaceStruct& spectral)
{
    m_count = spectral.getNumberOfBands();
    std::vector<double> wavelengths(static_cast<std::size_t>(m_count));
    // A single band has no spacing of its own. Taking 10 avoids a division by zero and makes the
    // scale below exactly 1.
    const double step
        = m_count > 1 ? (spectral.spectEnd - spectral.spectStart) / (m_count - 1) : 10.0;
    for (int i = 0; i < m_count; ++i)
        wavelengths[i] = spectral.spectStart + i * step;
    // The tables sum to 1 at 10 nm; other spacings weigh each sample by the
    // share of the spectrum it stands for.
    const double scale = step / 10.0;
    m_weights[0] = resampledWeights(red, wavelengths, scale);
    m_weights[1] = resampledWeights(green, wavelengths, scale);
    m_weights[2] = resampledWeights(blue, wavelengths, scale);
    m_weights[3] = resampledWeights(visual, wavelengths, scale);
    // Ones make the division in convert() neutral when the destination asks for no illuminant.
    m_illuminant.assign(wavelengths.size(), 1.0);
    if (destination.m_useIlluminant && m_count > 0)
        destination.m_illuminant.resampleTo(
            m_illuminant.data(), spectral.spectStart, step, m_count);
}

// A spectrum of 0.1 in every band, with no illuminant, has the logarithm -1 throughout and so
// gives densities close to 1. Samples have to be above zero for the logarithm to be finite.
void cColorSpaceDensity::convert(const double* in, double* out) const
{
    for (int c = 0; c < 4; ++c) {
        double sum = 0.0;
        for (int i = 0; i < m_count; ++i)
            sum += m_weights[c][i] * std::log10(in[i] / m_illuminant[i]);
        out[c] = -sum;
    }
}

cColorspaceDensityISO::cColorspaceDensityISO(
    const ColorSpaceStruct& destination, const ColorSpaceStruct& spectral)
{
    if (spectral.m_type != 2)
        return;
    if (const char* kind = isoKindName(destination.m_type))
        throw Unavailable(std::string("ISO 5-3 ") + kind + " density table is not available");
}

void cColorspaceDensityISO::convert(const double*, double*) const
{
}

} // namespace kelvane
